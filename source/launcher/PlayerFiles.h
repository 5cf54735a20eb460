#pragma once
// The launcher's small text files besides the high scores: "campaign.dat" (in the archive, read only),
// "status.dat", "options.ini" and "users.ini" (in the current directory). Each has a parser of the file's
// bytes and a writer of its bytes, used by the reading and writing calls, the tests and the fuzz targets.
// Numbers are decimal, switches "0" or "1", items end with a line feed; reading numbers skips white space.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "startup/HandOver.h"

// One known player: the name offered for completion. The second string and the flag carry nothing in this
// program (written empty and false); they exist for the file format.
struct UserEntry {
    std::wstring name;
    std::wstring second;
    bool flag = false;
};

namespace PlayerFiles {

constexpr const char* CAMPAIGN = "campaign.dat";
constexpr const char* STATUS = "status.dat";
constexpr const char* OPTIONS = "options.ini";
constexpr const char* USERS = "users.ini";

// "campaign.dat": the scenario names in campaign order. A version other than 1 raises the fatal error with
// text 29. Carriage returns are dropped; a final line feed gives a last, empty name.
std::vector<std::string> ParseCampaign(const std::string& bytes);
// From the archive's data folder; a missing file gives no scenario at all.
std::vector<std::string> ReadCampaign();

// "status.dat": every level of the list whose name has an entry takes its reached difficulty; a version
// other than 1 raises the fatal error with text 29. A missing file changes nothing.
void ParseStatus(const std::string& bytes, const std::vector<LevelInfo*>& levels);
std::string StatusImage(const std::vector<LevelInfo*>& levels);
void ReadStatus(const std::vector<LevelInfo*>& levels);
void WriteStatus(const std::vector<LevelInfo*>& levels);

// What "options.ini" holds after the five fields of LauncherOptions, a line each. Builds that know only the
// five fields read the first five lines and ignore these, so new values are only ever added at the end.
struct ExtraOptions {
    bool muteInBackground = true; // line 6: silence while another program is active
    std::string audioDevice;      // line 7: the playback device's name; empty for the system's default
    bool wholeNumberScaling = false; // line 8: full screen at whole multiples of 800 x 600 only
    // Lines after those this build knows (written by a newer build), kept as they are when the file is
    // written again.
    std::string laterLines;
};

// "options.ini": the five fields in order, then the extra lines. Reading starts from the defaults and stops
// at the first value that does not read; the fields read so far are kept. The extra lines are read only
// after all five fields have read; a missing or unreadable one keeps its default.
LauncherOptions ParseOptions(const std::string& bytes, ExtraOptions* extra = nullptr);
std::string OptionsImage(const LauncherOptions& options, const ExtraOptions& extra);
LauncherOptions ReadOptions(ExtraOptions* extra = nullptr);
void WriteOptions(const LauncherOptions& options, const ExtraOptions& extra);

// What the display and the sound system offer, for the checks after reading "options.ini".
struct OptionLimits {
    std::set<uint16_t> refreshRates; // always holds 0
    bool soundOn = true;
    bool canSyncToRetrace = true;
    bool canPresentImmediately = true;
};
// A rate not offered becomes 0; music is cleared without sound; vertical sync follows what the adapter can
// do when it can do only one of the two; a difficulty of 4 or more (read as unsigned) becomes 0.
void CheckOptions(LauncherOptions& options, const OptionLimits& limits);

// "users.ini": the known players in file order (names in the ANSI code page in the file).
std::vector<UserEntry> ParseUsers(const std::string& bytes);
std::string UsersImage(const std::vector<UserEntry>& users);
std::vector<UserEntry> ReadUsers();
void WriteUsers(const std::vector<UserEntry>& users);

// ANSI code page (Windows-1252) to wide characters and back.
std::wstring ToWide(const std::string& text);
std::string ToAnsi(const std::wstring& text);

} // namespace PlayerFiles
