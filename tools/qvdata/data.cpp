// qvdata data check: is a data set complete? Every file that the program names is looked up where the program
// looks for it (through the archive reader, so also as loose files below a folder), every picture and sound is
// read, every level is parsed with the level reader and checked against its pictures, and, with the resource
// library, every text has the conversions of the arguments that the program passes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "archive/CFSReader.h"
#include "image/Picture.h"
#include "level.h"
#include "targets/TargetKinds.h"
#include "startup/MsgException.h"
#include "targets/LevelReader.h"
#include "text/TextFormat.h"
#include "text/TextTable.h"
#include "win32_kernel.h"

namespace fs = std::filesystem;

namespace {

// Printed by Usage when RunData gets the wrong arguments, or when RunCheck cannot enter the
// folder.
const char* const DATA_USAGE = "usage: qvdata data check DIR_OR_ARCHIVE [DLL]\n"
                               "  DIR_OR_ARCHIVE: a .cfs archive, or a folder holding Data\\ as loose files\n"
                               "  DLL: the resource library, whose texts, title table and pictures are checked too\n";

// The data folders.
const std::string DATA = "Data\\";
// Every folder name ends in a backslash so a file name can be appended directly, e.g. MUSIC +
// "Menu.wav" gives "Data\Music\Menu.wav".
const std::string MUSIC = DATA + "Music\\";
const std::string BILLBOARDS = DATA + "BillboardGfx\\";
const std::string NO_EXCHANGE = BILLBOARDS + "NoExchange\\";
const std::string FONTS = DATA + "Font\\";
const std::string LEVELS = DATA + "Level\\";
const std::string INTERFACE = DATA + "Interfacegfx\\";
const std::string WEAPONS = INTERFACE + "Weapon\\";
const std::string LEVEL_IMAGES = DATA + "LevelImage\\";
const std::string BACKGROUNDS = LEVEL_IMAGES + "LevelBackground\\";
const std::string DEPTHS = LEVEL_IMAGES + "DepthBuffer\\";
const std::string PREVIEWS = LEVEL_IMAGES + "Preview\\";
const std::string SOUNDS = DATA + "SoundFX\\";
const std::string WEAPON_SOUNDS = SOUNDS + "Weapon\\";
const std::string TARGET_SOUNDS = SOUNDS + "Target\\";
const std::string CLOCK_SOUNDS = SOUNDS + "Clock\\";

// Pictures of the heads-up display and of the weapons of all three scenarios.
const char* const INTERFACE_PICTURES[] = {
    "Clock_01.png",   "Clock_02.png",        "Clock_03.png",          "circle.png",         "colt_bag.png",
    "kreuz.tga",      "kreuz_big.tga",       "kreuz_empty.tga",       "kreuz_bigempty.tga", "kreuz_ext.tga",
    "kreuz_extbig.tga", "kreuz_extempty.tga", "kreuz_extbigempty.tga"};
// Each name is checked below WEAPONS as a readable picture.
const char* const WEAPON_PICTURES[] = {"Small_Colt.png",  "B_Small_colt.png",   "Big_Colt.png",  "B_Big_colt.png",
                                       "Shotgun.png",     "B_Shotgun.png",      "Gatling.png",   "B_Gatling.png",
                                       "Magnum.png",      "Rifle.png",          "B_Rifle_bullet.png",
                                       "Machinegun.png",  "laser_gun.png",      "double_gun.png", "futmach_gun.png"};
// Four files per weapon, each checked as a 16-bit mono PCM sample below WEAPON_SOUNDS.
const char* const WEAPON_SOUND_FILES[] = {
    "small_colt-shoot.wav", "small_colt-reload.wav", "small_colt-empty.wav", "change_small_colt.wav",
    "big_colt-shoot.wav",   "big_colt-reload.wav",   "big_colt-empty.wav",   "change_big_colt.wav",
    "shotgun-shoot.wav",    "shotgun-reload.wav",    "shotgun-empty.wav",    "change_shotgun.wav",
    "gatling-shoot.wav",    "gatling-reload.wav",    "gatling-empty.wav",    "change_gatling.wav",
    "laser-shoot.wav",      "laser-reload.wav",      "laser-empty.wav",      "change-laser.wav",
    "double-shoot.wav",     "double-reload.wav",     "double-empty.wav",     "change-double.wav",
    "futmach-shoot.wav",    "futmach-reload.wav",    "futmach-empty.wav",    "change-futmach.wav"};
// The bonus objects of the three scenarios.
const char* const FLYING_PICTURES[] = {
    "FLYING_BigColt.png", "FLYING_Shotgun.png",  "FLYING_Gatling.png",  "FLYING_Magnum.png",
    "FLYING_Rifle.png",   "FLYING_MachineGun.png", "FLYING_LaserGun.png", "FLYING_double_barrelled_gun.png",
    "FLYING_FuturistMachine.png", "FLYING_Watch.png", "FLYING_Turtle.png", "FLYING_Abacus.png",
    "FLYING_Dynamite.png", "FLYING_Gold_chest.png", "FLYING_Long-view.png"};

// The message table of the heads-up display: its texts and voices.
struct Message {
    // Each text must be drawable with the glyphs named by font.tbl (spaces excepted).
    const char* text;
    // An empty sound means the message has no voice; RunCheck skips it.
    const char* sound;
};
// Sounds shared by several messages, such as "gun.wav", are checked once, because RunCheck
// collects them in a set first.
const Message MESSAGES[] = {
    {"ARMAGEDDON", "armageddon.wav"}, {"DUEL", "duell.wav"},           {"HIT EM HARD", "hitemhard.wav"},
    {"SNIPER TIME", "snipertime.wav"}, {"HIT ALL FOES", "hitallfoes.wav"}, {"EXTRA TIME", "bonustime.wav"},
    {"DYNAMITE", "dynamite.wav"},     {"SLOW DOWN", "slowdown.wav"},   {"BONUS SCORE", "bonusscore.wav"},
    {"MULTIPLIER", "multiplier.wav"}, {"EXCELLENT", "excellent.wav"},  {"PERFECT", "perfect.wav"},
    {"BRILLIANT", "brilliant.wav"},   {"AWESOME", "awesome.wav"},      {"MARVELOUS", "marvelous.wav"},
    {"FANTASTIC", "fantastic.wav"},   {"INSANE", "insane.wav"},        {"COLT", "gun.wav"},
    {"SHOTGUN", "gun.wav"},           {"GATLING", "gun.wav"},          {"MAGNUM", "gun.wav"},
    {"MACHINEGUN", "gun.wav"},        {"LASER", "gun.wav"},            {"RIFLE", "gun.wav"},
    {"HIDDEN TARGET", "hiddentarget.wav"}, {"TIME OVER", "timeover.wav"}, {"NEW HIGHSCORE", "marvelous.wav"},
    {"GAME PAUSED", ""}};

// Texts that the game draws with the mesh font (score, best score, end screen); their letters need glyphs.
const int MESH_FONT_TEXTS[] = {44, 49, 65, 66, 67, 68, 69, 70, 71, 72};

// The arguments that the program passes to each text used as a format; every other text is used plainly (or
// as the argument of another format) and must hold no conversion at all.
using Kind = TextArg::Kind;
// Maps a text number to the ordered kinds of its conversions. For example, text 9 must hold
// exactly three integer conversions, and text 29 an integer followed by a string. A text with no
// entry must hold none.
const std::map<int, std::vector<Kind>> TEXT_ARGUMENTS = {
    {0, {Kind::Int}},           {2, {Kind::Int}},        {3, {Kind::String}},          {9, {Kind::Int, Kind::Int, Kind::Int}},
    {19, {Kind::String}},       {21, {Kind::String}},    {22, {Kind::Int, Kind::Int}}, {25, {Kind::String}},
    {28, {Kind::String, Kind::String}}, {29, {Kind::Int, Kind::String}}};

// Bitmaps of the launcher: the skins and every button picture.
const int SKINS[] = {131, 256, 178, 163, 219};
// Checked only for presence and readability as pictures in the resource library.
const int BUTTON_PICTURES[] = {106, 107, 108, 115, 116, 117, 136, 137, 138, 139, 140, 141, 146, 147, 148, 149,
                               150, 151, 152, 153, 154, 200, 202, 204, 205, 215, 216, 217};

// Gathers the result of a check. Each problem is printed to standard output as it is found, and
// RunCheck's exit code is 1 when the count is above zero.
class Check {
public:
    int problems = 0;
    // Counts every successful Load, so a file loaded twice counts twice.
    int files = 0;

