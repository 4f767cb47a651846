#include "app/translation_option.h"

#include "app/adapter_set.h"

#include <cstdlib>
#include <memory>

#include "platform/diagnostics.h"
#include "platform/window/host.h"
#include "platform/text/text_language.h"
#include "extras/translation.h"
#include "player/shown_text.h"
#include "shell/frmTextLoad.h"

namespace morvane {

bool useTranslation(frmTextLoad& form, const Options& options, const std::string& gameFolder) {
    const std::string given = options.translation.value_or("");
    if (given == "none") return true;
    // A bare language picks that game's own file, so one setting serves every game folder.
    const bool language = isLanguageName(given);
    std::string path = language ? std::string() : given;
    if (language) {
        path = extras::findTranslationFile(gameFolder, {given});
        if (path.empty()) {
            platform::diagnostic("the game has no translations/" + given +
                                 ".po; it shows its original text");
            return true;
        }
    } else if (path.empty()) {
        path = extras::findTranslationFile(gameFolder, extras::localeCandidates(std::getenv));
        if (path.empty()) return true;
    }
    std::vector<std::string> problems;
    auto translation = extras::loadTranslation(path, problems, catalogueReaders());
    if (!translation) {
        // The last problem is why; it and what happens instead make one line.
        const std::string why = problems.empty() ? path + ": cannot be used" : problems.back();
        if (!problems.empty()) problems.pop_back();
        for (const std::string& problem : problems) platform::diagnostic(problem);
        // Mended: a file named for the translation that could not be used said the game showed its original
        // text, and the game then did not start. A file the player picked for the locale is let go; one that
        // was named stops the start, and the message says so.
        const bool named = options.translation && !language;
        platform::diagnostic(why + (named ? "; the game does not start without the translation it was given "
                                            "(--translation none plays the original text)"
                                          : "; the translation is not used, the game shows its original text"));
        return !named;
    }
    for (const std::string& problem : problems) platform::diagnostic(problem);
    form.host().setTextLanguage(translation->language());
    auto shared = std::make_shared<const extras::Translation>(std::move(*translation));
    form.extras().setTranslation(shared);
    // The message box's buttons through the translation, as the game's own texts are.
    form.host().messageBoxCaption = [shared](std::u16string_view caption) {
        return shared->shown(kMessageBoxContext, caption);
    };
    return true;
}

}  // namespace morvane
