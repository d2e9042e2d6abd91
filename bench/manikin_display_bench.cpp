// Manikin display on the standard Man (KVS_CreateManikin: the shipped
// typology, medium classes, USA, 2012).
//
//   contour_two_manikins  KDS_Manikins_GetContourLine of two Men standing
//                         side by side (the second moved sideways by a
//                         third of the body's width), seen from the front:
//                         every skin triangle projected onto the plane and
//                         the outline of their union traced by the GLU
//                         tessellator, the contours handed out and freed.
//   clipper_union         the peer: Clipper's union (nonzero rule) of the
//                         same projected triangles in micrometre integers,
//                         the projection included.
// Each with the plain skin (argument 2, the sliced skin) and with the
// presentation skin (argument 4, 13,380 points per Man).  Reported in
// milliseconds per outline; the counters give the triangles and the
// contours (or Clipper's polygons) found.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "graphic/kdscontour.h"
#include "graphic/kdsinit.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Subject {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  long ids[2] = {0, 0};
  tTriangleList* lists[2] = {nullptr, nullptr};         // plain skin
  tTriangleList* presentation[2] = {nullptr, nullptr};  // presentation skin
  KDS_ContourPlane plane{};
  int axis = 0;

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Left", &ids[0]);
    korvel_test::CreateTypologyManikin("Right", &ids[1]);
    for (long id : ids) KVS_SetPresentationSkin(id, "ManNiceSkin");
    KVS_InitTriangleList(ids[0], &lists[0]);
    // Height is the largest extent, the lateral axis the larger of the
    // other two; the plane's normal is the third.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (long i = 0; i < lists[0]->numOfPoints; ++i) {
      const double p[3] = {lists[0]->points[i].x, lists[0]->points[i].y, lists[0]->points[i].z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    }
    int up = 0;
    for (int k = 1; k < 3; ++k)
      if (hi[k] - lo[k] > hi[up] - lo[up]) up = k;
    const int a = (up + 1) % 3, b = (up + 2) % 3;
    const int lateral = hi[a] - lo[a] > hi[b] - lo[b] ? a : b;
    axis = 3 - up - lateral;
    t3DPoint shift{0, 0, 0};
    (&shift.x)[lateral] = (hi[lateral] - lo[lateral]) / 3;
    KVS_TranslateManikin(ids[1], AM_INCREMENTAL, &shift, 0);
    KVS_InitTriangleList(ids[1], &lists[1]);
    for (int m = 0; m < 2; ++m) {
      tNameList names{};
      KVS_GetListOfRenderableObjects(ids[m], 4, &names);
      KVS_InitTriangleListSpecific(ids[m], &names, &presentation[m]);
      tListObject o{};
      o.names = names;
      DestroyListObjectCont(&o, LT_NAMES);
    }
    plane.enabled = 1;
    plane.normal[axis] = 1;
    KDS_Init(0);
    KDS_IntUtil_Contour_SetSkinSource(Skin);
  }
  ~Subject() {
    KDS_End();
    for (tTriangleList*& l : lists) KVS_DeleteTriangleList(&l);
    for (tTriangleList*& l : presentation) KVS_DeleteTriangleList(&l);
    KVS_End();
  }
  // Handles are the addresses of the two list pointers.
  static int32_t Skin(void* manikin, int32_t, const tTriangleList** list);
  tTriangleList* const* skin(int which) const { return which == 4 ? presentation : lists; }
  long triangles(int which) const {
    return skin(which)[0]->numOfTriangles + skin(which)[1]->numOfTriangles;
  }
};

Subject& TheSubject() {
  static Subject subject;
  return subject;
}

int32_t Subject::Skin(void* manikin, int32_t, const tTriangleList** list) {
  Subject& s = TheSubject();
  for (tTriangleList** set : {s.lists, s.presentation})
    for (int m = 0; m < 2; ++m)
      if (manikin == &set[m]) {
        *list = set[m];
        return 0;
      }
  return 25;
}

void BM_contour_two_manikins(benchmark::State& state) {
  Subject& s = TheSubject();
  tTriangleList** set = state.range(0) == 4 ? s.presentation : s.lists;
  void* both[2] = {&set[0], &set[1]};
  int32_t count = 0;
  for (auto _ : state) {
    KDS_ContourLine** lines = nullptr;
    if (KDS_Manikins_GetContourLine(&s.plane, both, 2, &count, &lines) != 0) std::abort();
    KDS_Manikin_FreeContourLines(count, &lines);
  }
  state.counters["triangles"] = static_cast<double>(s.triangles(state.range(0)));
  state.counters["contours"] = count;
}
BENCHMARK(BM_contour_two_manikins)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_clipper_union(benchmark::State& state) {
  Subject& s = TheSubject();
  const int u = (s.axis + 1) % 3, v = (s.axis + 2) % 3;
  std::size_t polygons = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    for (int m = 0; m < 2; ++m) {
      const tTriangleList* l = s.skin(static_cast<int>(state.range(0)))[m];
      for (long i = 0; i < l->numOfTriangles; ++i) {
        ClipperLib::Path tri(3);
        for (int k = 0; k < 3; ++k) {
          const tShadingPointWithNormale* p = l->triangles[i].vertices[k];
          const double q[3] = {p->x, p->y, p->z};
          tri[k] = {static_cast<ClipperLib::cInt>(std::llround(q[u] * 1000)),
                    static_cast<ClipperLib::cInt>(std::llround(q[v] * 1000))};
        }
        if (!ClipperLib::Orientation(tri)) ClipperLib::ReversePath(tri);
        clipper.AddPath(tri, ClipperLib::ptSubject, true);
      }
    }
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    polygons = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["triangles"] = static_cast<double>(s.triangles(state.range(0)));
  state.counters["contours"] = static_cast<double>(polygons);
}
BENCHMARK(BM_clipper_union)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
