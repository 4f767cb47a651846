#pragma once
// The main window: every control the game draws into and all run-time state, as plain fields.
// Its methods live in the folder of the subsystem that owns them (scenario/, player/, graphics/, sound/,
// shell/); this header lists every field once, in the original's order.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "extras/extras.h"
#include "platform/window/controls.h"
#include "player/forwarding.h"
#include "player/typed_layout.h"
#include "scenario/scene_record.h"
#include "scenario/script_text.h"

namespace platform {
class Host;
struct FolderChoice;
}

namespace morvane {

struct FlagAction;

// Where the game's files come from; by default the program folder is the executable's folder and the
// current directory the process's (the --game option makes both one folder).
struct GamePaths {
    GamePaths() = default;
    explicit GamePaths(std::u16string folder) : programFolder(std::move(folder)) {}
    std::u16string programFolder;  // without a closing separator
    // Where the flags go when the game folder cannot hold them ($XDG_DATA_HOME/morvane/<game id>/QUVSAVE0.SAV),
    // empty for nowhere. flagsInFallback keeps them there from the start (the installed demo's shared folder);
    // it is also set once the game folder turns out not to be writable.
    std::string flagFallback;
    bool flagsInFallback = false;
};

// The values of FadeMode: idle, a request that the next Timer2 tick takes, or the transition it then runs
// (the request + 10). Other parts write only the requests; Timer2 writes the running values and idle.
constexpr uint8_t kFadeIdle = 0;
constexpr uint8_t kFadeOutRequest = 2;   // fade the scene view to black
constexpr uint8_t kWipeInRequest = 4;    // wipe the picture in Master into the scene view
constexpr uint8_t kEndFadeRequest = 5;   // fade the whole window, then the staff roll
constexpr uint8_t runningFade(uint8_t request) { return uint8_t(request + 10); }
constexpr uint8_t kFadingOut = runningFade(kFadeOutRequest);
constexpr uint8_t kWipingIn = runningFade(kWipeInRequest);
constexpr uint8_t kEndFading = runningFade(kEndFadeRequest);
static_assert(kFadingOut == 12 && kWipingIn == 14 && kEndFading == 15);

// The values of TitlePhase: where the opening stands, for the fade completions and the click.
constexpr uint8_t kTitleOff = 0;        // in the game, and while the title frames play
constexpr uint8_t kTitleFadingOut = 1;  // the title frames are done; the fade-out after them runs
constexpr uint8_t kTitleWipingIn = 2;   // the opening picture is wiped in and its sprites added
constexpr uint8_t kTitleWaiting = 3;    // the title waits for its click

// The values of EndingPhase: where the ending stands, for the click and the fade completion.
constexpr uint8_t kEndingOff = 0;         // outside the ending
constexpr uint8_t kStaffRollRunning = 1;  // the staff roll's pages are shown; clicks are ignored
constexpr uint8_t kStaffRollDone = 2;     // the last page is shown; a click fades out to the opening

class frmTextLoad {
public:
    frmTextLoad(platform::Host& host, GamePaths paths);
    ~frmTextLoad();
    frmTextLoad(const frmTextLoad&) = delete;
    frmTextLoad& operator=(const frmTextLoad&) = delete;

    // ---- Form-level state, in order ----
    SceneTableArray SceneTable;
    int16_t Snum = 0;
    int16_t CharPos = 0;
    int16_t CreditNo = 0;
    int16_t FadeStep = 0;
    int32_t ApiResult = 0;
    int16_t ChoiceWait = 0;
    uint8_t FadeMode = 0;
    uint8_t EndingPhase = 0;
    std::u16string FilePath;
    std::array<int16_t, 256> Flags{};
    int16_t FlagNo = 0;
    std::u16string PicExt;
    uint8_t TitlePhase = 0;
    int16_t OpeningFrame = 0;
    int16_t SceneMax = 0;
    // Kept by Form_KeyDown between its calls.
    int16_t KeyBusy = 0;
    // A key or the pointer has lit a choice (or moved the light off them) since the choices on screen
    // appeared; only then does Enter take the lit one, so an Enter held to read on never picks an answer.
    bool ChoiceLitSinceShown = false;
    // The position of the character Timer1 types next. CharPos follows it up to 32767 and holds there while a
    // longer text is typed; a CharPos set elsewhere (1 to start a line) moves it there at the next tick.
    int32_t TypingPos = 0;
    // Set by every SnumChange: no record from 1 to 1000 carries the label, so the jump was not made.
    bool LabelMissing = false;
    // The text script was read as UTF-8 and that has been said (once a run).
    bool Utf8ScriptNoted = false;
    // Flags set for this run only (--flags): the value the flag file gave and the one the run set. While a flag
    // still holds the run's value, the save writes the file's value back.
    struct RunOnlyFlag {
        int flag;
        int16_t fileValue, runValue;
    };
    std::vector<RunOnlyFlag> RunOnlyFlags;
    // The layout the typewriter reveals a translation laid out by spaces in.
    TypedLayout typedLayout;

