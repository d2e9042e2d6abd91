// Wire representation of environment objects: the primitive lists of the
// display types against closed forms, drawn in feedback mode; the sampling
// of store curves; merging; the scan line through faces with holes; the
// build's refusals and its box and colour.
#include "graphic/kdsenvironwire.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "geom/evalbyid.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsview.h"
#include "graphic/tests/environ_fixture.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"
#include "platform/gl/kgl.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Drawn;
using Pt = std::array<double, 3>;
using Intervals = std::vector<std::pair<double, double>>;

constexpr double kPi = 3.14159265358979323846;

// The polylines and attribute nodes of a primitive list.
struct Prims {
  std::vector<std::vector<Pt>> lines;     // kind 2, in order
  std::vector<int32_t> kinds;             // every node after the head
  std::vector<size_t> linesAfterAttr[2];  // polyline indices after line attrs 1, 2
};

// Copies the polyline points out of the list, so a Prims stays valid after Merge or Release has
// changed the list it came from. That lets a test compare the list before and after merging.
Prims Read(const KDS_EnvironPrim* head) {
  Prims p;
  // Starts at -1 so that the first line attribute node selects bucket 0 and the second bucket 1.
  // Polylines ahead of the first attribute node, or behind a third, still go into lines but into
  // neither bucket.
  int attr = -1;
  EXPECT_EQ(head->kind, KDS_ENVPRIM_HEAD);
  for (const KDS_EnvironPrim* n = head->next; n != nullptr; n = n->next) {
    p.kinds.push_back(n->kind);
    if (n->kind == KDS_ENVPRIM_LINEATTR) ++attr;
    // The kind is recorded above this test, so kinds also holds the nodes without points; only
    // polyline nodes have their data read.
    if (n->kind != KDS_ENVPRIM_POLYLINE) continue;
    std::vector<Pt> line;
    for (int32_t i = 0; i < n->data->count; ++i)
      line.push_back({n->data->points[i].x, n->data->points[i].y, n->data->points[i].z});
    // Taken before the push_back below, so the stored index is the place this polyline is about to
    // get in p.lines.
    if (attr >= 0 && attr < 2) p.linesAfterAttr[attr].push_back(p.lines.size());
    p.lines.push_back(line);
  }
  return p;
}

double Dist(const Pt& a, const Pt& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Holds one primitive list (head_) and one store object (data_), which Build replaces on each call
// and TearDown gives back. The window and workstation stay null unless a test calls Open.
class EnvironWire : public korvel_test::EnvironFixture {
 protected:
  void SetUp() override {
    korvel_test::UseSoftwareRendering();
    EnvironFixture::SetUp();
  }
  // The list and the store object go first, then the workstation, then the base fixture. The
  // window is destroyed last because the workstation was opened on it.
  void TearDown() override {
    KDS_IntUtil_EnvironWire_Release(&head_);
    DestroyGeoObjCont(&data_);
    if (ws_ != nullptr) {
      EXPECT_EQ(KDS_Workst_Close(&ws_), KDS_OK);
    }
    EnvironFixture::TearDown();
    if (win_ != nullptr) kglDestroyWindow(win_);
  }
  // A 200 × 200 workstation at 1 unit per pixel: world (x, y) is window
  // (100 + x, 100 + y); its context current.
  KDS_Workst Open() {
    win_ = kglCreateWindow(200, 200);
    EXPECT_NE(win_, nullptr);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    EXPECT_EQ(KDS_Workst_Open(win_, &attr, &ws_), KDS_OK);
    // Half extent 100 on 200 pixels: the view shows [-100, 100] in both directions, so world 0
    // falls on window 100. The expected window coordinates in the drawing tests rest on this.
    KDS_ViewData3D d = korvel_test::FrontView(100, 200, 200);
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    EXPECT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    EXPECT_EQ(KDS_IntUtil_Workst_Activeate(ws_), KDS_OK);
    return ws_;
  }
  KglWindow* win_ = nullptr;
  KDS_Workst ws_ = nullptr;
  // The merged primitive list of a store object.
  int32_t Build(int32_t displayType, long storeType, unsigned long id,
                std::array<int32_t, 2> counts = {5, 5}) {
    // Releasing the results of the previous call first lets one test build several objects in a
    // row without losing the older list.
    KDS_IntUtil_EnvironWire_Release(&head_);
    DestroyGeoObjCont(&data_);
    // A group is not read from the store below, so it reaches MakePrims with this empty object and
    // its ID alone.
    data_ = kvs_geometry_object{};
    // A failed store read ends here with -1, before any list is made; other failures return the
    // KDS code of the step that refused.
    if (storeType != GT_GROUP && KGS_GetData(storeType, id, &data_) != 0) return -1;
    const int32_t rc =
        KDS_IntUtil_EnvironWire_MakePrims(displayType, id, &data_, counts.data(), &head_);
    // The refusal code is handed on as it is and the list is merged only after a successful build,
    // so tests can compare the code of MakePrims directly.
    if (rc != KDS_OK) return rc;
    return KDS_IntUtil_EnvironWire_Merge(head_);
  }
  KDS_EnvironPrim* head_ = nullptr;
  kvs_geometry_object data_{};
};

TEST_F(EnvironWire, SampledPointsLieOnTheStoreCurveAndFailuresRepeat) {
  // Four control points and seven knots make this a quadratic curve with two spans, [0, 0.5] and
  // [0.5, 1]. The threefold end knots make it start at the first control point and end at the
  // last.
  const unsigned long c =
      BSplineCurve(3, {0, 0, 0, 0.5, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}});
  // The curve stays within the hull of its control points, where x is at most 4, so a point still
  // at 9 would show that the sampler never wrote it.
  std::vector<KDS_Float3> pts(11, KDS_Float3{9, 9, 9});
  KDS_Polyline line{11, pts.data()};
  ASSERT_EQ(KDS_IntUtil_SampleBSplineCurve(&line, c, 0.0, 1.0), KDS_OK);
  for (int i = 0; i < 11; ++i) {
    t3DPoint q;
    // Eleven points over [0, 1] are 0.1 apart with both ends included, so point i belongs to
    // parameter i / 10.
    ASSERT_EQ(EvalBSplineCurveById(c, i / 10.0, &q), 0);
    EXPECT_NEAR(pts[i].x, q.x, 1e-6) << i;
    EXPECT_NEAR(pts[i].y, q.y, 1e-6) << i;
    EXPECT_NEAR(pts[i].z, q.z, 1e-6) << i;
  }
  // Exact comparison: at the clamped end the curve is the last control point (4, 0, 2), and 4 has
  // an exact float value.
  EXPECT_EQ(pts[10].x, 4.0f);
  // Beyond the range: the failed points repeat the last good one; a failed
  // first point is the origin.
  ASSERT_EQ(KDS_IntUtil_SampleBSplineCurve(&line, c, 0.5, 1.5), KDS_OK);
  // Eleven points over [0.5, 1.5] are again 0.1 apart: point 5 falls on the last knot 1.0 and is
  // the last good one, while points 6 to 10 at 1.1 to 1.5 fail and repeat it.
  for (int i = 6; i < 11; ++i) EXPECT_EQ(pts[i].x, pts[5].x) << i;
  EXPECT_EQ(pts[5].x, 4.0f);
  ASSERT_EQ(KDS_IntUtil_SampleBSplineCurve(&line, c, -1.0, 0.0), KDS_OK);
  // Over [-1, 0] only point 10 reaches the curve, at parameter 0. Point 0 held the curve point at
  // 0.5, (2, 2, 0.5), from the call before, so zeros here show that the failed first point was
  // really written.
  EXPECT_EQ(pts[0].x, 0.0f);
  EXPECT_EQ(pts[0].y, 0.0f);
  EXPECT_EQ(pts[9].y, 0.0f);
}

