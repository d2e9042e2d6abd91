// One posture change of the standard Man refreshed by KV_UpdateAnalysis(1)
// with 100 angle data sets (a body point to a geometry point against a
// typed vector, the angle window hidden) and 100 distance pairs (a body
// point to a geometry point, the distance window shown), beside the bare
// kernel and store calls those refreshes need: the body points' coordinates,
// the geometry points' records and the archive's distances.  Run with
// KORVEL_ROOT set to the repository.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/analysis/angleana.h"
#include "app/analysis/distana.h"
#include "app/core/appcntxt.h"
#include "app/core/kvupdate.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kCount = 100;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0, joint = 0;
  DM_ID korvel = 0;
  std::vector<std::string> points;      // body points
  std::vector<unsigned long> geometry;  // geometry points
  int sign = 1;

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    korvel =
        DM_LoadDialog((std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg").c_str(), 0);
    if (!korvel || KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KGS_Init() != 0)
      std::abort();
    if (korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK) std::abort();
    KVS_SetActiveManikin(man);
    if (KVS_MapName2Id(man, MPM_JOINT, "GSL", &joint) != KVSERR_OK) std::abort();
    tPointNameList names{};
    if (KVS_GetBodyPoints(man, &names) != KVSERR_OK || names.count < 1) std::abort();
    for (int i = 0; i < kCount; ++i) points.push_back(names.genericNames[i % names.count]);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_POINT_NAMES);
    for (int i = 0; i < kCount; ++i) {
      unsigned long local = 0, global = 0;
      long changed = 0;
      char* unique = nullptr;
      const std::string name = "BG" + std::to_string(i);
      if (KGS_Create(GT_POINT, 0, name.c_str(), &changed, &local, &global, &unique) != 0)
        std::abort();
      StrFreeF2(&unique, __FILE__, __LINE__);
      set_point(global, 100.0 * i, 500, 300);
      geometry.push_back(global);
      const std::string e1 = points[i] + " ; " + name;
      if (KV_AngleAnaAppend("", e1.c_str(), "[0; 0; 1]") != 0) std::abort();
      if (KV_DistAnaInsert("", points[i].c_str(), name.c_str()) != 0) std::abort();
    }
    KV_AngleAnaSilentUpdate();
    BdmSetBoolean(DM_DialogPathToID(korvel, 0, "W_KV_Distance"), DMA_visible, 0, 1);
    KV_InitDistAnalysis();
  }
  void Move() {
    const t3DAngle step{sign * 1.0, 0, 0};
    sign = -sign;
    KVS_MoveJoint(man, joint, &step, AM_INCREMENTAL);
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_UpdateAnalysis(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    s.Move();
    KV_UpdateAnalysis(1);
  }
  if (KV_AngleAnaCount() != kCount) state.SkipWithError("angle data sets lost");
}
BENCHMARK(BM_UpdateAnalysis)->Unit(benchmark::kMillisecond);

void BM_BareCalls(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    s.Move();
    for (int i = 0; i < kCount; ++i) {
      long id = 0;
      t3DPoint p{};
      KVS_MapName2Id(s.man, MPM_BODYPOINT, s.points[i].c_str(), &id);
      KVS_GetBodyPointCoords(s.man, id, &p);
      kvs_geometry_object rec{};
      KGS_GetData(GT_POINT, s.geometry[i], &rec);
      DestroyGeoObjCont(&rec);
      // The distance of the pair.
      KVS_GetBodyPointCoords(s.man, id, &p);
      const long a = KGS_GtmpArchAddManikinPoint(p.x, p.y, p.z, s.man, s.points[i].c_str());
      const long b = KGS_GtmpArchAddGeomObject(GT_POINT, s.geometry[i]);
      double dx, dy, dz, d, q[6];
      unsigned long pa = 0, pb = 0;
      KGS_GtmpArchCompDistance(a, b, 1, &dx, &dy, &dz, &d, &pa, &pb, &q[0], &q[1], &q[2], &q[3],
                               &q[4], &q[5]);
      if (pa) KGS_GtmpArchDeleteObject(pa);
      if (pb) KGS_GtmpArchDeleteObject(pb);
      benchmark::DoNotOptimize(d);
    }
  }
}
BENCHMARK(BM_BareCalls)->Unit(benchmark::kMillisecond);

}  // namespace
