/*
 * A page for picking a picture file. Open fills the list with either the game's billboard pictures
 * or the image files in the player's billboard folder, preselects a name and previews it. Next and
 * Previous step through the list and wrap around. Choose stores the current name and Back stores
 * an empty one, and both then post CmdTargets to the frame, which reads GetChosen and GetMode.
 */
#include "launcher/ChooseTargetWindow.h"

#include <algorithm>

#include "archive/CFSReader.h"
#include "launcher/PageKit.h"
#include "launcher/TargetsWindow.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"

namespace {
constexpr WORD PREVIEW_PICTURES[3] = {215, 216, 217};
}

CChooseTargetWindow::CChooseTargetWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click)
    : mpSkin(pageSkin), mpClick(click), mhTitleFont(titleFont)
{
}

std::vector<std::string> CChooseTargetWindow::ListPlayerPictures()
{
    std::vector<std::string> files;
    // The three patterns are searched one after another, so the names are grouped by extension. A
    // pattern with no match is skipped, directories are left out, and only bare file names are
    // kept.
    for (const char* pattern : {"*.png", "*.bmp", "*.tga"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((Folders::UserBillboards + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.emplace_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return files;
}

void CChooseTargetWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin->AssignToWindow(mhWnd, false);
    PageKit::MakeButton(*this, NEXT, 352, 146, PageKit::TEXT_BUTTON, Text(79), mhTitleFont);
    PageKit::MakeButton(*this, PREVIOUS, 352, 183, PageKit::TEXT_BUTTON, Text(80), mhTitleFont);
    // The preview is itself a CHOOSE button, so clicking the picture works like the text button.
    mpPreview = PageKit::MakeButton(*this, CHOOSE, 83, 128, PREVIEW_PICTURES);
    PageKit::MakeButton(*this, CHOOSE, 352, 247, PageKit::TEXT_BUTTON, Text(62), mhTitleFont);
    PageKit::MakeBackButton(*this, BACK);
}

void CChooseTargetWindow::Open(bool gamePictures, const std::string& preselect)
{
    mbGamePictures = gamePictures;
    mChosen.clear();
    mFiles = gamePictures ? CTargetsWindow::ListGamePictures() : ListPlayerPictures();
    const auto it = std::find(mFiles.begin(), mFiles.end(), preselect);
    // A preselect that is not in the list falls back to the first file.
    mCurrent = it == mFiles.end() ? 0 : static_cast<size_t>(it - mFiles.begin());
    ShowPreview();
}

void CChooseTargetWindow::ShowPreview()
{
    // The preview does not exist before OnCreate, so Open called earlier only fills the list.
    if (!mpPreview) return;
    if (mFiles.empty()) {
        mpPreview->SetImage(nullptr);
        mpPreview->Invalidate();
        return;
    }
    const std::string& name = mFiles[mCurrent];
    // A player picture that fails to load just shows nothing. A game picture that is missing from
    // the archive or fails to decode is fatal. Its buffer is released before the error is
    // reported.
    if (!mbGamePictures) {
        try {
            mpPreview->SetImage((Folders::UserBillboards + name).c_str());
        } catch (const Tools::EFailed&) {
            mpPreview->SetImage(nullptr);
        }
    } else {
        const std::string path = Folders::BillboardGfx + name;
        DWORD size = 0;
        const BYTE* data = gArchive.LoadFile(path, &size);
        if (!data) FatalError(25, path);
        bool decoded = true;
        try {
            mpPreview->SetImage(data, size);
        } catch (const Tools::EFailed&) {
            decoded = false;
        }
        gArchive.ReleaseFile(data);
        if (!decoded) FatalError(25, path);
    }
    const SIZE size = mpPreview->GetImageSize();
    // Each dimension is capped at the box size and centered, plus a 3-pixel offset. For example,
    // an image 40 pixels narrower than the box starts 23 pixels from the left.
    const int w = std::min<int>(size.cx, BOX_WIDTH), h = std::min<int>(size.cy, BOX_HEIGHT);
    mpPreview->SetImagePosition((BOX_WIDTH - w) / 2 + 3, (BOX_HEIGHT - h) / 2 + 3, w, h);
    mpPreview->Invalidate();
}

void CChooseTargetWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    const int id = LOWORD(first);
    // Any other id returns here without playing a click.
    if (id != PREVIOUS && id != NEXT && id != CHOOSE && id != BACK) return;
    PageKit::PlayClick(mpClick);
    switch (id) {
    case NEXT:
        // Wraps from the last file to 0, and Previous wraps from 0 to the last. With three files,
        // Next at index 2 gives 0.
        if (!mFiles.empty()) mCurrent = (mCurrent + 1) % mFiles.size();
        ShowPreview();
        break;
    case PREVIOUS:
        if (!mFiles.empty()) mCurrent = mCurrent == 0 ? mFiles.size() - 1 : mCurrent - 1;
        ShowPreview();
        break;
    case CHOOSE:
        // An empty list chooses an empty name, which the frame treats like Back.
        mChosen = mFiles.empty() ? std::string() : mFiles[mCurrent];
        PageKit::PostToFrame(CmdTargets, *this);
        break;
    case BACK:
        mChosen.clear();
        PageKit::PostToFrame(CmdTargets, *this);
        break;
    }
}

void CChooseTargetWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    PageKit::PassClickToFrame(flags, x, y);
}

void CChooseTargetWindow::OnPaint()
{
    PageKit::PaintSkin(mhWnd, mpSkin);
}
