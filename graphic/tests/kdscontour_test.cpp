// Contour lines on the standard Man: two overlapping manikins against
// Clipper's union of the same projected triangles (the peer), closed
// contours, the context table and its handles, the refusals, and the
// workstations' contour-line call.
#include "graphic/kdscontour.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"
#include "graphic/tests/workst_fixture.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Stand-ins of manikin display records: a manikin's skin triangle list.
struct Record {
  tTriangleList* list = nullptr;
};
// Keyed by handle for look-ups only; never walked, so its address order
// decides nothing.
std::map<void*, Record*>& Records() {
  static std::map<void*, Record*> records;
  return records;
}
int32_t Source(void* manikin, int32_t, const tTriangleList** list) {
  const auto it = Records().find(manikin);
  if (it == Records().end()) return KDS_ERR_INVALID_ID;
  *list = it->second->list;
  return KDS_OK;
}

// Coordinates u, v of a point seen along `axis` (right-handed: u × v = axis).
void Plane2D(int axis, const double* p, double* u, double* v) {
  *u = p[(axis + 1) % 3];
  *v = p[(axis + 2) % 3];
}

double SignedArea(const KDS_ContourLine& c, int axis) {
  double a = 0;
  for (int i = 0; i + 1 < c.count; ++i) {
    double u0, v0, u1, v1;
    Plane2D(axis, c.points[i], &u0, &v0);
    Plane2D(axis, c.points[i + 1], &u1, &v1);
    a += u0 * v1 - u1 * v0;
  }
  return a / 2;
}

// Clipper works in integers: micrometres.
constexpr double kScale = 1000.0;
ClipperLib::IntPoint ToInt(int axis, const double* p) {
  double u, v;
  Plane2D(axis, p, &u, &v);
  return {static_cast<ClipperLib::cInt>(std::llround(u * kScale)),
          static_cast<ClipperLib::cInt>(std::llround(v * kScale))};
}

ClipperLib::Path PathOf(const KDS_ContourLine& c, int axis) {
  ClipperLib::Path path;
  for (int p = 0; p + 1 < c.count; ++p) path.push_back(ToInt(axis, c.points[p]));
  return path;
}

// Outer contours (those turning like the largest), the area of the largest
// and the enclosed total (outer areas less holes), in mm².
struct Outline {
  int outers = 0;
  double largest = 0;
  double total = 0;
  double sign = 1;
};
Outline Summarise(const std::vector<double>& areas) {
  Outline o;
  for (double a : areas)
    if (std::fabs(a) > o.largest) {
      o.largest = std::fabs(a);
      o.sign = a < 0 ? -1 : 1;
    }
  for (double a : areas) {
    o.total += a * o.sign;
    if (a * o.sign > 0) ++o.outers;
  }
  return o;
}
Outline OutlineOf(const KDS_ContourLine* const* lines, int count, int axis) {
  std::vector<double> areas;
  for (int i = 0; i < count; ++i) areas.push_back(SignedArea(*lines[i], axis));
  return Summarise(areas);
}
Outline OutlineOf(const ClipperLib::Paths& paths) {
  std::vector<double> areas;
  for (const ClipperLib::Path& p : paths) areas.push_back(ClipperLib::Area(p) / (kScale * kScale));
  return Summarise(areas);
}

