// qvdata rules: the game's random sequences as the game's own code deals them: the level's generator, the
// waves of a level's groups and the bonus bag.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Commands.h"
#include "LoadedLevel.h"
#include "engine/BonusBag.h"
#include "targets/BillboardSprite.h"
#include "targets/LevelRandom.h"
#include "targets/TargetKinds.h"
#include "targets/WaveBuilders.h"

namespace {

const char* const RULES_USAGE = "usage: qvdata rules random SEED N\n"
                                "       qvdata rules wave LEVEL GROUP SEED [MODE] [--archive ARCHIVE]\n"
                                "       qvdata rules bag SEED COUNT\n";

// A whole decimal number within [low, high], or nothing.
std::optional<int64_t> ParseNumber(const std::string& text, int64_t low, int64_t high)
{
    // strtoll skips leading blanks and takes a sign, so " 7" and "+7" pass. errno catches overflow
    // of long long, and *end rejects trailing text such as "7x".
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

// A seed as the game passes it: 32 bits, written signed or unsigned.
std::optional<int32_t> ParseSeed(const std::string& text)
{
    // The range spans both readings of 32 bits and the cast keeps the bit pattern, so "-1" and
    // "4294967295" give the same seed.
    const auto value = ParseNumber(text, INT32_MIN, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(*value));
}

std::optional<uint32_t> ParseCount(const std::string& text)
{
    const auto value = ParseNumber(text, 0, UINT32_MAX);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// A game mode by number or by its name.
std::optional<uint32_t> ParseMode(const std::string& text)
{
    // A name is tried before a number. Numbers run from 0 to the last index of GAME_MODE_NAMES,
    // e.g. 0 to 4 with five names.
    const int named = FindName(GAME_MODE_NAMES, text.c_str());
    if (named >= 0) return static_cast<uint32_t>(named);
    const auto value = ParseNumber(text, 0, static_cast<int64_t>(GAME_MODE_NAMES.size()) - 1);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

int Random(int32_t seed, uint32_t count)
{
    // Seeding first makes the output this seed's first count values, one per line; a count of 0
    // prints nothing.
    SeedLevelRandom(seed);
    for (uint32_t i = 0; i < count; ++i)
        std::printf("%" PRId32 "\n", LevelRandom());
    return 0;
}

int Bag(int32_t seed, uint32_t count)
{
    // Prints whatever FillBonusBag put in the bag, space-separated on one line; the newline is
    // printed even when the bag is empty.
    BonusBagKinds bag;
    uint32_t bagSeed = static_cast<uint32_t>(seed);
    FillBonusBag(bag, bagSeed, count);
    for (size_t i = 0; i < bag.size(); ++i)
        std::printf(i == 0 ? "%" PRIu32 : " %" PRIu32, bag[i]);
    std::printf("\n");
    return 0;
}

int Wave(const std::string& name, uint32_t groupNumber, int32_t seed, std::optional<uint32_t> mode,
         const std::string& archive)
{
    LoadedLevel level;
    if (!level.Load(name, archive)) return 1;
    const DXGameRenderer& renderer = level.Renderer();
    const auto& groups = renderer.Groups();
    // Groups are numbered from 0, so a level with 3 groups accepts 0 to 2.
    if (groupNumber >= groups.size()) {
        std::fprintf(stderr, "qvdata: level \"%s\" has %zu groups; there is no group %" PRIu32 "\n",
                     name.c_str(), groups.size(), groupNumber);
        return 1;
    }
    // Seeding after the level load and group check, just before the wave is built, means any draws
    // the builder makes start from the seed's first value, as `rules random` prints them.
    SeedLevelRandom(seed);
    const BillboardPlayGroup& group = *groups[groupNumber];
    const std::unique_ptr<BillboardWave> wave = mode ? MakeModeWave(group, *mode) : MakeWave(group);

    const auto& billboards = renderer.Billboards();
    for (const WaveEntry& entry : wave->mEntries) {
        // The first column is the billboard's index in the renderer's list, matched by pointer; an
        // unmatched billboard would show the list's size. The last line gives the wave's end
        // value.
        const auto found = std::find_if(billboards.begin(), billboards.end(),
                                        [&entry](const auto& b) { return b.get() == entry.billboard; });
        std::printf("%zu\t%" PRIu32 "\t%" PRIu32 "\t%" PRIu32 "\n",
                    static_cast<size_t>(found - billboards.begin()), entry.billboard->Type(),
                    static_cast<uint32_t>(entry.startOffset), entry.difficulty);
    }
    std::printf("end\t%" PRIu32 "\n", static_cast<uint32_t>(wave->mEnd));
    return 0;
}

int RunWave(const Args& args)
{
    std::string archive = DEFAULT_ARCHIVE;
    Args plain;
    // args[0] is "wave", so scanning starts at 1. --archive may appear anywhere and takes the next
    // argument, and the last one wins: `wave L 2 -1 --archive a.pak` leaves plain as L 2 -1.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--archive") {
            plain.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) return Usage(RULES_USAGE);
        archive = args[++i];
    }
    if (plain.size() < 3 || plain.size() > 4) return Usage(RULES_USAGE);
    const auto group = ParseCount(plain[1]);
    const auto seed = ParseSeed(plain[2]);
    std::optional<uint32_t> mode;
    if (plain.size() == 4 && !(mode = ParseMode(plain[3]))) return Usage(RULES_USAGE);
    if (!group || !seed) return Usage(RULES_USAGE);
    return Wave(plain[0], *group, *seed, mode, archive);
}

} // namespace

int RunRules(const Args& args)
{
    if (args.empty()) return Usage(RULES_USAGE);
    // wave is dispatched before the size check because its argument count varies; random and bag
    // take exactly SEED and COUNT.
    if (args[0] == "wave") return RunWave(args);
    if (args.size() != 3) return Usage(RULES_USAGE);
    const auto seed = ParseSeed(args[1]);
    const auto count = ParseCount(args[2]);
    if (!seed || !count) return Usage(RULES_USAGE);
    if (args[0] == "random") return Random(*seed, *count);
    if (args[0] == "bag") return Bag(*seed, *count);
    return Usage(RULES_USAGE);
}
