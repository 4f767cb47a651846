// Arbitrary text, one command per line, to the media command parser and the alias table (no sound
// output). Opens that name a real path are skipped: the fuzzer must not read /dev/zero or the like.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backends/adapters.h"
#include "platform/audio/media_command.h"
#include "platform/audio/media_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::MediaControl media(nullptr, platform::decodeWave);
    for (;;) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        auto cmd = platform::parseMediaCommand(line);
        const bool realPath = cmd && cmd->verb == platform::MediaCommand::Verb::Open &&
                              cmd->path.rfind("/nonexistent/", 0) != 0;
        if (!realPath) media.SendString(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    media.takeCommandLog();
    return 0;
}