TEST_F(EnvironWire, CurveSampledPerKnotSpanAndMergedIntoOneStrip) {
  const unsigned long c =
      BSplineCurve(3, {0, 0, 0, 0.5, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}});
  // MakePrims is called directly and not through Build, which would merge at once and hide the two
  // separate spans.
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_CURVE, c, &data_), 0);
  const int32_t counts[2] = {0, 0};
  ASSERT_EQ(KDS_IntUtil_EnvironWire_MakePrims(KDS_ENV_BSPLINE_CURVE, c, &data_, counts, &head_),
            KDS_OK);
  const Prims before = Read(head_);
  ASSERT_EQ(before.lines.size(), 2u);  // [0, 0.5] and [0.5, 1]
  ASSERT_EQ(KDS_IntUtil_EnvironWire_Merge(head_), KDS_OK);
  const Prims after = Read(head_);
  ASSERT_EQ(after.lines.size(), 1u);
  // The two spans share the point at knot 0.5, which the merged strip keeps once: n0 + n1 - 1
  // points.
  EXPECT_EQ(after.lines[0].size(), before.lines[0].size() + before.lines[1].size() - 1);
  // Every point on the curve: its parameter found by the store's nearest
  // point and the curve evaluated there (within 1e-6).
  const size_t n0 = before.lines[0].size(), n1 = before.lines[1].size();
  for (size_t i = 0; i < after.lines[0].size(); ++i) {
    // The parameter follows from the index. The first n0 points spread evenly over [0, 0.5]; the
    // others begin one step beyond 0.5 because the shared point was dropped. With n0 = n1 = 5,
    // index 4 gives 0.5, index 5 gives 0.625 and index 8 gives 1.
    const double t = i < n0 ? 0.5 * i / (n0 - 1) : 0.5 + 0.5 * (i - n0 + 1) / (n1 - 1);
    t3DPoint q;
    ASSERT_EQ(EvalBSplineCurveById(c, t, &q), 0);
    EXPECT_LE(Dist(after.lines[0][i], {q.x, q.y, q.z}), 1e-6) << i;
  }
}

