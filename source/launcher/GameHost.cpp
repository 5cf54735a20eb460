/*
 * Holds the process's game host pointer, which starts null until a game object is installed.
 */
#include "launcher/GameHost.h"

GameHost* gGameHost = nullptr;
