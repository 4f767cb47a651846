// The main window as designed, and its start-up.

#include <cstdlib>
#include <memory>

#include "graphics/dither_cells.h"
#include "platform/window/host.h"
#include "platform/text/text_codec.h"
#include "player/shown_text.h"
#include "shell/assets.h"
#include "shell/frmTextLoad.h"
#include "shell/platform_access.h"
#include "shell/vb_arith.h"

namespace morvane {

using platform::BorderStyle;
using platform::FontSpec;
using platform::rgb;
namespace SystemColor = platform::SystemColor;

namespace {

// The maker's web page, which the web-page menu item opens: the design keeps it as the caption of the hidden
// Label6. MORVANE_WEBPAGE overrides it.
std::u16string makerWebPage() {
    if (const char* page = std::getenv("MORVANE_WEBPAGE"); page && *page) return platform::fromUtf8(page);
    return u"https://github.com/topics/visual-novel";
}

// The scene view's font, in which the staff roll prints too, since it draws straight into
// MainPicture.
const FontSpec kMincho18Bold{u"ＭＳ 明朝", 18, true, false, 128};
const FontSpec kGothic18{u"ＭＳ ゴシック", 18, false, false, 128};
const FontSpec kPGothic1575{u"ＭＳ Ｐゴシック", 15.75, false, false, 128};

// Design positions are stored in twips; at 15 twips per pixel.
int px(int twips) { return twips / 15; }

// Turns design twips into pixels at the fixed ratio of px(), whatever the screen reports: 1680,
// 120, 6000, 4200 becomes 112, 8, 400, 280. The division drops a remainder, so use multiples of
// 15.
void placeTwips(platform::Control& c, int left, int top, int width, int height) {
    c.setBounds(px(left), px(top), px(width), px(height));
}

// A choice line starts disabled and 375 / 15 = 25 pixels high. placeControls later moves and
// widens it but keeps this height.
void designChoiceLabel(platform::Label& label, int top) {
    placeTwips(label, 0, top, 6825, 375);
    label.setForeColor(SystemColor::WindowText);
    label.setEnabled(false);
    label.setCursor(platform::Cursor::Choice);
    label.setFont(kGothic18);
    label.wordWrap = false;
}

// A hidden box for drawing off screen, 50 x 30 pixels to begin with. Brush alone passes false for
// autoSize; placeControls fixes it at 8 x 8.
void designWorkSurface(platform::PictureBox& box, int left, int top, bool autoSize) {
    box.setBorderStyle(BorderStyle::None);
    placeTwips(box, left, top, 750, 450);
    box.setVisible(false);
    box.setAutoSize(autoSize);
}

}  // namespace

// Builds and wires the window only; flags and scenario are not read until Form_Load. The host is
// kept by reference, so it must outlive this object.
frmTextLoad::frmTextLoad(platform::Host& host, GamePaths paths) : host_(host), paths_(std::move(paths)) {
    createControls();
    connectHandlers();
}

frmTextLoad::~frmTextLoad() = default;

void frmTextLoad::createControls() {
    Form.caption = u"Morvane　[体験版]";
    Form.minButton = true;
    Form.maxButton = false;
    Form.keyPreview = true;
    Form.backColor = SystemColor::ActiveBorder;
    Form.icon = std::make_shared<const platform::Surface>(windowIcon());
    Form.choiceCursor = std::make_shared<const platform::Surface>(choiceCursor());
    Form.menus = {&morvane, &settei, &mnuHelp};
    morvane.items = {&mnuExit, &mnuOpenLine, &mnuOpenGame};
    settei.items = {&mnuTxtSpeed};
    settei.visible = false;
    mnuHelp.items = {&html, &h, &mnuVer};
    Form.setTwipsSize(9600, 7245);
    Form.setBackgroundPicture([] { return std::make_shared<const platform::Surface>(windowBackground()); });

    // Children in stacking order, topmost first.
    for (platform::Control* c : std::initializer_list<platform::Control*>{&MainPicture, &Picture1, &Master, &Brush,
                                                                         &Pattern, &Label6, &Image1})
        Form.addChild(*c);
    MainPicture.addChild(Picture3);
    MainPicture.addChild(Picture2);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&Label5, &Label4, &Label1, &Label3, &Label2})
        Picture1.addChild(*c);

    placeTwips(MainPicture, 1680, 120, 6000, 4200);
    MainPicture.setBackColor(rgb(0, 0, 0));
    MainPicture.setForeColor(rgb(255, 255, 255));
    MainPicture.setFont(kMincho18Bold);

    designWorkSurface(Picture3, 0, 480, true);
    designWorkSurface(Picture2, 0, 0, true);

    placeTwips(Picture1, 240, 4680, 9120, 1800);
    Picture1.setBackColor(SystemColor::Window);
    Picture1.setFont(kGothic18);

    placeTwips(Label5, 120, 360, 3975, 1695);
    Label5.setForeColor(SystemColor::WindowText);
    Label5.setEnabled(false);
    Label5.setFont(kGothic18);
    Label5.wordWrap = true;

    designChoiceLabel(Label4, 1200);
    placeTwips(Label1, 8640, 1320, 375, 375);
    Label1.setCaption(u"▼");
    Label1.setForeColor(SystemColor::Highlight);
    Label1.setVisible(false);
    Label1.setFont(kPGothic1575);
    Label1.wordWrap = false;
    designChoiceLabel(Label3, 720);
    designChoiceLabel(Label2, 240);

    designWorkSurface(Master, 120, 1440, true);
    designWorkSurface(Brush, 120, 960, false);
    designWorkSurface(Pattern, 2160, 6960, true);
    Pattern.setPicture(std::make_shared<const platform::Surface>(patternStrip()));

    placeTwips(Label6, 240, 240, 495, 375);
    Label6.setVisible(false);
    Label6.setCaption(makerWebPage());

    placeTwips(Image1, 480, 3600, 240, 360);
    Image1.setVisible(false);
    Image1.setEnabled(false);
    Image1.stretch = true;
    Image1.border = true;

    Timer1.setInterval(5);
    Timer2.setInterval(80);
    Timer3.setInterval(5);
    Timer4.setInterval(300);
    Timer5.setInterval(7000);
    TimerForward.setInterval(int(Forwarding::kTickMs));
    attachToHost(*this);
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
    Timer4.setEnabled(true);
}

