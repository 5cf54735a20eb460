#pragma once
// The data folders: every game file is addressed as one of these folders followed by a file name. Each folder
// ends with a backslash; the archive stores the same paths in lower case with forward slashes.
#include <string>

namespace Folders {

extern const std::string DataRoot;             // Data\ .
extern const std::string Music;                // Data\Music\ .
extern const std::string BillboardGfx;         // Data\BillboardGfx\ .
extern const std::string NoExchangeGfx;        // Data\BillboardGfx\NoExchange\ .
extern const std::string Font;                 // Data\Font\ .
extern const std::string Level;                // Data\Level\ .
extern const std::string InterfaceGfx;         // Data\Interfacegfx\ .
extern const std::string WeaponGfx;            // Data\Interfacegfx\Weapon\ .
extern const std::string LevelImage;           // Data\LevelImage\ .
extern const std::string LevelBackground;      // Data\LevelImage\LevelBackground\ .
extern const std::string DepthImage;           // Data\LevelImage\DepthBuffer\ .
extern const std::string LevelPreview;         // Data\LevelImage\Preview\ .
extern const std::string SoundFX;              // Data\SoundFX\ .
extern const std::string WeaponSound;          // Data\SoundFX\Weapon\ .
extern const std::string TargetSound;          // Data\SoundFX\Target\ .
extern const std::string ClockSound;           // Data\SoundFX\Clock\ .
extern const std::string UserBillboards;       // UserBillboards\ (beside the data root, never in the archive)

} // namespace Folders