    void Problem(const std::string& what)
    {
        ++problems;
        std::printf("problem: %s\n", what.c_str());
    }

    // The bytes of a data file as the program reads it (archive first, then a loose file); empty when missing.
    std::string Load(const std::string& name)
    {
        // An empty file yields an empty string, so every caller treats it as missing.
        DWORD size = 0;
        const BYTE* data = gArchive.LoadFile(name, &size);
        if (!data) return {};
        std::string bytes(reinterpret_cast<const char*>(data), size);
        gArchive.ReleaseFile(data);
        ++files;
        return bytes;
    }

    // True only when the file exists and its header reads as a picture; info is filled only in
    // that case.
    bool Picture(const std::string& name, platform::image::PictureInfo& info)
    {
        std::string bytes = Load(name);
        if (bytes.empty()) {
            Problem(name + " is missing");
            return false;
        }
        std::string reason;
        if (!platform::image::ReadPictureInfo(bytes.data(), bytes.size(), info, &reason)) {
            Problem(name + " cannot be read as a picture: " + reason);
            return false;
        }
        return true;
    }

    // For pictures whose size does not matter: presence and readability only.
    void Picture(const std::string& name)
    {
        platform::image::PictureInfo info;
        Picture(name, info);
    }

    // A PCM WAV sample of the layout that its loading mode names (16-bit mono, or 8-bit mono for loops).
    void Sample(const std::string& name, int bits)
    {
        std::string b = Load(name);
        if (b.empty()) return Problem(name + " is missing");
        // Needs at least 44 bytes, "RIFF" at offset 0 and "WAVE" at offset 8; compare returns
        // nonzero on a mismatch.
        if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE"))
            return Problem(name + " is no WAV file");
        // Walks the chunks from offset 12. Each chunk is a 4-byte id and a 4-byte little-endian
        // size, with its data padded to an even length. For example, a chunk of size 5 moves pos
        // on by 8 + 5 + 1 = 14.
        for (size_t pos = 12; pos + 8 <= b.size();) {
            uint32_t size = Le32(b, pos + 4);
            // The format chunk is used only when 24 bytes from pos are present, enough to read the
            // bits field at pos + 22.
            if (b.compare(pos, 4, "fmt ") == 0 && pos + 24 <= b.size()) {
                uint16_t format = Le16(b, pos + 8), channels = Le16(b, pos + 10), sampleBits = Le16(b, pos + 22);
                // A bits value of 0 would accept any sample size. Format 1 is PCM.
                if (format != 1 || channels != 1 || (bits && sampleBits != bits))
                    Problem(name + ": expected mono PCM with " + std::to_string(bits) + " bits");
                // Only the first "fmt " chunk is examined.
                return;
            }
            pos += 8 + size + (size & 1);
        }
        Problem(name + " has no format chunk");
    }

