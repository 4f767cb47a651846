// The table of options: the command line and the settings file read through it, the command line wins either
// way, and the man page, --help and the README say what the table holds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/key_bindings.h"
#include "app/options.h"
#include "app/settings_file.h"

namespace morvane {
namespace {

// Runs argument lists and settings text through the option parser and checks the resulting
// Options, then holds the option table against the help, the man page and the README. parse hands
// arguments to parseOptions behind a program name. resolved parses the arguments first and applies
// a settings file to the same Options afterwards, so whatever the command line set has to survive
// the file. The man page and README checks cut out a section, collect names by regular expression
// and compare them as sets with names built from the table, so a missing name fails as well as a
// surplus one.
std::optional<Options> parse(std::vector<std::string> args, std::string* error = nullptr) {
    // Goes in before the pointers are taken: inserting can move the strings and would leave argv
    // pointing at their old places.
    args.insert(args.begin(), "morvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::string ignored;
    // Both arms are strings that outlive the call, so the message lands in the caller's string
    // when there is one and in the local one otherwise.
    return parseOptions(int(argv.size()), argv.data(), error ? *error : ignored);
}

// The command line over a settings file holding `settings`; the file's messages in *messages.
Options resolved(const std::string& settings, std::vector<std::string> args, std::string* messages = nullptr) {
    // A folder of each test process's own: ctest runs the cases of this file side by side.
    const auto folder = std::filesystem::path(testing::TempDir()) / ("morvane-options-test-" + std::to_string(getpid()));
    // No failure when the folder is already there, so a test may call this many times in one
    // process.
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "morvane.conf").string();
    // The unnamed stream truncates what the last call wrote and closes at the end of the
    // statement, so the text is on disk before applySettingsFile opens the path.
    std::ofstream(path) << settings;
    auto options = parse(std::move(args));
    // The arguments have to parse: *options is read below whatever this check says.
    EXPECT_TRUE(options);
    // Captured around the one call that reads the file, so *messages holds nothing the command
    // line's parsing said.
    testing::internal::CaptureStderr();
    applySettingsFile(path, *options);
    const std::string said = testing::internal::GetCapturedStderr();
    if (messages) *messages = said;
    return *options;
}

// A file that cannot be opened comes back as an empty string, so callers check for that or for a
// heading they need.
std::string readSource(const std::string& name) {
    std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a man page section, from its .SH to the next.
std::vector<std::string> manSection(const std::string& page, const std::string& title) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Each heading line switches the flag on or off and is itself left out. The whole line is
        // compared, so a title that merely begins alike does not open the section.
        if (line.starts_with(".SH ")) inside = line == ".SH " + title;
        else if (inside) lines.push_back(line);
    }
    return lines;
}

// The heading lines of a section's entries (the line after each .TP), without roff's escapes.
std::vector<std::string> manHeadings(const std::vector<std::string>& section) {
    std::vector<std::string> headings;
    // Stopping one short keeps section[i + 1] in range when the section is empty or ends in a .TP.
    for (size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] != ".TP") continue;
        // Drops font changes, \& and quotes here and turns \- into a plain hyphen next:
        // \fB\-\-scale\fR comes out as --scale.
        std::string h = std::regex_replace(section[i + 1], std::regex(R"(\\f[BIRP]|\\&|")"), "");
        headings.push_back(std::regex_replace(h, std::regex(R"(\\-)"), "-"));
    }
    return headings;
}

// Collects the first capture group of each match, so a pattern passed here needs one. Being a set,
// it counts a name found twice once.
std::set<std::string> matches(const std::vector<std::string>& lines, const std::regex& pattern) {
    std::set<std::string> found;
    for (const std::string& line : lines)
        for (std::sregex_iterator m(line.begin(), line.end(), pattern), end; m != end; ++m) found.insert((*m)[1]);
    return found;
}

// Both halves of a switch are listed, as each is an option of its own on the command line.
std::set<std::string> commandLineNames() {
    std::set<std::string> names;
    for (const OptionRow& row : optionTable()) {
        names.insert("--" + std::string(row.name));
        if (!row.negation.empty()) names.insert("--" + std::string(row.negation));
    }
    return names;
}

// Negations stay out: the file says the other way with a value, as in "mute = no".
std::set<std::string> settingKeys() {
    std::set<std::string> keys;
    for (const OptionRow& row : optionTable())
        if (row.inFile) keys.insert(std::string(row.name));
    return keys;
}

TEST(OptionTable, NamesAreOneEachAndEveryFileSwitchCanBeUndone) {
    std::set<std::string_view> seen;
    for (const OptionRow& row : optionTable()) {
        // Names and negations share one set, so a negation that repeats another row's name fails
        // too.
        EXPECT_TRUE(seen.insert(row.name).second) << row.name;
        if (!row.negation.empty()) {
            EXPECT_TRUE(seen.insert(row.negation).second) << row.negation;
        }
        // The rule is quoted in the messages about a bad value, so an empty one would leave them
        // without their middle.
        EXPECT_FALSE(row.rule.empty() || row.help.empty()) << row.name;
        // The command line must be able to say the other way to what the file says.
        if (row.inFile && row.value.empty()) {
            // A row without a value is a switch. Were "fullscreen = yes" in the file, only a
            // negation such as --windowed could say no to it.
            EXPECT_FALSE(row.negation.empty()) << row.name;
        }
    }
}

