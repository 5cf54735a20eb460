#pragma once
// Our declarations of the Win32 subset that the program and Tessel call.
#include "win32_base.h"
#include "win32_kernel.h"
#include "win32_gdi.h"
#include "win32_user.h"
