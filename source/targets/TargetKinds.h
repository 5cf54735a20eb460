#pragma once
// The names a level file uses for target types, move types, scenarios and game modes, with their numbers (the
// index in each table is the value kept in memory).
#include <array>
#include <cstdint>
#include <cstring>

enum BillboardType : uint32_t {
    EnemyEasy = 0,
    EnemyNormal = 1,
    EnemyHard = 2,
    EnemyPath = 3,
    FriendHard = 4,
    FriendPath = 5,
    Gag = 6,
    GagPath = 7,
    BonusHard = 8,
    BonusPath = 9,
    BonusFlying = 10, // the game's own flying bonus objects; never in a level file
};

enum MoveType : uint32_t {
    FlapLeft = 0,
    FlapRight = 1,
    FlapBottom = 2,
    SlideLeft = 3,
    SlideRight = 4,
    SlideBottom = 5,
    MoveNone = 6,
    FlapTop = 7,
    SlideTop = 8,
};

enum GameMode : uint32_t {
    ModeArmageddon = 0,
    ModeHitEmAll = 1,
    ModeHitEmHard = 2,
    ModeDuel = 3,
    ModeSniperTime = 4,
    ModeNormal = 5,
};

// The eleventh type name is empty: type 10 has no name in a file.
constexpr std::array<const char*, 11> BILLBOARD_TYPE_NAMES = {
    "EnemyEasy", "EnemyNormal", "EnemyHard", "EnemyPath", "FriendHard", "FriendPath", "Gag",
    "GagPath",   "BonusHard",   "BonusPath", ""};
constexpr std::array<const char*, 9> MOVE_TYPE_NAMES = {"FlapLeft",  "FlapRight",  "FlapBottom",
                                                        "SlideLeft", "SlideRight", "SlideBottom",
                                                        "None",      "FlapTop",    "SlideTop"};
constexpr std::array<const char*, 3> SCENARIO_NAMES = {"Western", "Horror", "ScienceFiction"};
constexpr std::array<const char*, 6> GAME_MODE_NAMES = {"Armageddon", "HitEmAll",   "HitEmHard",
                                                        "Duel",       "SniperTime", "Normal"};

// The index of the name that equals the value exactly (case-sensitive), or -1. A null value matches nothing.
template <size_t N> int FindName(const std::array<const char*, N>& names, const char* value)
{
    if (!value) return -1;
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], value) == 0) return static_cast<int>(i);
    return -1;
}

inline bool IsEnemy(uint32_t type)
{
    return type <= EnemyPath;
}
inline bool IsFriend(uint32_t type)
{
    return type == FriendHard || type == FriendPath;
}
inline bool IsGag(uint32_t type)
{
    return type == Gag || type == GagPath;
}
inline bool IsBonusCarrier(uint32_t type)
{
    return type == BonusHard || type == BonusPath;
}
inline bool IsPathType(uint32_t type)
{
    return type == EnemyPath || type == FriendPath || type == GagPath || type == BonusPath;
}
inline bool IsFlap(uint32_t move)
{
    return move == FlapLeft || move == FlapRight || move == FlapBottom || move == FlapTop;
}
inline bool IsSlide(uint32_t move)
{
    return move == SlideLeft || move == SlideRight || move == SlideBottom || move == SlideTop;
}
