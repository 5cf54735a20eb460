#pragma once
// The manifest that `qvdata res pack` builds a resource library from.
//
// One resource per line:  TYPE NAME FILE [LANGUAGE]
//   TYPE      BITMAP  a .bmp file, stored without its 14-byte file header (RT_BITMAP)
//             ICON    an .ico file: one RT_ICON per image, and an RT_GROUP_ICON called NAME that lists them
//             RCDATA  the file's bytes as RT_RCDATA
//             a number from 1 to 65535, or a name such as TXT_FILE (in double quotes when it is one of the
//             words above or only digits); the file's bytes as they are
//   NAME      a number from 0 to 65535, or a name (double quotes as for TYPE)
//   FILE      relative to the manifest's folder; in double quotes when it contains spaces
//   LANGUAGE  a language id, decimal or 0x hexadecimal; 0 (neutral) when left out
// Blank lines and lines whose first character other than blanks is "#" are ignored.
// Names are stored upper-cased, as FindResourceA looks them up.
#include <string>

#include "ResourceWriter.h"

// Reads the manifest and every file it names into the set. On failure, error holds "MANIFEST:LINE: reason".
bool ReadManifest(const std::string& manifestPath, ResourceSet& set, std::string& error);

// Reads a whole file through the platform's file calls (so paths may use "\" and any case). False when it
// cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