TEST_F(EnvironWire, PolylinesMergeOnlyWhenTheirEndsTouch) {
  // One gap on either side of 0.001: ends 0.0005 apart have to be joined, ends 0.002 apart have to
  // stay separate.
  for (const double gap : {0.0005, 0.002}) {
    KDS_EnvironPrim* head = KDS_IntUtil_EnvironWire_NewList();
    KDS_EnvironPrim* a = KDS_IntUtil_EnvironWire_Append(head, KDS_ENVPRIM_POLYLINE, 2);
    // Each Append is given the node it should follow, here the one just returned, so the list
    // reads head, a, b. Merging looks at neighbours, so this order matters.
    KDS_EnvironPrim* b = KDS_IntUtil_EnvironWire_Append(a, KDS_ENVPRIM_POLYLINE, 3);
    a->data->points[0] = {0, 0, 0};
    a->data->points[1] = {1, 0, 0};
    b->data->points[0] = {1, static_cast<float>(gap), 0};
    b->data->points[1] = {2, 0, 0};
    b->data->points[2] = {3, 0, 0};
    ASSERT_EQ(KDS_IntUtil_EnvironWire_Merge(head), KDS_OK);
    const Prims p = Read(head);
    if (gap < 0.001) {
      ASSERT_EQ(p.lines.size(), 1u);
      // The joint is (1, 0, 0), the end of the first polyline; the start of the second, (1,
      // 0.0005, 0), is dropped. Two and three points therefore become four, not five.
      EXPECT_EQ(p.lines[0], (std::vector<Pt>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    } else {
      EXPECT_EQ(p.lines.size(), 2u);
    }
    KDS_IntUtil_EnvironWire_Release(&head);
  }
}

TEST_F(EnvironWire, LineIsSeventeenPointsOverOneHundredThousandUnits) {
  // The direction has length 5, so the expected points use the unit vector (0, 0.6, 0.8): the list
  // measures true distance along the line, whatever the length of the stored direction.
  const unsigned long l = Line({10, 20, 30}, {0, 3, 4});
  ASSERT_EQ(Build(KDS_ENV_LINE, GT_LINE, l), KDS_OK);
  const Prims p = Read(head_);
  ASSERT_EQ(p.lines.size(), 1u);
  const std::vector<Pt>& q = p.lines[0];
  ASSERT_EQ(q.size(), 17u);
  // Signed distances from the base point, from the positive end to the negative one, closer
  // together near the base point, which is entry 8.
  const double s[17] = {50000, 10000, 5000, 1000, 500,   300,   100,    50,    0,
                        -50,   -100,  -300, -500, -1000, -5000, -10000, -50000};
  for (int i = 0; i < 17; ++i) {
    EXPECT_NEAR(q[i][0], 10, 1e-3) << i;
    EXPECT_NEAR(q[i][1], 20 + 0.6 * s[i], 1e-2) << i;
    // The tolerance is wider than for x because z reaches about 40000, where neighbouring floats
    // are already about 0.004 apart.
    EXPECT_NEAR(q[i][2], 30 + 0.8 * s[i], 1e-2) << i;
  }
  // The box starts inside out, each minimum huge and each maximum hugely negative, so the first
  // point replaces all six values.
  KDS_MinMaxBox box{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
  KDS_IntUtil_EnvironWire_Box(head_, 0, &box);
  // The line is 100000 long and its y share is 0.6, hence 60000.
  EXPECT_NEAR(box.ymax - box.ymin, 60000, 1);
}

TEST_F(EnvironWire, PlaneIsASquareOf120AndItsNormal) {
  const unsigned long pl = Plane(0, 0, 2, 5, 6, 7);
  ASSERT_EQ(Build(KDS_ENV_PLANE, GT_PLANE, pl), KDS_OK);
  // A reference into data_, so it holds only until the next Build or the release of data_.
  const CPlanePV& pv = data_.data.planePV;
  const Prims p = Read(head_);
  ASSERT_EQ(p.lines.size(), 2u);
  const std::vector<Pt>& sq = p.lines[0];
  ASSERT_EQ(sq.size(), 5u);
  EXPECT_EQ(sq[0], sq[4]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Dist(sq[i], sq[i + 1]), 120, 1e-3) << i;
    EXPECT_NEAR(sq[i][2], 7, 1e-4);
    // Equal distance of the corners from (5, 6, 7) shows that the square is centred on the plane's
    // point; half its diagonal is 60 times the root of 2, about 84.85.
    EXPECT_NEAR(Dist(sq[i], {5, 6, 7}), 60 * std::sqrt(2.0), 1e-3);
  }
  const double nl =
      std::sqrt(pv.normal.x * pv.normal.x + pv.normal.y * pv.normal.y + pv.normal.z * pv.normal.z);
  ASSERT_EQ(p.lines[1].size(), 2u);
  EXPECT_EQ(p.lines[1][0], (Pt{5, 6, 7}));
  // The drawn normal is 60 times as long as the normal the store returns, so nl is computed from
  // pv instead of being assumed to be 1.
  EXPECT_NEAR(Dist(p.lines[1][0], p.lines[1][1]), 60 * nl, 1e-3);
  KDS_MinMaxBox box{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
  KDS_IntUtil_EnvironWire_Box(head_, 1, &box);
  // With the normal line counted, zmax would be 7 + 60 * nl instead of 7.
  EXPECT_NEAR(box.zmax, 7, 1e-4);  // the normal line is left out
}

TEST_F(EnvironWire, SurfaceBoundaryAndIsoLinesAtTheQuarters) {
  const unsigned long s = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  // Each count includes the two boundary lines of its direction, so count - 2 iso-lines lie
  // between them: {5, 5} gives 3 + 3 = 6, {3, 2} gives 1 + 0 = 1 and {2, 2} none.
  struct Case {
    std::array<int32_t, 2> counts;
    size_t iso;
  } cases[] = {{{2, 2}, 0}, {{5, 5}, 6}, {{3, 2}, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(Build(KDS_ENV_BSPLINE_SURFACE, GT_BSPLINE_SURFACE, s, c.counts), KDS_OK);
    const Prims p = Read(head_);
    // The four boundary lines; the second (u = u0) runs into the third
    // (v = v1) and is merged with it.
    ASSERT_EQ(p.linesAfterAttr[0].size(), 3u) << c.counts[0];
    // Two sides of n points each share the corner where they meet, so the merged polyline has 2n -
    // 1 points.
    EXPECT_EQ(p.lines[p.linesAfterAttr[0][1]].size(), 2 * p.lines[0].size() - 1);
    EXPECT_EQ(p.linesAfterAttr[1].size(), c.iso);
    for (size_t k : p.linesAfterAttr[1]) {
      const std::vector<Pt>& l = p.lines[k];
      // The patch maps u to x and v to y, so a line with the same y at both ends is one of
      // constant v.
      const bool constV = std::fabs(l.front()[1] - l.back()[1]) < 1e-4;
      const double at = constV ? l.front()[1] : l.front()[0];
      // The first count belongs to the lines of constant v, the second to those of constant u. The
      // case {3, 2} tells them apart: its single line lies at 50, which fits step 100 / 2 but not
      // the step 100 of the other direction.
      const int32_t n = (constV ? c.counts[0] : c.counts[1]) - 2;
      const double step = 100.0 / (n + 1);
      // remainder measures to the nearest multiple of step on either side, so a position of
      // 24.9999 gives -0.0001 and passes, where fmod would give 24.9999.
      EXPECT_NEAR(std::remainder(at, step), 0.0, 1e-3) << at;
      EXPECT_NEAR(Dist(l.front(), l.back()), 100, 1e-3);
    }
  }
}

TEST_F(EnvironWire, DashedIsoLinesDrawnBesideSolidBoundary) {
  const KDS_Workst ws = Open();
  // 1 unit per pixel: the patch [-50, 50]², iso-lines at -25, 0, 25.
  const unsigned long s = PlanarPatch({-50, -50, 0}, {100, 0, 0}, {0, 100, 0});
  ASSERT_EQ(Build(KDS_ENV_BSPLINE_SURFACE, GT_BSPLINE_SURFACE, s, {5, 5}), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws), KDS_OK);
  uint32_t list = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), KDS_OK);
  const KDS_PolylineAttr solid{nullptr, KDS_LINE_SOLID, 1.0f};
  const KDS_PolylineAttr dashed{nullptr, KDS_LINE_DASHED, 1.0f};
  // The first entry applies to the boundary lines and the second to the iso-lines, in the order of
  // the two line attribute nodes in the list.
  const KDS_EnvironWireAttrs attrs{{&solid, &dashed}, nullptr};
  int32_t seen = 0;
  ASSERT_EQ(KDS_IntUtil_EnvironWire_Compile(head_, list, 600, &attrs, &seen), KDS_OK);
  EXPECT_EQ(seen, 1);
  // Feedback: the segments of the iso-line at y = 0 cover x in [-50, 50].
  const Drawn drawn = korvel_test::Feedback(ws, [&] { glCallList(list); });
  // Sums the x extent of segments whose two ends lie on window row 100, that is y = 0. Lines of
  // constant u crossing this row add nothing, since their x does not change.
  double covered = 0;
  for (const auto& l : drawn.lines)
    if (std::fabs(l[0][1] - 100) < 1e-3 && std::fabs(l[1][1] - 100) < 1e-3)
      covered += std::fabs(l[1][0] - l[0][0]);
  // Feedback returns line segments before stippling, so the dashed line still covers its whole
  // length of 100; the gaps can only be seen in the pixels read below.
  EXPECT_NEAR(covered, 100, 1e-2);
  // Pixels: the boundary row is lit throughout, the dashed iso-line row
  // about half.
  glDisable(GL_LIGHTING);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ASSERT_EQ(KDS_IntUtil_Workst_CallView(ws), KDS_OK);
  glColor3f(1, 1, 1);
  glCallList(list);
  glFinish();
  std::vector<unsigned char> row(200 * 4);
  // Returns the best of three neighbouring rows, so it does not matter to which pixel row the line
  // is rounded. Only the 80 columns 60 to 139 count, well inside the patch, which covers 50 to
  // 150.
  auto lit = [&](int y) {
    int n = 0;
    for (int yy = y - 1; yy <= y + 1; ++yy) {
      glReadPixels(0, yy, 200, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
      int c = 0;
      // Each pixel takes four bytes, so 4 * x is its red value; black background and white lines
      // make 128 a clear limit.
      for (int x = 60; x < 140; ++x) c += row[4 * x] > 128;
      n = std::max(n, c);
    }
    return n;
  };
  const int boundary = lit(50);  // y = -50
  // Nearly all 80 columns; two may be lost.
  EXPECT_GE(boundary, 78);
  const int iso = lit(100);  // y = 0, with gaps
  EXPECT_GE(iso, 30);
  // The upper limit is relative: with a full boundary row of 80 pixels at most 68 may be lit, so a
  // line drawn solid fails. The lower limit above fails one that is hardly drawn.
  EXPECT_LE(iso, boundary * 85 / 100);
  glDeleteLists(list, 1);
}

TEST_F(EnvironWire, SphereParallelsAndMeridians) {
  const unsigned long sp = Sphere(1, 2, 3, 10);
  ASSERT_EQ(Build(KDS_ENV_SPHERE, GT_SPHERE, sp, {5, 4}), KDS_OK);
  const Prims p = Read(head_);
  // Five parallels come first, then four meridians. Unlike for surfaces, nothing is taken off the
  // counts, because a sphere has no boundary lines.
  ASSERT_EQ(p.lines.size(), 9u);
  for (int k = 0; k < 5; ++k) {
    // Five parallels cut the diameter of 20 into six equal parts: heights -6.67, -3.33, 0, 3.33
    // and 6.67 from the centre. The first has radius sqrt(100 - 44.44), about 7.45.
    const double h = -10 + (k + 1) * 20.0 / 6;
    for (const Pt& q : p.lines[k]) {
      EXPECT_NEAR(q[2], 3 + h, 1e-4);
      EXPECT_NEAR(Dist(q, {1, 2, 3 + h}), std::sqrt(100 - h * h), 1e-4);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const std::vector<Pt>& m = p.lines[5 + i];
    EXPECT_LE(Dist(m.front(), {1, 2, 13}), 1e-4);  // upper pole first
    EXPECT_LE(Dist(m.back(), {1, 2, -7}), 1e-4);
    // The meridians are 90 degrees apart. The angle is measured from the y axis: φ = 0 lies on the
    // side of +y, φ = 90 degrees on that of +x.
    const double phi = i * 2 * kPi / 4;
    for (const Pt& q : m) {
      EXPECT_NEAR(Dist(q, {1, 2, 3}), 10, 1e-4);
      // In the plane of the z axis and (sin φ, cos φ, 0), on its positive side.
      EXPECT_NEAR((q[0] - 1) * std::cos(phi) - (q[1] - 2) * std::sin(phi), 0, 1e-4);
      // Without this sign check the opposite meridian would pass as well, since it lies in the
      // same plane. At the poles the value is 0, so rounding needs the small negative slack.
      EXPECT_GE((q[0] - 1) * std::sin(phi) + (q[1] - 2) * std::cos(phi), -1e-4);
    }
  }
  ASSERT_EQ(Build(KDS_ENV_SPHERE, GT_SPHERE, sp, {0, 0}), KDS_OK);
  // Counts of 0 leave a sphere without a single line, not even an outline.
  EXPECT_TRUE(Read(head_).lines.empty());
}

// ---------------------------------------------------------------- scan line

// A face in parameter space from closed rings of (u, v) corners (one coedge
// per edge, one polyline of two points each).
struct ParamFace {
  std::vector<std::vector<double>> points;  // per edge: 4 values
  std::vector<KDS_EnvironParamLine> lines;
  std::vector<KDS_EnvironParamCoedge> coedges;
  std::vector<KDS_EnvironParamLoop> loops;
  KDS_EnvironParamFace face{};
  // Builds the chain from the bottom up: polylines point into points, coedges into lines, loops
  // into coedges and face into loops. A copied ParamFace would still point into the vectors of the
  // original.
  explicit ParamFace(const std::vector<std::vector<std::array<double, 2>>>& rings) {
    size_t edges = 0;
    for (const auto& r : rings) edges += r.size();
    // The reserves are needed because addresses of elements are taken while the vectors grow; a
    // reallocation would leave the pointers in coedges dangling. loops needs none, since its
    // address is taken only after the last push_back.
    points.reserve(edges);
    lines.reserve(edges);
    coedges.reserve(edges);
    for (const auto& r : rings) {
      for (size_t i = 0; i < r.size(); ++i) {
        const auto& a = r[i];
        // The modulo closes the ring: after the last corner comes the first, so r corners give r
        // edges and callers don't repeat the first corner.
        const auto& b = r[(i + 1) % r.size()];
        points.push_back({a[0], a[1], b[0], b[1]});
        lines.push_back({2, points.back().data()});
        coedges.push_back({1, &lines.back(), {0, 0, 0, 0}});
      }
    }
    size_t k = 0;
    for (const auto& r : rings) {
      // k is the index of the ring's first coedge. The coedges of all rings lie one after another,
      // so with two rings of four the loops start at 0 and 4.
      loops.push_back({static_cast<int32_t>(r.size()), &coedges[k], {0, 0, 0, 0}});
      k += r.size();
    }
    face = {static_cast<int32_t>(loops.size()), loops.data(), {0, 0, 0, 0}};
    // Must come last: the boxes above are only filled with zeros, and the whole chain has to be
    // linked before they can be computed.
    KDS_IntUtil_EnvironWire_ParamBoxes(&face);
  }
  // Gives the stretches of the other parameter that lie inside the face on the line u = x (constU)
  // or v = x.
  Intervals scan(bool constU, double x) {
    Intervals out;
    EXPECT_EQ(KDS_IntUtil_EnvironWire_ScanLine(&face, constU, x, &out), KDS_OK);
    return out;
  }
};

TEST_F(EnvironWire, ScanLineVertexTurningAndEdgeCases) {
  // The outer ring runs counter-clockwise and the hole clockwise, as in a face whose inside always
  // lies to the left of its boundary.
  const std::vector<std::array<double, 2>> outer = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<std::array<double, 2>> hole = {
      {0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}};
  // A diamond: lines through its side vertices pass to the other side; a
  // notched square whose notch vertex the line only touches.
  const std::vector<std::array<double, 2>> diamond = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
  // At v = 0.5 both edges at the notch vertex (0.5, 0.5) go upwards, so the line stays inside the
  // face and the result has to be one interval, [0, 1], not two.
  const std::vector<std::array<double, 2>> notched = {{0, 0}, {1, 0}, {1, 1}, {0.5, 0.5}, {0, 1}};
  // The hard cases are those where the scan line meets vertices or whole edges. Along the hole's
  // edge at v = 0.25 the stretch from 0.25 to 0.75 is left out. The diamond at u = 0.5 has its
  // first corner (0.5, 0) on the line, so the walk round the ring starts without a side.
  struct Case {
    const char* what;
    std::vector<std::vector<std::array<double, 2>>> rings;
    bool constU;
    double x;
    Intervals expected;
  } cases[] = {
      {"plain square", {outer}, false, 0.1, {{0, 1}}},
      {"through the hole", {outer, hole}, false, 0.5, {{0, 0.25}, {0.75, 1}}},
      {"constant u through the hole", {outer, hole}, true, 0.6, {{0, 0.25}, {0.75, 1}}},
      {"along the hole's edge", {outer, hole}, false, 0.25, {{0, 0.25}, {0.75, 1}}},
      {"along the hole's other edge", {outer, hole}, true, 0.75, {{0, 0.25}, {0.75, 1}}},
      {"along the edge the walk starts on", {outer, hole}, true, 0.25, {{0, 0.25}, {0.75, 1}}},
      {"through crossing vertices", {diamond}, false, 0.5, {{0, 1}}},
      {"starting on the line", {diamond}, true, 0.5, {{0, 1}}},
      {"touching a turning vertex", {notched}, false, 0.5, {{0, 1}}},
      {"beside the face", {outer}, false, 1.5, {}},
  };
  for (const Case& c : cases) {
    ParamFace f(c.rings);
    const Intervals got = f.scan(c.constU, c.x);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-12) << c.what;
      EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-12) << c.what;
    }
  }
}

