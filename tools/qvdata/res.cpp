#include "Commands.h"

int RunRes(const Args& args) { return Usage("qvdata res: not available yet\n"); }