    // ---- Controls, in stacking order (topmost first) ----
    platform::Form Form{"frmTextLoad"};
    platform::PictureBox MainPicture{"MainPicture"};
    platform::PictureBox Picture3{"Picture3"};
    platform::PictureBox Picture2{"Picture2"};
    platform::PictureBox Picture1{"Picture1"};
    platform::Label Label5{"Label5"};
    platform::Label Label4{"Label4"};
    platform::Label Label1{"Label1"};
    platform::Label Label3{"Label3"};
    platform::Label Label2{"Label2"};
    platform::PictureBox Master{"Master"};
    platform::PictureBox Brush{"Brush"};
    platform::PictureBox Pattern{"Pattern"};
    platform::Label Label6{"Label6"};
    platform::ImageBox Image1{"Image1"};

    platform::Timer Timer1{"Timer1"};
    platform::Timer Timer2{"Timer2"};
    platform::Timer Timer3{"Timer3"};
    platform::Timer Timer4{"Timer4"};
    platform::Timer Timer5{"Timer5"};
    // Ours: skip and auto-forward's pace (player/forwarding.cpp); off unless one of them is on.
    platform::Timer TimerForward{"TimerForward"};
    Forwarding forwarding{*this};

    platform::Menu morvane{"morvane", u"Morvane"};
    platform::MenuItem mnuExit{"mnuExit", u"終了(&X)"};
    // Ours, after the original's items: playing another game folder.
    platform::MenuItem mnuOpenLine{"mnuOpenLine", u"-"};
    platform::MenuItem mnuOpenGame{"mnuOpenGame", u"&Open a game folder…"};
    platform::Menu settei{"settei", u"環境"};
    platform::MenuItem mnuTxtSpeed{"mnuTxtSpeed", u"一文字表示"};
    platform::Menu mnuHelp{"mnuHelp", u"ﾍﾙﾌﾟ(&H)"};
    platform::MenuItem html{"html", u"ＱＵＶ Software WebPage"};
    platform::MenuItem h{"h", u"-"};
    platform::MenuItem mnuVer{"mnuVer", u"ﾊﾞｰｼﾞｮﾝ情報(&A)"};

    // ---- Main window and start-up (shell/form_load.cpp) ----
    void Form_Load();
    // The window and its controls placed and sized as Form_Load leaves them (po-check measures the text window).
    void placeControls();

    // ---- Scenario data (scenario/form_scenario.cpp) ----
    // One past the first record from 1 whose label is aString, and Snum with it. When none carries it, Snum
    // stays as it was and is returned, and LabelMissing is set.
    int16_t SnumChange(std::u16string aString);
    void LoadScenario();
    void LoadFlags();
    // False (with a line on standard error) when the file could not be written.
    bool SaveFlags();
    // The flags as the save writes them: those set for the run only as the file had them.
    std::array<int16_t, 256> flagsToSave() const;
    void ParseScript(const std::u16string& path);
    // Says once a run that a text script was read as UTF-8.
    void noteUtf8Script(const std::string& file, const ScriptReading& reading);
    // The FLAG command of the record at Snum carried out on Flags; the step passes the action its plan has
    // evaluated already.
    void DoFlag();
    void DoFlag(const FlagAction& action);

    // ---- Scene step (player/scene_step.cpp) ----
    void NextScene();