class KdsContour : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), 0);
    KDS_IntUtil_Contour_SetSkinSource(Source);
    for (int i = 0; i < 2; ++i) {
      ids_[i] = Create(i == 0 ? "Left" : "Right");
      ASSERT_GT(ids_[i], 0);
    }
    tTriangleList* first = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(ids_[0], &first), KVSERR_OK);
    // The body's height is its largest extent; the lateral axis the larger
    // of the other two; the contours are taken along the third (a front
    // view), with the second Man moved sideways by a third of its width.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (long i = 0; i < first->numOfPoints; ++i) {
      const double p[3] = {first->points[i].x, first->points[i].y, first->points[i].z};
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
    axis_ = 3 - up - lateral;
    t3DPoint shift{0, 0, 0};
    (&shift.x)[lateral] = (hi[lateral] - lo[lateral]) / 3;
    ASSERT_EQ(KVS_TranslateManikin(ids_[1], AM_INCREMENTAL, &shift, 0), KVSERR_OK);
    records_[0].list = first;
    ASSERT_EQ(KVS_InitTriangleList(ids_[1], &records_[1].list), KVSERR_OK);
    for (Record& r : records_) Records()[&r] = &r;
    plane_.enabled = 1;
    plane_.normal[axis_] = 1;
    plane_.distance = 25;
  }
  void TearDown() override {
    Records().clear();
    KDS_IntUtil_Contour_SetSkinSource(nullptr);
    for (Record& r : records_) KVS_DeleteTriangleList(&r.list);
    EXPECT_EQ(KDS_End(), 0);
  }

  // Clipper's union of the records' projected triangles.
  ClipperLib::Paths ClipperUnion(std::initializer_list<int> which) {
    ClipperLib::Clipper clipper;
    for (int r : which) {
      const tTriangleList& l = *records_[r].list;
      for (long i = 0; i < l.numOfTriangles; ++i) {
        ClipperLib::Path tri;
        for (int k = 0; k < 3; ++k) {
          const tShadingPointWithNormale* p = l.triangles[i].vertices[k];
          const double q[3] = {p->x, p->y, p->z};
          tri.push_back(ToInt(axis_, q));
        }
        if (!ClipperLib::Orientation(tri)) ClipperLib::ReversePath(tri);
        clipper.AddPath(tri, ClipperLib::ptSubject, true);
      }
    }
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
  }

  long ids_[2] = {0, 0};
  Record records_[2];
  int axis_ = 0;
  KDS_ContourPlane plane_{};
};

struct Contours {
  int32_t count = 0;
  KDS_ContourLine** lines = nullptr;
  ~Contours() { KDS_Manikin_FreeContourLines(count, &lines); }
};

TEST_F(KdsContour, TwoOverlappingManikinsGiveOneOuterContourOfClippersUnionArea) {
  void* both[2] = {&records_[0], &records_[1]};
  Contours c;
  ASSERT_EQ(KDS_Manikins_GetContourLine(&plane_, both, 2, &c.count, &c.lines), 0);
  ASSERT_GT(c.count, 0);
  // Every contour is closed and lies in the plane.
  for (int i = 0; i < c.count; ++i) {
    const KDS_ContourLine& l = *c.lines[i];
    ASSERT_GE(l.count, 4) << i;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(l.points[0][k], l.points[l.count - 1][k]) << i;
    for (int p = 0; p < l.count; ++p) ASSERT_NEAR(l.points[p][axis_], 25.0, 1e-6);
  }
  // Contours turning like the largest are outer ones, the others holes.
  // The standard skin has separate pieces in a front view (islands), so
  // the outlines are compared with Clipper's: the same number of outer
  // contours, the largest (the two bodies merged) and the total area alike.
  const Outline mine = OutlineOf(c.lines, c.count, axis_);
  const Outline peer = OutlineOf(ClipperUnion({0, 1}));
  EXPECT_EQ(mine.outers, peer.outers);
  EXPECT_NEAR(mine.largest, peer.largest, 0.005 * peer.largest);
  EXPECT_NEAR(mine.total, peer.total, 0.005 * peer.total);
  // Every hole lies inside an outer contour.
  for (int i = 0; i < c.count; ++i) {
    if (SignedArea(*c.lines[i], axis_) * mine.sign > 0) continue;
    bool inside = false;
    for (int o = 0; o < c.count && !inside; ++o)
      if (SignedArea(*c.lines[o], axis_) * mine.sign > 0)
        inside = ClipperLib::PointInPolygon(ToInt(axis_, c.lines[i]->points[0]),
                                            PathOf(*c.lines[o], axis_)) != 0;
    EXPECT_TRUE(inside) << "hole " << i;
  }
  // The two bodies overlap: the largest outline is one outline of both,
  // larger than one Man's and smaller than two.
  const Outline one = OutlineOf(ClipperUnion({0}));
  EXPECT_LT(peer.outers, 2 * one.outers);
  EXPECT_GT(peer.largest, 1.2 * one.largest);
  EXPECT_LT(peer.largest, 1.9 * one.largest);
}