// ---------------------------------------------------------------- faces in the store

class EnvironFace : public EnvironWire {
 protected:
  // Four straight curves on the surface round [lo, hi]², counter-clockwise
  // in parameter space or not.
  std::vector<unsigned long> Square(unsigned long surface, double lo, double hi, bool ccw) {
    // The first corner is repeated at the end, so edge i runs from entry i to entry i + 1 without
    // a modulo.
    const double ring[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
    std::vector<unsigned long> ids;
    for (int i = 0; i < 4; ++i) {
      // Backwards, edge i runs from entry 4 - i to 3 - i: the first goes from (lo, lo) to (lo,
      // hi). Both the order of the edges and the direction of each are reversed, so the ring stays
      // connected.
      const int a = ccw ? i : 4 - i, b = ccw ? i + 1 : 3 - i;
      const unsigned long c = Make(GT_CONS);
      // Order 2 with two control points needs four knots; these make a straight segment over the
      // parameter range [0, 1], the range Face uses for each part.
      double knots[4] = {0, 0, 1, 1};
      tParamPoint pts[2] = {{ring[a][0], ring[a][1]}, {ring[b][0], ring[b][1]}};
      tCurveOnSurface in{};
      in.numKnots = 4;
      in.knots = knots;
      in.numCtrlPoints = 2;
      in.ctrlPoints = pts;
      in.order = 2;
      // The curve records the surface it lies on; a face on a different surface is refused for it
      // when its wire form is built.
      in.actualSurface.objGlobalID = static_cast<int>(surface);
      EXPECT_EQ(set_CurveOnSurface(c, &in), 0);
      ids.push_back(c);
    }
    return ids;
  }
  unsigned long Face(unsigned long surface, const std::vector<std::vector<unsigned long>>& rings) {
    std::vector<std::vector<tCurveOnSurfacePart>> parts;
    std::vector<tFaceBoundary> b;
    for (const auto& r : rings) {
      parts.emplace_back();
      for (unsigned long id : r)
        parts.back().push_back(
            {{GT_CONS, static_cast<int>(id), static_cast<int>(id), nullptr}, 0.0, 1.0});
    }
    // The boundaries take the addresses of the part arrays only once every ring is filled, because
    // a growing array could still move.
    for (auto& p : parts) b.push_back({static_cast<int>(p.size()), p.data()});
    const unsigned long f = Make(GT_FACE);
    EXPECT_EQ(set_Face(f, surface, static_cast<int>(b.size()), b.data()), 0);
    return f;
  }
};

TEST_F(EnvironFace, IsoLinesLeaveOutTheHoleExactly) {
  const unsigned long s = PlanarPatch({-50, -50, 0}, {100, 0, 0}, {0, 100, 0});
  // The hole [0.25, 0.75]² in parameters is [-25, 25]² in the world. The iso-lines at 25 and 75
  // thus run exactly along its edges, which must leave them out as well.
  const unsigned long f = Face(s, {Square(s, 0, 1, true), Square(s, 0.25, 0.75, false)});
  ASSERT_EQ(Build(KDS_ENV_FACE, GT_FACE, f, {5, 5}), KDS_OK);
  const Prims p = Read(head_);
  // The boundary: two closed squares on the patch.
  ASSERT_EQ(p.linesAfterAttr[0].size(), 2u);
  for (size_t k : p.linesAfterAttr[0]) EXPECT_EQ(p.lines[k].front(), p.lines[k].back());
  // Iso-lines at 25, 50, 75 in both directions, each in two pieces that
  // stop at the hole.
  ASSERT_EQ(p.linesAfterAttr[1].size(), 12u);
  // Counts pieces by running direction (0 along x, 1 along y) and by level (0 to 2 for 25, 50 and
  // 75).
  int perLevel[2][3] = {};
  for (size_t k : p.linesAfterAttr[1]) {
    const std::vector<Pt>& l = p.lines[k];
    const bool constV = std::fabs(l.front()[1] - l.back()[1]) < 1e-6;
    const int run = constV ? 0 : 1, fixed = constV ? 1 : 0;
    // Adding 50 shifts world coordinates to 0 to 100, measured from the patch's corner.
    const double at = l.front()[fixed] + 50;
    // Rounds to the nearest level: a line at 50 gives 2 - 1 = 1. The check below keeps a stray
    // line from indexing outside perLevel.
    const int level = static_cast<int>(std::lround(at / 25.0)) - 1;
    ASSERT_TRUE(level >= 0 && level < 3) << at;
    EXPECT_NEAR(at, 25.0 * (level + 1), 1e-4);
    ++perLevel[run][level];
    const double a = std::min(l.front()[run], l.back()[run]) + 50;
    const double b = std::max(l.front()[run], l.back()[run]) + 50;
    // A piece that starts at the patch's border must end at 25; any other must run from 75 to 100.
    const bool left = a < 1e-4;
    EXPECT_NEAR(a, left ? 0 : 75, 1e-4) << at;
    EXPECT_NEAR(b, left ? 25 : 100, 1e-4) << at;
  }
  for (const auto& r : perLevel)
    for (int n : r) EXPECT_EQ(n, 2);
  // Drawn: nothing inside the hole at all.
  const KDS_Workst ws = Open();
  uint32_t list = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&list), KDS_OK);
  const KDS_EnvironWireAttrs attrs{{nullptr, nullptr}, nullptr};
  int32_t seen = 0;
  ASSERT_EQ(KDS_IntUtil_EnvironWire_Compile(head_, list, 600, &attrs, &seen), KDS_OK);
  const Drawn drawn = korvel_test::Feedback(ws, [&] { glCallList(list); });
  // Without this check the loop below would pass on an empty drawing.
  ASSERT_FALSE(drawn.lines.empty());
  for (const auto& l : drawn.lines) {
    // Window x, y = 100 + world x, y; the hole is [-25, 25]².
    const double mx = (l[0][0] + l[1][0]) / 2 - 100, my = (l[0][1] + l[1][1]) / 2 - 100;
    // The slack of 1e-3 admits the hole's own boundary, whose segments have their middles at a
    // distance of 25 from the centre.
    EXPECT_FALSE(std::fabs(mx) < 25 - 1e-3 && std::fabs(my) < 25 - 1e-3) << mx << " " << my;
  }
  glDeleteLists(list, 1);
}

