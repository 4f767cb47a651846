#pragma once
// What the launch may know of the opening ahead of it.

#include <string>

namespace morvane {

// The file of the opening's first title picture, as its timer loads it: read while the window is being made,
// it is shown without a wait for the file.
std::u16string openingFirstPicture();

}  // namespace morvane
