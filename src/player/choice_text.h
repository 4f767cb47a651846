#pragma once
// A choice of a scene record is "caption|target label"; these helpers take it apart.

#include <string>
#include <string_view>

#include "scenario/scene_record.h"

namespace morvane {

class frmTextLoad;

struct ChoiceParts {
    std::u16string caption;  // the text before the first bar
    std::u16string target;   // the text after it; a further bar stays in the target
    bool hasBar = false;     // whether there was a bar at all
};

// Splits a choice at its first "|". A choice without a bar is all caption with an empty target, the same
// as a choice that ends in a bar (only hasBar tells them apart). The sprite command "name|x" is split the
// same way.
ChoiceParts splitAtBar(std::u16string_view choice);

// The record puts choices up: SelectOn is set and at least one of its three choices is not empty. A record
// whose choices are all empty is played as one without choices.
bool offersChoices(const SceneRecord& record);

// For a translation laid out by spaces, fits the three choice lines to their captions: each wraps at blanks
// within the text window, and its line is as wide and as high as its text, so it is clickable where its text
// is drawn and not beyond; a caption of more lines moves the choices below it down. For the original text
// (and Japanese, Chinese or Korean) the lines keep their places.
void fitChoicesToText(frmTextLoad& form);

}  // namespace morvane
