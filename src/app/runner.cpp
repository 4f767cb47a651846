// The scripted headless runner: the real game on the headless host, driven by one command per line, for
// tests and for authors who want to play a game without a screen.
//
// Gestures: wait MS | sleep MS | click [X Y] | move X Y | key enter|space|esc|a|tab|ctrl|1..4|up|down|f12|pageup|pagedown|l|c|v
//           (pressed and let go; ctrl+KEY with Ctrl held) | keydown KEY | keyup KEY (held meanwhile) |
//           wheel up|down [NOTCHES] | choose 1|2|3 |
//           menu exit|web|about|open |
//           answer cancel|retry|continue|ok (for the next modal window) | exit (the close box)
// Waiting:  until idle [MS] | until KEY VALUE [MS] | step until KEY VALUE [CLICKS] (click whenever idle)
// Output:   state (one JSON line) | media (the media commands since the last one, a JSON array) | shot FILE.png
// Checks:   expect KEY VALUE | expect-not KEY VALUE | expect-file PATH SIZE | expect-sent COMMAND |
//           expect-not-sent COMMAND (since the last media line); a failed check stops the run with exit 1
// Set-up:   flag N on|off (as if the flag file had held it)
// Again:    continue (after the program has ended: it starts again as morvane --continue, on a fresh host)
// KEY is a field of the state line, or Flags.N; VALUE is the value as the line shows it, the text of a
// string or ~PART of it, or A..B for a number. A line that cannot be obeyed stops the run with exit 2. After the program
// has ended (menu exit, exit) only output, checks, continue and sleep may follow.

#include "app/runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/backlog_setup.h"
#include "app/game_switch.h"
#include "app/adapter_set.h"
#include "app/start_options.h"
#include "app/translation_option.h"
#include "backends/adapters.h"
#include "extras/read_state.h"
#include "extras/screenshot.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/media_control.h"
#include "platform/diagnostics.h"
#include "platform/files/files.h"
#include "platform/window/headless_host.h"
#include "platform/text/json.h"
#include "platform/picture/picture.h"
#include "platform/text/text_codec.h"
#include "player/choice_keys.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

// A line that stops the run: code 1 for a failed check, 2 for a line that cannot be obeyed.
struct LineError {
    int code;
    std::string message;
};

[[noreturn]] void bad(std::string message) { throw LineError{2, std::move(message)}; }

// `continue`: the run goes on with the program started again, as `morvane --continue` starts it.
struct StartAgain {};

