#include "Commands.h"

int RunCfs(const Args& args) { return Usage("qvdata cfs: not available yet\n"); }
