/*
 * Builds the main page's buttons, digit fields and slot frames, and turns their commands into
 * changes of selection, difficulty and game number, or into commands posted to the frame. The two
 * slots show the level at miLeft and the one after it. NEXT and PREVIOUS move that pair and the
 * selection together, and a click on a slot or a slot command selects one of the two. Changes of
 * selection and difficulty end in UpdateControls, while a digit change redraws only its own field.
 */
#include "launcher/MainWindow.h"

#include <cstdio>

#include "crt.h"
#include "launcher/BaseWindow.h"
#include "launcher/PageKit.h"
#include "text/TextTable.h"

namespace {

// There is one row per skinned button: its command id, its position, the three pictures handed to
// PageKit::MakeButton, an optional greyed picture added with Create2, and an optional text entry
// drawn in the caption font.
struct ButtonSpec {
    int id, x, y;
    WORD pictures[3];
    WORD greyed; // 0: none
    int text;    // -1: none
};
constexpr ButtonSpec BUTTONS[] = {
    {CMainWindow::START, 412, 301, {115, 116, 117}, 0, -1},
    {CMainWindow::QUIT, 31, 354, {106, 107, 108}, 0, -1},
    {CMainWindow::NEXT, 490, 204, {227, 228, 229}, 0, -1},
    {CMainWindow::CREDITS, 364, 466, {220, 221, 222}, 0, 33},
    {CMainWindow::OPTIONS, 64, 432, {223, 224, 225}, 0, 30},
    {CMainWindow::HIGHSCORES, 364, 432, {220, 221, 222}, 0, 31},
    {CMainWindow::TARGETS, 64, 466, {220, 221, 222}, 0, 32},
    {CMainWindow::PREVIOUS, 48, 205, {230, 231, 226}, 0, -1},
    {CMainWindow::DICE, 252, 488, {136, 137, 138}, 0, -1},
    {CMainWindow::DIFFICULTY_0, 83, 144, {237, 238, 239}, 239, 41},
    {CMainWindow::DIFFICULTY_0 + 1, 185, 144, {243, 244, 245}, 245, 42},
    {CMainWindow::DIFFICULTY_0 + 2, 287, 144, {240, 241, 242}, 242, 43},
    {CMainWindow::DIFFICULTY_0 + 3, 389, 144, {234, 235, 236}, 236, 64},
};
constexpr WORD DIGIT_UP[3] = {254, 255, 246}, DIGIT_DOWN[3] = {248, 249, 250};
constexpr WORD DIGIT_UP_GREYED = 247, DIGIT_DOWN_GREYED = 251, DIGIT_FIELD = 253, DIGIT_FIELD_GREYED = 252;
constexpr WORD FRAME_AVAILABLE = 232, FRAME_UNAVAILABLE = 233;
constexpr int SLOT_X[2] = {81, 284}, SLOT_Y = 182;

} // namespace

// The page draws with fonts of its own; the frame's text font is not needed.
CMainWindow::CMainWindow(CSkin* mainSkin, HFONT, FSOUND_SAMPLE* click) : mpSkin(mainSkin), mpClick(click)
{
    // Seeds the numbers the dice use with the tick count, so each run rolls differently.
    crt::srand(GetTickCount());
}

CMainWindow::~CMainWindow()
{
    // The music is stopped first, so its stream is closed and its archive bytes are released
    // before the page goes.
    StopMusic();
    for (Slot& slot : mSlots)
        if (slot.preview) DeleteObject(slot.preview);
    for (HFONT font : {mhSmallFont, mhTitleFont, mhScoreFont, mhCaptionFont, mhDigitFont})
        if (font) DeleteObject(font);
}

void CMainWindow::OnCreate()
{
    CWindow::OnCreate();
    BuildLevelList();
    mhSmallFont = PageKit::MakeFont("Comic Sans MS", 17, 8, FW_NORMAL);
    mhTitleFont = PageKit::MakeFont("Impact", 32);
    mhScoreFont = PageKit::MakeFont("Impact", 24);
    mhCaptionFont = PageKit::MakeFont("Arial Black", 34, 9);
    mhDigitFont = PageKit::MakeFont("Arial Black", 50, 12);

    for (const ButtonSpec& b : BUTTONS) {
        Tessel::CSkinButton* button = PageKit::MakeButton(
            *this, b.id, b.x, b.y, b.pictures, b.text >= 0 ? Text(b.text) : nullptr, mhCaptionFont);
        if (b.greyed) button->Create2(MAKEINTRESOURCEA(b.greyed));
        mButtons[b.id] = button;
    }
    for (int k = 0; k < DIGITS; ++k) {
        // Digit columns are 27 pixels apart. Column 4 sits at x = 216 + 108 = 324, and its field
        // is one pixel further left.
        Tessel::CSkinButton* up = PageKit::MakeButton(*this, DIGIT_UP_0 + k, 216 + 27 * k, 427, DIGIT_UP);
        up->Create2(MAKEINTRESOURCEA(DIGIT_UP_GREYED));
        mButtons[DIGIT_UP_0 + k] = up;
        Tessel::CSkinButton* down =
            PageKit::MakeButton(*this, DIGIT_DOWN_0 + k, 216 + 27 * k, 482, DIGIT_DOWN);
        down->Create2(MAKEINTRESOURCEA(DIGIT_DOWN_GREYED));
        mButtons[DIGIT_DOWN_0 + k] = down;
        auto* field = new Tessel::CImage();
        field->Create(this, 215 + 27 * k, 440, nullptr, MAKEINTRESOURCEA(DIGIT_FIELD), 0);
        field->Create2(MAKEINTRESOURCEA(DIGIT_FIELD_GREYED));
        field->SetFont(mhDigitFont);
        field->SetTextColor(RGB(255, 255, 255));
        field->SetTransparentBackground(true);
        field->SetText("0");
        mpDigitFields[k] = field;
    }
    // Each slot gets two frames, one for an available level and one for an unavailable one, both
    // hidden. RefreshSlot shows at most one of them, and only on the selected slot.
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 2; ++f) {
            auto* frame = new Tessel::CImage();
            frame->Create(this, SLOT_X[s], SLOT_Y, nullptr,
                          MAKEINTRESOURCEA(f == 0 ? FRAME_AVAILABLE : FRAME_UNAVAILABLE), 0);
            frame->Show(SW_HIDE);
            mSlots[s].frames[f] = frame;
        }
}

