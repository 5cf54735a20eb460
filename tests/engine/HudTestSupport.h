#pragma once
// Fixtures for the heads-up display's tests: a device with the game's camera (scene coordinates are pixels,
// y downwards), glyph meshes that fill the glyph box's front face, font tables, and sound running headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx8.h"
#include "fsound.h"
#include "platform/d3d8/D3DTestSupport.h"
#include "platform_testing.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"

namespace hudtest {

// The game's camera over a back buffer of the given size: eye above the scene's top left corner, y downwards,
// depths up to 16641 (the eye at 16640), moved by the camera offset.
inline void GameCamera(d3dtest::Device& device, float offsetX = 0.0f, float offsetY = 0.0f)
{
    const D3DXVECTOR3 eye(0.5f + offsetX, 0.5f + offsetY, 16640.0f), at(0.5f + offsetX, 0.5f + offsetY, 0.0f),
        up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view, ortho, shift, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&ortho, static_cast<float>(device.Width()), static_cast<float>(device.Height()), 1.0f,
                      16641.0f);
    D3DXMatrixTranslation(&shift, -1.0f, 1.0f, 0.0f);
    projection = ortho * shift;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

// A text .X mesh: the front face of the 20 x 30 glyph box at z = 0 (clockwise on the screen, facing the
// viewer once mirrored) and, as a second subset when asked, a strip below it. Material colours r, g, b, a
// each.
inline std::string BoxGlyph(const float face[4] = nullptr, const float strip[4] = nullptr)
{
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* f = face ? face : white;
    auto material = [](const float* c) {
        return "Material { " + std::to_string(c[0]) + "; " + std::to_string(c[1]) + "; " +
               std::to_string(c[2]) + "; " + std::to_string(c[3]) +
               ";; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n";
    };
    std::string x = "xof 0303txt 0032\nMesh {\n";
    if (!strip) {
        x += "4; 0;0;0;, 20;0;0;, 20;30;0;, 0;30;0;;\n"
             "2; 3; 0,1,2;, 3; 0,2,3;;\n"
             "MeshNormals { 1; 0;0;-1;; 2; 3; 0,0,0;, 3; 0,0,0;; }\n"
             "MeshMaterialList { 1; 2; 0, 0;;\n" +
             material(f) + "}\n}\n";
        return x;
    }
    x += "8; 0;0;0;, 20;0;0;, 20;30;0;, 0;30;0;, 0;40;0;, 20;40;0;, 20;50;0;, 0;50;0;;\n"
         "4; 3; 0,1,2;, 3; 0,2,3;, 3; 4,5,6;, 3; 4,6,7;;\n"
         "MeshNormals { 1; 0;0;-1;; 4; 3; 0,0,0;, 3; 0,0,0;, 3; 0,0,0;, 3; 0,0,0;; }\n"
         "MeshMaterialList { 2; 4; 0, 0, 1, 1;;\n" +
         material(f) + material(strip) + "}\n}\n";
    return x;
}

// A font table: the header, then one record per (character, name).
inline std::vector<uint8_t> FontTable(const std::vector<std::pair<char, std::string>>& records)
{
    std::vector<uint8_t> table{0x00, 0x01};
    for (const auto& [c, name] : records) {
        table.push_back(static_cast<uint8_t>(c));
        table.push_back(static_cast<uint8_t>(name.size()));
        table.insert(table.end(), name.begin(), name.end());
    }
    return table;
}

// A mono 16-bit PCM WAV image of a short tone.
inline std::vector<uint8_t> Wav(int frames = 441)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + 2 * frames, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(2 * frames, 4);
    for (int i = 0; i < frames; ++i)
        put(static_cast<uint32_t>((i % 40 < 20 ? 8000 : -8000) & 0xFFFF), 2);
    return out;
}

// Sound on the headless output (or off), for as long as the object lives.
class Sound {
  public:
    explicit Sound(bool on)
    {
        platform::testing::UseManualClock(true);
        platform::testing::UseAudioOutput(on ? platform::testing::AudioOutput::Headless
                                             : platform::testing::AudioOutput::None);
        FSOUND_Init(44100, 16, 1);
        platform::testing::TakeAudioEvents();
    }
    ~Sound()
    {
        FSOUND_Close();
        platform::testing::UseAudioOutput(platform::testing::AudioOutput::Automatic);
        platform::testing::UseManualClock(false);
    }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
};

// The bounding box of the pixels that differ from the background colour; empty (right < left) when none.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    float CentreX() const { return (left + right + 1) / 2.0f; }
    float CentreY() const { return (top + bottom + 1) / 2.0f; }
};
inline Box Drawn(const std::vector<uint32_t>& frame, UINT width, uint32_t background)
{
    Box box;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == background) continue;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    return box;
}

inline int Red(uint32_t p)
{
    return static_cast<int>((p >> 16) & 0xFF);
}
inline int Green(uint32_t p)
{
    return static_cast<int>((p >> 8) & 0xFF);
}
inline int Blue(uint32_t p)
{
    return static_cast<int>(p & 0xFF);
}

} // namespace hudtest
