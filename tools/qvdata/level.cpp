// qvdata level check: a level file read through the program's level reader, as the game reads it.
#include "level.h"

#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "archive/CFSReader.h"
#include "targets/LevelReader.h"
#include "targets/TargetKinds.h"

namespace {

// Files with a Version above this get a problem entry, and reading stops right after the version,
// so nothing later in the file is parsed.
constexpr uint32_t MAX_VERSION = 7;

// Maps a null string from the reader to "", so missing keys become empty fields rather than null
// pointers inside std::string.
std::string OrEmpty(const char* s)
{
    return s ? s : "";
}

} // namespace

// Sections are read in dependency order: templates before billboards, because each billboard
// checks its TemplateID and template type against s.templates; billboards before groups, because
// member numbers are checked against s.billboards.
LevelSummary ReadLevelSummary(LevelReader& reader)
{
    LevelSummary s;
    // Section names are collected before any section is selected, so the list is complete even
    // when reading stops early at the version check.
    for (const auto& [name, keys] : reader.Sections())
        s.sections.push_back(name);

    reader.SelectSection("LevelSettings");
    s.version = reader.GetUInt("Version");
    if (s.version > MAX_VERSION) {
        s.problems.push_back("version " + std::to_string(s.version) + " is above 7");
        return s;
    }
    s.levelImage = OrEmpty(reader.GetString("LevelImage"));
    s.backgroundImage = OrEmpty(reader.GetString("BackgroundImage"));
    s.music = OrEmpty(reader.GetString("Music"));
    s.depthImage = OrEmpty(reader.GetString("DepthImage"));
    // Before version 4, scenario keeps its default of 1; from version 4 on, an unmatched name also
    // falls back to 1.
    if (s.version >= 4) {
        const char* name = reader.GetString("Scenario");
        s.scenarioName = OrEmpty(name);
        int scenario = FindName(SCENARIO_NAMES, name);
        s.scenario = scenario < 0 ? 1 : scenario;
    }
    // Only the launcher reads the preview, and only when the key is there.
    if (reader.Sections().at("LevelSettings").count("PreviewImage"))
        s.previewImage = OrEmpty(reader.GetString("PreviewImage"));

    for (unsigned n = 0; reader.SelectSection("Template%u", n); ++n) {
        LevelTemplate t;
        t.score = reader.GetInt("Score");
        // From version 3 on, the type comes from the Type name, with 0 when the name is unknown.
        // Older files derive it from the score: Score 100 gives 1, while Score 0 or -50 gives 4.
        if (s.version >= 3) {
            int type = FindName(BILLBOARD_TYPE_NAMES, reader.GetString("Type"));
            t.type = type < 0 ? 0 : type;
        } else {
            t.type = t.score > 0 ? 1 : 4;
        }
        t.image = OrEmpty(reader.GetString("Image"));
        s.templates.push_back(t);
    }

    for (unsigned n = 0; reader.SelectSection("Billboard%u", n); ++n) {
        LevelBillboard b;
        b.templateId = reader.GetUInt("TemplateID");
        // A billboard with no such template is left out of s.billboards, so the group check below
        // counts only the billboards that were kept.
        if (b.templateId >= s.templates.size()) {
            s.problems.push_back("Billboard" + std::to_string(n) + ": template " +
                                 std::to_string(b.templateId) + " does not exist");
            continue;
        }
        // Only the low 8 bits are kept, so 0x105 reads as 5. Before version 4, layers are one
        // higher and are lowered by one: Layer 3 in a version 2 file becomes 2, and 0 stays 0.
        b.layer = reader.GetUInt("Layer") & 0xFF;
        if (s.version < 4 && b.layer != 0) --b.layer;
        b.scale = reader.GetFloat("Scale");
        reader.GetArray("Position", "%i ", b.position, 2);
        reader.GetArray("FlipXY", "%u ", b.flip, 2);
        reader.GetArray("MoveBorders", "%f ", b.borders, 2);
        int move = FindName(MOVE_TYPE_NAMES, reader.GetString("MoveType"));
        b.moveType = move < 0 ? 2 : move;
        b.twist = s.version >= 2 ? reader.GetFloat("Twist") : 0.0f;
        // Only templates of a path type carry PathKeys, read as count x,y pairs into 2 × count
        // ints.
        if (IsPathType(static_cast<uint32_t>(s.templates[b.templateId].type))) {
            uint32_t count = reader.GetUInt("PathKeyCnt");
            // A count that no line could hold is a broken file, not something to allocate.
            if (count > (1u << 20)) {
                s.problems.push_back("Billboard" + std::to_string(n) + ": " + std::to_string(count) +
                                     " path keys");
                continue;
            }
            // The vector is sized before GetArray writes through data(); with count at most 2^20,
            // count * 2 fits in 32 bits.
            b.pathKeys.resize(size_t{count} * 2);
            reader.GetArray("PathKeys", "%i ", b.pathKeys.data(), count * 2);
        }
        b.fade = s.version >= 5 ? reader.GetUInt("Fade") != 0 : false;
        b.rotate = s.version >= 6 ? reader.GetInt("Rotate") : 0;
        b.bonus = reader.GetUInt("Bonus");
        s.billboards.push_back(b);
    }

    for (unsigned n = 0; reader.SelectSection("BillboardGroup%u", n); ++n) {
        LevelGroup g;
        uint32_t count = reader.GetUInt("IDCnt");
        if (count > (1u << 20)) {
            s.problems.push_back("BillboardGroup" + std::to_string(n) + ": " + std::to_string(count) +
                                 " members");
            continue;
        }
        // The vector is sized first so that GetArray has room for count values.
        g.members.resize(count);
        reader.GetArray("BillboardIDs", "%u ", g.members.data(), count);
        // Bad member numbers are reported, but the members are still kept in g.members.
        for (uint32_t id : g.members)
            if (id >= s.billboards.size())
                s.problems.push_back("BillboardGroup" + std::to_string(n) + ": billboard " +
                                     std::to_string(id) + " does not exist");
        if (s.version >= 7) {
            uint32_t focus = reader.GetUInt("FocusCnt");
            // At most 256 Focus keys are read, whatever FocusCnt says; "Focus255" fits easily in
            // the 31-byte key buffer.
            for (uint32_t i = 0; i < focus && i < 256; ++i) {
                char key[31];
                std::snprintf(key, sizeof key, "Focus%u", i);
                int mode = FindName(GAME_MODE_NAMES, reader.GetString(key));
                // Unknown mode names (negative) and repeats are dropped, so Focus0 and Focus1
                // naming the same mode give one entry.
                bool seen = false;
                for (int m : g.focus)
                    seen = seen || m == mode;
                if (mode >= 0 && !seen) g.focus.push_back(mode);
            }
        }
        s.groups.push_back(g);
    }
    return s;
}

