#pragma once
// qvdata's command groups. Each takes the arguments after its group name and returns the exit code:
// 0 success, 1 not found / check failed, 2 usage error, 3 a fatal error of the program's classes.
#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunCfs(const Args& args);
int RunRes(const Args& args);
int RunLevel(const Args& args);
int RunData(const Args& args);
int RunScores(const Args& args);

// Prints a usage line to standard error and returns 2.
int Usage(const char* text);
