/*
 * Defines the folder paths named in the header, each built as its parent's path plus one name and
 * a backslash.
 */
#include "toolbox/DataFolders.h"

// Defined in one unit, parents first, so each folder is built from its parent during static initialisation.
namespace Folders {

const std::string DataRoot = "Data\\";
const std::string Music = DataRoot + "Music\\";
const std::string BillboardGfx = DataRoot + "BillboardGfx\\";
const std::string NoExchangeGfx = BillboardGfx + "NoExchange\\";
const std::string Font = DataRoot + "Font\\";
const std::string Level = DataRoot + "Level\\";
const std::string InterfaceGfx = DataRoot + "Interfacegfx\\";
const std::string WeaponGfx = InterfaceGfx + "Weapon\\";
const std::string LevelImage = DataRoot + "LevelImage\\";
const std::string LevelBackground = LevelImage + "LevelBackground\\";
const std::string DepthImage = LevelImage + "DepthBuffer\\";
const std::string LevelPreview = LevelImage + "Preview\\";
const std::string SoundFX = DataRoot + "SoundFX\\";
const std::string WeaponSound = SoundFX + "Weapon\\";
const std::string TargetSound = SoundFX + "Target\\";
const std::string ClockSound = SoundFX + "Clock\\";
// UserBillboards alone is not built on DataRoot; it is a relative path of its own.
const std::string UserBillboards = "UserBillboards\\";

} // namespace Folders
