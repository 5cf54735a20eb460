#pragma once
// The picture chooser: one picture at a time from a list, either the game's target pictures (out of the
// archive) or the player's own picture files in "UserBillboards\".
#include <string>
#include <vector>

#include "fsound.h"
#include "tessel/Tessel.h"

class CChooseTargetWindow : public Tessel::CWindow {
  public:
    CChooseTargetWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click);
    ~CChooseTargetWindow() override = default;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    // gamePictures true: the game's pictures; false: the player's. The preselected name becomes current when
    // it is in the list, else the first.
    void Open(bool gamePictures, const std::string& preselect);
    bool GetMode() const { return mbGamePictures; }
    const std::string& GetChosen() const { return mChosen; }
    const std::vector<std::string>& GetFiles() const { return mFiles; }
    size_t GetCurrent() const { return mCurrent; }

    enum Control { PREVIOUS = 1, NEXT = 2, CHOOSE = 3, BACK = 5 };
    static constexpr int BOX_WIDTH = 262, BOX_HEIGHT = 256;

    // The player's picture files: "*.png", then "*.bmp", then "*.tga" of "UserBillboards\".
    static std::vector<std::string> ListPlayerPictures();

  private:
    void ShowPreview();

    CSkin* mpSkin;
    FSOUND_SAMPLE* mpClick;
    HFONT mhTitleFont;
    bool mbGamePictures = true;
    std::vector<std::string> mFiles;
    size_t mCurrent = 0;
    Tessel::CSkinButton* mpPreview = nullptr;
    std::string mChosen;
};
