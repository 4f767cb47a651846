#pragma once
// The about box: a second window shown modally, closed only by its OK button.

#include "platform/window/controls.h"

namespace platform {
class Host;
}
namespace extras {
class Translation;
}

namespace morvane {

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

    void Command1_Click();

private:
    platform::Host& host_;
};

}  // namespace morvane
