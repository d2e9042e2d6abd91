// Playback of the in-between animation beside the bare work of a frame, and
// the movie writing beside the bare AVI writer.  Playback: continuous
// forward play of a 200-frame motion of the standard Man, one external
// event 6001 per frame through the dialog's event loop, against
// TW_CalcPosture and the manikin's display update per frame (the event
// machinery's and the table's overhead).  No workspace is open here, so
// neither side draws.  Movies: KV_GenerateAviFile of 100 captured 800 x 600
// frames against Movie_WriteAVIImage of the same frames.  Run with
// KORVEL_ROOT set.
#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/undoredo.h"
#include "app/motion/genmovie.h"
#include "app/motion/inbetween.h"
#include "geom/kgs.h"
#include "graphic/avi.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "korvel_source_dir.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

DM_Boolean NextFrame(DM_UInt, const DM_Value*, DM_Value* retval) {
  const int rc = KV_HandleNextInBetweenFrame();
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  return DM_TRUE;
}

int g_graph = 0;

// The standard Man with a 200-frame motion in the in-between table.
long Man() {
  static const long man = [] {
    static korvel_test::StandardBodyInstallation installation;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    static const DM_FuncMap kFunctions[] = {{"KV_HandleNextInBetweenFrame", NextFrame, nullptr}};
    DM_BindFunctions(kFunctions, 1, 0, 0, 0);
    long id = 0;
    if (korvel_test::CreateTypologyManikin("Man", &id) != KVSERR_OK ||
        KVS_SetActiveManikin(id) != KVSERR_OK)
      std::abort();
    if (KV_DisplayManikinCreate(id, &g_graph) != 0) std::abort();
    const tGAManikin record{static_cast<int>(id), g_graph};
    if (KV_GraphAdminInsertManikin(&record) != 0) std::abort();
    if (KV_InBetweenMaskInit(0) != 0) std::abort();
    BdmSetString(KV_FindObject("W_KV_AnimationInBetween.GB_PostureTable.ET_DefFrames"), DMA_content,
                 0, "198");
    if (KV_InBetweenGrabPosture(2) != 0) std::abort();
    tListObject list{};
    if (KVS_GetJointAngleList(id, &list.joints) != 0) std::abort();
    t3DAngle raise = {40, 0, 0};
    KVS_MoveJoint(id, list.joints.ids[5], &raise, AM_INCREMENTAL);
    DestroyListObjectCont(&list, LT_JOINTS);
    BdmSetString(KV_FindObject("W_KV_AnimationInBetween.GB_PostureTable.ET_DefFrames"), DMA_content,
                 0, "0");
    if (KV_InBetweenGrabPosture(2) != 0 || TW_GetNumOfFrames(id) != 200) std::abort();
    return id;
  }();
  return man;
}

// Frames per second of continuous play: every iteration plays the motion.
void InBetweenPlayback(benchmark::State& state) {
  Man();
  for (auto _ : state) {
    if (KV_ControlInBetween(KV_IB_FORWARD) != 0) std::abort();
    while (DM_PendingEvents() > 0) DM_EventLoop(1);
    if (KV_InBetweenGetCurrentFrame() != 200) std::abort();
    KV_ControlInBetween(KV_IB_STOP);
    KV_Undo(1);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(InBetweenPlayback)->Unit(benchmark::kMillisecond);

void InBetweenPlaybackBare(benchmark::State& state) {
  const long man = Man();
  KDS_Manikin record = KV_DisplayManikinRecord(g_graph);
  for (auto _ : state) {
    for (long f = 1; f <= 200; ++f) {
      if (TW_CalcPosture(man, f) != 0) std::abort();
      if (record) KDS_Manikin_Update(record);
    }
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(InBetweenPlaybackBare)->Unit(benchmark::kMillisecond);

std::string TempDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/korvel_movie_bench_XXXXXX";
    if (!mkdtemp(name)) std::abort();
    setenv("TMP_DIR", name, 1);
    return std::string(name);
  }();
  return dir;
}

void WriteFrames(const std::string& dir, int n) {
  Magick::Image image(Magick::Geometry(800, 600), Magick::Color("steelblue"));
  image.type(Magick::TrueColorType);
  for (int k = 0; k < n; ++k) image.write(dir + "/walk_wsp_" + std::to_string(k) + ".bmp");
}

void GenerateAviFile(benchmark::State& state) {
  Man();
  const std::string dir = TempDir();
  const std::string base = dir + "/walk";
  BdmSetString(KV_FindObject("W_KV_GenMovie.GB_Settings.ET_PrintToFile"), DMA_content, 0,
               base.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    WriteFrames(dir, 100);
    state.ResumeTiming();
    if (KV_GenerateAviFile(100, 0) != 0) std::abort();
  }
  std::remove((base + ".avi").c_str());
}
BENCHMARK(GenerateAviFile)->Unit(benchmark::kMillisecond);

void WriteAviBare(benchmark::State& state) {
  const std::string dir = TempDir();
  const std::string base = dir + "/walk";
  WriteFrames(dir, 100);
  Movie_SetMovieCallback(nullptr);
  for (auto _ : state)
    if (Movie_WriteAVIImage(base.c_str(), -1, 100, 2, 40000, 1000000) != 0) std::abort();
  std::remove((base + ".avi").c_str());
  for (int k = 0; k < 100; ++k) std::remove((base + "_wsp_" + std::to_string(k) + ".bmp").c_str());
}
BENCHMARK(WriteAviBare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
