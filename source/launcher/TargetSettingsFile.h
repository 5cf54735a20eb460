#pragma once
// The player's target settings files (".boz"): the list of target picture settings, saved and loaded where
// the player chooses.
#include <string>
#include <vector>

#include "startup/HandOver.h"

namespace TargetSettingsFile {

// Version 2: the count, then per setting the mirrored switch, the game picture and, when it is not empty,
// the replacement, each on a line of its own, and one empty line.
std::string Image(const std::vector<TargetPictureSetting>& settings);
// The settings of a file's bytes; a version other than 2 raises the fatal error with text 29 naming the file.
std::vector<TargetPictureSetting> Parse(const std::string& bytes, const std::string& fileName);

// Load raises text 25 when the file cannot be read; Save reports failure by its result.
std::vector<TargetPictureSetting> Load(const std::string& path);
bool Save(const std::string& path, const std::vector<TargetPictureSetting>& settings);

} // namespace TargetSettingsFile
