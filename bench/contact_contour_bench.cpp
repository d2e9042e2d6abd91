// One contact contour update after a posture change of the standard Man: the
// nine coordinate systems with their scale factors and the contour moved in
// point mode, or in surface mode with the surfaces fitted and drawn anew;
// beside the bare KVS_GetElementCoordSys calls that one update makes (five
// element frames, the pelvis frame of the lumbar systems and the frames of
// every point conversion: Tamber points, lumbar origins, scale-factor
// points).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/kvgeoobj.h"
#include "app/shell/manikincreate.h"
#include "app/vehicle/korvel_sitzt_geom_process.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

long g_man = 0;

void Scene() {
  static const bool ready = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    setenv("KORVEL_SITZT", (root + "/runtime/korvel_sitzt").c_str(), 1);
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0)
      std::abort();
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    if (KV_CreateManikin("Man", &definition, &typology, "", &g_man) != 0 ||
        KVS_LoadDataSet(g_man,
                        (root + "/runtime/korvel_sitzt/tambercontour/model/KTCont.pos").c_str(),
                        DST_POSTURE) != KVSERR_OK ||
        KTCont_process_TamberContourInitDirs() != 0 || KTCont_process_LoadDefaultGeometry() != 0 ||
        KTCont_process_CreateInitCoordsListForContourPoints() != 0)
      std::abort();
    return true;
  }();
  (void)ready;
}

// Bends the right knee a little further on every call.
void ChangePosture() {
  static int step = 0;
  long knee = -1;
  if (KVS_MapName2Id(g_man, MPM_JOINT, "GKNR", &knee) != KVSERR_OK) std::abort();
  t3DAngle a{0, 40.0 + (step++ % 10), 0};
  tJointAngleList list{1, &a, &knee};
  if (KVS_SetJointAngles(g_man, &list, 0, nullptr) != KVSERR_OK) std::abort();
}

void ContourUpdatePointMode(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    ChangePosture();
    if (KTCont_process_AdjustContourGeometryToPosture(1) != 0) std::abort();
  }
}
BENCHMARK(ContourUpdatePointMode)->Unit(benchmark::kMillisecond);

void ContourUpdateSurfaceMode(benchmark::State& state) {
  Scene();
  KTCont_process_CreateOnlyContourGeometry(1);  // each run's surfaces stay unnamed
  for (auto _ : state) {
    ChangePosture();
    if (KTCont_process_AdjustContourGeometryToPosture(0) != 0 ||
        KTCont_process_VisualizeContactContour() != 0)
      std::abort();
    state.PauseTiming();
    KV_UtilDeleteGeoObject(
        ("CONTACT_CONTOUR_" + std::to_string(KTCont_process_SurfaceCounter())).c_str());
    state.ResumeTiming();
  }
  KTCont_process_CreateOnlyContourGeometry(0);
}
BENCHMARK(ContourUpdateSurfaceMode)->Unit(benchmark::kMillisecond);

// The peer: the update's element-frame calls alone.
void BareElementCoordSys(benchmark::State& state) {
  Scene();
  tListObject tamber{};
  if (KVS_CalcTamberReferencePoints(g_man, &tamber.tamberRefPoints) != KVSERR_OK) std::abort();
  const int points = tamber.tamberRefPoints.count;
  DestroyListObjectCont(&tamber, LT_TAMBER_REFPOINTS);
  // Five frames; ten scale-factor entries of three axes with four points;
  // the pelvis frame, the Tamber points and ten lumbar conversions.
  const int calls = 5 + 10 * 3 * 4 + 1 + points + 10;
  long ids[5];
  const char* names[5] = {"UHW", "OBW", "BEC", "OSR", "OSL"};
  for (int i = 0; i < 5; ++i)
    if (KVS_MapName2Id(g_man, MPM_ELEMENT, names[i], &ids[i]) != KVSERR_OK) std::abort();
  for (auto _ : state) {
    ChangePosture();
    for (int k = 0; k < calls; ++k) {
      t3DPoint o{}, x{}, y{}, z{};
      if (KVS_GetElementCoordSys(g_man, ids[k % 5], &o, &x, &y, &z) != KVSERR_OK) std::abort();
      benchmark::DoNotOptimize(o);
    }
  }
  state.counters["calls"] = calls;
}
BENCHMARK(BareElementCoordSys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
