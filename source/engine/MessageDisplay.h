#pragma once
// The big zooming messages of the heads-up display ("EXTRA TIME", "TIME OVER" ...), each with its voice. A
// message grows from twice to four times the font's size while it fades out, turned a little towards the
// viewer, in the middle of the screen. The game tells it the frame time, the mode and whether the level has
// run out; it draws on the game's time only, so a message stands still while the game's clock does.
#include <cstdint>
#include <functional>

#include "d3dx8.h"
#include "fsound.h"

class MeshFont;

struct MessageEntry {
    const char* text;
    const char* sound; // in the sound effects folder; empty for none
};

constexpr int MESSAGE_SLOTS = 22;
constexpr int NO_MESSAGE = 22;
constexpr int MAX_MESSAGE_ENTRIES = 7;

struct MessageSlot {
    int count;
    MessageEntry entries[MAX_MESSAGE_ENTRIES];
};

// clang-format off
inline constexpr MessageSlot MESSAGES[MESSAGE_SLOTS] = {
    /*  0 */ {1, {{"ARMAGEDDON", "armageddon.wav"}}},
    /*  1 */ {1, {{"DUEL", "duell.wav"}}},
    /*  2 */ {1, {{"HIT EM HARD", "hitemhard.wav"}}},
    /*  3 */ {1, {{"SNIPER TIME", "snipertime.wav"}}},
    /*  4 */ {1, {{"HIT ALL FOES", "hitallfoes.wav"}}},
    /*  5 */ {1, {{"EXTRA TIME", "bonustime.wav"}}},
    /*  6 */ {1, {{"DYNAMITE", "dynamite.wav"}}},
    /*  7 */ {1, {{"SLOW DOWN", "slowdown.wav"}}},
    /*  8 */ {1, {{"BONUS SCORE", "bonusscore.wav"}}},
    /*  9 */ {1, {{"MULTIPLIER", "multiplier.wav"}}},
    /* 10 */ {7, {{"EXCELLENT", "excellent.wav"}, {"PERFECT", "perfect.wav"}, {"BRILLIANT", "brilliant.wav"},
                  {"AWESOME", "awesome.wav"}, {"MARVELOUS", "marvelous.wav"}, {"FANTASTIC", "fantastic.wav"},
                  {"INSANE", "insane.wav"}}},
    /* 11 */ {1, {{"COLT", "gun.wav"}}},
    /* 12 */ {1, {{"SHOTGUN", "gun.wav"}}},
    /* 13 */ {1, {{"GATLING", "gun.wav"}}},
    /* 14 */ {1, {{"MAGNUM", "gun.wav"}}},
    /* 15 */ {1, {{"MACHINEGUN", "gun.wav"}}},
    /* 16 */ {1, {{"LASER", "gun.wav"}}},
    /* 17 */ {1, {{"RIFLE", "gun.wav"}}},
    /* 18 */ {1, {{"HIDDEN TARGET", "hiddentarget.wav"}}},
    /* 19 */ {1, {{"TIME OVER", "timeover.wav"}}},
    /* 20 */ {1, {{"NEW HIGHSCORE", "marvelous.wav"}}},
    /* 21 */ {1, {{"GAME PAUSED", ""}}},
};
// clang-format on

class MessageDisplay {
  public:
    // The runtime's random generator in the game (rand).
    using Random = std::function<int()>;

    // The message's size (times the font's), depth scale and alpha at one moment of its animation.
    struct Look {
        float size;
        float depthScale;
        float alpha;
    };

    static constexpr int NORMAL_MODE = 5;
    static constexpr uint32_t DURATION = 1000;           // ms
    static constexpr uint32_t LEVEL_END_DURATION = 2000; // ms, in the Normal mode once the level has run out
    static constexpr float CENTRE_X = 400.0f;
    static constexpr float CENTRE_Y = 264.0f;
    static constexpr float DEPTH = 16576.0f;
    static constexpr int VOLUME = 229;

    MessageDisplay() = default;
    ~MessageDisplay() { Release(); }
    MessageDisplay(const MessageDisplay&) = delete;
    MessageDisplay& operator=(const MessageDisplay&) = delete;

    // Starts the slot's message at the frame time, replacing any message showing, with one of its entries
    // chosen by the random source (which is asked twice); with sound on, plays its voice on a free channel,
    // loading it on first use. A slot above 21 clears the display.
    void ShowMessage(int slot, uint32_t frameTime, const Random& random);
    // Draws the message showing, lit by the messages' light, centred at (400, 264) plus the camera's offset;
    // a message whose time is over is done and draws nothing. The caller sets the text states.
    void DrawMessage(IDirect3DDevice8* device, MeshFont& font, uint32_t frameTime, int mode, bool levelRunOut,
                     const D3DXVECTOR2& cameraOffset);
    // How long the message showing lasts: 1000 ms, 2000 ms in the Normal mode once the level has run out; 0
    // when no message shows.
    uint32_t MessageDuration(int mode, bool levelRunOut) const;
    // Slot 22, done.
    void Clear();
    // Frees the voices loaded so far.
    void Release();

    // The message's look after elapsed ms of a message lasting duration ms; false once it is over.
    static bool Animate(uint32_t elapsed, uint32_t duration, Look& look);

    bool IsShowing() const { return mSlot != NO_MESSAGE && !mDone; }
    int Slot() const { return mSlot; }
    int Entry() const { return mEntry; }
    uint32_t StartTime() const { return mStartTime; }
    const char* Text() const { return IsShowing() ? MESSAGES[mSlot].entries[mEntry].text : ""; }

  private:
    void PlayVoice();

    uint32_t mStartTime = 0;
    int mSlot = NO_MESSAGE;
    int mEntry = 0;
    bool mDone = true;
    FSOUND_SAMPLE* mSamples[MESSAGE_SLOTS][MAX_MESSAGE_ENTRIES] = {};
};