using platform::jsonString;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Text before a '#' that starts the line or follows a blank, so that a '#' inside a word stays.
std::string_view withoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::optional<long long> toNumber(std::string_view s) {
    long long v = 0;
    if (s.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

uint64_t count(const std::string& word, const char* what) {
    auto v = toNumber(word);
    if (!v || *v < 0) bad("\"" + word + "\" is not a number of " + what);
    return uint64_t(*v);
}

uint64_t milliseconds(const std::string& word) { return count(word, "milliseconds"); }

int coordinate(const std::string& word) {
    auto v = toNumber(word);
    if (!v || *v < -100000 || *v > 100000) bad("\"" + word + "\" is not a client coordinate");
    return int(*v);
}

// One field of the state line.
struct Field {
    enum class Kind { Number, Bool, String, Object } kind = Kind::Number;
    long long number = 0;  // Number, Bool (1 / 0)
    std::string text;      // String: the UTF-8 text; Object: its JSON
    std::string json() const {
        switch (kind) {
        case Kind::Number: return std::to_string(number);
        case Kind::Bool: return number ? "true" : "false";
        case Kind::String: return jsonString(text);
        case Kind::Object: return text;
        }
        return {};
    }
};

Field number(long long v) { return {Field::Kind::Number, v, {}}; }
Field boolean(bool v) { return {Field::Kind::Bool, v ? 1 : 0, {}}; }
Field string(const std::u16string& s) { return {Field::Kind::String, 0, platform::toUtf8(s)}; }

// VALUE is an exact value as the state line shows it (a string with or without its quotes), for a string
// ~TEXT (it contains TEXT), for a number an inclusive range A..B.
bool matches(const Field& field, std::string_view want) {
    if (want == field.json()) return true;
    switch (field.kind) {
    case Field::Kind::String:
        if (want.size() > 1 && want.front() == '~') return field.text.find(want.substr(1)) != std::string::npos;
        return want == field.text;
    case Field::Kind::Number: {
        const size_t dots = want.find("..");
        if (dots == std::string_view::npos) return false;
        auto low = toNumber(want.substr(0, dots)), high = toNumber(want.substr(dots + 2));
        if (!low || !high) bad("\"" + std::string(want) + "\" is neither a number nor a range A..B");
        return field.number >= *low && field.number <= *high;
    }
    default: return false;
    }
}

const char* const kStateKeys[] = {"Snum",   "SceneMax", "CharPos", "ChoiceWait", "FadeMode", "FadeStep",
                                  "TitlePhase", "EndingPhase", "OpeningFrame", "CreditNo", "instant",
                                  "Timer3", "Timer5", "marker", "Label2", "Label3", "Label4", "Label5", "lit", "note", "game",
                                  "typed", "Flags", "left", "top", "width", "height", "time",
                                  "backlog", "backlogEntries", "backlogLit", "clipboard", "skip", "auto", "read",
                                  "indicator"};

class ScriptRunner {
public:
    ScriptRunner(platform::HeadlessHost& host, frmTextLoad& form) : host_(host), form_(form) {
        // What the typewriter prints, so that the state can say what the text window shows without reading
        // glyphs back from its pixels: the shown text (a translation's where one is used) up to the typing
        // position, which counts on where CharPos holds at 32767.
        // Mended: the record's original text was reported where a translation was shown, and nothing was
        // added past the 32767th character.
        auto tick = std::move(form_.Timer1.onTimer);
        form_.Timer1.onTimer = [this, tick] {
            const bool typing = form_.CharPos >= 1;
            if (form_.CharPos == 1) typed_.clear();
            if (tick) tick();
            if (!typing) return;
            const std::u16string& text = form_.recordText(int16_t(form_.Snum - 1));
            const size_t upTo = form_.CharPos == -1 ? text.size() : std::min(size_t(form_.TypingPos - 1), text.size());
            if (upTo > typed_.size()) typed_.append(text, typed_.size(), upTo - typed_.size());
        };
    }

    bool ended() const { return ended_; }
    void markEnded() { ended_ = true; }
    void setBacklog(const extras::Backlog& backlog) { backlog_ = &backlog; }

    void obey(std::string_view text) {
        Line line{text, words(text)};
        const std::string& cmd = line.w[0];
        const std::span<const Command> table = commands();
        const auto found = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == cmd; });
        line.command = found == table.end() ? nullptr : &*found;
        // A misspelt check is called unknown even after the end.
        const bool check = line.command ? line.command->afterEnd : cmd.starts_with("expect");
        if (ended_ && !check) bad("the program has ended; only state, media, shot, expect and continue lines may follow");
        if (!line.command) bad("unknown command \"" + cmd + "\"");
        if (line.args() < line.command->fewest || line.args() > line.command->most) line.usage();
        (this->*line.command->obey)(line);
    }

    // The host keeps a bounded log; the runner keeps what the script has not printed yet.
    void collectMedia() {
        for (std::string& c : host_.media().takeCommandLog()) sent_.push_back(std::move(c));
    }

    // The end of the script: the window is closed with the close box, the notice answered with its first
    // button (answers left over from the script are not used for it).
    void closeWindow() {
        host_.answers.clear();
        host_.close();
    }

private:
    struct Command;

    // A line being obeyed: its words, and the line as written for the values that keep their blanks.
    struct Line {
        std::string_view text;
        std::vector<std::string> w;
        const Command* command = nullptr;

        size_t args() const { return w.size() - 1; }
        [[noreturn]] void usage() const { bad(std::string("usage: ") + command->usage); }
        // The rest of the line after the first n words, as written.
        std::string restAfter(size_t n) const {
            std::string_view rest = trim(text);
            for (size_t i = 0; i < n; ++i) {
                rest = trim(rest);
                size_t end = rest.find_first_of(" \t");
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
            }
            return std::string(trim(rest));
        }
    };

    static constexpr size_t kAny = SIZE_MAX;
    struct Command {
        std::string_view name;
        size_t fewest, most;  // words after the name
        const char* usage;    // said when their number is off
        bool afterEnd;        // output and checks may follow the end of the program
        void (ScriptRunner::*obey)(const Line&);
    };
    static std::span<const Command> commands();

    void wait(const Line& l) { host_.advance(milliseconds(l.w[1])); }
    // Real time, the game's clock standing still: for what listens to the game from outside (speech).
    void sleep(const Line& l) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(l.w[1]))); }

    void click(const Line& l) {
        if (l.args() == 1) l.usage();
        if (l.args() == 0)
            host_.click(1, 1);
        else
            host_.click(coordinate(l.w[1]), coordinate(l.w[2]));
    }

    void move(const Line& l) { host_.move(coordinate(l.w[1]), coordinate(l.w[2])); }

    static int keyCode(std::string_view name) {
        using namespace platform;
        static const std::pair<const char*, int> keys[] = {
            {"enter", KeyReturn}, {"space", KeySpace}, {"esc", KeyEscape}, {"a", KeyA},      {"1", Key1},  {"2", Key2},
            {"3", Key3},          {"4", Key4},         {"up", KeyUp},      {"down", KeyDown}, {"f12", KeyF12},
            {"pageup", KeyPageUp}, {"pagedown", KeyPageDown}, {"l", KeyL}, {"c", KeyC}, {"tab", KeyTab},
            {"ctrl", KeyControl}, {"v", KeyV}};
        auto k = std::find_if(std::begin(keys), std::end(keys), [&](auto& p) { return name == p.first; });
        if (k == std::end(keys))
            bad("unknown key \"" + std::string(name) +
                "\" (enter, space, esc, a, tab, ctrl, 1 to 4, up, down, f12, pageup, pagedown, l, c or v, each also as ctrl+KEY)");
        return k->second;
    }

    // key KEY: pressed and let go; keydown KEY, keyup KEY: each half alone (the key held meanwhile). ctrl+KEY:
    // the key with Ctrl held.
    void key(const Line& l) {
        std::string_view name = l.w[1];
        const bool ctrl = name.starts_with("ctrl+");
        if (ctrl) name.remove_prefix(5);
        const int code = keyCode(name), shift = ctrl ? platform::ShiftMaskCtrl : 0;
        if (l.w[0] != "keyup") host_.key(code, shift);
        if (l.w[0] != "keydown") host_.keyUp(code, shift);
    }

    // wheel up|down [NOTCHES]: the mouse wheel turned, the pointer where the last move left it.
    void wheel(const Line& l) {
        if (l.w[1] != "up" && l.w[1] != "down") l.usage();
        const uint64_t notches = l.args() > 1 ? count(l.w[2], "notches") : 1;
        if (notches < 1 || notches > 1000) bad("\"" + l.w[2] + "\" is not a number of notches from 1 to 1000");
        const int turned = l.w[1] == "up" ? int(notches) : -int(notches);
        host_.wheel(turned, std::max(host_.loop().mouseX, 1), std::max(host_.loop().mouseY, 1));
    }

    void choose(const Line& l) {
        platform::Label* labels[] = {&form_.Label2, &form_.Label3, &form_.Label4};
        auto n = toNumber(l.w[1]);
        if (!n || *n < 1 || *n > 3) bad("there is no choice \"" + l.w[1] + "\" (1, 2 or 3)");
        const platform::Label& label = *labels[*n - 1];
        const platform::PictureBox& window = form_.Picture1;
        host_.click(window.left() + window.clientOffset() + label.left() + label.width() / 2,
                    window.top() + window.clientOffset() + label.top() + label.height() / 2);
    }

    void menu(const Line& l) {
        if (l.w[1] == "exit")
            host_.chooseMenu(form_.mnuExit);
        else if (l.w[1] == "web")
            host_.chooseMenu(form_.html);
        else if (l.w[1] == "about")
            host_.chooseMenu(form_.mnuVer);
        else if (l.w[1] == "open")
            openGameFolder();
        else
            bad("unknown menu command \"" + l.w[1] + "\" (exit, web, about or open)");
    }

    // "Open a game folder…": the desktop's chooser answers in its own time (real time, not the game's); the
    // answer is taken as the window takes it.
    void openGameFolder() {
        host_.chooseMenu(form_.mnuOpenGame);
        const auto start = std::chrono::steady_clock::now();
        while (host_.choosingFolder()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
                bad("the folder chooser gave no answer within 60 seconds");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            host_.loop().runOnce();  // the answer, once it came: the virtual clock stands still meanwhile
        }
    }

    void answer(const Line& l) {
        const std::string& a = l.w[1];
        if (a != "cancel" && a != "retry" && a != "continue" && a != "ok")
            bad("unknown answer \"" + a + "\" (cancel, retry, continue or ok)");
        host_.answers.push_back(a);
    }

    void shot(const Line& l) {
        if (!platform::writePng(host_.screenshot(), l.w[1])) bad("cannot write the screenshot " + l.w[1]);
    }

    void printState(const Line&) {
        std::string out = "{";
        for (const char* key : kStateKeys) {
            if (out.size() > 1) out += ',';
            out += jsonString(key) + ":" + field(key)->json();
        }
        out += "}\n";
        std::fputs(out.c_str(), stdout);
    }

    void printMedia(const Line&) {
        collectMedia();
        std::string out = "[";
        for (const std::string& c : sent_) {
            if (out.size() > 1) out += ',';
            out += jsonString(c);
        }
        out += "]\n";
        std::fputs(out.c_str(), stdout);
        sent_.clear();
    }

    // expect KEY VALUE | expect-not KEY VALUE
    void expectField(const Line& l) {
        const bool expect = l.w[0] == "expect";
        const std::string want = l.restAfter(2);
        std::optional<Field> f = field(l.w[1]);
        if (!f) bad("unknown state field \"" + l.w[1] + "\"");
        if (matches(*f, want) != expect)
            throw LineError{1, "expected " + l.w[1] + (expect ? " " : " other than ") + want + ", got " + f->json()};
    }

    // expect-sent COMMAND | expect-not-sent COMMAND: the media commands since the last media line, each
    // compared whole.
    void expectSent(const Line& l) {
        const bool expect = l.w[0] == "expect-sent";
        const std::string command = l.restAfter(1);
        collectMedia();
        const bool sent = std::find(sent_.begin(), sent_.end(), command) != sent_.end();
        if (sent != expect)
            throw LineError{1, "expected the media command \"" + command + "\" " +
                                   (sent ? "not to have been sent" : "to have been sent") +
                                   " since the last media line"};
    }

    void expectFile(const Line& l) {
        auto size = toNumber(l.w[2]);
        if (!size || *size < 0) bad("\"" + l.w[2] + "\" is not a file size");
        struct stat st {};
        if (stat(l.w[1].c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw LineError{1, "expected the file " + l.w[1] + ", which does not exist"};
        if (st.st_size != *size)
            throw LineError{1, "expected " + l.w[1] + " to hold " + l.w[2] + " bytes, got " +
                                   std::to_string(st.st_size)};
    }

    // Sets up a test: the game goes on as if the flag file had held this flag.
    void setFlag(const Line& l) {
        auto n = toNumber(l.w[1]);
        if (!n || *n < 0 || *n > 255) bad("there is no flag \"" + l.w[1] + "\" (0 to 255)");
        if (l.w[2] != "on" && l.w[2] != "off") bad("a flag is on or off, not \"" + l.w[2] + "\"");
        form_.Flags[size_t(*n)] = l.w[2] == "on" ? int16_t(-1) : int16_t(0);
    }

    void pressCloseBox(const Line&) { host_.close(); }

    void startAgain(const Line&) {
        if (!ended_) bad("continue starts the game again after it has ended (menu exit, exit)");
        throw StartAgain{};
    }

    bool idle() const {
        return form_.CharPos < 1 && form_.FadeMode == kFadeIdle && !form_.Timer3.enabled() && !form_.Timer5.enabled();
    }

    // until idle [MS] | until KEY VALUE [MS]: small steps of the virtual clock until the condition holds.
    void until(const Line& line) {
        const std::vector<std::string>& w = line.w;
        if (w[1] == "idle") {
            if (w.size() > 3) bad("usage: until idle [MS]");
            waitFor([this] { return idle(); }, w.size() > 2 ? milliseconds(w[2]) : kDefaultWait, "not idle");
            return;
        }
        if (w.size() < 3 || w.size() > 4) bad("usage: until KEY VALUE [MS]");
        const std::function<bool()> match = condition(w[1], w[2]);
        waitFor(match, w.size() > 3 ? milliseconds(w[3]) : kDefaultWait, w[1] + " not " + w[2]);
    }

    // step until KEY VALUE [CLICKS]: plays on, a click each time the game is idle, until the field matches;
    // so a script reaches a place in the story without counting its lines. Choices are left to the script.
    void stepUntil(const Line& line) {
        const std::vector<std::string>& w = line.w;
        if (w[1] != "until") line.usage();
        const std::function<bool()> match = condition(w[2], w[3]);
        const uint64_t clicks = w.size() > 4 ? count(w[4], "clicks") : 1000;
        for (uint64_t n = 0;; ++n) {
            // The staff roll is idle only after its last page: allow it its whole length.
            waitFor([&] { return match() || idle(); }, 120000, "not idle");
            if (match()) return;
            if (form_.ChoiceWait == -1)
                bad("choices are on screen at Snum " + std::to_string(form_.Snum) + " before " + w[2] + " was " +
                    w[3] + "; choose one first");
            if (n == clicks)
                bad(w[2] + " not " + w[3] + " after " + std::to_string(clicks) + " clicks (it is " +
                    field(w[2])->json() + ")");
            host_.click(1, 1);
        }
    }

    std::function<bool()> condition(const std::string& key, const std::string& want) {
        if (!field(key)) bad("unknown state field \"" + key + "\"");
        return [this, key, want] { return matches(*field(key), want); };
    }

    void waitFor(const std::function<bool()>& done, uint64_t limit, const std::string& what) {
        constexpr uint64_t kStep = 5;
        const uint64_t start = host_.nowMs();
        while (!done()) {
            const uint64_t spent = host_.nowMs() - start;
            if (spent >= limit) bad(what + " after " + std::to_string(limit) + " ms");
            host_.advance(std::min(kStep, limit - spent));
        }
    }

    static constexpr uint64_t kDefaultWait = 60000;

    // The text window shows the typed record while its surface carries ink; a Cls takes all of it away.
    bool textWindowBlank() const {
        const platform::Surface& s = form_.Picture1.backBuffer();
        const platform::Pixel background = form_.Picture1.backColor();
        return std::all_of(s.pixels().begin(), s.pixels().end(), [&](platform::Pixel p) { return p == background; });
    }

    std::optional<Field> field(std::string_view key) const {
        const frmTextLoad& f = form_;
        if (key == "Snum") return number(f.Snum);
        if (key == "SceneMax") return number(f.SceneMax);
        if (key == "CharPos") return number(f.CharPos);
        if (key == "ChoiceWait") return number(f.ChoiceWait);
        if (key == "FadeMode") return number(f.FadeMode);
        if (key == "FadeStep") return number(f.FadeStep);
        if (key == "TitlePhase") return number(f.TitlePhase);
        if (key == "EndingPhase") return number(f.EndingPhase);
        if (key == "OpeningFrame") return number(f.OpeningFrame);
        if (key == "CreditNo") return number(f.CreditNo);
        if (key == "instant") return boolean(f.mnuTxtSpeed.checked);
        if (key == "Timer3") return boolean(f.Timer3.enabled());
        if (key == "Timer5") return boolean(f.Timer5.enabled());
        if (key == "marker") return boolean(f.Label1.visible());
        if (key == "Label2") return string(f.Label2.caption());
        if (key == "Label3") return string(f.Label3.caption());
        if (key == "Label4") return string(f.Label4.caption());
        if (key == "Label5") return string(f.Label5.caption());
        if (key == "lit") return number(litChoice(f));
        if (key == "game") return string(f.paths().programFolder);
        if (key == "note") return string(std::u16string(host_.notes().current(host_.nowMs())));
        if (key == "typed") return string(textWindowBlank() ? std::u16string{} : typed_);
        if (key == "Flags") {
            std::string json = "{";
            for (size_t n = 0; n < f.Flags.size(); ++n) {
                if (f.Flags[n] == 0) continue;
                if (json.size() > 1) json += ',';
                json += "\"" + std::to_string(n) + "\":" + std::to_string(f.Flags[n]);
            }
            return Field{Field::Kind::Object, 0, json + "}"};
        }
        if (key.starts_with("Flags.")) {
            auto n = toNumber(key.substr(6));
            if (!n || *n < 0 || *n > 255) return std::nullopt;
            return number(f.Flags[size_t(*n)]);
        }
        if (key == "left") return number(f.MainPicture.left());
        if (key == "top") return number(f.MainPicture.top());
        if (key == "width") return number(f.MainPicture.width());
        if (key == "height") return number(f.MainPicture.height());
        if (key == "time") return number((long long)host_.nowMs());
        // The backlog: open or not, how many entries it holds, the lit one's text (empty while closed).
        if (key == "backlog") return boolean(backlog_ && backlog_->isOpen());
        if (key == "backlogEntries") return number(backlog_ ? (long long)backlog_->entries().size() : 0);
        if (key == "backlogLit")
            return string(backlog_ && backlog_->isOpen() ? backlog_->entries()[backlog_->lit()].text : std::u16string{});
        if (key == "clipboard") return Field{Field::Kind::String, 0, host_.clipboard.empty() ? "" : host_.clipboard.back()};
        if (key == "skip") return boolean(f.forwarding.skipping());
        if (key == "auto") return boolean(f.forwarding.autoForward());
        if (key == "read") return number(f.extras().readState() ? (long long)f.extras().readState()->count() : 0);
        if (key == "indicator") return string(host_.mark().text);
        return std::nullopt;
    }

    platform::HeadlessHost& host_;
    frmTextLoad& form_;
    std::u16string typed_;
    std::vector<std::string> sent_;
    bool ended_ = false;
    const extras::Backlog* backlog_ = nullptr;
};

// In the order of the README's table of runner commands.
std::span<const ScriptRunner::Command> ScriptRunner::commands() {
    static const Command table[] = {
        {"wait", 1, 1, "wait MS", false, &ScriptRunner::wait},
        {"sleep", 1, 1, "sleep MS", true, &ScriptRunner::sleep},
        {"click", 0, 2, "click [X Y]", false, &ScriptRunner::click},
        {"move", 2, 2, "move X Y", false, &ScriptRunner::move},
        {"key", 1, 1, "key enter|space|esc|a|tab|ctrl|pageup|l|ctrl+c|...", false, &ScriptRunner::key},
        {"keydown", 1, 1, "keydown KEY", false, &ScriptRunner::key},
        {"keyup", 1, 1, "keyup KEY", false, &ScriptRunner::key},
        {"wheel", 1, 2, "wheel up|down [NOTCHES]", false, &ScriptRunner::wheel},
        {"choose", 1, 1, "choose 1|2|3", false, &ScriptRunner::choose},
        {"until", 1, kAny, "until idle [MS] | until KEY VALUE [MS]", false, &ScriptRunner::until},
        {"menu", 1, 1, "menu exit|web|about|open", false, &ScriptRunner::menu},
        {"answer", 1, 1, "answer cancel|retry|continue|ok", false, &ScriptRunner::answer},
        {"state", 0, 0, "state", true, &ScriptRunner::printState},
        {"media", 0, 0, "media", true, &ScriptRunner::printMedia},
        {"shot", 1, 1, "shot FILE.png", true, &ScriptRunner::shot},
        {"expect", 2, kAny, "expect KEY VALUE", true, &ScriptRunner::expectField},
        {"expect-not", 2, kAny, "expect-not KEY VALUE", true, &ScriptRunner::expectField},
        {"expect-sent", 1, kAny, "expect-sent COMMAND", true, &ScriptRunner::expectSent},
        {"expect-not-sent", 1, kAny, "expect-not-sent COMMAND", true, &ScriptRunner::expectSent},
        {"expect-file", 2, 2, "expect-file PATH SIZE", true, &ScriptRunner::expectFile},
        {"step", 3, 4, "step until KEY VALUE [CLICKS]", false, &ScriptRunner::stepUntil},
        {"flag", 2, 2, "flag N on|off", false, &ScriptRunner::setFlag},
        {"exit", 0, 0, "exit", false, &ScriptRunner::pressCloseBox},
        {"continue", 0, 0, "continue", true, &ScriptRunner::startAgain},
    };
    return table;
}

// main enters the game folder before the runner starts; a relative path on the command line still means
// the folder the runner was started from, which the shell leaves in PWD.
std::string launchPath(const Options& options, const std::string& path) {
    if (path.empty() || path == "-" || path.front() == '/' || !options.game) return path;
    const char* pwd = std::getenv("PWD");
    if (!pwd || pwd[0] != '/') return path;
    return std::string(pwd) + "/" + path;
}

}  // namespace

