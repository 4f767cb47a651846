/*
 * Turns the text of a flag command into a FlagCommand and, once its condition is known, into the
 * FlagAction to carry out. Parsing reads no flag values; the condition's result comes in through
 * outcome's argument. A text that fails to parse still yields a command, of kind Invalid, and its
 * reason travels on into the action.
 */
#include "scenario/flag_command.h"

#include <cmath>

#include "platform/text/text_codec.h"
#include "scenario/number_text.h"
#include "scenario/script_parser.h"

namespace morvane {

namespace {

// A flag number: a text that reads as a whole number in 0 ... 255, else -1.
int flagNumber(std::u16string_view text) {
    std::optional<double> v = readDecimal(text);
    if (!v || *v != std::floor(*v) || *v < 0 || *v > 255) return -1;
    return int(*v);
}

FlagCommand invalid(std::string reason, int flag = -1) {
    FlagCommand c;
    c.kind = FlagCommand::Invalid;
    c.n = flag;
    c.reason = std::move(reason);
    return c;
}

std::string quoted(std::u16string_view s) { return "\"" + platform::toUtf8(s) + "\""; }

}  // namespace

FlagCommand parseFlagCommand(std::u16string_view command) {
    // The views below point into S, so it must outlive them; the label is upper-cased with the
    // rest.
    const std::u16string S = upperCase(command);
    size_t p1 = S.find(u'|');
    if (p1 == std::u16string::npos) return invalid("no \"|\" in the command; write n|ON, n|OFF or n|ON|LABEL");
    std::u16string_view nText = std::u16string_view(S).substr(0, p1);
    int n = flagNumber(nText);
    if (n < 0) return invalid("the flag number " + quoted(nText) + " is not a whole number from 0 to 255");
    std::u16string_view R = std::u16string_view(S).substr(p1 + 1);
    size_t p2 = R.find(u'|');

    FlagCommand c;
    c.n = n;
    if (p2 == std::u16string_view::npos) {
        if (R == u"ON" || R == u"OFF") {
            c.kind = FlagCommand::Set;
            c.value = R == u"ON" ? -1 : 0;
            return c;
        }
        return invalid("after the bar comes " + quoted(R) + "; write exactly ON or OFF", n);
    }
    std::u16string_view W = R.substr(0, p2);
    // The label is all that follows the second bar, further bars included: "5|ON|A|B" gives "A|B".
    c.label = std::u16string(R.substr(p2 + 1));
    if (W == u"ON") {
        c.kind = FlagCommand::IfOn;
    } else if (W == u"OFF") {
        c.kind = FlagCommand::IfOff;
    } else {
        // "12|34|X" gives n 12 and m 34.
        c.m = flagNumber(W);
        if (c.m < 0)
            return invalid("the second flag " + quoted(W) + " is neither ON, OFF nor a whole number from 0 to 255", n);
        c.kind = FlagCommand::IfBoth;
    }
    return c;
}

FlagAction FlagCommand::outcome(bool pass) const {
    FlagAction a;
    a.flag = n;
    switch (kind) {
    case Set:
        a.kind = FlagAction::Set;
        a.value = value;
        break;
    case Invalid:
        a.kind = FlagAction::Invalid;
        a.reason = reason;
        break;
    // The conditional kinds share this: the label is filled in even when the condition fails, so
    // only the action's kind tells whether to jump.
    default:
        a.kind = pass ? FlagAction::Jump : FlagAction::None;
        a.label = label;
        break;
    }
    return a;
}

}  // namespace morvane
