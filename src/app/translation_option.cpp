#include "app/translation_option.h"

#include <cstdlib>
#include <memory>

#include "platform/diagnostics.h"
#include "platform/window/host.h"
#include "platform/text/text_language.h"
#include "platform/translation.h"

namespace morvane {

bool useTranslation(platform::Host& host, const Options& options, const std::string& gameFolder) {
    if (options.translation == "none") return true;
    std::string path = options.translation;
    if (path.empty() && !options.translationLanguage.empty()) {
        path = platform::findTranslationFile(gameFolder, {options.translationLanguage});
        if (path.empty()) {
            platform::diagnostic("the game has no translations/" + options.translationLanguage +
                                 ".po; it shows its original text");
            return true;
        }
    } else if (path.empty()) {
        path = platform::findTranslationFile(gameFolder, platform::localeCandidates(std::getenv));
        if (path.empty()) return true;
    }
    std::vector<std::string> problems;
    auto translation = platform::loadTranslation(path, problems);
    for (const std::string& problem : problems) platform::diagnostic(problem);
    if (!translation) {
        platform::diagnostic("the translation " + path + " is not used; the game shows its original text");
        return options.translation.empty();
    }
    platform::setTextLanguage(translation->language());
    host.setTranslation(std::make_shared<const platform::Translation>(std::move(*translation)));
    return true;
}

}  // namespace morvane
