#pragma once
// Texts of the program are Windows-1252 bytes; a terminal speaks its locale's encoding (UTF-8 as a rule).
// Messages printed to a terminal go through these, so that "Français" shows as written, and text typed on a
// command line comes back to the program's code page.
#include <cstdio>
#include <string>

// Windows-1252 to the terminal's encoding (UTF-8 under the plain C locale, which promises only ASCII but is
// what terminals show); a character the terminal cannot show becomes a close one or '?'.
std::string ToConsole(const std::string& ansi);
// The terminal's encoding to Windows-1252; a character the code page does not have becomes '?'.
std::string FromConsole(const std::string& text);
// Prints a Windows-1252 text to the stream in the terminal's encoding.
void PrintConsole(std::FILE* stream, const std::string& ansi);
