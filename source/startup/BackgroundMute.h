#pragma once
// Muting while the player is in another program: when neither the game window nor the launcher is the
// active application any more, everything the program plays (effects, the level's and the menu's music)
// falls silent, and it comes back as it was when the player returns. The sounds go on playing silently, so
// that music and effects are where they would have been. On unless "options.ini" turns it off (the launcher's
// frame sets it from the file when it is made).
namespace BackgroundMute {

// Turning it off while the program is in the background gives the sound back at once.
void SetEnabled(bool enabled);
bool IsEnabled();

// The program became the active application (WM_ACTIVATEAPP TRUE) or stopped being it (FALSE).
void OnActivateApp(bool active);

} // namespace BackgroundMute