void frmTextLoad::connectHandlers() {
    Form.onClick = [this] { Form_Click(); };
    Form.onMouseMove = [this] { Form_MouseMove(); };
    Form.onKeyDown = [this](int key, int shift) { Form_KeyDown(int16_t(key), int16_t(shift)); };
    Form.onPad = [this](platform::PadAction action) { Form_Pad(action); };
    Form.onPress = [this] { forwarding.pressed(); };
    Form.onUnload = [this](int& cancel) {
        int16_t c = int16_t(cancel);
        Form_Unload(c);
        cancel = c;
    };
    MainPicture.onClick = [this] { MainPicture_Click(); };
    MainPicture.onMouseMove = [this] { MainPicture_MouseMove(); };
    Picture1.onClick = [this] { Picture1_Click(); };
    Picture1.onMouseMove = [this] { Picture1_MouseMove(); };
    Label5.onClick = [this] { Label5_Click(); };
    Label1.onClick = [this] { Label1_Click(); };
    Label2.onClick = [this] { Label2_Click(); };
    Label3.onClick = [this] { Label3_Click(); };
    Label4.onClick = [this] { Label4_Click(); };
    Label2.onMouseMove = [this] { Label2_MouseMove(); };
    Label3.onMouseMove = [this] { Label3_MouseMove(); };
    Label4.onMouseMove = [this] { Label4_MouseMove(); };

    Timer1.onTimer = [this] { Timer1_Timer(); };
    Timer2.onTimer = [this] { Timer2_Timer(); };
    Timer3.onTimer = [this] { Timer3_Timer(); };
    Timer4.onTimer = [this] { Timer4_Timer(); };
    Timer5.onTimer = [this] { Timer5_Timer(); };
    TimerForward.onTimer = [this] { forwarding.tick(); };
    // The ticks that would do nothing: nothing to type, no marker to blink or hide, no transition and
    // nothing drawn that waits for a refresh. The loop sleeps through them instead of waking 200 times a
    // second; a tick that has work again comes at once.
    Timer1.idleWhen = [this] { return CharPos < 1; };
    Timer2.idleWhen = [this] { return FadeMode == kFadeIdle && !MainPicture.hasUnshownDrawing(); };
    Timer4.idleWhen = [this] { return CharPos != -1 && !Label1.visible(); };

    mnuExit.onClick = [this] { mnuExit_Click(); };
    mnuOpenGame.onClick = [this] { mnuOpenGame_Click(); };
    mnuTxtSpeed.onClick = [this] { mnuTxtSpeed_Click(); };
    html.onClick = [this] { html_Click(); };
    mnuVer.onClick = [this] { mnuVer_Click(); };
}

