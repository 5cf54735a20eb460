#pragma once
// A test fixture with sound running on the headless output at 44100 Hz and 16 channels, on the manual clock,
// so that every test decides exactly how many frames get mixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fsound.h"
#include "platform_testing.h"

class HeadlessSound : public ::testing::Test {
  protected:
    static constexpr int kRate = 44100;

    void SetUp() override
    {
        platform::testing::UseManualClock(true);
        platform::testing::UseAudioOutput(platform::testing::AudioOutput::Headless);
        ASSERT_EQ(FSOUND_Init(kRate, 16, 1), 1);
        mStart = platform::testing::ClockMicroseconds();
        mMixed = 0;
        platform::testing::TakeAudioEvents();
    }

    void TearDown() override
    {
        FSOUND_Close();
        platform::testing::UseAudioOutput(platform::testing::AudioOutput::Automatic);
        platform::testing::UseManualClock(false);
    }

    // Moves the clock on by exactly `frames` output frames and returns what was mixed since the last call
    // (interleaved stereo).
    std::vector<int16_t> Mix(size_t frames)
    {
        mMixed += frames;
        uint64_t due = mStart + (mMixed * 1000000u + kRate - 1) / kRate;
        platform::testing::AdvanceClockMicroseconds(due - platform::testing::ClockMicroseconds());
        std::vector<int16_t> out = platform::testing::TakeMixedAudio();
        EXPECT_EQ(out.size(), mMixed * 2 - mTaken * 2);
        mTaken = mMixed;
        return out;
    }

    static FSOUND_SAMPLE* Load(const std::vector<char>& image, unsigned int mode = 0x130)
    {
        return FSOUND_Sample_Load(FSOUND_FREE, image.data(), mode | FSOUND_LOADMEMORY,
                                  static_cast<int>(image.size()));
    }

    static FSOUND_STREAM* Open(const std::vector<char>& image,
                               unsigned int mode = FSOUND_LOADMEMORY | FSOUND_LOOP_NORMAL)
    {
        return FSOUND_Stream_OpenFile(image.data(), mode, static_cast<int>(image.size()));
    }

    // The left and right values of frame i.
    static int Left(const std::vector<int16_t>& out, size_t i) { return out[2 * i]; }
    static int Right(const std::vector<int16_t>& out, size_t i) { return out[2 * i + 1]; }

  private:
    uint64_t mStart = 0;
    uint64_t mMixed = 0;
    uint64_t mTaken = 0;
};
