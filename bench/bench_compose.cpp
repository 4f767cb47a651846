// What a change on the main window costs the main thread, through the real present path: the game's own
// tick, the compositor drawing what changed into the window's frame, and the window drawing that part
// at its scale and sending it to the screen. Beside each, in the same run, a bare SDL window filling and
// sending the same area at the same scale. Counters: ours_ms and bare_ms (main-thread CPU per tick) and
// ratio = ours / bare. The window is a real one when DISPLAY names an X server (bench/measure.sh starts
// one), else SDL's dummy driver, which sends nothing anywhere.
//
// Goals: a typewriter tick and a marker blink each 0.1 ms or less at scale 1; a fade step at most 1.2 x
// the bare window's fill + push of the scene view, at scales 1, 2 and 3; fitted to 1280 x 800 (1115 x 800),
// a fade step through each filter at most 1.5 x the same step at scale 2 (1268 x 910, the whole factor of
// that size). The figures move by a third from
// run to run with where the scheduler puts this thread and the X server (which reads every push): compare
// builds over several runs, or with both pinned (taskset) to the same cores.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../tests/test_adapters.h"
#include "backends/sdl/sdl_window.h"
#include "platform/window/compositor.h"
#include "platform/files/files.h"
#include "platform/window/headless_host.h"
#include "platform/text/text_codec.h"
#include "shell/frmTextLoad.h"

namespace {

using platform::Rect;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool videoUp() {
    static const bool up = [] {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return up;
}

// The started game (in a scratch folder), shown in a real window through the compositor, the way the
// window host presents it, the menu bar's rows left alone.
struct Shown {
    std::filesystem::path folder;
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    std::unique_ptr<morvane::frmTextLoad> form;
    std::unique_ptr<platform::sdl::SdlWindow> window;
    platform::Compositor compositor;
    int top = 0;

    // fitW x fitH: the window that size, the game fitted in it through filter.
    explicit Shown(int scale, int fitW = 0, int fitH = 0,
                   platform::sdl::ScaleFilter filter = platform::sdl::ScaleFilter::Sharp) {
        char pattern[] = "/tmp/morvane-bench-XXXXXX";
        folder = mkdtemp(pattern);
        form = std::make_unique<morvane::frmTextLoad>(host, morvane::GamePaths{platform::fromUtf8(folder.string())});
        form->Form_Load();
        form->Timer3.setEnabled(false);
        form->StopOpening();
        form->CentreSceneView();
        platform::Surface picture(form->MainPicture.ScaleWidth(), form->MainPicture.ScaleHeight());
        uint32_t seed = 7;
        for (platform::Pixel& p : picture.pixels()) p = (seed = seed * 1664525u + 1013904223u) >> 8;
        form->MainPicture.setPicture(std::make_shared<const platform::Surface>(picture));
        top = form->Form.menuBarHeight();
        window = std::make_unique<platform::sdl::SdlWindow>("bench", 0, 0, form->Form.clientWidth(),
                                                            top + form->Form.clientHeight(), scale);
        window->redrawFrame = [this](const Rect& part) {
            platform::composeClientPart(form->Form, window->frame, top, part);
        };
        if (fitW > 0) {
            window->setFit(true, filter);
            window->setWindowedSize(fitW, fitH);
        }
        present();
    }
    ~Shown() {
        window.reset();
        form.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // As the window host does without a menu, a note or an overlay up: what one picture shows wholly the
    // window draws from it.
    void present() {
        for (const Rect& r : compositor.compose(form->Form, window->frame, top, true)) window->frameChanged(r);
        for (const platform::ShownPart& p : compositor.shown())
            window->frameShows(p.part, *p.source, p.sourceX, p.sourceY);
        window->push();
    }
    // The scene view, in frame pixels.
    Rect sceneView() const {
        const platform::PictureBox& v = form->MainPicture;
        const int off = v.clientOffset();
        return Rect{v.left() + off, top + v.top() + off, v.ScaleWidth(), v.ScaleHeight()};
    }
};

// A bare SDL window of the same size: fill the area and send it.
struct Bare {
    SDL_Window* window = nullptr;
    int scale;
    // Beside ours, not over it: on top, the X server read all of its pushes and none of ours, so our
    // surface's lines stayed in our cache and the bare one's did not. Side by side, each window over half
    // the screen at most, the server reads the same visible part of each.
    Bare(int w, int h, int scale) : scale(scale) {
        SDL_Rect screen{0, 0, 0, 0};
        SDL_GetDisplayBounds(0, &screen);
        const int x = screen.w > 0 ? std::min(w * scale, screen.w / 2) : w * scale;
        window = SDL_CreateWindow("bare", x, 0, w * scale, h * scale, 0);
        if (window) SDL_UpdateWindowSurface(window);
    }
    ~Bare() {
        if (window) SDL_DestroyWindow(window);
    }
    void fillAndPush(const Rect& area, uint8_t shade) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        SDL_Rect r{area.x * scale, area.y * scale, area.w * scale, area.h * scale};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, shade, shade, shade));
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
    }
};

