// The main page's level list: building it in campaign order, which levels are available, and refreshing the
// page after every change.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "archive/CFSReader.h"
#include "launcher/BaseWindow.h"
#include "launcher/HighscoresWindow.h"
#include "launcher/MainWindow.h"
#include "launcher/PlayerFiles.h"
#include "startup/MsgException.h"
#include "targets/LevelReader.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"

namespace {

constexpr WORD TITLE_TABLE = 144;
constexpr const char* TITLE_TABLE_TYPE = "TXT_FILE";
constexpr size_t NAME_LIMIT = 259;
// The scores from which the digit fields 3, 2, 1 and 0 can be changed; field 4 always can.
constexpr int32_t DIGIT_THRESHOLDS[CMainWindow::DIGITS - 1] = {180000, 140000, 100000, 60000};

std::string TitleLine(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > NAME_LIMIT) line.resize(NAME_LIMIT);
    return line;
}

void CopyName(char (&to)[260], const std::string& from)
{
    std::strncpy(to, from.c_str(), sizeof to - 1);
    to[sizeof to - 1] = 0;
}

// The value of a key of the level's "LevelSettings", empty when either is missing.
std::string Setting(const LevelReader& reader, const char* key)
{
    const auto section = reader.Sections().find("LevelSettings");
    if (section == reader.Sections().end()) return {};
    const auto value = section->second.find(key);
    return value == section->second.end() ? std::string() : value->second;
}

} // namespace

std::map<std::string, std::string> CMainWindow::ParseTitleTable(const std::string& bytes)
{
    std::istringstream in(bytes);
    unsigned version = 0, count = 0;
    in >> version >> count;
    if (!in || version != 1) FatalError(27);
    TitleLine(in); // the rest of the count's line
    std::map<std::string, std::string> titles;
    for (unsigned i = 0; i < count && in; ++i) {
        std::string key = TitleLine(in);
        if (!in) break;
        titles.emplace(std::move(key), TitleLine(in));
    }
    return titles;
}

void CMainWindow::BuildLevelList()
{
    HMODULE resources = Tessel::CWinApp::GetWinApp()->GetResourceHandle();
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(TITLE_TABLE), TITLE_TABLE_TYPE);
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) FatalError(27);
    const std::map<std::string, std::string> titles =
        ParseTitleTable(std::string(bytes, SizeofResource(resources, found)));

    std::vector<std::string> files;
    gArchive.ListFiles(Folders::Level, ".Lvl", files, false);
    std::vector<LevelInfo*> archiveOrder;
    for (const std::string& file : files) {
        LevelReader reader;
        reader.Open((Folders::Level + file).c_str());
        auto level = std::make_unique<LevelInfo>();
        const std::string name = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
        CopyName(level->name, name);
        CopyName(level->preview, Setting(reader, "PreviewImage"));
        const auto title = titles.find(name);
        CopyName(level->title, title != titles.end() ? title->second : name);
        level->reachedDifficulty = -1;
        level->scenario = Setting(reader, "Scenario");
        mScenarios.emplace(level->scenario, 0);
        archiveOrder.push_back(level.get());
        mLevelStore.push_back(std::move(level));
    }

    // Each scenario that "campaign.dat" names takes the next campaign index; a name that matches no scenario
    // uses none, and a scenario named twice keeps its first place (so no level is listed twice).
    mCampaign = PlayerFiles::ReadCampaign();
    for (const std::string& scenario : mCampaign) {
        auto it = mScenarios.find(scenario);
        if (it == mScenarios.end()) continue;
        if (std::find(mCampaignScenarios.begin(), mCampaignScenarios.end(), scenario) !=
            mCampaignScenarios.end())
            continue;
        it->second = static_cast<int>(mCampaignScenarios.size());
        mCampaignScenarios.push_back(scenario);
    }
    mLevels.clear();
    for (const std::string& scenario : mCampaignScenarios)
        for (LevelInfo* level : archiveOrder)
            if (level->scenario == scenario) mLevels.push_back(level);
    miLeft = 0;
    miSelected = mLevels.empty() ? -1 : 0;
}