int runHeadless(const Options& options, const std::string& gameFolder, const GamePaths& paths, GameSwitch* gameSwitch) {
    std::istringstream file;
    std::istream* in = &std::cin;
    const std::string runFile = options.runFile.value_or("-");
    const std::string name = runFile == "-" ? std::string("stdin") : runFile;
    if (runFile != "-") {
        // A script is a few hundred lines; the cap leaves room for generated ones. A folder or a device is
        // refused, a pipe (--run <(...)) read to its end.
        constexpr platform::FileCap kRunnerScriptCap{16u << 20, "a runner script"};
        platform::FileError error;
        auto bytes = platform::readFileOrPipe(launchPath(options, runFile), kRunnerScriptCap, &error);
        if (!bytes) {
            platform::diagnostic("cannot read the runner script " + runFile + ": " + error.text);
            return 2;
        }
        file.str(std::string(bytes->begin(), bytes->end()));
        in = &file;
    }

    // One run of the program: its host, its window and the runner that drives them. `continue` makes another.
    struct Session {
        platform::HeadlessHost host;
        frmTextLoad form;
        ScriptRunner runner;
        Session(const Options& options, const GamePaths& paths)
            : host(options.audioOut.has_value(), options.soundfont.value_or(""), toolkitServices()),
              form(host, paths),
              runner(host, form) {}
    };
    std::unique_ptr<Session> session;
    bool recordingStreamed = false;
    int endCode = 0;  // the status the game ended with (1: the flags could not be saved)
    // Starts the program with these options; false when it cannot start (said on standard error).
    auto start = [&](const Options& startOptions) {
        session.reset();
        session = std::make_unique<Session>(startOptions, paths);
        platform::HeadlessHost& host = session->host;
        host.audio().setVolumes(volumeOf(startOptions.musicVolume), volumeOf(startOptions.soundVolume));
        // Exact unless asked: the runner's scripts count in the game's own intervals.
        host.loop().setTimerClock(uint32_t(startOptions.timerClockMicros.value_or(0)));
        extras::useScreenshotKey(host);
        // The recording goes to its file as it is made: a long run is never held whole.
        recordingStreamed =
            startOptions.audioOut && host.audio().streamRecordingTo(launchPath(startOptions, *startOptions.audioOut));
        if (gameSwitch) offerGameSwitch(session->form, *gameSwitch);
        if (!useTranslation(session->form, startOptions, gameFolder)) return false;
        try {
            session->form.Form_Load();
            session->runner.setBacklog(useBacklog(session->form, startOptions));
            std::string startError;
            if (!applyStartOptions(session->form, startOptions, startError)) {
                platform::diagnostic(startError);
                return false;
            }
        } catch (const platform::ProgramEnd& end) {
            session->runner.markEnded();
            endCode = end.code;
        }
        return true;
    };
    if (!start(options)) return 2;
    int result = 0;

    std::string line;
    // A switch to another game ends this run where it was asked for.
    auto switching = [gameSwitch] { return gameSwitch && !gameSwitch->folder.empty(); };
    for (int number = 1; result == 0 && !switching() && std::getline(*in, line); ++number) {
        const std::string_view text = trim(withoutComment(line));
        if (text.empty()) continue;
        try {
            session->runner.obey(text);
        } catch (const platform::ProgramEnd& end) {
            session->runner.markEnded();
            endCode = end.code;
        } catch (const LineError& e) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), number, e.message.c_str());
            result = e.code;
        } catch (const StartAgain&) {
            if (options.audioOut) {
                std::fprintf(stderr, "%s:%d: continue cannot go with --audio-out\n", name.c_str(), number);
                result = 2;
                break;
            }
            Options again = options;
            again.start.reset();
            again.continuePlace = true;
            endCode = 0;
            if (!start(again)) result = 2;
            continue;
        }
        session->runner.collectMedia();
    }
    if (switching()) return result;
    if (!session->runner.ended()) {
        try {
            session->runner.closeWindow();
        } catch (const platform::ProgramEnd& end) {
            session->runner.markEnded();
            endCode = end.code;
        }
    }
    std::fflush(stdout);
    if (result == 0) result = endCode;
    platform::HeadlessHost& host = session->host;

    if (options.audioOut) {
        if (!recordingStreamed || !host.audio().finishRecording()) {
            platform::diagnostic("cannot write the recording " + *options.audioOut);
            if (result == 0) result = 2;
        }
    }
    return result;
}

}  // namespace morvane
