#pragma once
// The test-control API: what tests (and the headless demo) use to drive the platform layer from outside.
// Each area has its own header; this one gathers them.
#include "testing_audio.h"
#include "testing_clock.h"
#include "testing_d3d.h"
#include "testing_kernel.h"
#include "testing_windows.h"