    void Music(const std::string& name)
    {
        std::string b = Load(name);
        if (b.empty()) return Problem(name + " is missing");
        // Ogg when the file starts with "OggS"; otherwise it needs a 12-byte RIFF/WAVE header.
        if (b.compare(0, 4, "OggS") && (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")))
            Problem(name + " is neither Ogg nor WAV");
    }

    // Little-endian reads with no bounds check of their own; Sample keeps them in range through
    // its pos + 8 and pos + 24 tests.
    static uint16_t Le16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
    static uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | uint32_t(Le16(b, at + 2)) << 16; }
};

// The archive's names below a folder with a suffix, as the launcher lists them; for a folder of loose files
// the same rules applied to its files.
std::vector<std::string> List(bool isArchive, const std::string& folder, const std::string& suffix)
{
    // The archive is listed without subfolders, as the launcher lists it.
    std::vector<std::string> names;
    if (isArchive) {
        gArchive.ListFiles(folder, suffix, names, false);
        return names;
    }
    // For loose files the current folder is the data set's folder, because RunCheck changed into
    // it. Prefix, suffix and every file name go through the reader's own Normalize, so they
    // compare the same way.
    std::string prefix = folder, end = suffix;
    CFSReader::Normalize(prefix);
    CFSReader::Normalize(end);
    std::error_code ec;
    std::vector<std::string> all;
    for (auto it = fs::recursive_directory_iterator(".", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string name = it->path().lexically_relative(".").generic_string();
        CFSReader::Normalize(name);
        all.push_back(name);
    }
    // Sorted so the levels are checked and printed in a stable order.
    std::sort(all.begin(), all.end());
    for (const std::string& name : all) {
        // Keeps names that start with the prefix and have no further '/' after it, which leaves
        // out files in subfolders.
        if (name.compare(0, prefix.size(), prefix) || name.find('/', prefix.size()) != std::string::npos) continue;
        if (name.size() < end.size() || name.compare(name.size() - end.size(), end.size(), end)) continue;
        // Only the part after the last '/' is returned, e.g. the level file's bare name.
        names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
}

std::vector<std::string> ReadCampaign(Check& c)
{
    // The first line is the version "1"; each following line is one scenario name. Carriage
    // returns are removed first, so CR LF and LF files split the same way.
    std::string b = c.Load(DATA + "campaign.dat");
    std::vector<std::string> names;
    if (b.empty()) {
        c.Problem("Data\\campaign.dat is missing");
        return names;
    }
    b.erase(std::remove(b.begin(), b.end(), '\r'), b.end());
    size_t eol = b.find('\n');
    if (b.substr(0, eol) != "1") c.Problem("Data\\campaign.dat: version is not 1");
    while (eol != std::string::npos) {
        size_t next = b.find('\n', eol + 1);
        // With no further newline the rest of the text is taken; a trailing newline therefore adds
        // one empty name.
        names.push_back(b.substr(eol + 1, next == std::string::npos ? std::string::npos : next - eol - 1));
        eol = next;
    }
    return names;
}

// The glyphs that "font.tbl" names, by character.
std::set<unsigned char> CheckFont(Check& c)
{
    std::set<unsigned char> glyphs;
    std::string t = c.Load(FONTS + "font.tbl");
    // The header is the two bytes 0 and 1.
    if (t.size() < 2 || t[0] != 0 || t[1] != 1) {
        c.Problem("Data\\Font\\font.tbl is missing or has a wrong header");
        return glyphs;
    }
    // Each record is a character byte, a name-length byte and the name, whose mesh
    // "Data\Font\NAME.X" must start with "xof ". For example, the record 'A', 3, "abc" takes 5
    // bytes.
    for (size_t pos = 2; pos < t.size();) {
        // A name length above 127 is treated like a record that runs past the end.
        if (pos + 2 > t.size() || pos + 2 + uint8_t(t[pos + 1]) > t.size() || uint8_t(t[pos + 1]) > 127) {
            c.Problem("Data\\Font\\font.tbl: a record runs past the end");
            break;
        }
        unsigned char ch = uint8_t(t[pos]);
        std::string name = t.substr(pos + 2, uint8_t(t[pos + 1]));
        std::string mesh = c.Load(FONTS + name + ".X");
        if (mesh.compare(0, 4, "xof ")) c.Problem("Data\\Font\\" + name + ".X is missing or is no .X file");
        // The glyph counts even when its mesh is missing, so a missing mesh is reported once here
        // rather than again for every text that uses it.
        glyphs.insert(ch);
        pos += 2 + name.size();
    }
    return glyphs;
}

// Spaces need no glyph. A missing character is reported once for each occurrence in the text.
void NeedGlyphs(Check& c, const std::set<unsigned char>& glyphs, const std::string& text, const char* what)
{
    for (unsigned char ch : text)
        if (ch != ' ' && !glyphs.count(ch)) c.Problem(std::string("no glyph for '") + char(ch) + "' of " + what);
}

// Template types 0 to 3 are enemies.
bool IsEnemy(int type) { return type >= 0 && type <= 3; }

// Returns the level's scenario, or -1 when the file cannot be read.
int CheckLevel(Check& c, const std::string& file, const std::vector<std::string>& campaign,
               const std::map<std::string, std::string>* titles)
{
    // Drops the 4-character extension, e.g. "a.Lvl" becomes "a".
    const std::string name = file.substr(0, file.size() - 4);
    const std::string where = "level " + name + ": ";
    LevelSummary s;
    try {
        LevelReader reader;
        reader.Open((LEVELS + file).c_str());
        s = ReadLevelSummary(reader);
    } catch (const MsgException&) {
        std::string message = gMessageBuffer;
        c.Problem(where + message.substr(message.find('\n') + 1));
        return -1;
    }
    for (const std::string& p : s.problems) c.Problem(where + p);
    if (std::find(campaign.begin(), campaign.end(), s.scenarioName) == campaign.end())
        c.Problem(where + "scenario \"" + s.scenarioName + "\" is not in the campaign");
    // titles is null when no resource library was given, so this check only runs with one.
    if (titles && !titles->count(name)) c.Problem(where + "has no title in the title table");

    platform::image::PictureInfo level, depth, preview;
    bool haveLevel = c.Picture(LEVEL_IMAGES + s.levelImage, level);
    // The level picture must be at least 800 wide and exactly 600 high.
    if (haveLevel && (level.width < 800 || level.height != 600))
        c.Problem(where + "the level picture is " + std::to_string(level.width) + " x " + std::to_string(level.height));
    // The depth picture must be palettized (P8). Its size is compared only when the level picture
    // could be read.
    if (c.Picture(DEPTHS + s.depthImage, depth)) {
        if (depth.pixelFormat != platform::image::PixelFormat::P8) c.Problem(where + "the depth picture is not palettized");
        if (haveLevel && (depth.width != level.width || depth.height != level.height))
            c.Problem(where + "the depth picture's size differs from the level picture's");
    }
    c.Picture(BACKGROUNDS + s.backgroundImage);
    // The preview must be exactly 200 x 113.
    if (c.Picture(PREVIEWS + s.previewImage, preview) && (preview.width != 200 || preview.height != 113))
        c.Problem(where + "the preview is not 200 x 113");
    c.Music(MUSIC + s.music);

    for (size_t i = 0; i < s.templates.size(); ++i) {
        const LevelTemplate& t = s.templates[i];
        DWORD size = 0;
        // A template picture is looked up first in BillboardGfx, then in its NoExchange subfolder.
        // Each side must be 8 to 256 pixels.
        const BYTE* bytes = gArchive.LoadFirstOf(BILLBOARDS + t.image, NO_EXCHANGE + t.image, &size);
        platform::image::PictureInfo info;
        std::string reason;
        if (!bytes) {
            c.Problem(where + "template picture " + t.image + " is in neither billboard folder");
        } else if (!platform::image::ReadPictureInfo(bytes, size, info, &reason)) {
            c.Problem(where + "template picture " + t.image + ": " + reason);
        } else if (info.width < 8 || info.width > 256 || info.height < 8 || info.height > 256) {
            c.Problem(where + "template picture " + t.image + " is " + std::to_string(info.width) + " x " +
                      std::to_string(info.height));
        }
        // Released whether or not the picture was found or read.
        gArchive.ReleaseFile(bytes);
    }
    // Scenes for every game mode: groups whose focus names it (Normal play also takes groups without focus),
    // a duel group whose first member that the game keeps is an enemy, and bonus carriers for the bonus bag.
    bool modes[6] = {};
    // A group without focus marks mode 5 (Normal play). Each focus value marks its own mode, and a
    // focus of 3 makes the group a duel group.
    for (size_t g = 0; g < s.groups.size(); ++g) {
        const LevelGroup& group = s.groups[g];
        if (group.focus.empty()) modes[5] = true;
        for (int m : group.focus) modes[m] = true;
        bool duel = std::find(group.focus.begin(), group.focus.end(), 3) != group.focus.end();
        // Members whose type is 6 or more are skipped. The first remaining member decides the duel
        // test, and an id past the billboard list ends the scan.
        for (uint32_t id : group.members) {
            if (id >= s.billboards.size()) break;
            int type = s.templates[s.billboards[id].templateId].type;
            if (type >= 6) continue;
            if (duel && !IsEnemy(type)) c.Problem(where + "duel group " + std::to_string(g) + " starts with no enemy");
            break;
        }
    }
    for (int m = 0; m < 6; ++m)
        if (!modes[m]) c.Problem(where + "no group for the mode " + GAME_MODE_NAMES[m]);
    bool carriers = false;
    // Templates of type 8 or more are bonus carriers; at least one billboard must use one.
    for (const LevelBillboard& b : s.billboards) carriers = carriers || s.templates[b.templateId].type >= 8;
    if (!carriers) c.Problem(where + "no bonus carrier");
    std::printf("level %s: version %u, %s, %zu templates, %zu billboards, %zu groups\n", name.c_str(), s.version,
                SCENARIO_NAMES[s.scenario], s.templates.size(), s.billboards.size(), s.groups.size());
    // The scenario index lets RunCheck count levels per scenario.
    return s.scenario;
}

// The texts, the level title table and the pictures of the resource library.
std::map<std::string, std::string> CheckLibrary(Check& c, const std::string& dll, const std::set<unsigned char>& glyphs)
{
    // Loads the library for its resources only and frees it at the end. Each missing resource
    // turns into an empty string through the resource lambda.
    std::map<std::string, std::string> titles;
    HMODULE module = LoadLibraryA(dll.c_str());
    if (!module) {
        c.Problem(dll + " cannot be loaded");
        return titles;
    }
    auto resource = [&](LPCSTR type, int id) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)), type);
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
    };
    std::string texts = resource("TXT_FILE", TEXT_RESOURCE_ID);
    try {
        // A missing text resource is passed as null. A missing or short table surfaces as
        // MsgException and is reported in the catch below.
        TextTable::LoadTexts(texts.empty() ? nullptr : texts.data(), texts.size());
        for (int n = 0; n < TEXT_COUNT; ++n) {
            // Texts without an entry in TEXT_ARGUMENTS are expected to have no conversions.
            auto expected = TEXT_ARGUMENTS.count(n) ? TEXT_ARGUMENTS.at(n) : std::vector<Kind>();
            std::vector<Conversion> found = ListConversions(Text(n));
            bool match = found.size() == expected.size();
            // A match needs the same count, no bad conversion, and each kind in the expected
            // order.
            for (size_t i = 0; match && i < found.size(); ++i) match = !found[i].bad && found[i].kind == expected[i];
            if (!match)
                c.Problem("text " + std::to_string(n) + " \"" + Text(n) + "\" does not have the conversions of its " +
                          std::to_string(expected.size()) + " argument(s)");
        }
        for (int n : MESH_FONT_TEXTS) NeedGlyphs(c, glyphs, Text(n), ("text " + std::to_string(n)).c_str());
    } catch (const MsgException&) {
        c.Problem("\"TXT_FILE\" 141 is missing or holds fewer than 98 texts");
    }