TEST_F(KdsContour, ContextCollectsWhatTheSeveralManikinCallComputes) {
  void* both[2] = {&records_[0], &records_[1]};
  Contours direct;
  ASSERT_EQ(KDS_Manikins_GetContourLine(&plane_, both, 2, &direct.count, &direct.lines), 0);
  int32_t h = -1;
  KDS_ContourPlane off = plane_;
  off.enabled = 0;  // not looked at by the context
  ASSERT_EQ(KDS_Manikin_ContourLineBegin(&off, &h), 0);
  EXPECT_EQ(KDS_Manikin_ContourLineAdd(h, &records_[0]), 0);
  int unknown = 0;
  EXPECT_EQ(KDS_Manikin_ContourLineAdd(h, &unknown), KDS_ERR_INVALID_ID);  // stays open
  EXPECT_EQ(KDS_Manikin_ContourLineAdd(h, &records_[1]), 0);
  Contours ctx;
  ASSERT_EQ(KDS_Manikin_ContourLineEnd(h, &ctx.count, &ctx.lines), 0);
  ASSERT_EQ(ctx.count, direct.count);
  for (int i = 0; i < ctx.count; ++i) {
    ASSERT_EQ(ctx.lines[i]->count, direct.lines[i]->count);
    EXPECT_DOUBLE_EQ(SignedArea(*ctx.lines[i], axis_), SignedArea(*direct.lines[i], axis_));
  }
  // The slot is empty again.
  EXPECT_EQ(KDS_Manikin_ContourLineAdd(h, &records_[0]), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(KDS_Manikin_ContourLineEnd(h, &ctx.count, &ctx.lines), KDS_ERR_INVALID_DATA);
  // One manikin alone: the same as its own call, one contour of Clipper's area.
  Contours single;
  ASSERT_EQ(KDS_IntUtil_Manikin_GetContourLine(&plane_, &records_[0], nullptr, &single.count,
                                               &single.lines),
            0);
  const Outline mine = OutlineOf(single.lines, single.count, axis_);
  const Outline peer = OutlineOf(ClipperUnion({0}));
  EXPECT_EQ(mine.outers, peer.outers);
  EXPECT_NEAR(mine.total, peer.total, 0.005 * peer.total);
}

TEST_F(KdsContour, TheTableHoldsAThousandContextsAndRefusesOtherHandles) {
  std::vector<int32_t> open;
  for (int i = 0; i < KDS_CONTOUR_CONTEXTS; ++i) {
    int32_t h = -1;
    ASSERT_EQ(KDS_Manikin_ContourLineBegin(&plane_, &h), 0) << i;
    open.push_back(h);
  }
  std::vector<int32_t> sorted = open;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.front(), 0);
  EXPECT_EQ(sorted.back(), KDS_CONTOUR_CONTEXTS - 1);
  int32_t extra = -7;
  EXPECT_EQ(KDS_Manikin_ContourLineBegin(&plane_, &extra), KDS_ERR_MEMORY_ALLOC);
  EXPECT_EQ(extra, -7);
  // Handles outside the table.
  Contours c;
  for (int32_t bad : {-1, KDS_CONTOUR_CONTEXTS, 1 << 30}) {
    EXPECT_EQ(KDS_Manikin_ContourLineAdd(bad, &records_[0]), KDS_ERR_INVALID_DATA) << bad;
    EXPECT_EQ(KDS_Manikin_ContourLineEnd(bad, &c.count, &c.lines), KDS_ERR_INVALID_DATA) << bad;
  }
  // An empty context ends with no contours and frees its slot for the next.
  ASSERT_EQ(KDS_Manikin_ContourLineEnd(open[500], &c.count, &c.lines), 0);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.lines, nullptr);
  ASSERT_EQ(KDS_Manikin_ContourLineBegin(&plane_, &extra), 0);
  EXPECT_EQ(extra, open[500]);
  // The rest stay open: the display's end releases them.
}