// Runs tick (the game's own step; it returns the area it is expected to change) then the present, and
// the bare window's fill + push of that area, timing each on the main thread's CPU clock.
template <class Tick>
void compare(benchmark::State& state, Tick tick) {
    if (!videoUp()) return state.SkipWithError("no video");
    const int scale = int(state.range(0));
    Shown shown(scale);
    if (!shown.window->ok()) return state.SkipWithError("no window");
    Bare bare(shown.window->frame.width(), shown.window->frame.height(), scale);
    double ours = 0, plain = 0, ticks = 0, composes = 0;
    int64_t pushedArea = 0, pushedRects = 0;
    uint8_t shade = 0;
    for (auto _ : state) {
        const double t0 = threadCpuMs();
        const Rect area = tick(shown);
        const double ta = threadCpuMs();
        for (const Rect& r : shown.compositor.compose(shown.form->Form, shown.window->frame, shown.top))
            shown.window->frameChanged(r);
        const double tb = threadCpuMs();
        shown.window->push();
        const double t1 = threadCpuMs();
        bare.fillAndPush(area, shade += 37);
        const double t2 = threadCpuMs();
        ours += t1 - t0;
        ticks += ta - t0;
        composes += tb - ta;
        plain += t2 - t1;
        for (const Rect& r : shown.window->lastPushed()) pushedArea += r.area();
        pushedRects += int64_t(shown.window->lastPushed().size());
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["tick_ms"] = ticks / n;
    state.counters["compose_ms"] = composes / n;
    state.counters["bare_ms"] = plain / n;
    state.counters["ratio"] = ours / plain;
    state.counters["pushed_px"] = double(pushedArea) / n;
    state.counters["pushed_rects"] = double(pushedRects) / n;
}

void BM_PresentTypewriterTick(benchmark::State& state) {
    // A full text window of characters, typed again from the start whenever it is done (that Cls is
    // not timed: it happens once per 100 ticks in play).
    const std::u16string text(100, u'あ');
    compare(state, [&](Shown& s) {
        morvane::frmTextLoad& f = *s.form;
        if (f.CharPos < 1 || f.TypingPos > int(text.size())) {
            state.PauseTiming();
            f.SceneTable(1).TextOn = -1;
            f.SceneTable(1).Text = text;
            f.Snum = 2;
            f.Picture1.Cls();
            f.CharPos = 1;
            f.TypingPos = 1;
            s.present();
            state.ResumeTiming();
        }
        const double x = f.Picture1.CurrentX, y = f.Picture1.CurrentY;
        f.Timer1_Timer();
        const int off = f.Picture1.clientOffset();
        return Rect{f.Picture1.left() + off + int(x), s.top + f.Picture1.top() + off + int(y), 24, 24};
    });
}
BENCHMARK(BM_PresentTypewriterTick)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_PresentMarkerBlink(benchmark::State& state) {
    compare(state, [](Shown& s) {
        morvane::frmTextLoad& f = *s.form;
        f.CharPos = -1;
        f.Timer4_Timer();
        const platform::Label& m = f.Label1;
        const int off = f.Picture1.clientOffset();
        return Rect{f.Picture1.left() + off + m.left(), s.top + f.Picture1.top() + off + m.top(), m.width(), m.height()};
    });
}
BENCHMARK(BM_PresentMarkerBlink)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_PresentFadeStep(benchmark::State& state) {
    int step = 0;
    compare(state, [&](Shown& s) {
        morvane::frmTextLoad& f = *s.form;
        f.FadeMode = 12;
        f.FadeStep = int16_t(step++ % 16);
        f.Timer2_Timer();
        return s.sceneView();
    });
}
BENCHMARK(BM_PresentFadeStep)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A fade step fitted to 1280 x 800 through the filter (0 sharp, 1 nearest, 2 smooth), beside the same step at
// scale 2 in a window of its own: fit_ms, whole_ms (main-thread CPU per step, tick and compose included) and
// ratio = fit / whole.
void BM_PresentFadeStepFitted(benchmark::State& state) {
    if (!videoUp()) return state.SkipWithError("no video");
    const auto filter = platform::sdl::ScaleFilter(state.range(0));
    Shown fitted(1, 1280, 800, filter), whole(2);
    if (!fitted.window->ok() || !whole.window->ok()) return state.SkipWithError("no window");
    if (fitted.window->picture().w != 1115) return state.SkipWithError("the fit is not 1115 x 800");
    double fit = 0, plain = 0;
    int step = 0;
    auto fade = [](Shown& s, int at) {
        morvane::frmTextLoad& f = *s.form;
        f.FadeMode = 12;
        f.FadeStep = int16_t(at % 16);
        f.Timer2_Timer();
        s.present();
    };
    for (auto _ : state) {
        const double t0 = threadCpuMs();
        fade(fitted, step);
        const double t1 = threadCpuMs();
        fade(whole, step++);
        const double t2 = threadCpuMs();
        fit += t1 - t0;
        plain += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["fit_ms"] = fit / n;
    state.counters["whole_ms"] = plain / n;
    state.counters["ratio"] = fit / plain;
}
BENCHMARK(BM_PresentFadeStepFitted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Composing the whole client area, as a first frame or a screenshot does.
void BM_ComposeInGameWindow(benchmark::State& state) {
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    morvane::frmTextLoad form(host, morvane::GamePaths{u"/nonexistent"});
    form.Form_Load();
    form.CentreSceneView();
    form.Picture1.Print(u"放課後の校舎は、遠い国の建物みたいに静かだった。");
    form.Label1.setVisible(true);
    platform::Surface out;
    for (auto _ : state) {
        platform::composeClient(form.Form, out);
        benchmark::DoNotOptimize(out.pixels().data());
    }
}
BENCHMARK(BM_ComposeInGameWindow)->Unit(benchmark::kMicrosecond);

// Building the main window and running its start-up (without the window system's part).
void BM_FormLoad(benchmark::State& state) {
    platform::HeadlessHost host{false, {}, testing_support::adapters()};
    for (auto _ : state) {
        morvane::frmTextLoad form(host, morvane::GamePaths{u"/nonexistent"});
        form.Form_Load();
        platform::Surface out;
        platform::composeClient(form.Form, out);
        benchmark::DoNotOptimize(out.pixels().data());
    }
}
BENCHMARK(BM_FormLoad)->Unit(benchmark::kMillisecond);

}  // namespace
