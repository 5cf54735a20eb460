#include "launcher/GameHost.h"

GameHost* gGame = nullptr;
