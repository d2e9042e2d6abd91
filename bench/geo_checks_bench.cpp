// The geometry checks of the animation and the scene export beside the bare
// work they stand for: the collision check of one frame with 100 objects
// against CD_CheckCollision itself, a twenty-frame motion silhouette against
// the bare intersection calls of its frames, and the Inventor export of the
// Man's skin against Coin writing the same mesh.  Run with KORVEL_ROOT set.
#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedTriangleStripSet.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoSeparator.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/colcheck.h"
#include "app/geometry/ivexport.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/motionsil.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/motion/inbetween.h"
#include "misc/sight/sight_geometry.h"
#include "miscgeom/collisionsutil.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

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
    long id = 0;
    if (korvel_test::CreateTypologyManikin("Man", &id) != KVSERR_OK ||
        KVS_SetActiveManikin(id) != KVSERR_OK)
      std::abort();
    int graph = 0;
    if (KV_DisplayManikinCreate(id, &graph) != 0) std::abort();
    const tGAManikin record{static_cast<int>(id), graph};
    if (KV_GraphAdminInsertManikin(&record) != 0) std::abort();
    return id;
  }();
  return man;
}

// 100 points on a ring at hip height around the Man.
const std::vector<unsigned long>& Objects() {
  static const std::vector<unsigned long> ids = [] {
    Man();
    std::vector<unsigned long> out;
    for (int k = 0; k < 100; ++k) {
      kvs_geometry_object p{};
      p.type = GT_POINT;
      p.data.point = t3DPoint{300.0 * std::cos(k * 0.0628), 300.0 * std::sin(k * 0.0628), 900};
      long g = 0, l = 0;
      const std::string name = "BENCH_P" + std::to_string(k);
      if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p, 0, &g, &l, name.c_str(), 0) != 0)
        std::abort();
      out.push_back(static_cast<unsigned long>(g));
    }
    return out;
  }();
  return ids;
}

