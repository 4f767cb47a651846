#pragma once
// Settings of the main window that the original kept in its design.

#include <string>

namespace morvane {

// The address the web-page menu item opens (the caption of the hidden Label6). MORVANE_WEBPAGE overrides it.
std::u16string makerWebPage();

}  // namespace morvane