int CMainWindow::NextIndex(int index) const
{
    const int count = static_cast<int>(mLevels.size());
    // Wraps to the first level after the last, so with a single level both slots show it. Returns
    // -1 when the list is empty.
    return count == 0 ? -1 : (index + 1) % count;
}

LevelInfo* CMainWindow::Selected() const
{
    return miSelected >= 0 && miSelected < static_cast<int>(mLevels.size()) ? mLevels[miSelected] : nullptr;
}

std::string CMainWindow::GetSelectedTitle() const
{
    return Selected() ? Selected()->title : "";
}

std::string CMainWindow::GetSelectedName() const
{
    return Selected() ? Selected()->name : "";
}

uint32_t CMainWindow::GetGameNumber() const
{
    uint32_t number = 0;
    // Digits are most significant first: {0, 1, 2, 3, 4} gives 1234.
    for (int d : mDigits)
        number = number * 10 + static_cast<uint32_t>(d);
    return number;
}

void CMainWindow::StepNext()
{
    if (mLevels.empty()) return;
    const int last = static_cast<int>(mLevels.size()) - 1;
    // The pair moves right until its right slot holds the last level, and a selection on the left
    // slot moves to the right one. With 4 levels, left 0 and selection 0 become left 1 and
    // selection 1. With left 2, the pair stays at 2 and 3 and only the selection moves to 3.
    if (miSelected == miLeft) miSelected = NextIndex(miLeft);
    if (NextIndex(miLeft) != last && miLeft < last) ++miLeft;
    UpdateControls();
}

void CMainWindow::StepPrevious()
{
    if (mLevels.empty()) return;
    // Mirrors StepNext. A selection on the right slot moves to the left one, then the pair moves
    // left unless it starts at 0. For example, left 2 with selection 3 becomes left 1 with
    // selection 2.
    if (miSelected == NextIndex(miLeft)) miSelected = miLeft;
    if (miLeft != 0) --miLeft;
    UpdateControls();
}

void CMainWindow::Select(int index)
{
    // Skipping the current index keeps a repeated click on the selected slot silent.
    if (index < 0 || index == miSelected) return;
    miSelected = index;
    PageKit::PlayClick(mpClick);
    UpdateControls();
}

void CMainWindow::SetDigit(int k, int value)
{
    mDigits[k] = value;
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    mpDigitFields[k]->SetText(text);
    mpDigitFields[k]->Invalidate();
}

void CMainWindow::RollDice()
{
    for (int k = 0; k < DIGITS; ++k) {
        if (!IsWindowEnabled(mpDigitFields[k]->GetHandle())) continue;
        int value;
        do {
            value = static_cast<int>(static_cast<unsigned>(crt::rand()) * 9u / 32767u);
        } while (value == mDigits[k]);
        SetDigit(k, value);
    }
}

void CMainWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    const int id = LOWORD(first);
    if (id == SELECT_LEFT) return Select(miLeft);
    if (id == SELECT_RIGHT) return Select(NextIndex(miLeft));
    // Only ids of buttons this page made go on from here. The two slot commands return above, and
    // Select plays its own click.
    if (!mButtons.count(id)) return;
    PageKit::PlayClick(mpClick);
    if (id >= DIFFICULTY_0 && id < DIFFICULTY_0 + 4) {
        mOptions.difficulty = id - DIFFICULTY_0;
        UpdateControls();
    } else if (id >= DIGIT_UP_0 && id < DIGIT_UP_0 + DIGITS) {
        // Digits wrap in both directions: 9 goes up to 0, and 0 goes down to (0 + 9) % 10 = 9.
        SetDigit(id - DIGIT_UP_0, (mDigits[id - DIGIT_UP_0] + 1) % 10);
    } else if (id >= DIGIT_DOWN_0 && id < DIGIT_DOWN_0 + DIGITS) {
        SetDigit(id - DIGIT_DOWN_0, (mDigits[id - DIGIT_DOWN_0] + 9) % 10);
    } else {
        switch (id) {
        case START:
            StartGame();
            break;
        case QUIT:
            if (gFrame) gFrame->Quit();
            break;
        case NEXT:
            StepNext();
            break;
        case PREVIOUS:
            StepPrevious();
            break;
        case CREDITS:
            PageKit::PostToFrame(CmdCredits, *this);
            break;
        case OPTIONS:
            PageKit::PostToFrame(CmdOptions, *this);
            break;
        case HIGHSCORES:
            PageKit::PostToFrame(CmdHighscores, *this);
            break;
        case TARGETS:
            PageKit::PostToFrame(CmdTargets, *this);
            break;
        case DICE:
            RollDice();
            break;
        default:
            break;
        }
    }
}

void CMainWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    PageKit::PassClickToFrame(flags, x, y);
    // Clicks in the preview band select the left or the right slot, split between x 285 and 286.
    if (mLevels.empty() || y < 182 || y > 299) return;
    if (x >= 81 && x <= 285)
        Select(miLeft);
    else if (x >= 286 && x <= 490)
        Select(NextIndex(miLeft));
}
