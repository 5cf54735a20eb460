#pragma once
// The target pictures page ("User target settings"): the game's target pictures one at a time beside the
// player's replacement, with mirroring, restoring, and settings files (".boz") loaded and saved through the
// system's open and save dialogs.
#include <string>
#include <vector>

#include "fsound.h"
#include "startup/HandOver.h"
#include "tessel/Tessel.h"

class CTargetsWindow : public Tessel::CWindow {
  public:
    CTargetsWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click);
    ~CTargetsWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    const std::vector<TargetPictureSetting>& GetSettings() const { return mSettings; }
    const std::vector<std::string>& GetGamePictures() const { return mGamePictures; }
    // Empty when there is no current picture (or no replacement).
    std::string GetCurrentGamePicture() const;
    std::string GetCurrentReplacement() const;
    // The named picture becomes the current one (past the end of the list when it is not there).
    void SelectGamePicture(const std::string& name);
    void SetReplacement(const std::string& name);

    enum Control {
        MIRROR = 2,
        RESTORE = 3,
        RESTORE_ALL = 4,
        LOAD = 5,
        SAVE = 6,
        GAME_PICTURE = 7,
        REPLACEMENT = 8,
        BACK = 9
    };

    // The game's target pictures: the ".png" entries of the archive's billboard folder, in the archive's
    // order.
    static std::vector<std::string> ListGamePictures();

  private:
    TargetPictureSetting* CurrentSetting();
    void Refresh();
    void Mirror();
    void LoadFile();
    void SaveFile();

    CSkin* mpSkin;
    FSOUND_SAMPLE* mpClick;
    HFONT mhTitleFont;
    HFONT mhCaptionFont = nullptr;
    std::vector<std::string> mGamePictures;
    size_t mCurrent = 0;
    std::vector<TargetPictureSetting> mSettings;
    Tessel::CSkinButton* mpLeft = nullptr;
    Tessel::CSkinButton* mpRight = nullptr;
};