bool CMainWindow::IsLevelAvailable(const LevelInfo& level) const
{
    const auto it = mScenarios.find(level.scenario);
    if (it == mScenarios.end()) return false;
    const int index = it->second;
    if (index == 0) return true;
    // Unlocked when every level of the scenario before it in the campaign was won at this difficulty or
    // higher. (Only scenarios the campaign names count as "before": a scenario it does not name has index 0
    // too, but none of its levels is listed, so it must not unlock anything.)
    if (index - 1 >= static_cast<int>(mCampaignScenarios.size())) return false;
    const std::string& previous = mCampaignScenarios[static_cast<size_t>(index - 1)];
    int lowest = 3;
    for (const LevelInfo* other : mLevels)
        if (other->scenario == previous && other->reachedDifficulty < lowest)
            lowest = other->reachedDifficulty;
    return lowest >= mOptions.difficulty;
}

int32_t CMainWindow::BestScore() const
{
    const LevelInfo* level = Selected();
    CHighscoresWindow* table = gFrame ? gFrame->GetHighscores() : nullptr;
    if (!level || !table) return 0;
    return Unscramble(table->GetEntry(level->name, 1).score);
}

void CMainWindow::UpdateControls()
{
    PlayerFiles::ReadStatus(mLevels);
    for (int d = 0; d < 4; ++d) {
        Tessel::CSkinButton* button = mButtons[DIFFICULTY_0 + d];
        if (d == mOptions.difficulty)
            button->Disable();
        else
            button->Enable();
    }
    const int last = static_cast<int>(mLevels.size()) - 1;
    if (miSelected <= 0)
        mButtons[PREVIOUS]->Disable();
    else
        mButtons[PREVIOUS]->Enable();
    if (miSelected < 0 || miSelected == last)
        mButtons[NEXT]->Disable();
    else
        mButtons[NEXT]->Enable();

    const int32_t best = BestScore();
    for (int k = 0; k < DIGITS - 1; ++k) {
        const bool usable = best >= DIGIT_THRESHOLDS[k];
        if (!usable) {
            mDigits[k] = 0;
            mpDigitFields[k]->SetText("0");
        }
        for (Tessel::CWindow* control : {static_cast<Tessel::CWindow*>(mpDigitFields[k]),
                                         static_cast<Tessel::CWindow*>(mButtons[DIGIT_UP_0 + k]),
                                         static_cast<Tessel::CWindow*>(mButtons[DIGIT_DOWN_0 + k])}) {
            if (usable)
                control->Enable();
            else
                control->Disable();
        }
    }
    const LevelInfo* selected = Selected();
    if (selected && IsLevelAvailable(*selected))
        mButtons[START]->Enable();
    else
        mButtons[START]->Disable();

    RefreshSlot(mSlots[0], mLevels.empty() ? -1 : miLeft);
    RefreshSlot(mSlots[1], NextIndex(miLeft));
    if (!mpStream) StartMusic();
    PlayerFiles::WriteStatus(mLevels);
    Invalidate();
}

void CMainWindow::RefreshSlot(Slot& slot, int index)
{
    for (Tessel::CImage* frame : slot.frames)
        frame->Show(SW_HIDE);
    if (index < 0) {
        slot.caption.clear();
        return;
    }
    const LevelInfo& level = *mLevels[static_cast<size_t>(index)];
    slot.caption = mOptions.difficulty <= level.reachedDifficulty ? Text(63) : "";
    const std::string path = Folders::LevelPreview + level.preview;
    const bool unavailable = !IsLevelAvailable(level);
    if (path != slot.path || slot.greyed != unavailable) {
        if (slot.preview) DeleteObject(slot.preview);
        slot.preview = nullptr;
        slot.path = path;
        slot.greyed = false;
        DWORD size = 0;
        const BYTE* data = gArchive.LoadFile(path, &size);
        // A preview that is missing or does not decode leaves the slot without a picture.
        if (data) {
            try {
                slot.preview = Tools::LoadPicture(data, size);
            } catch (const Tools::EFailed&) {
            }
            gArchive.ReleaseFile(data);
        }
        if (unavailable) {
            Tools::GrayFilterImage(slot.preview);
            slot.greyed = true;
        }
    }
    if (unavailable) slot.caption.clear();
    if (index == miSelected) slot.frames[unavailable ? 1 : 0]->Show(SW_SHOW);
}