TEST_F(KdsContour, Refusals) {
  Contours c;
  void* one[1] = {&records_[0]};
  KDS_ContourPlane off = plane_;
  off.enabled = 0;
  int other = 0;
  EXPECT_EQ(KDS_IntUtil_Manikin_GetContourLine(&off, &records_[0], nullptr, &c.count, &c.lines),
            KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Manikins_GetContourLine(&off, one, 1, &c.count, &c.lines), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_IntUtil_Manikin_GetContourLine(&plane_, &other, nullptr, &c.count, &c.lines),
            KDS_ERR_INVALID_ID);
  void* mixed[2] = {&records_[0], &other};
  EXPECT_EQ(KDS_Manikins_GetContourLine(&plane_, mixed, 2, &c.count, &c.lines), KDS_ERR_INVALID_ID);
  EXPECT_EQ(c.lines, nullptr);
  // A record without a triangle list in its skin set.
  Record empty;
  Records()[&empty] = &empty;
  EXPECT_EQ(KDS_IntUtil_Manikin_GetContourLine(&plane_, &empty, nullptr, &c.count, &c.lines),
            KDS_NULL_POINTER_ASSIGNED);
  // Before the display starts, and after it ends: 8.
  ASSERT_EQ(KDS_End(), 0);
  int32_t h = 0;
  EXPECT_EQ(KDS_Manikin_ContourLineBegin(&plane_, &h), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_IntUtil_Manikin_GetContourLine(&plane_, &records_[0], nullptr, &c.count, &c.lines),
            KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Manikin_ContourLineAdd(0, &records_[0]), KDS_ERR_NOT_INITIALIZED);
  ASSERT_EQ(KDS_Init(0), 0);
}

TEST_F(KdsContour, WorkstationContourLineIsTheManikinsContour) {
  KglWindow* win = kglCreateWindow(64, 64);
  ASSERT_NE(win, nullptr);
  KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
  KDS_Workst ws = nullptr;
  ASSERT_EQ(KDS_Workst_Open(win, &attr, &ws), 0);
  Contours c;
  EXPECT_EQ(KDS_Workst_Get_ContourLine(ws, &records_[0], &c.count, &c.lines),
            KDS_ERR_NOT_AVAILABLE);
  ASSERT_EQ(KDS_Workst_Set_ContourPlane(ws, plane_.normal, plane_.distance), 0);
  ASSERT_EQ(KDS_Workst_Get_ContourLine(ws, &records_[0], &c.count, &c.lines), 0);
  Contours direct;
  ASSERT_EQ(KDS_IntUtil_Manikin_GetContourLine(&plane_, &records_[0], nullptr, &direct.count,
                                               &direct.lines),
            0);
  ASSERT_EQ(c.count, direct.count);
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(c.lines[i]->count, direct.lines[i]->count);
  ASSERT_EQ(KDS_Workst_Close(&ws), 0);
  kglDestroyWindow(win);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A record stand-in for the contour plot: its contourIn list and a skin
// list holding a square far in front of the view's depth range.
struct PlotRecord {
  KDS_WorkstList contourIn{};
  GLuint skin = 0;
  int rebuilds = 0;
};
PlotRecord* g_plotRecord = nullptr;
int32_t PlotSource(void* manikin, int32_t rebuild, KDS_ContourPlotInfo* info) {
  if (manikin != g_plotRecord) return KDS_ERR_INVALID_ID;
  if (rebuild) ++g_plotRecord->rebuilds;
  *info = {&g_plotRecord->contourIn, CM_GetConstColor(CE_RED), g_plotRecord->skin, 0};
  return KDS_OK;
}

class KdsContourPlot : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    ws_ = open3D(100, 100, 50, &win_);
    uint32_t id = 0;
    ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&id), 0);
    record_.skin = id;
    // A square 20 × 20 at z = 300, outside the depth range ±50, with a
    // green material as skins have (no effect without lighting).
    glNewList(record_.skin, GL_COMPILE);
    const GLfloat green[4] = {0, 1, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, green);
    glBegin(GL_QUADS);
    glVertex3f(-10, -10, 300);
    glVertex3f(10, -10, 300);
    glVertex3f(10, 10, 300);
    glVertex3f(-10, 10, 300);
    glEnd();
    glEndList();
    ASSERT_EQ(KDS_IntUtil_Workst_ListInit(&record_.contourIn), 0);
    g_plotRecord = &record_;
    KDS_IntUtil_Contour_SetPlotSource(PlotSource);
  }
  void TearDown() override {
    KDS_IntUtil_Contour_SetPlotSource(nullptr);
    g_plotRecord = nullptr;
    KDS_IntUtil_Workst_ListEnd(&record_.contourIn);
    WorkstTest::TearDown();
  }
  korvel_test::Picture Draw() {
    EXPECT_EQ(KDS_Workst_Update(ws_), 0);
    return front(win_);
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
  PlotRecord record_;
};

