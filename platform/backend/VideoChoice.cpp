// Choosing the window system: the desktop when a display opens, memory otherwise or when a test says so.
#include <atomic>

#include "backend/VideoBackend.h"

namespace platform::video {
namespace {
std::atomic<VideoChoice> gChoice{VideoChoice::Automatic};
std::unique_ptr<VideoBackend>& Active()
{
    static std::unique_ptr<VideoBackend>* active = new std::unique_ptr<VideoBackend>;
    return *active;
}
} // namespace

void SetVideoChoice(VideoChoice choice)
{
    gChoice.store(choice);
}
VideoChoice GetVideoChoice()
{
    return gChoice.load();
}

VideoBackend& Video()
{
    std::unique_ptr<VideoBackend>& active = Active();
    if (!active) {
        if (gChoice.load() == VideoChoice::Automatic) active = OpenSdlVideo();
        if (!active) active = OpenHeadlessVideo();
    }
    return *active;
}

void CloseVideo()
{
    Active().reset();
}

} // namespace platform::video