namespace {

const std::string LEVEL_USAGE =
    std::string("usage: qvdata level check FILE [ARCHIVE]\n"
                "  reads FILE through the archive reader (from ARCHIVE when given, else\n"
                "  from disk) and prints its sections and what the game takes from it\n") +
    LEVEL_VIEW_USAGE;

int Check(const std::string& file, const std::string& archive)
{
    // The archive is opened before the reader, so FILE is looked up inside ARCHIVE when one is
    // given.
    if (!archive.empty()) gArchive.Open(archive.c_str());
    LevelReader reader;
    reader.Open(file.c_str());
    LevelSummary s = ReadLevelSummary(reader);
    std::printf("%zu sections:", s.sections.size());
    for (const std::string& name : s.sections)
        std::printf(" [%s]", name.c_str());
    std::printf("\nversion %u, scenario %s (%d), %zu templates, %zu billboards, %zu groups\n", s.version,
                SCENARIO_NAMES[s.scenario], s.scenario, s.templates.size(), s.billboards.size(),
                s.groups.size());
    for (const std::string& p : s.problems)
        std::printf("problem: %s\n", p.c_str());
    // Exit code 1 means the file was read but has problems; fatal reader errors propagate past
    // this point instead.
    return s.problems.empty() ? 0 : 1;
}

} // namespace

int RunLevel(const Args& args)
{
    // Anything other than "check" with one or two operands goes to RunLevelView, which returns a
    // negative value when it does not recognise the arguments, and that leads to the usage text.
    if (args.size() >= 2 && args.size() <= 3 && args[0] == "check")
        return Check(args[1], args.size() == 3 ? args[2] : std::string());
    const int viewed = RunLevelView(args);
    return viewed >= 0 ? viewed : Usage(LEVEL_USAGE.c_str());
}
