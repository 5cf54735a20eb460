#pragma once
// The kind of sprite a billboard of a type is made as.
#include <cstdint>

class BillboardSprite;

// A new, empty billboard of the class that plays the type: path targets travel, gags stay, the rest come and
// go.
BillboardSprite* MakeBillboardOfType(uint32_t type);