    // The title table: version 1, a count, then key and value lines, each ended by CR LF.
    std::string table = resource("TXT_FILE", 144);
    // Lines are split at CR LF. A last line without CR LF is reported and dropped.
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < table.size();) {
        size_t end = table.find("\r\n", pos);
        if (end == std::string::npos) {
            c.Problem("\"TXT_FILE\" 144 does not end its last line with CR LF");
            break;
        }
        lines.push_back(table.substr(pos, end - pos));
        pos = end + 2;
    }
    if (lines.size() < 2 || lines[0] != "1") {
        c.Problem("\"TXT_FILE\" 144 is missing or not version 1");
    } else if (std::to_string((lines.size() - 2) / 2) != lines[1] || lines.size() % 2) {
        c.Problem("\"TXT_FILE\" 144: the count does not match its entries");
    } else {
        // A repeated key keeps its last value.
        for (size_t i = 2; i + 1 < lines.size(); i += 2) titles[lines[i]] = lines[i + 1];
    }

    // Pictures: the skins share one size (the frame takes its shape from each); the buttons exist.
    platform::image::PictureInfo first{};
    // True only when the bitmap exists and reads as a picture.
    auto bitmap = [&](int id, platform::image::PictureInfo& info) {
        std::string b = resource(RT_BITMAP, id);
        std::string reason;
        if (b.empty()) c.Problem("bitmap " + std::to_string(id) + " is missing");
        else if (!platform::image::ReadPictureInfo(b.data(), b.size(), info, &reason))
            c.Problem("bitmap " + std::to_string(id) + ": " + reason);
        else return true;
        return false;
    };
    for (int id : SKINS) {
        platform::image::PictureInfo info;
        if (!bitmap(id, info)) continue;
        // The first readable skin becomes the reference, and later skins are compared against it.
        // The message names 131 because it is first in SKINS.
        if (first.width == 0) first = info;
        else if (info.width != first.width || info.height != first.height)
            c.Problem("skin " + std::to_string(id) + " differs in size from skin 131");
    }
    for (int id : BUTTON_PICTURES) {
        platform::image::PictureInfo info;
        bitmap(id, info);
    }
    // Every id from 220 to 255 must also be a readable bitmap.
    for (int id = 220; id <= 255; ++id) {
        platform::image::PictureInfo info;
        bitmap(id, info);
    }
    // Icon group 101 is checked for presence only.
    if (resource(RT_GROUP_ICON, 101).empty()) c.Problem("icon 101 is missing");
    FreeLibrary(module);
    return titles;
}

