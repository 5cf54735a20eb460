#pragma once
// Runs a command line through the shell and captures its standard output and exit code.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ToolResult {
    int exitCode = -1;
    std::string out;
};

inline ToolResult RunTool(const std::string& command)
{
    ToolResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Quotes one argument for the shell.
inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