TEST(OptionTable, TheCommandLineWinsOverTheFileEitherWay) {
    struct Case {
        std::string settings;
        std::vector<std::string> args;
        // A pointer to the member lets one list of cases check different fields; nullopt as the
        // wanted value means neither source set it.
        std::optional<bool> Options::*field;
        std::optional<bool> want;
    };
    const Case cases[] = {
        {"fullscreen = true\n", {"--windowed"}, &Options::fullscreen, false},
        {"fullscreen = no\n", {"--fullscreen"}, &Options::fullscreen, true},
        {"fullscreen = yes\n", {}, &Options::fullscreen, true},
        {"mute = yes\n", {"--sound"}, &Options::mute, false},
        {"mute = off\n", {"--mute"}, &Options::mute, true},
        {"mute = 1\n", {}, &Options::mute, true},
        {"", {}, &Options::mute, std::nullopt},
        {"mute = true\nmute = false\n", {}, &Options::mute, false},  // the later line counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolved(c.settings, c.args).*c.field, c.want) << c.settings << " under " << c.args.size();
    // auto reads as 0, which must still count as given, or the file's 3 would replace it.
    EXPECT_EQ(resolved("scale = 3\n", {"--scale", "auto"}).scale, 0);
    EXPECT_EQ(resolved("scale = auto\n", {"--scale", "2"}).scale, 2);
    EXPECT_EQ(resolved("scale = 3\n", {}).scale, 3);
    // none stays in the list as an entry, so the list is not empty and the file's target is not
    // added.
    EXPECT_EQ(resolved("text-hook = clipboard\n", {"--text-hook", "none"}).textHook, std::vector<std::string>{"none"});
    // Targets add up, on the command line as in the file; the command line's still win over the file's.
    EXPECT_EQ(resolved("text-hook = ws\ntext-hook = hook.txt\n", {}).textHook,
              (std::vector<std::string>{"ws", "hook.txt"}));
    // The command line's list replaces the file's whole list: the file's ws is not in front of the
    // two.
    EXPECT_EQ(resolved("text-hook = ws\n", {"--text-hook", "stdout", "--text-hook", "ws://[::1]:9001"}).textHook,
              (std::vector<std::string>{"stdout", "ws://[::1]:9001"}));
    EXPECT_EQ(resolved("text-hook-text = original\n", {}).textHookOriginal, true);
    EXPECT_EQ(resolved("text-hook-format = plain\n", {"--text-hook-format", "json"}).textHookPlain, false);
    EXPECT_EQ(resolved("translation = en\n", {"--translation", "none"}).translation, "none");
    // 15.625 is kept in thousandths, as the whole number 15625.
    EXPECT_EQ(resolved("timer-clock = exact\n", {"--timer-clock", "15.625"}).timerClockMicros, 15625);
    EXPECT_EQ(resolved("music-volume = 20\n", {"--music-volume", "100"}).musicVolume, 100);
    EXPECT_EQ(resolved("game = /games/a\n", {}).game, "/games/a");
    EXPECT_EQ(resolved("game = /games/a\n", {"/games/b"}).game, "/games/b");
}

TEST(OptionTable, SwitchesAndTheirOtherHalvesOnTheCommandLine) {
    for (const OptionRow& row : optionTable()) {
        // Leaves out options that take a value and switches without an opposite.
        if (!row.value.empty() || row.negation.empty()) continue;
        const std::string on = "--" + std::string(row.name), off = "--" + std::string(row.negation);
        // The two halves set what the setting of the same name sets; the last one given counts.
        Options yes, no;
        // The expected Options come from the row's own setter on fresh objects. Whole Options are
        // compared below, so a switch that also changed some other field would fail.
        ASSERT_TRUE(row.set(yes, "true") && row.set(no, "false"));
        EXPECT_EQ(*parse({on}), yes) << on;
        EXPECT_EQ(*parse({off}), no) << off;
        EXPECT_EQ(*parse({on, off}), no) << on;
        EXPECT_EQ(*parse({off, on}), yes) << on;
    }
    // The loop takes its names from the table; these two pin by name which half means false.
    EXPECT_EQ(parse({"--sound"})->mute, false);
    EXPECT_EQ(parse({"--windowed"})->fullscreen, false);
    EXPECT_EQ(*parse({}), Options());
}

TEST(OptionTable, TheGameWithoutAnOption) {
    auto o = parse({"/games/one"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->game, "/games/one");
    // Set for a bare argument and not for --game, though both fill the same field.
    EXPECT_TRUE(o->gameMayBeFile);
    EXPECT_FALSE(parse({"--game", "/games/one"})->gameMayBeFile);
    // After -- an argument that begins with a dash is the game; without it, -x below is an unknown
    // option.
    EXPECT_EQ(parse({"--mute", "--", "-odd"})->game, "-odd");
    std::string error;
    EXPECT_FALSE(parse({"--game", "/a", "/b"}, &error));
    // The message repeats how each game was given: --game stands before the first and not before
    // the bare second.
    EXPECT_EQ(error, "one game is played, not both --game \"/a\" and \"/b\"");
    EXPECT_FALSE(parse({"/a", "/b"}, &error));
    EXPECT_EQ(error, "one game is played, not both \"/a\" and \"/b\"");
    EXPECT_FALSE(parse({"-x"}, &error));
    EXPECT_EQ(error, "unknown option \"-x\"");
}

TEST(OptionTable, EachRuleIsSaidAlikeOnTheCommandLineAndInTheFile) {
    struct Case {
        std::string name, value;
    };
    const Case cases[] = {{"scale", "0"}, {"music-volume", "loud"}, {"timer-clock", "fast"},
                          {"text-hook-format", "xml"}, {"text-hook", "ws://example.org:6677"},
                          {"text-hook", "ws://127.0.0.1"}, {"text-hook-text", "both"}, {"fullscreen", "maybe"}, {"soundfont", ""}};
    for (const Case& c : cases) {
        // The expected messages are built from the row's rule, so rewording a rule in the table
        // needs no change here.
        const OptionRow* row = findOption(c.name);
        ASSERT_TRUE(row) << c.name;
        std::string error, messages;
        // A switch takes no value on the command line, so "fullscreen = maybe" is tried in the
        // file alone and args stays empty.
        const std::vector<std::string> args =
            row->value.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--" + c.name, c.value};
        if (!args.empty()) {
            EXPECT_FALSE(parse(args, &error)) << c.name;
            EXPECT_EQ(error, "--" + c.name + " is " + std::string(row->rule) + ", not \"" + c.value + "\"");
        }
        resolved(c.name + " = " + c.value + "\n", {}, &messages);
        // The setting is the file's only line, hence :1: before its name. The file's message adds
        // that the line was skipped, as a bad setting does not stop the reading.
        EXPECT_NE(messages.find(":1: " + c.name + " is " + std::string(row->rule) + ", not \"" + c.value +
                                "\"; skipped"),
                  std::string::npos)
            << messages;
    }
    std::string messages;
    resolved("headless = true\n", {}, &messages);
    // An unknown key is skipped as well, and the message goes on to list the keys the file takes.
    EXPECT_NE(messages.find("unknown setting \"headless\"; skipped (game, scale, fullscreen,"), std::string::npos)
        << messages;
}

TEST(OptionTable, HelpListsEveryOptionAndKey) {
    const std::string help = usageText();
    // The names come from the table and not from the help text, so a row that the help leaves out
    // is noticed.
    for (const std::string& name : commandLineNames()) EXPECT_NE(help.find(name), std::string::npos) << name;
    for (const KeyBinding& key : keyBindings()) {
        EXPECT_NE(help.find(std::string(key.keys)), std::string::npos) << key.keys;
        EXPECT_NE(help.find(std::string(key.action)), std::string::npos) << key.action;
    }
}

TEST(OptionTable, TheManPageListsTheTable) {
    const std::string page = readSource("docs/morvane.6");
    ASSERT_FALSE(page.empty());
    const auto options = manHeadings(manSection(page, "OPTIONS"));
    // Only headings are searched, so an option mentioned in another entry's description does not
    // count as listed.
    EXPECT_EQ(matches(options, std::regex(R"((--[a-z][a-z-]*))")), commandLineNames());
    const auto settings = manHeadings(manSection(page, "SETTINGS"));
    // A key is a name followed by spaces and an equals sign: a heading "scale = N" gives scale.
    EXPECT_EQ(matches(settings, std::regex(R"(([a-z][a-z-]*) +=( |$))")), settingKeys());
}

TEST(OptionTable, TheReadmeListsTheKeysAndOptions) {
    const std::string readme = readSource("README.md");
    const size_t playing = readme.find("\n## Playing\n");
    ASSERT_NE(playing, std::string::npos);
    // Runs to the next heading of the same level. The search starts one past the section's own
    // newline so that it does not find itself; with no later heading, substr takes the rest of the
    // text.
    const std::string section = readme.substr(playing, readme.find("\n## ", playing + 1) - playing);
    // Every key once, as --help says it.
    std::vector<std::string> listed, want;
    std::istringstream in(section);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("- ")) listed.push_back(line);
    for (const KeyBinding& key : keyBindings())
        want.push_back("- " + std::string(key.keys) + ": " + std::string(key.action) + ".");
    // Vectors are compared, so the order of the keys and a line given twice matter too.
    EXPECT_EQ(listed, want);
    // The options paragraph names each option of the table, and none else.
    const size_t from = section.find("\nOptions:");
    ASSERT_NE(from, std::string::npos);
    const std::string paragraph = section.substr(from, section.find("\n\n", from + 1) - from);
    // A name counts only right after a backtick, so one written without it is reported as missing.
    EXPECT_EQ(matches({paragraph}, std::regex(R"(`(--[a-z][a-z-]*))")), commandLineNames());
}

}  // namespace
}  // namespace morvane