TEST_F(EnvironFace, RefusalsOfFacesAndPolynomialGeometry) {
  const unsigned long a = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  const unsigned long b = PlanarPatch({0, 0, 50}, {100, 0, 0}, {0, 100, 0});
  // The curves of face fa go over to face fb on the other surface: fa's
  // loop then holds curves of another surface.
  const std::vector<unsigned long> ring = Square(a, 0, 1, true);
  const unsigned long fa = Face(a, {ring});
  Face(b, {ring});
  EXPECT_EQ(Build(KDS_ENV_FACE, GT_FACE, fa, {5, 5}), KDS_ERR_WRONG_CONS_IN_FACE);
  // A refused build leaves no partial list behind for the caller to release.
  EXPECT_EQ(head_, nullptr);
  // Polynomial curves and surfaces and unknown types have no wire form.
  const int32_t counts[2] = {5, 5};
  kvs_geometry_object none{};
  for (int32_t type : {KDS_ENV_POLY_CURVE, KDS_ENV_POLY_SURFACE, 0, 17})
    EXPECT_EQ(KDS_IntUtil_EnvironWire_MakePrims(type, 0, &none, counts, &head_),
              KDS_ERR_WRONG_OBJECT_TYPE)
        << type;
}

// ---------------------------------------------------------------- the build of objects

