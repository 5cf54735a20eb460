#pragma once
// qvdata's command groups. Each takes the arguments after its group name and returns the exit code:
// 0 success, 1 not found / check failed, 2 usage error, 3 a fatal error of the program's classes.
#include <string>
#include <vector>

using Args = std::vector<std::string>;

int RunCfs(const Args& args);
int RunRes(const Args& args);
int RunLevel(const Args& args);
// level list and level show; -1 for arguments it does not take.
int RunLevelView(const Args& args);
extern const char* const LEVEL_VIEW_USAGE;
int RunData(const Args& args);
// rules random, rules wave and rules bag: the game's random sequences.
int RunRules(const Args& args);
int RunScores(const Args& args);

// Prints a usage line to standard error and returns 2.
int Usage(const char* text);
