// Compositing the main window's client area, as the real window does whenever something on it changed
// (the "▼" marker's blink, a typed character, a transition step).

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/compositor.h"
#include "platform/headless_host.h"
#include "shell/frmTextLoad.h"

static void BM_ComposeInGameWindow(benchmark::State& state) {
    platform::HeadlessHost host;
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
static void BM_FormLoad(benchmark::State& state) {
    platform::HeadlessHost host;
    for (auto _ : state) {
        morvane::frmTextLoad form(host, morvane::GamePaths{u"/nonexistent"});
        form.Form_Load();
        platform::Surface out;
        platform::composeClient(form.Form, out);
        benchmark::DoNotOptimize(out.pixels().data());
    }
}
BENCHMARK(BM_FormLoad)->Unit(benchmark::kMillisecond);
