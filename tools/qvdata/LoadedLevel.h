#pragma once
// A level built by the game's own renderer on the headless backend, read exactly as the game reads it (the
// renderer's LoadLevel and ReadLevel): for the commands that draw a level or build waves from its groups.
#include <string>

#include "engine/DXGameRenderer.h"
#include "win32_base.h"

constexpr const char* DEFAULT_ARCHIVE = "Quelvar.cfs";

// The archive path of a level's file: "Data\Level\NAME.lvl".
std::string LevelPath(const std::string& name);

class LoadedLevel {
  public:
    LoadedLevel() = default;
    ~LoadedLevel();
    LoadedLevel(const LoadedLevel&) = delete;
    LoadedLevel& operator=(const LoadedLevel&) = delete;

    // Opens the archive, makes a renderer on an 800 x 600 headless window and loads the level NAME through
    // it, the camera at the level's left edge. False, after a line on standard error, when the archive holds
    // no such level; the fatal errors of the program's classes propagate.
    bool Load(const std::string& name, const std::string& archive);

    DXGameRenderer& Renderer() { return mRenderer; }

  private:
    HWND mWindow = nullptr;
    DXGameRenderer mRenderer;
};
