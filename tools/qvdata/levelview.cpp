// qvdata level list and level show: the levels of an archive, and a level's scenery drawn by the game's own
// renderer on the headless backend, every billboard at rest at its place or at a moment of its showing.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Commands.h"
#include "LoadedLevel.h"
#include "archive/CFSReader.h"
#include "engine/DXGameRenderer.h"
#include "level.h"
#include "platform_testing.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/LevelRandom.h"
#include "targets/LevelReader.h"
#include "targets/WaveBuilders.h"
#include "targets/TargetKinds.h"
#include "toolbox/DataFolders.h"
#include "win32_user.h"

namespace {

bool EndsWith(const std::string& s, const std::string& suffix)
{
    // The size test comes first, so the subtraction cannot wrap when s is shorter than suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int List(const std::string& archive)
{
    gArchive.Open(archive.c_str());
    std::vector<std::string> names;
    // Each .lvl file in the level folder, opened by its name without the 4-character ".lvl"
    // suffix.
    gArchive.ListFiles(Folders::Level, ".lvl", names, false);
    for (const std::string& file : names) {
        const std::string name = file.substr(0, file.size() - 4);
        LevelReader reader;
        reader.Open(LevelPath(name).c_str());
        // Every level is summarised here, so a fatal error in any one of them ends the whole
        // listing.
        const LevelSummary s = ReadLevelSummary(reader);
        D3DXIMAGE_INFO info{};
        DWORD size = 0;
        const BYTE* picture = gArchive.LoadFile(Folders::LevelImage + s.levelImage, &size);
        // When the level image is missing, info stays zeroed and the size prints as 0 x 0.
        if (picture) D3DXGetImageInfoFromFileInMemory(picture, size, &info);
        gArchive.ReleaseFile(picture);
        std::printf("%-16s %-15s %4u x %3u  %3zu templates %3zu billboards %3zu groups\n", name.c_str(),
                    SCENARIO_NAMES[static_cast<size_t>(s.scenario)], info.Width, info.Height,
                    s.templates.size(), s.billboards.size(), s.groups.size());
    }
    return 0;
}

// Every billboard started at time 0 with difficulty 0, one wave entry each, then moved to the moment: what
// the level shows that long after all its targets set out together.
void ShowAt(DXGameRenderer& renderer, DWORD time)
{
    BillboardWave wave;
    // All billboards go into a single wave, each with the same {billboard, 0, 0} entry, so they
    // start together at time 0.
    for (const auto& billboard : renderer.Billboards())
        wave.AddEntry({billboard.get(), 0, 0}, true);
    // A billboard is started with its own index in the wave, and only after every entry exists.
    for (UINT i = 0; i < wave.mEntries.size(); ++i)
        wave.mEntries[i].billboard->Start(wave, i, renderer);
    // Moving every target to the given time is what places each billboard where it would be that
    // many milliseconds later.
    for (const auto& [depth, target] : renderer.Targets())
        target->Update(time, renderer);
}

// The group's wave as the game builds it from the generator seeded with the seed, its billboards started at
// their offsets and moved to the moment; false for a group the level does not have.
bool ShowWave(DXGameRenderer& renderer, int32_t seed, size_t group, DWORD time)
{
    if (group >= renderer.Groups().size()) return false;
    // Seeding right before MakeWave makes the same seed and group always yield the same wave.
    SeedLevelRandom(seed);
    const std::unique_ptr<BillboardWave> wave = MakeWave(*renderer.Groups()[group]);
    for (UINT i = 0; i < wave->mEntries.size(); ++i)
        wave->mEntries[i].billboard->Start(*wave, i, renderer);
    for (const auto& [depth, target] : renderer.Targets())
        target->Update(time, renderer);
    return true;
}

struct WaveChoice {
    int32_t seed;
    size_t group;
};

int Show(const std::string& name, const std::string& out, float x, const std::optional<DWORD>& time,
         const std::optional<WaveChoice>& wave, const std::string& archive)
{
    // OUT is checked before loading the level, so a wrong suffix fails fast with the usage exit
    // code 2.
    if (!EndsWith(out, ".png") && !EndsWith(out, ".bmp"))
        return Usage("qvdata level show: OUT must end in .png or .bmp\n");
    LoadedLevel level;
    if (!level.Load(name, archive)) return 1;
    DXGameRenderer& renderer = level.Renderer();
    // When the level is narrower than the screen, widest is negative and the upper bound becomes
    // 0, so clamp always gets lo <= hi; X then ends up in 0 to widest.
    const float widest = static_cast<float>(renderer.LevelWidth()) - SCREEN_WIDTH;
    renderer.PlaceCamera(std::clamp(x, 0.0f, std::max(widest, 0.0f)));
    // --wave takes precedence over --time (which then gives the moment within the wave, 0 by
    // default); with neither, every billboard is placed at rest.
    if (wave) {
        if (!ShowWave(renderer, wave->seed, wave->group, time.value_or(0))) {
            std::fprintf(stderr, "qvdata: level \"%s\" has no group %zu\n", name.c_str(), wave->group);
            return 1;
        }
    } else if (time) {
        ShowAt(renderer, *time);
    } else {
        for (const auto& billboard : renderer.Billboards())
            billboard->PlaceAtRest(renderer);
    }
    renderer.Render();

    bool saved;
    if (EndsWith(out, ".bmp")) {
        saved = renderer.SaveFrontBuffer(out.c_str());
    } else {
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        // PNG output goes through the front buffer's pixels and the PNG encoder, while BMP output
        // is written by the renderer directly.
        saved =
            platform::testing::ReadFrontBuffer(renderer.Device(), pixels, width, height) &&
            platform::testing::SavePixelsPng(out, pixels, static_cast<int>(width), static_cast<int>(height));
    }
    if (!saved) {
        std::fprintf(stderr, "qvdata: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

const char* const LEVEL_VIEW_USAGE =
    "  level list [ARCHIVE]                  every level: name, scenario, size, templates, billboards, "
    "groups\n"
    "  level show NAME OUT [--x X] [--time MS] [--wave SEED GROUP] [--archive ARCHIVE]\n"
    "                                        the level drawn as the game draws it, scrolled to X, every\n"
    "                                        billboard at rest, or with --time every billboard started at\n"
    "                                        0 (difficulty 0) as it is MS later; with --wave the wave of "
    "the\n"
    "                                        level's group GROUP from the generator seeded with SEED, MS "
    "into\n"
    "                                        it (OUT .png or .bmp)\n";

int RunLevelView(const Args& args)
{
    // A return of -1 means these arguments are not a level view command; RunLevel then prints the
    // usage text.
    if (args.empty()) return -1;
    if (args[0] == "list" && args.size() <= 2) return List(args.size() == 2 ? args[1] : DEFAULT_ARCHIVE);
    if (args[0] != "show" || args.size() < 3) return -1;
    float x = 0;
    std::optional<DWORD> time;
    std::optional<WaveChoice> wave;
    std::string archive = DEFAULT_ARCHIVE;
    // Options come in flag/value pairs after NAME and OUT; a flag with no value rejects the whole
    // command line.
    for (size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return -1;
        if (args[i] == "--wave") {
            if (i + 2 >= args.size()) return -1;
            char* end = nullptr;
            const long long seed = std::strtoll(args[i + 1].c_str(), &end, 10);
            // An empty string is rejected because strtoll consumes nothing and leaves *end at the
            // terminator. The range INT32_MIN to UINT32_MAX allows both signed and unsigned
            // spellings: 4294967295 and -1 give the same seed through the uint32_t cast.
            if (args[i + 1].empty() || *end || seed < INT32_MIN || seed > UINT32_MAX) return -1;
            const unsigned long group = std::strtoul(args[i + 2].c_str(), &end, 10);
            if (args[i + 2].empty() || *end) return -1;
            wave = WaveChoice{static_cast<int32_t>(static_cast<uint32_t>(seed)), group};
            // --wave consumes two values, so i is advanced once more on top of the loop's step of
            // 2.
            ++i;
        } else if (args[i] == "--x") {
            char* end = nullptr;
            x = std::strtof(args[i + 1].c_str(), &end);
            if (!end || *end) return -1;
        } else if (args[i] == "--time") {
            const std::string& value = args[i + 1];
            char* end = nullptr;
            errno = 0;
            const unsigned long ms = std::strtoul(value.c_str(), &end, 10);
            // The leading digit check rejects "-5" and "+5", which strtoul would otherwise accept
            // (and wrap, for the minus). errno catches ERANGE, and the UINT32_MAX test matters
            // where unsigned long is wider than DWORD.
            if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])) || *end || errno ||
                ms > UINT32_MAX)
                return -1;
            time = static_cast<DWORD>(ms);
        } else if (args[i] == "--archive") {
            archive = args[i + 1];
        } else {
            return -1;
        }
    }
    return Show(args[1], args[2], x, time, wave, archive);
}
