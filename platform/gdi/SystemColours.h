#pragma once
// The system colours, and the brushes that stand for them: a window class may name its background brush
// as (HBRUSH)(COLOR_xxx + 1), and FillRect accepts the same.
#include "win32_gdi.h"

namespace platform::gdi {

// True when the brush handle is a system colour number plus one; gives that colour.
bool SystemColourOfBrush(HBRUSH brush, COLORREF& colour);

} // namespace platform::gdi
