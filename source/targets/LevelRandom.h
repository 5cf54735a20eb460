#pragma once
// The level's own random generator: one process-wide state drawn by the waves, the Normal scene walk and the
// bonus bag. It is the minimal standard generator of Park and Miller (multiplier 16807, modulus 2^31 - 1),
// computed in Schrage's form so that no product leaves 32 bits. Its values run from 1 to 2147483646; the same
// seed always gives the same sequence, which is what makes a game number repeat its game.
#include <cstdint>

// Seeds the generator: a negative seed stores its negation; 0 and 2147483647, whose sequences would stand
// still, store 1.
void SeedLevelRandom(int32_t seed);
// Advances the state and returns it.
int32_t LevelRandom();

// The raw state, for code that draws on the generator without disturbing the running sequence.
int32_t LevelRandomState();
void SetLevelRandomState(int32_t state);

// Saves the state on construction and puts it back on destruction.
class LevelRandomSaver {
  public:
    LevelRandomSaver() : mSaved(LevelRandomState()) {}
    ~LevelRandomSaver() { SetLevelRandomState(mSaved); }
    LevelRandomSaver(const LevelRandomSaver&) = delete;
    LevelRandomSaver& operator=(const LevelRandomSaver&) = delete;

  private:
    int32_t mSaved;
};
