#include "app/backlog_setup.h"

#include <memory>

namespace morvane {

extras::Backlog& useBacklog(frmTextLoad& form, const Options& options) {
    extras::BacklogOptions settings;
    // Over the scene view and the text window together: the text window's width, from as far below the
    // client area's top as the text window stands from its sides, down to the text window's bottom.
    const platform::PictureBox& text = form.Picture1;
    const int margin = text.left();
    settings.area = {text.left(), margin, text.width(), text.top() + text.height() - margin};
    settings.showOriginal = options.backlogOriginal.value_or(true);
    extras::Extras& extras = form.extras();
    auto backlog = std::make_unique<extras::Backlog>(form.host(), settings,
                                                     [&extras](const extras::ShownText& line) { extras.revisited(line); });
    extras::Backlog& kept = *backlog;
    extras.observe(std::move(backlog));
    return kept;
}

}  // namespace morvane
