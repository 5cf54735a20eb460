#pragma once
// The player's files (high scores, users, options, campaign status, target settings) are read whole and
// written whole. A write goes to a temporary file beside the old one, is flushed to the disk and then renamed
// over the old file, so that a crash, a killed process or a full disk leaves either the old file or the new
// one, never a mixture or a stump.
#include <string>

// The file's bytes; false (bytes emptied) when it cannot be opened or read.
bool ReadPlayerFile(const std::string& path, std::string& bytes);

// Replaces the file by these bytes; false when anything failed, in which case the old file is untouched.
bool WritePlayerFile(const std::string& path, const std::string& bytes);
