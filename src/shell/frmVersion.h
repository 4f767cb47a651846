#pragma once
// The about box: a second window shown modally, closed only by its OK button.

#include <string>

#include "platform/window/controls.h"

namespace platform {
class Host;
}
namespace extras {
class Translation;
}

namespace morvane {

// The player's version and licence as the about box shows them.
std::u16string playerVersionText();
std::u16string playerLicenceText();

class frmVersion {
public:
    // translation, when given, is what the about box's texts are shown in.
    explicit frmVersion(platform::Host& host, const extras::Translation* translation = nullptr);

    // Controls in stacking order, topmost first.
    platform::Form Form{"frmVersion"};
    platform::CommandButton Command1{"Command1"};
    platform::Label Label3{"Label3"};
    platform::Label Label2{"Label2"};
    platform::ImageBox Image1{"Image1"};
    platform::Label Label1{"Label1"};
    // Ours, beneath the original's: the player's version and its licence.
    platform::Label versionLabel{"versionLabel"};
    platform::Label licenceLabel{"licenceLabel"};

    void Command1_Click();

private:
    platform::Host& host_;
};

}  // namespace morvane