class EnvironBuild : public EnvironFace {};

TEST_F(EnvironBuild, LineObjectGetsItsListBoxAndColour) {
  const KDS_Workst ws = Open();
  KDS_EnvironObjRec* o = Obj(GT_LINE, Line({10, 20, 0}, {1, 0, 0}));
  ASSERT_NE(o, nullptr);
  // A new object starts out stale and without a current colour; the build clears the flag and sets
  // the colour.
  ASSERT_NE(o->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(o->currentColour, nullptr);
  ASSERT_EQ(KDS_IntUtil_EnvironObj_BuildWire(o), KDS_OK);
  EXPECT_EQ(o->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(o->currentColour, o->ownColour);
  // The box is only the base point, although the drawn line runs 50000 units to each side. The
  // line therefore doesn't blow up an extent made from object boxes.
  EXPECT_EQ(o->box.xmin, 10.0f);
  EXPECT_EQ(o->box.xmax, 10.0f);
  EXPECT_EQ(o->box.ymin, 20.0f);
  EXPECT_EQ(o->box.ymax, 20.0f);
  // Drawn: 16 segments along y = 20, under the object's pick name.
  const Drawn d = korvel_test::Feedback(ws, [&] { glCallList(o->wireList); });
  int along = 0;
  for (const auto& l : d.lines)
    along += std::fabs(l[0][1] - 120) < 1e-3 && std::fabs(l[1][1] - 120) < 1e-3;
  EXPECT_GE(along, 1);  // the rest lies beyond the window
  // Window (100, 120) is world (0, 20), a point on the line away from its base point at x = 10.
  const auto hits = korvel_test::Pick(ws, 100, 120, [&] { glCallList(o->wireList); });
  ASSERT_EQ(hits.size(), 1u);
  // The last name of a hit is the innermost on the name stack, which is the object's own.
  EXPECT_EQ(hits[0].back(), static_cast<uint32_t>(o->pickName));
  EXPECT_EQ(KDS_EnvironObj_Delete(&o), KDS_OK);
}

TEST_F(EnvironBuild, RefusedBuildsLeaveTheObjectStale) {
  const unsigned long a = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  const unsigned long b = PlanarPatch({0, 0, 50}, {100, 0, 0}, {0, 100, 0});
  const std::vector<unsigned long> ring = Square(a, 0, 1, true);
  const unsigned long fa = Face(a, {ring});
  // Takes the curves over to the other surface, which is what makes the build of fa fail below.
  Face(b, {ring});
  struct Case {
    long type;
    unsigned long id;
    int32_t code;
  } cases[] = {{GT_FACE, fa, KDS_ERR_WRONG_CONS_IN_FACE},
               {GT_POLYNOMIAL_SURFACE, Make(GT_POLYNOMIAL_SURFACE), KDS_ERR_WRONG_OBJECT_TYPE},
               {GT_BSPLINE_CURVE, Make(GT_BSPLINE_CURVE), KDS_ERR_KGSCALL}};
  for (const Case& c : cases) {
    KDS_EnvironObjRec* o = Obj(c.type, c.id);
    ASSERT_NE(o, nullptr) << c.type;
    // A copy by value, so the comparison after the refused build shows whether that build touched
    // the object's box.
    const KDS_MinMaxBox before = o->box;
    EXPECT_EQ(KDS_IntUtil_EnvironObj_BuildWire(o), c.code) << c.type;
    EXPECT_NE(o->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
    EXPECT_EQ(o->box.xmin, before.xmin);
    EXPECT_EQ(KDS_EnvironObj_Delete(&o), KDS_OK);
  }
}

TEST_F(EnvironBuild, GroupBuildsItsMembersFirstAndTakesTheirBoxes) {
  const unsigned long g = Group();
  const unsigned long p = Point(1, 2, 3, 0, g);
  const unsigned long s = Make(GT_SPHERE, 0, g);
  ASSERT_EQ(set_Sphere(s, 10, 0, 0, 5), 0);
  KDS_EnvironObjRec* op = Obj(GT_POINT, p);
  KDS_EnvironObjRec* os = Obj(GT_SPHERE, s);
  KDS_EnvironObjRec* og = Obj(GT_GROUP, g);
  ASSERT_TRUE(op != nullptr && os != nullptr && og != nullptr);
  // Only the group is built by hand; the flags checked below show that this built both members
  // too.
  ASSERT_EQ(KDS_IntUtil_EnvironObj_BuildWire(og), KDS_OK);
  EXPECT_EQ(op->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(os->flags & KDS_ENV_FLAG_WIRE_STALE, 0u);
  EXPECT_EQ(op->box.xmin, 1.0f);
  // Each limit comes from the member that reaches furthest: xmin 1 from the point, as the sphere
  // of radius 5 around x = 10 begins at 5, and the other limits checked from the sphere.
  EXPECT_NEAR(og->box.xmin, 1.0f, 1e-6);
  EXPECT_NEAR(og->box.xmax, os->box.xmax, 1e-6);
  EXPECT_NEAR(og->box.zmin, os->box.zmin, 1e-6);
  EXPECT_NEAR(og->box.zmax, os->box.zmax, 1e-6);
  EXPECT_LT(os->box.zmin, -4.0f);
  // Delete gets the address of the loop variable, so op, os and og themselves are not changed and
  // must not be used afterwards.
  for (KDS_EnvironObjRec* o : {op, os, og}) EXPECT_EQ(KDS_EnvironObj_Delete(&o), KDS_OK);
}

TEST_F(EnvironWire, ListsBeyondTheStaticAreasGoToThePools) {
  // 70000 triangles: more nodes and points than the static areas hold.
  const int n = 70000;
  std::vector<t3DPoint> pts(n + 2);
  // Points in a zigzag: x is the index and y alternates between 0 and 1, so triangle i uses points
  // i, i + 1 and i + 2 and can be recognised by its x values.
  for (int k = 0; k < n + 2; ++k) pts[k] = {static_cast<double>(k), static_cast<double>(k % 2), 0};
  std::vector<t3DTriangle> tri(n);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) tri[i].vertices[c] = &pts[i + c];
  // Filled by hand and without the store. It only points into tri and pts, so these have to
  // outlive the calls and DestroyGeoObjCont must not be used on it.
  kvs_geometry_object mesh{};
  mesh.type = GT_TRIANGLE_LIST;
  mesh.data.triangleList.numOfTriangles = n;
  mesh.data.triangleList.listOfTriangles = tri.data();
  mesh.data.triangleList.numOfPoints = n + 2;
  mesh.data.triangleList.listOfPoints = pts.data();
  ASSERT_EQ(KDS_IntUtil_EnvironWire_MakePrims(KDS_ENV_TRIANGLE_LIST, 0, &mesh, nullptr, &head_),
            KDS_OK);
  ASSERT_EQ(KDS_IntUtil_EnvironWire_Merge(head_), KDS_OK);
  Prims p = Read(head_);
  // Merging joins nothing here: outline i ends at point i and the next starts at point i + 1,
  // about 1.41 away.
  ASSERT_EQ(p.lines.size(), static_cast<size_t>(n));
  // The first and last triangles and the two on either side of index 65536. Whole numbers of this
  // size are exact in float, so they are compared without tolerance.
  for (int i : {0, 65535, 65536, n - 1}) {
    ASSERT_EQ(p.lines[i].size(), 4u);
    EXPECT_EQ(p.lines[i][0][0], i);
    EXPECT_EQ(p.lines[i][2][0], i + 2);
    EXPECT_EQ(p.lines[i][3], p.lines[i][0]);
  }
  // head_ is used again below, so the first list has to be released before its pointer is
  // overwritten.
  KDS_IntUtil_EnvironWire_Release(&head_);
  // One polyline longer than the point area: its points from the pool.
  std::vector<t3DPoint> line(300000);
  for (size_t k = 0; k < line.size(); ++k) line[k] = {static_cast<double>(k), 1, 2};
  kvs_geometry_object poly{};
  poly.type = GT_POLYLINE;
  poly.data.polyline = {static_cast<int>(line.size()), line.data()};
  ASSERT_EQ(KDS_IntUtil_EnvironWire_MakePrims(KDS_ENV_POLYLINE, 0, &poly, nullptr, &head_), KDS_OK);
  p = Read(head_);
  ASSERT_EQ(p.lines.size(), 1u);
  ASSERT_EQ(p.lines[0].size(), line.size());
  EXPECT_EQ(p.lines[0].back(), (Pt{299999, 1, 2}));
  KDS_MinMaxBox box{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
  KDS_IntUtil_EnvironWire_Box(head_, 0, &box);
  EXPECT_EQ(box.xmax, 299999.0f);
}

TEST_F(EnvironFace, CurveOnSurfacePointsLieOnTheStoreCurve) {
  const unsigned long s = PlanarPatch({0, 0, 0}, {100, 0, 0}, {0, 100, 40});
  // Edge 1 of the counter-clockwise square is its right side, where only v changes.
  const unsigned long c = Square(s, 0.1, 0.9, true)[1];  // (0.9, 0.1) to (0.9, 0.9)
  ASSERT_EQ(Build(KDS_ENV_CONS, GT_CONS, c), KDS_OK);
  const Prims p = Read(head_);
  ASSERT_EQ(p.lines.size(), 1u);
  const std::vector<Pt>& l = p.lines[0];
  ASSERT_GE(l.size(), 6u);
  for (size_t i = 0; i < l.size(); ++i) {
    t3DPoint q;
    // The points are spaced evenly in the curve's parameter range [0, 1], so point i is compared
    // with i / (size - 1).
    ASSERT_EQ(EvalConS3DById(c, static_cast<double>(i) / (l.size() - 1), &q), 0);
    EXPECT_LE(Dist(l[i], {q.x, q.y, q.z}), 1e-5) << i;
  }
  // The patch rises by 40 over v: (0.9, 0.1) becomes x = 90, y = 10, z = 4, and at v = 0.9 the
  // height is 36.
  EXPECT_LE(Dist(l.front(), {90, 10, 4}), 1e-4);
  EXPECT_LE(Dist(l.back(), {90, 90, 36}), 1e-4);
}

TEST_F(EnvironBuild, OwnDataMarkersAndFilledPolygons) {
  const KDS_Workst ws = Open();
  const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  ASSERT_EQ(KDS_IntUtil_Marker_Compute(u, v, 5, 1, 1, 1), KDS_OK);
  // A point: its marker around (10, 20).
  KDS_EnvironPointData point{10, 20, 0};
  KDS_EnvironObjRec* p = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POINT, "p", &point, &p), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_EnvironObj_BuildWire(p), KDS_OK);
  const Drawn m = korvel_test::Feedback(ws, [&] { glCallList(p->wireList); });
  ASSERT_FALSE(m.lines.empty());
  // Start values inside out, so the first end point sets both limits; the middle of the extent is
  // then the marker's centre.
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (const auto& l : m.lines)
    for (const auto& e : l)
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], e[k]);
        hi[k] = std::max(hi[k], e[k]);
      }
  EXPECT_NEAR((lo[0] + hi[0]) / 2, 110, 0.5);
  EXPECT_NEAR((lo[1] + hi[1]) / 2, 120, 0.5);
  // The box holds the point alone, not the size of its marker.
  EXPECT_EQ(p->box.xmin, 10.0f);
  // A concave L-shaped polygon: its tessellation covers exactly its area.
  std::vector<t3DPoint> ring = {{-50, -50, 0}, {50, -50, 0}, {50, 0, 0},
                                {0, 0, 0},     {0, 50, 0},   {-50, 50, 0}};
  KDS_EnvironPolylineData poly{static_cast<int>(ring.size()), ring.data()};
  KDS_EnvironObjRec* f = nullptr;
  ASSERT_EQ(KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYGON, nullptr, &poly, &f), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_EnvironObj_BuildWire(f), KDS_OK);
  const Drawn d = korvel_test::Feedback(ws, [&] { glCallList(f->wireList); });
  // Adds the areas of all pieces, each split into a fan from its first corner. The L is 100 * 100
  // - 50 * 50 = 7500. Filling the inner corner out to the convex hull would give 8750, and
  // overlapping pieces would count twice, as each area is taken as positive.
  double area = 0;
  for (const auto& t : d.polygons)
    for (size_t i = 1; i + 1 < t.size(); ++i)
      area += std::fabs((t[i][0] - t[0][0]) * (t[i + 1][1] - t[0][1]) -
                        (t[i + 1][0] - t[0][0]) * (t[i][1] - t[0][1])) /
              2;
  EXPECT_NEAR(area, 7500, 1e-2);
  EXPECT_EQ(f->box.xmax, 50.0f);
  EXPECT_EQ(f->box.ymax, 50.0f);
  EXPECT_EQ(KDS_EnvironObj_Delete(&p), KDS_OK);
  EXPECT_EQ(KDS_EnvironObj_Delete(&f), KDS_OK);
}

}  // namespace KORVEL_UNITY_ID
