// The ending: the reset to the start of a game, the staff roll of ten pages, and its print rule.

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "extras/extras.h"
#include "player/shown_text.h"
#include "shell/frmTextLoad.h"

namespace morvane {

namespace {

struct StaffRollPage {
    std::u16string_view caption;  // carries its own alignment blanks
    std::u16string_view firstName;
    std::u16string_view secondName;  // empty on pages with one name line
    std::u16string_view picture;     // without the extension
};

// U+3000 is the ideographic space, U+0020 the ASCII space; both align the rows at x = 275.
constexpr std::array<StaffRollPage, 10> kStaffRoll{{
    {u"　　　　企　画", u"　　Morvane Linux player", u"", u"docter"},
    {u"　　　　脚　本", u"　　Morvane デモ制作班", u"", u"docter"},
    {u"　 メインプログラム", u"　　Morvane Linux player", u"", u"docter"},
    {u" ビジュアルグラフィック", u"　　SDL2 ・ FreeType", u"　　IPAフォント", u"mori"},
    {u"　　　　背　景", u"　　Morvane デモ制作班", u"", u"mori"},
    {u"　　　　音　楽", u"　　FluidSynth ・ TimGM6mb", u"", u"mori"},
    {u"　　　　主題歌", u"　「夜明けのモルヴァーヌ」", u"", u"school"},
    {u"　　おまけシナリオ", u"　　Morvane デモ制作班", u"　　テストプレイの皆さん", u"school"},
    {u"　その他雑用みたいな", u"　　Morvane 開発班", u"", u"movie"},
    {u"       開　発", u"　　Morvane Linux player", u"　　Morvane 製作委員会", u"movie"},
}};

// Row pairs: the shadow's y, then the white copy's y.
struct Rows {
    int shadow, text;
};
constexpr Rows kRoleRows{321, 320};
constexpr Rows kFirstPageNameRows{348, 347};  // page 0 only: 10 pixels above the later pages' first line
constexpr Rows kFirstNameRows{358, 357};
constexpr Rows kSecondNameRows{385, 384};

// Every staff-roll text is printed twice, straight over the picture: a shadow in the application-workspace
// colour at (275, y1), then the white text at (273, y2), 2 pixels left and 1 pixel up.
void printShadowed(platform::PictureBox& view, std::u16string_view text, int y1, int y2) {
    view.setForeColor(platform::SystemColor::AppWorkspace);
    view.CurrentX = 275;
    view.CurrentY = y1;
    view.Print(text);
    view.setForeColor(platform::rgb(255, 255, 255));
    view.CurrentX = 273;
    view.CurrentY = y2;
    view.Print(text);
}

std::u16string_view withoutBlanks(std::u16string_view line) {
    const size_t first = line.find_first_not_of(u" \u3000");
    if (first == std::u16string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(u" \u3000") + 1 - first);
}

// A staff-roll page for the text hook: its lines as shown without their alignment blanks, one a line.
void showPage(extras::Extras& extras, std::string_view language, const StaffRollPage& page, bool secondName) {
    extras::ShownText shown{"credits", std::nullopt, "", "", {}};
    shown.hasOriginal = extras.translation() != nullptr;
    for (std::u16string_view line : {page.caption, page.firstName, secondName ? page.secondName : u""}) {
        line = withoutBlanks(line);
        if (line.empty()) continue;
        if (!shown.text.empty()) shown.text += '\n';
        shown.text += platform::toUtf8(withoutBlanks(translatedStaffLine(extras.translation(), language, line)));
        if (shown.hasOriginal) {
            if (!shown.original.empty()) shown.original += '\n';
            shown.original += platform::toUtf8(line);
        }
    }
    extras.shown(shown);
}

// A page's line, translated, printed as printShadowed does.
void printLine(const extras::Extras& extras, platform::PictureBox& view, std::u16string_view line, Rows rows) {
    printShadowed(view, translatedStaffLine(extras.translation(), platform::textLanguageOf(view), line), rows.shadow, rows.text);
}

}  // namespace

std::vector<std::u16string> staffRollLines() {
    std::vector<std::u16string> out;
    for (const StaffRollPage& page : kStaffRoll)
        for (std::u16string_view line : {page.caption, page.firstName, page.secondName})
            if (!withoutBlanks(line).empty()) out.emplace_back(withoutBlanks(line));
    return out;
}

void frmTextLoad::ResetGame() {
    // Mended: the reset read the text script "3rd.scn" from the current directory only. Where there is
    // none, the read failed; where the name (looked up without regard to case) reaches the compiled
    // 3RD.SCN, its bytes were parsed as script lines into the table. The compiled scenario is read again
    // instead, so the next game starts from record 0 of a whole table.
    const std::u16string script = u"3rd.scn";
    const std::string scriptPath = platform::nativePath(platform::toPathBytes(script));
    const std::string compiledPath = platform::nativePath(platform::toPathBytes(programFolderText() + u"\\3RD.SCN"));
    std::error_code error;
    bool useScript = std::filesystem::is_regular_file(scriptPath, error) &&
                     !std::filesystem::equivalent(scriptPath, compiledPath, error);
    if (useScript) {
        const auto bytes = platform::readFile(scriptPath);
        useScript = bytes && !isCompiledScenario(*bytes);
    }
    if (useScript) {
        ParseScript(script);
    } else {
        LoadScenario();
    }

    MainPicture.LoadPicture(u"");
    CentreSceneView();
    Picture1.Cls();
    Label5.setCaption(u"");
    for (platform::Label* choice : {&Label2, &Label3, &Label4}) choice->setVisible(true);
    for (platform::Label* choice : {&Label2, &Label3, &Label4}) choice->setEnabled(false);
    for (platform::Label* choice : {&Label2, &Label3, &Label4}) choice->setCaption(u"");
    CharPos = 0;
    Snum = 0;
}

void frmTextLoad::StartEnding() {
    EndingPhase = kStaffRollRunning;
    EndingMusic();
    MainPicture.setHeight(Form.clientHeight());
    MainPicture.setWidth(Form.clientWidth());
    MainPicture.setTop(0);
    MainPicture.setLeft(0);
    CreditNo = 0;
    const StaffRollPage& page = kStaffRoll[0];
    // The load refills the back buffer itself; page 0 has no Cls.
    MainPicture.LoadPicture(std::u16string(page.picture) + PicExt);
    printLine(extras_, MainPicture, page.caption, kRoleRows);
    printLine(extras_, MainPicture, page.firstName, kFirstPageNameRows);
    showPage(extras_, host_.textLanguage(), page, false);
    // The end marker hid the text window; the full-size scene view still covers it.
    Picture1.setVisible(true);
    Label5.setVisible(true);
    CreditNo = 1;
    Timer5.setEnabled(true);
}

void frmTextLoad::Timer5_Timer() {
    if (CreditNo < 1 || CreditNo >= int16_t(kStaffRoll.size())) {
        // Only StartEnding starts this timer, at page 1; a page outside the table is never shown.
        Timer5.setEnabled(false);
        return;
    }
    const StaffRollPage& page = kStaffRoll[size_t(CreditNo)];
    MainPicture.LoadPicture(std::u16string(page.picture) + PicExt);
    MainPicture.Cls();
    printLine(extras_, MainPicture, page.caption, kRoleRows);
    printLine(extras_, MainPicture, page.firstName, kFirstNameRows);
    printLine(extras_, MainPicture, page.secondName, kSecondNameRows);
    showPage(extras_, host_.textLanguage(), page, true);
    CreditNo += 1;
    if (CreditNo > 9) {
        EndingPhase = kStaffRollDone;
        Timer5.setEnabled(false);
    }
}

}  // namespace morvane
