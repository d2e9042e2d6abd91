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
//   posture_redraw        a posture change of a third Man (the right
//                         shoulder between 0 and 90 degrees, KVS_MoveJoint),
//                         KDS_Manikin_Update and the redraw of a 600 x 800
//                         workstation with a front view of 2000 mm (the
//                         skin rebuilt from the kernel, glFinish), offscreen
//                         in software (Mesa).
//   posture_kernel        the kernel's share of it: the same KVS_MoveJoint
//                         and KVS_UpdateTrianglePoints of a triangle list of
//                         the same renderables.
// Each with the plain skin (argument 2, the sliced skin) and with the
// presentation skin (argument 4, 13,380 points per Man).  Reported in
// milliseconds; the contour counters give the triangles and the contours
// (or Clipper's polygons) found.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "graphic/kdscontour.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/kgl.h"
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
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    KDS_Init(0);
    KDS_IntUtil_Contour_SetSkinSource(Skin);
  }
  ~Subject() {
    KDS_End();
    if (window) kglDestroyWindow(window);
    for (tTriangleList*& l : lists) KVS_DeleteTriangleList(&l);
    for (tTriangleList*& l : presentation) KVS_DeleteTriangleList(&l);
    for (tTriangleList*& l : shownLists) KVS_DeleteTriangleList(&l);
    KVS_End();
  }
  // The displayed Man of the redraw benchmarks, made on first use.
  long shown = 0;
  long shoulder = 0;
  KDS_Manikin record = nullptr;
  KDS_Workst workst = nullptr;
  KglWindow* window = nullptr;
  tTriangleList* shownLists[2] = {nullptr, nullptr};  // plain, presentation
  void Display();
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

void Subject::Display() {
  if (record) return;
  korvel_test::CreateTypologyManikin("Shown", &shown);
  KVS_SetPresentationSkin(shown, "ManNiceSkin");
  KVS_SetActiveManikin(shown);
  KVS_MapName2Id(shown, MPM_JOINT, "GSR", &shoulder);
  window = kglCreateWindow(600, 800);
  KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
  KDS_Workst_Open(window, &attr, &workst);
  KDS_ViewData3D d{};
  d.viewRefPoint[2] = 900;
  d.viewPlaneNormal[0] = 1;
  d.viewUp[2] = 1;
  d.umin = -750;
  d.umax = 750;
  d.vmin = -1000;
  d.vmax = 1000;
  d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
  d.projType = KDS_PROJ_PARALLEL;
  d.projRefPoint[2] = 3000;
  d.frontPlaneDist = 1500;
  d.backPlaneDist = -1500;
  d.width = 600;
  d.height = 800;
  KDS_View view = nullptr;
  KDS_View_Create(KDS_VIEW_3D, &d, &view);
  KDS_Workst_View(workst, view);
  KDS_Manikin_Create(shown, &record);
  KDS_Manikin_Display(record, workst);
  KVS_InitTriangleList(shown, &shownLists[0]);
  tNameList names{};
  KVS_GetListOfRenderableObjects(shown, 4, &names);
  KVS_InitTriangleListSpecific(shown, &names, &shownLists[1]);
  tListObject o{};
  o.names = names;
  DestroyListObjectCont(&o, LT_NAMES);
}

// The renderables of the record: 1 | 2 plain, 1 | 4 presentation skin.
void UseSkin(Subject& s, int skin) {
  s.Display();
  KDS_Manikin_SetNiceSkin(s.record, 0);
  if (KDS_Manikin_UpdateRenderables(s.record, skin == 4 ? 5 : 3) != 0) std::abort();
  KDS_Workst_Update(s.workst);
}

void BM_posture_redraw(benchmark::State& state) {
  Subject& s = TheSubject();
  UseSkin(s, static_cast<int>(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    const t3DAngle angle = {(++step % 2) * 90.0, 0, 0};
    KVS_MoveJoint(s.shown, s.shoulder, &angle, AM_ABSOLUTE);
    KDS_Manikin_Update(s.record);
    if (KDS_Workst_Update(s.workst) != 0) std::abort();
    glFinish();
  }
}
BENCHMARK(BM_posture_redraw)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_posture_kernel(benchmark::State& state) {
  Subject& s = TheSubject();
  s.Display();
  tTriangleList* list = s.shownLists[state.range(0) == 4 ? 1 : 0];
  int step = 0;
  for (auto _ : state) {
    const t3DAngle angle = {(++step % 2) * 90.0, 0, 0};
    KVS_MoveJoint(s.shown, s.shoulder, &angle, AM_ABSOLUTE);
    KVS_UpdateTrianglePoints(s.shown, list);
  }
  state.counters["points"] = static_cast<double>(list->numOfPoints);
}
BENCHMARK(BM_posture_kernel)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
