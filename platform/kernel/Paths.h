#pragma once
// Path handling shared by every call that takes a file name (CreateFileA, DeleteFileA, FindFirstFileA,
// LoadLibraryA). Windows paths use "\" and are blind to case; the files here live on a case-sensitive
// file system, written by tools and players in whatever case they chose.
#include <string>

namespace platform::kernel {

// Turns a Windows-style path into the path of an existing file or folder when there is one:
// both separators are accepted; when the exact path does not exist, each component is looked up in its
// folder's listing with ASCII letters compared without regard to case. Components that match nothing are
// kept as given (so a new file keeps the name its creator chose, inside the folder that was found).
// Relative paths stay relative to the current directory. Names are bytes and are not re-encoded.
std::string ResolvePath(const char* path);

// The Win32 error for a path that could not be opened because it does not exist: ERROR_PATH_NOT_FOUND when
// its folder is missing too, ERROR_FILE_NOT_FOUND otherwise.
unsigned long MissingPathError(const std::string& resolved);

char AsciiUpper(char c);
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);

// Matches a file name against a FindFirstFileA pattern the way Windows does, without regard to ASCII case:
// "*" matches any run of characters, "?" any one character (or none at the end of the name or before a
// "."), and a "." followed only by "*"s also matches the end of a name without an extension ("*.*" matches
// every name).
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The order in which a Windows file system lists a folder: names compared with ASCII letters upper-cased,
// ties broken by the plain bytes.
bool ListsBefore(const std::string& a, const std::string& b);

} // namespace platform::kernel
