/*
 * One flag gates OnActivateApp's mute calls, and turning it off unmutes the output at once.
 */
#include "startup/BackgroundMute.h"

#include "fsound.h"

namespace BackgroundMute {
namespace {
bool gEnabled = true;
}

void SetEnabled(bool enabled)
{
    gEnabled = enabled;
    if (!enabled) FSOUND_SetOutputMute(0);
}

bool IsEnabled()
{
    return gEnabled;
}

void OnActivateApp(bool active)
{
    if (gEnabled) FSOUND_SetOutputMute(active ? 0 : 1);
}

} // namespace BackgroundMute
