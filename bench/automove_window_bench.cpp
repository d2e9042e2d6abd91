// The automatic-movement window's start on the seated reach (hip point and
// feet fixed, the right hand's grasp point held at (400, -250, 350)) beside
// KV_AutoMove from the same start: once bare (no refresh, no undo) and once
// with the refresh and the undo step the window's start makes.  The start
// posture is restored outside the timing.  Run with KORVEL_ROOT set to the
// repository (the support library reads korvel.ini at load).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/shell/automove.h"
#include "app/shell/macrocmd.h"
#include "base/memory.h"
#include "graphic/bdm.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  tKvManState start{};
  DM_ID korvel = 0;

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    korvel = DM_LoadDialog(dialog.c_str(), 0);
    if (!korvel || KV_InitEventHandling() != 0) std::abort();
    if (KV_InitUndoRedo(10, nullptr, nullptr) != 0) std::abort();
    if (KVS_Init() != KVSERR_OK) std::abort();
    if (korvel_test::CreateTypologyManikin("Reach", &man) != KVSERR_OK) std::abort();
    KVS_SetActiveManikin(man);
    KVS_SetPostureModel(man, PM_CAR);
    long id = 0;
    if (KV_CmdFixHPoint(man) != 0) std::abort();
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      if (KV_CmdFixManPoint(man, point) != 0) std::abort();
    if (KVS_DefineFixRestri(man, "RG1R_0_6", 400.0, -250.0, 350.0, 0, "", 0, &id) != KVSERR_OK)
      std::abort();
    // Comfort on, the rest off, as the window starts by default.
    for (const char* box :
         {"CB_ConsiderSeatInteraction", "CB_CheckSelfPenetration", "CB_PrePosition"})
      BdmSetBoolean(
          DM_DialogPathToID(korvel, 0,
                            (std::string("W_KV_AutomaticMovement.GB_Options.") + box).c_str()),
          DMA_active, 0, 0);
    if (KV_SaveManState(&start, KV_MS_POSTURE | KV_MS_POSITION) != 0) std::abort();
  }
  void Restore() { KV_RestoreManState(&start, KV_MS_POSTURE | KV_MS_POSITION); }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

tAnimParam Options() {
  tAnimParam options{};
  options.comfortOpt = COMFORT_OPT_ON;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_ENABLED;
  options.prepositionMode = PS_PREPOSITION_OFF;
  return options;
}

void BM_StartAutoMove(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    state.ResumeTiming();
    if (KV_StartAutoMove() != 0) state.SkipWithError("the start failed");
  }
}
BENCHMARK(BM_StartAutoMove)->Unit(benchmark::kMillisecond);

void BM_AutoMoveBare(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    tAnimParam options = Options();
    long diag = 0;
    state.ResumeTiming();
    if (KV_AutoMove(s.man, &options, &diag, 0, 0, 0) != 0) state.SkipWithError("failed");
  }
}
BENCHMARK(BM_AutoMoveBare)->Unit(benchmark::kMillisecond);

void BM_AutoMoveUpdateUndo(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    tAnimParam options = Options();
    long diag = 0;
    state.ResumeTiming();
    if (KV_AutoMove(s.man, &options, &diag, 0, 1, 1) != 0) state.SkipWithError("failed");
  }
}
BENCHMARK(BM_AutoMoveUpdateUndo)->Unit(benchmark::kMillisecond);

}  // namespace
