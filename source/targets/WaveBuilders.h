#pragma once
// The wave builders: each turns a group into a new schedule of its targets, drawing every choice from the
// level's generator (LevelRandom.h), so that the same generator state always gives the same wave. The caller
// owns the wave.
#include <memory>

#include "targets/BillboardGroup.h"
#include "targets/BillboardWave.h"

// The standard wave: one target (an EnemyHard one when the group has one) and up to seven friends around it
// that do not stand in front of each other, each starting within the first 750 ms.
std::unique_ptr<BillboardWave> MakeWave(const BillboardPlayGroup& group);
// The group's first member alone, at difficulty 2, starting somewhere in the last two thirds of the window.
std::unique_ptr<BillboardWave> MakeSingleWave(const BillboardPlayGroup& group, DWORD window);
// Every member at once at difficulty 0, the last member first. The end is left at 0 for the caller to set.
std::unique_ptr<BillboardWave> MakeAllWave(const BillboardGroup& group);
// A wave sized and mixed for a game mode: in Normal play a random share of the group with about half enemies
// or at most a quarter friends; in the other modes up to 20 members, with at most a quarter friends and, in
// HitEmHard, no path targets. Start offsets spread over a time that grows with each entry.
std::unique_ptr<BillboardWave> MakeModeWave(const BillboardPlayGroup& group, uint32_t mode);
