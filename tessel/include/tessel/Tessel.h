#pragma once
// The skinned windowing library: application and windows, skins and skinned controls, picture tools.
#include "tessel/Controls.h"
#include "tessel/Exceptions.h"
#include "tessel/Skin.h"
#include "tessel/Tools.h"
#include "tessel/WinApp.h"
#include "tessel/Window.h"