void CollisionCheckAtMove(benchmark::State& state) {
  const std::vector<unsigned long>& ids = Objects();
  if (KV_CheckCollisionsInit() != 0) std::abort();
  if (KV_CheckCollisionsCount() == 0)
    for (int k = 0; k < 100; ++k)
      if (KV_CheckCollisionsToggleName(("BENCH_P" + std::to_string(k)).c_str()) != 0) std::abort();
  (void)ids;
  BdmSetBoolean(KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"), DMA_active, 0, 1);
  int frame = 0;
  for (auto _ : state) {
    int stop = 0;
    if (KV_CheckCollisionsAtMove(++frame, &stop) != 0) std::abort();
  }
}
BENCHMARK(CollisionCheckAtMove)->Unit(benchmark::kMillisecond);

void CollisionCheckBare(benchmark::State& state) {
  const std::vector<unsigned long>& ids = Objects();
  for (auto _ : state) {
    tCollisionRecordList found{0, nullptr};
    tCollisionFailedList failed{0, nullptr};
    if (CD_CheckCollision(ids.data(), static_cast<int>(ids.size()), 3, &found, &failed) != 0)
      std::abort();
    MemFreeF2(&found.records, __FILE__, __LINE__);
    MemFreeF2(&failed.ids, __FILE__, __LINE__);
  }
}
BENCHMARK(CollisionCheckBare)->Unit(benchmark::kMillisecond);

// A twenty-frame motion: the Man moved 150 mm along x.
void Motion() {
  static const bool made = [] {
    const long man = Man();
    if (TW_InitInBetweening(man) != 0 || TW_DefineKeyFrame(man, -1, 18) != 0) std::abort();
    t3DPoint v{150, 0, 0};
    KVS_TranslateManikin(man, AM_INCREMENTAL, &v, 0);
    if (TW_DefineKeyFrame(man, -1, 0) != 0 || TW_CalcPosture(man, 1) != 0) std::abort();
    unsigned long local = 0, plane = 0;
    long changed = 0;
    char* unique = nullptr;
    if (KGS_Create(GT_PLANE, 0, "BENCH_KNEES", &changed, &local, &plane, &unique) != 0)
      std::abort();
    StrFreeF2(&unique, __FILE__, __LINE__);
    set_Plane(plane, 0, 0, 1, 0, 0, 450);
    return true;
  }();
  (void)made;
}

void SilhouetteTwentyFrames(benchmark::State& state) {
  Motion();
  if (KV_MotionSilhouetteInit() != 0) std::abort();
  KV_SetStringNoRule(KV_FindObject("W_KV_MotionSilhouette.GB_IntersectionPlane.ET_Name"),
                     DMA_content, 0, "BENCH_KNEES");
  for (auto _ : state)
    if (KV_MotionSilhouetteSingle() != 0) std::abort();
}
BENCHMARK(SilhouetteTwentyFrames)->Unit(benchmark::kMillisecond);

void SilhouetteBareIntersections(benchmark::State& state) {
  Motion();
  const long man = Man();
  const CPlane plane{0, 0, 1, 450};
  for (auto _ : state) {
    tTriangleList *a = nullptr, *b = nullptr;
    if (KVS_InitTriangleList(man, &a) != 0 || KVS_InitTriangleList(man, &b) != 0) std::abort();
    for (long i = 1; i <= 20; ++i) {
      TW_CalcPosture(man, i);
      KVS_UpdateTrianglePoints(man, b);
      if (i > 1) {
        int n = 0;
        t3DPolygon* polygons = nullptr;
        CalcIntersectionPolygons(a, b, &plane, i == 2, 1, &n, &polygons);
        DeletePolygons(n, polygons);
      }
      std::swap(a, b);
    }
    TW_CalcPosture(man, 1);
    KVS_DeleteTriangleList(&a);
    KVS_DeleteTriangleList(&b);
  }
}
BENCHMARK(SilhouetteBareIntersections)->Unit(benchmark::kMillisecond);

std::string TempName(const char* stem) {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + stem +
         std::to_string(getpid()) + ".iv";
}

void InventorExportOfTheSkin(benchmark::State& state) {
  Man();
  const std::string file = TempName("geo_checks_bench_man");
  for (auto _ : state) {
    std::remove(file.c_str());
    if (KV_ExportManIv(file.c_str()) != 0) std::abort();
  }
  std::remove(file.c_str());
}
BENCHMARK(InventorExportOfTheSkin)->Unit(benchmark::kMillisecond);

void CoinWritesTheSameMesh(benchmark::State& state) {
  const long man = Man();
  SoDB::init();
  tTriangleList* list = nullptr;
  if (KVS_InitTriangleList(man, &list) != 0) std::abort();
  const std::string file = TempName("geo_checks_bench_coin");
  for (auto _ : state) {
    SoSeparator* root = new SoSeparator;
    root->ref();
    auto* coords = new SoCoordinate3;
    auto* normals = new SoNormal;
    auto* strips = new SoIndexedTriangleStripSet;
    const int n = static_cast<int>(list->numOfTriangles);
    coords->point.setNum(3 * n);
    normals->vector.setNum(3 * n);
    strips->coordIndex.setNum(4 * n);
    strips->normalIndex.setNum(4 * n);
    SbVec3f* p = coords->point.startEditing();
    SbVec3f* v = normals->vector.startEditing();
    int32_t* ci = strips->coordIndex.startEditing();
    int32_t* ni = strips->normalIndex.startEditing();
    for (int t = 0; t < n; ++t) {
      for (int c = 0; c < 3; ++c) {
        const tShadingPointWithNormale* s = list->triangles[t].vertices[c];
        p[3 * t + c].setValue(static_cast<float>(s->x), static_cast<float>(s->y),
                              static_cast<float>(s->z));
        v[3 * t + c].setValue(static_cast<float>(s->nx), static_cast<float>(s->ny),
                              static_cast<float>(s->nz));
        ci[4 * t + c] = ni[4 * t + c] = 3 * t + c;
      }
      ci[4 * t + 3] = ni[4 * t + 3] = -1;
    }
    coords->point.finishEditing();
    normals->vector.finishEditing();
    strips->coordIndex.finishEditing();
    strips->normalIndex.finishEditing();
    root->addChild(coords);
    root->addChild(normals);
    root->addChild(strips);
    SoOutput out;
    if (!out.openFile(file.c_str())) std::abort();
    SoWriteAction write(&out);
    write.apply(root);
    out.closeFile();
    root->unref();
  }
  KVS_DeleteTriangleList(&list);
  std::remove(file.c_str());
}
BENCHMARK(CoinWritesTheSameMesh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
