// A data-set preview of the standard Man (the shipped typology) at 400 x 300
// pixels, drawn in an off-screen workspace of the program's display
// (offscreen software Mesa) and written as a GIF87a of at most 256 colours.
//
//   preview        KV_SavePreviewOn: the off-screen workspace made on the
//                  drawing area, the manikin shown and fitted, the capture,
//                  the quantisation, the GIF87a encoding and the file
//                  written beside the data set and renamed.
//   capture        the capture alone (GetWspWindowImage of the same
//                  drawing area, kept open).
//   magick_gif     the peer: Magick++ writing the captured pixels as GIF87a
//                  without the explicit 256-colour quantisation.
//   magick_ppm     the peer: Magick++ writing the captured pixels
//                  unquantised (PPM).
// Reported in milliseconds.  The drawing area is the tests' 400 x 300 canvas
// (app/tests/shell_fixture.dlg).
// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/dumpws.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/kvpreview.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  int manGraph = 0;
  DM_ID window = 0, area = 0;
  std::string data;

  Scene() {
    const bench_support::GuiBenchScene gui =
        bench_support::StartGuiBenchScene(true, "app/tests/shell_fixture.dlg");
    const DM_ID tests = gui.extra;
    man = gui.man;
    manGraph = gui.manGraph;
    window = DM_DialogPathToID(tests, 0, "W_TestPreview");
    area = DM_DialogPathToID(tests, window, "C_WorkingArea");
    if (!area) std::abort();
    data = "/tmp/preview_bench_" + std::to_string(getpid()) + ".pos";
  }
  ~Scene() { std::remove((data.substr(0, data.size() - 4) + ".GIF").c_str()); }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_Preview(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state)
    if (KV_SavePreviewOn(s.area, s.window, s.data.c_str(), DST_POSTURE) != 0)
      state.SkipWithError("preview not written");
}

// A workspace on the drawing area kept open for the capture and the peers.
tWspContext* Open(Scene& s) {
  static tWspContext* w = nullptr;
  if (w) return w;
  KV_SavePreviewOn(s.area, s.window, s.data.c_str(), DST_POSTURE);  // the canvas exists now
  if (CreateWspCntxt(&w) != 0) std::abort();
  w->input.type = KV_WSP_PREVIEW_POSTURE;
  w->input.canvas = s.area;
  w->window = s.window;
  w->viewInit = KV_InitDefaultView;
  InsertWspCntxt(w);
  DM_Value v{};
  v.type = DT_pointer;
  v.value.pointer = w;
  DM_SetValue(s.area, DMA_userdata, 0, &v, 0);
  void* data = nullptr;
  if (!DM_GetToolkitData(s.area, DMA_WinHandle, &data) || !data) std::abort();
  w->nativeWindow = static_cast<DM_ToolkitWindow*>(data)->native;
  if (KV_WorkspaceInitGraphics(w) != 0 || !w->workstation) std::abort();
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  hooks->displayManikin(w->workstation, s.manGraph, 1);
  KV_ZoomFillWspContext(w, 3, 0, 0);
  return w;
}

void BM_Capture(benchmark::State& state) {
  tWspContext* w = Open(S());
  for (auto _ : state) {
    auto image = GetWspWindowImage(w, 1.0, 1.0, 0);
    if (!image) state.SkipWithError("no capture");
    benchmark::DoNotOptimize(image.get());
  }
}

void Peer(benchmark::State& state, const char* format) {
  tWspContext* w = Open(S());
  auto captured = GetWspWindowImage(w, 1.0, 1.0, 0);
  if (!captured) {
    state.SkipWithError("no capture");
    return;
  }
  for (auto _ : state) {
    Magick::Image image(*captured);
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    benchmark::DoNotOptimize(blob.length());
  }
}
void BM_MagickGif(benchmark::State& state) { Peer(state, "GIF87"); }
void BM_MagickPpm(benchmark::State& state) { Peer(state, "PPM"); }

}  // namespace

BENCHMARK(BM_Preview)->Name("preview")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capture)->Name("capture")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickGif)->Name("magick_gif")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagickPpm)->Name("magick_ppm")->Unit(benchmark::kMillisecond);