    // ---- Text window (player/text_window.cpp) ----
    void Timer1_Timer();
    void Timer4_Timer();
    // The text of record n as shown: its translation when a translation holds one, else the record's own text
    // (player/shown_text.cpp). Valid until the next call.
    const std::u16string& recordText(int16_t n);
    void mnuTxtSpeed_Click();
    void Label2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label2_MouseMove();
    void Label3_MouseMove();
    void Label4_MouseMove();
    // Up or Down while choices show: the next choice that can be chosen lit (step 1 or -1).
    void moveChoiceLight(int step);
    void MainPicture_MouseMove();
    void Picture1_MouseMove();
    void Form_MouseMove();

    // ---- Input routing (player/input_routing.cpp) ----
    void Form_Click();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void Form_Pad(platform::PadAction action);
    void MainPicture_Click();
    void Picture1_Click();
    void Label5_Click();
    void Label1_Click();

    // ---- Pictures and sprites (graphics/sprites.cpp) ----
    void LoadSpritePair(const std::u16string& name, const std::u16string& ext, platform::PictureBox& andSurface,
                        platform::PictureBox& orSurface);
    void DrawSprite(platform::PictureBox& dest, platform::PictureBox& andSurface, platform::PictureBox& orSurface,
                    int16_t x, int16_t y);
    void CentreSceneView();

    // ---- Pattern transitions (graphics/transitions.cpp) ----
    void Timer2_Timer();
    // One dither step over the destination's whole surface, with the cell FadeStep of Pattern.
    void PatternStep(gdi::HDC source, gdi::HDC destination, bool invert);
    // Skip's cut: the transition requested or running shown at its last step and completed now.
    void CutTransition();

    // ---- Sound cues (sound/cues.cpp) ----
    void LogoMusic();
    void OpeningMusic();
    void StopOpening();
    void EndingMusic();
    void StopEnding();
    void SceneMusic(int16_t n);
    void SoundSpon();
    void SoundGaan();
    void CloseAllSound();

    // ---- Opening (shell/opening.cpp) ----
    void Timer3_Timer();

    // ---- Ending and staff roll (shell/ending.cpp) ----
    void ResetGame();
    void StartEnding();
    void Timer5_Timer();

    // ---- Another game (shell/open_game.cpp) ----
    // Asks the desktop for a game folder; the game goes on while it asks.
    void mnuOpenGame_Click();
    // What the desktop answered: a folder that holds a game ends this one (flags saved) for the switch.
    void GameFolderChosen(const platform::FolderChoice& choice);
    // Set by the program: takes a chosen folder for the switch, or says why it holds no game (empty: taken).
    std::function<std::string(const std::string& folder)> gameChosen;

    // ---- Menus, exit and about box (shell/menus.cpp) ----
    void mnuExit_Click();
    void Form_Unload(int16_t& Cancel);
    void html_Click();
    void mnuVer_Click();
    // The system asks the program to end (SIGTERM, SIGINT, SIGHUP): sound closed and flags saved, without the
    // notice.
    void Terminate();
    // What every exit keeps: the extras told to write down theirs (the place), then the flags saved; false
    // when the flags could not be.
    bool saveAtExit();

    // ---- Platform access (shell/platform_access.cpp) ----
    platform::Host& host() { return host_; }
    // The extras the game reports to (what is shown, chosen, where the story is) and its translation.
    extras::Extras& extras() { return extras_; }
    const extras::Extras& extras() const { return extras_; }
    const GamePaths& paths() const { return paths_; }
    // The program folder as the original reported it: text without a closing separator.
    const std::u16string& programFolderText() const { return paths_.programFolder; }
    // Sends one media-control command; the result goes to ApiResult, which nothing reads.
    void mciSendStringA(const std::u16string& command);
    // Processes all pending events from inside a handler.
    void DoEvents();
    // Ends the program at once, with the exit status given.
    [[noreturn]] void End(int code = 0);

private:
    void createControls();
    void connectHandlers();

    platform::Host& host_;
    GamePaths paths_;
    extras::Extras extras_;
    // recordText's last answer, and the original it was made from.
    int16_t shownTextRecord_ = -1;
    std::u16string shownTextOriginal_, shownText_;
};

}  // namespace morvane
