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

FlagAction invalid(std::string reason, int flag = -1) {
    FlagAction a;
    a.kind = FlagAction::Invalid;
    a.flag = flag;
    a.reason = std::move(reason);
    return a;
}

std::string quoted(std::u16string_view s) { return "\"" + platform::toUtf8(s) + "\""; }

}  // namespace

FlagAction evaluateFlagCommand(std::u16string_view command, const std::array<int16_t, 256>& flags) {
    const std::u16string S = upperCase(command);
    size_t p1 = S.find(u'|');
    if (p1 == std::u16string::npos) return invalid("no \"|\" in the command; write n|ON, n|OFF or n|ON|LABEL");
    std::u16string_view nText = std::u16string_view(S).substr(0, p1);
    int n = flagNumber(nText);
    if (n < 0) return invalid("the flag number " + quoted(nText) + " is not a whole number from 0 to 255");
    std::u16string_view R = std::u16string_view(S).substr(p1 + 1);
    size_t p2 = R.find(u'|');

    FlagAction a;
    a.flag = n;
    if (p2 == std::u16string_view::npos) {
        if (R == u"ON" || R == u"OFF") {
            a.kind = FlagAction::Set;
            a.value = R == u"ON" ? -1 : 0;
            return a;
        }
        return invalid("after the bar comes " + quoted(R) + "; write exactly ON or OFF", n);
    }
    std::u16string_view W = R.substr(0, p2);
    a.label = std::u16string(R.substr(p2 + 1));
    bool pass = false;
    if (W == u"ON") {
        pass = flags[size_t(n)] == -1;
    } else if (W == u"OFF") {
        pass = flags[size_t(n)] == 0;
    } else {
        int m = flagNumber(W);
        if (m < 0)
            return invalid("the second flag " + quoted(W) + " is neither ON, OFF nor a whole number from 0 to 255", n);
        bool first = flags[size_t(n)] == -1;   // both flags are read in every case
        bool second = flags[size_t(m)] == -1;
        pass = first && second;
    }
    a.kind = pass ? FlagAction::Jump : FlagAction::None;
    return a;
}

}  // namespace morvane