TEST_F(KdsContourPlot, TheSkinFlattenedOntoThePlaneInThePlotColour) {
  int32_t hidden = -1;
  ASSERT_EQ(KDS_Manikin_GetContourVisibility(&record_, ws_, &hidden), 0);
  EXPECT_EQ(hidden, 1);  // never set
  EXPECT_EQ(KDS_Manikin_SetContourVisibility(&record_, ws_, 1), KDS_ERR_INVALID_ID);
  const float n[3] = {0, 0, 1};
  ASSERT_EQ(KDS_Workst_Set_ContourPlane(ws_, n, 0), 0);
  const int before = KDS_IntUtil_Workst_NumGroups(ws_);
  ASSERT_EQ(KDS_Manikin_SetContourVisibility(&record_, ws_, 0), 0);
  ASSERT_EQ(KDS_Manikin_SetContourVisibility(&record_, ws_, 0), 0);  // twice: one group
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before + 1);
  ASSERT_EQ(KDS_Manikin_GetContourVisibility(&record_, ws_, &hidden), 0);
  EXPECT_EQ(hidden, 0);
  // 1 unit per pixel: the square flattened to z = 0 covers pixels 40..59
  // in red; unflattened it lies beyond the depth range and is not drawn.
  const korvel_test::Picture shown = Draw();
  EXPECT_TRUE(
      korvel_test::ExactSquare(shown, korvel_test::kRed, 40, 60, 40, 60, korvel_test::kDarkBlue));
  EXPECT_GT(record_.rebuilds, 0);
  ASSERT_EQ(KDS_Manikin_SetContourVisibility(&record_, ws_, 1), 0);
  ASSERT_EQ(KDS_Manikin_GetContourVisibility(&record_, ws_, &hidden), 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before);
  EXPECT_EQ(Draw().count(korvel_test::kRed), 0);
  // Shown again but the plane disabled in the call: nothing drawn, 0.
  ASSERT_EQ(KDS_Manikin_SetContourVisibility(&record_, ws_, 0), 0);
  const KDS_ContourPlane off{0, {0, 0, 1}, 0};
  EXPECT_EQ(KDS_IntUtil_Manikin_DrawContour(&off, &record_, ws_), 0);
  // Unknown records and workstations.
  int other = 0;
  EXPECT_EQ(KDS_Manikin_SetContourVisibility(&other, ws_, 0), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Manikin_GetContourVisibility(&record_, nullptr, &hidden), KDS_ERR_INVALID_ID);
  KDS_Workst other_ws = open3D(20, 20, 10);
  EXPECT_EQ(KDS_IntUtil_Manikin_DrawContour(&off, &record_, other_ws), KDS_ERR_INVALID_ID);
}

}  // namespace KORVEL_UNITY_ID