int RunCheck(const std::string& source, const std::string& dll)
{
    Check c;
    std::error_code ec;
    // Anything that is not a folder, a missing path included, is opened as an archive.
    const bool isArchive = !fs::is_directory(source, ec);
    // The library path is made absolute before the current folder changes, so a relative path
    // still resolves.
    const std::string dllPath = dll.empty() ? dll : fs::absolute(dll).string();
    if (isArchive) {
        gArchive.Open(source.c_str());
    } else {
        // Entering the folder lets names such as "Data\..." resolve as loose files below it;
        // failure is a usage error, exit code 2.
        fs::current_path(source, ec);
        if (ec) return Usage(DATA_USAGE);
    }

    for (const char* name : INTERFACE_PICTURES) c.Picture(INTERFACE + name);
    for (const char* name : WEAPON_PICTURES) c.Picture(WEAPONS + name);
    for (const char* name : FLYING_PICTURES) c.Picture(BILLBOARDS + name);
    std::set<std::string> voices;
    for (const Message& m : MESSAGES)
        if (*m.sound) voices.insert(m.sound);
    for (const std::string& v : voices) c.Sample(SOUNDS + v, 16);
    c.Sample(SOUNDS + "click.wav", 16);
    for (const char* name : WEAPON_SOUND_FILES) c.Sample(WEAPON_SOUNDS + name, 16);
    for (const char* name : {"hitsmal.wav", "disappearing.wav", "vibrating.wav"}) c.Sample(TARGET_SOUNDS + name, 16);
    // moving.wav is the one 8-bit sample (a loop).
    c.Sample(TARGET_SOUNDS + "moving.wav", 8);
    for (int d = 0; d <= 9; ++d) c.Sample(CLOCK_SOUNDS + std::to_string(d) + ".wav", 16);
    c.Music(MUSIC + "Menu.wav");

    std::set<unsigned char> glyphs = CheckFont(c);
    for (const Message& m : MESSAGES) NeedGlyphs(c, glyphs, m.text, m.text);
    // Score displays need the digits, "X" and "/".
    NeedGlyphs(c, glyphs, "0123456789X/", "the numbers");

    std::map<std::string, std::string> titles;
    // The font's glyphs are passed on so the mesh-font texts of the library can be checked.
    if (!dllPath.empty()) titles = CheckLibrary(c, dllPath, glyphs);
    std::vector<std::string> campaign = ReadCampaign(c);
    for (const char* scenario : SCENARIO_NAMES)
        if (std::find(campaign.begin(), campaign.end(), scenario) == campaign.end())
            c.Problem(std::string("campaign.dat does not name ") + scenario);
    std::vector<std::string> levels = List(isArchive, LEVELS, ".Lvl");
    int perScenario[3] = {};
    for (const std::string& file : levels) {
        int scenario = CheckLevel(c, file, campaign, dllPath.empty() ? nullptr : &titles);
        // Levels that cannot be read return -1 and are not counted.
        if (scenario >= 0) ++perScenario[scenario];
    }
    for (int s = 0; s < 3; ++s)
        if (!perScenario[s]) c.Problem(std::string("no level of the scenario ") + SCENARIO_NAMES[s]);
    std::printf("data check: %d files read, %zu levels, %d problems\n", c.files, levels.size(), c.problems);
    // Exit code 1 when any problem was found, 0 otherwise.
    return c.problems ? 1 : 0;
}

} // namespace

int RunData(const Args& args)
{
    // "check" takes the data set and an optional resource library; any other form is a usage
    // error.
    if (args.size() >= 2 && args.size() <= 3 && args[0] == "check")
        return RunCheck(args[1], args.size() == 3 ? args[2] : std::string());
    return Usage(DATA_USAGE);
}
