// The scene player's two hot paths: one typewriter tick (its glyph already cached; the 5 ms timer must
// never fall behind, so it should stay well under 50 us) and one whole scene step that loads a 400 x 280
// background picture and composites a sprite pair over it.

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/test_support.h"
#include "platform/window/headless_host.h"
#include "platform/picture/picture.h"
#include "shell/frmTextLoad.h"

namespace {

using morvane::frmTextLoad;

struct StartedGame {
    testing_support::TempGameDir dir;
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    frmTextLoad form{host, morvane::GamePaths{dir.folder()}};
    StartedGame() {
        form.Form_Load();
        form.Timer3.setEnabled(false);
        form.MainPicture.setBounds(117, 8, 400, 280);
    }
};

void BM_TypewriterTick(benchmark::State& state) {
    StartedGame game;
    frmTextLoad& f = game.form;
    // Four lines of one full-width character, so every glyph is cached after the first tick.
    f.SceneTable(1).TextOn = -1;
    f.SceneTable(1).Text = std::u16string(100, u'あ');
    f.NextScene();
    f.Timer1_Timer();
    for (auto _ : state) {
        if (f.CharPos > 100 || f.CharPos < 1) {
            state.PauseTiming();
            f.Picture1.Cls();
            f.CharPos = 1;
            state.ResumeTiming();
        }
        f.Timer1_Timer();
    }
}
BENCHMARK(BM_TypewriterTick);

void BM_SceneStepWithPictureAndSprite(benchmark::State& state) {
    StartedGame game;
    frmTextLoad& f = game.form;
    platform::Surface background(400, 280);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 400; ++x) background.set(x, y, platform::rgb(uint8_t(x), uint8_t(y), 128));
    platform::writeBmp24(background, game.dir.file("room.quv"));
    platform::writeBmp24(platform::Surface(200, 280, platform::rgb(200, 100, 50)), game.dir.file("girl.quv"));
    platform::writeBmp24(platform::Surface(200, 280, platform::rgb(0, 0, 0)), game.dir.file("mgirl.quv"));
    morvane::SceneRecord& r = f.SceneTable(2);
    r.Grp = u"room.quv";
    r.ChrOn = -1;
    r.Chr = u"GIRL|120";
    r.TextOn = -1;
    r.Text = u"部屋に入った。";
    for (auto _ : state) {
        f.Snum = 2;
        f.CharPos = 0;
        f.NextScene();
    }
}
BENCHMARK(BM_SceneStepWithPictureAndSprite)->Unit(benchmark::kMicrosecond);

}  // namespace
