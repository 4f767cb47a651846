#pragma once
// What a host's toolkit draws, loads and plays with, over the libraries: chosen by the program's
// composition root (src/app) or a test's own set, and handed to the host that owns their use. Left unset,
// the toolkit runs on its own: blank fonts, our own BMP reader only, no music, no wave files, the recording
// or no sound.

#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/picture/picture_cache.h"
#include "platform/text/font.h"
#include "platform/window/folder_chooser.h"

namespace platform {

struct ToolkitServices {
    FontSource* fonts = nullptr;  // outlives the host
    // Shared with whoever reads a picture ahead before the host is made (the opening's first).
    std::shared_ptr<PictureCache> pictures;
    AudioServices audio;
    PngWriter writePng = nullptr;  // nullptr: no screenshot is written
    FolderAsker askFolder = nullptr;  // nullptr: no folder chooser
};

}  // namespace platform
