#pragma once
// Beyond the Win32 calls: how a full-screen window shows its picture on a desktop larger than the picture.
#include "win32_base.h"

// TRUE: the picture is shown at the largest whole multiple of its size that fits the display (sharp pixels);
// FALSE (the default): at the largest size that keeps its proportions. Letter-boxed in black either way.
void WINAPI QvSetWholeNumberScaling(BOOL on);