// Runs after the constructor. PicExt has to be set before the scenario is read, since script
// parsing appends it to picture names.
void frmTextLoad::Form_Load() {
    translateWindowTexts(*this);
    placeControls();

    // The game itself: pictures end in .quv, the saved flags and the scenario are read, the story starts at
    // record 1, and the opening runs.
    PicExt = u".quv";
    LoadFlags();
    LoadScenario();
    // Set after the load, so the story starts at record 1 whatever the reading left in Snum.
    Snum = 1;
    Timer3.setEnabled(true);
}

// Replaces most of the design geometry using the real screen. It touches no game data, so it can
// run without the rest of Form_Load, and running it again gives the same layout.
void frmTextLoad::placeControls() {
    const platform::ScreenInfo screen = host_.screen();
    const int screenWidth = screen.widthPx * screen.twipsPerPixelX;
    const int screenHeight = screen.heightPx * screen.twipsPerPixelY;
    Form.twipsPerPixelX = screen.twipsPerPixelX;
    Form.twipsPerPixelY = screen.twipsPerPixelY;

    // The window: 640 x 480 pixels outside, centred on the whole screen.
    Form.setTwipsSize(640 * screen.twipsPerPixelX, 480 * screen.twipsPerPixelY);
    // At 15 twips per pixel a screen 1080 pixels high gives (16200 - 7200) / 2 = 4500 twips, or
    // 300 pixels. A screen smaller than the window gives a negative position.
    const long top = IntDiv(screenHeight - Form.twipsHeight(), 2);
    const long left = IntDiv(screenWidth - Form.twipsWidth(), 2);
    Form.setTwipsPosition(int(left), int(top));

    // The controls in pixels: the 8 x 8 brush; the scene view and its two sprite surfaces over the whole
    // client area; the CG box and the text window along the bottom; the choice lines and the text inside it.
    Brush.setBounds(0, 0, 8, 8);
    // Read only after the form has its final size, because the layout below depends on it.
    const int clientWidth = Form.clientWidth(), clientHeight = Form.clientHeight();
    MainPicture.setBounds(0, 0, clientWidth, clientHeight);
    Picture2.setBounds(0, 0, clientWidth, clientHeight);
    Picture3.setBounds(0, 0, clientWidth, clientHeight);
    Image1.setBounds(32, 312, 120, 120);
    // A client width of 634 gives x = 13, where windowBackground draws the text window's bevel.
    // Change the size or position here and there together.
    Picture1.setBounds(int(IntDiv(clientWidth - 608, 2)), 312, 608, 120);
    // At 25 pixels high, the three lines cover 16 to 41, 48 to 73 and 80 to 105, so they neither
    // overlap nor leave the 120-pixel box.
    Label2.setBounds(0, 16, Picture1.width(), Label2.height());
    Label3.setBounds(0, 48, Picture1.width(), Label3.height());
    Label4.setBounds(0, 80, Picture1.width(), Label4.height());
    Label5.setBounds(0, 0, Picture1.width(), Picture1.height());
}

}  // namespace morvane
