// Building a grid's line and rectangle objects (KV_GridRebuild) for the
// default grid (41 + 81 lines) and for a grid just below the line cap
// (33,306 + 66,612 lines), beside the peer (registered first, so that it
// meets the display's pools as fresh as the grid does): the same two-point lines made,
// coloured and linked straight through the display's calls, without the
// grid module.  The display runs without a workstation; the program's
// dialog is loaded so that the grid module finds its objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/toolkit/kvgrid.h"
#include "base/cm_interface.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "platform/dialog/dm.h"

namespace {

bool Ready() {
  static const bool ready = [] {
    DM_Initialize(nullptr, nullptr, 0);
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0) || KV_InitEventHandling() != 0) return false;
    return KDS_Init(0) == 0 && KV_GridAdd() == 0;
  }();
  return ready;
}

// The default grid, or one whose fine spacing 0.1201 gives 99,918 lines.
GridDef* Grid(bool atCap) {
  GridDef* g = KV_GridAt(0);
  const double fine = atCap ? 0.1201 : 100.0;
  g->fine.distance[0] = g->fine.distance[1] = fine;
  return g;
}

// The peer: the display's own calls for the same lines (made, given line
// attributes and a colour, linked into an environment, then deleted with
// it).
void BM_DisplayLinesPeer(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no dialog or display");
    return;
  }
  const bool atCap = state.range(0) != 0;
  const double fine = atCap ? 0.1201 : 100.0;
  const int a = static_cast<int>(4000 / fine) + 1, b = static_cast<int>(8000 / fine) + 1;
  KDS_EnvironRec* env = nullptr;
  KDS_Environ_Create(4, &env);
  ColorMaterial* colour = nullptr;
  CM_CreateFromRGB(0.9f, 0.9f, 0.9f, &colour);
  std::vector<KDS_EnvironObjRec*> lines;
  lines.reserve(static_cast<std::size_t>(a + b));
  for (auto _ : state) {
    for (int k = 0; k < a + b; ++k) {
      const bool first = k < a;
      const double d = (first ? k : k - a) * fine;
      t3DPoint p[2] = {{first ? d - 2000 : -2000, first ? -4000 : d - 4000, 0},
                       {first ? d - 2000 : 2000, first ? 4000 : d - 4000, 0}};
      const tPolyline data{2, p};
      KDS_EnvironObjRec* line = nullptr;
      if (KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYLINE, "Grid", &data, &line) != 0) break;
      KDS_EnvironObj_SetLineAttr(line, 0, 0, 1);
      KDS_EnvironObj_SetColorMaterial(line, colour);
      KDS_EnvironObj_Display(line, env);
      lines.push_back(line);
    }
    // The lines go with their environment, as the grid module deletes them.
    KDS_Environ_Delete(&env);
    KDS_Environ_Create(4, &env);
    lines.clear();
  }
  state.counters["lines"] = a + b;
  KDS_Environ_Delete(&env);
  CM_Destroy(&colour);
}
BENCHMARK(BM_DisplayLinesPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GridRebuild(benchmark::State& state) {
  if (!Ready()) {
    state.SkipWithError("no dialog or display");
    return;
  }
  GridDef* g = Grid(state.range(0) != 0);
  KV_GridRebuild(g);  // the lines that the first timed rebuild deletes
  for (auto _ : state) {
    KV_GridRebuild(g);
    benchmark::DoNotOptimize(g->lineCount);
  }
  state.counters["lines"] = g->lineCount;
  Grid(false);
  KV_GridRebuild(g);
}
BENCHMARK(BM_GridRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
