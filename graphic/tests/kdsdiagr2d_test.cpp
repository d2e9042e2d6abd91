// 2D diagrams: the element operations, the box, the axes list's rebuilds,
// areas defined without a current context, the drawn parts by their pixels,
// and the pick interpretation over real selection hits.
#include "graphic/kdsdiagr2d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::Rgba;

// Pixels are compared exactly, as 8-bit components. The helpers draw areas in red and lines in
// green, so counting one colour counts one kind of part.
const Rgba kRedPixel{255, 0, 0, 255};
const Rgba kGreenPixel{0, 255, 0, 255};

// Each test starts with an empty diagram d_ and a 2D workstation ws_ that are not yet connected.
// Tests of the stored elements can work on d_ alone; those that look at pixels must call
// KDS_Diagr2D_Display and then KDS_Workst_Update before reading the window.
class KdsDiagr2D : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    ws_ = open2D(&win_);
    ASSERT_EQ(KDS_Diagr2D_Create(&d_), 0);
  }
  // A 2D workstation of 200 × 200 pixels showing world [0, 200]²: one unit
  // per pixel.
  KDS_Workst open2D(KglWindow** win) {
    // The scale of one unit per pixel is what lets the tests work out pixel counts by hand: a
    // square from 20 to 60 covers pixels 20 to 59 each way, 40 * 40 in all.
    KDS_Workst ws = open(KDS_WORKST_2D, 200, 200, win);
    const KDS_ViewData2D data{0, 200, 0, 200, 0, 200, 200};
    KDS_View v = nullptr;
    EXPECT_EQ(KDS_View_Create(KDS_VIEW_2D, &data, &v), 0);
    EXPECT_EQ(KDS_Workst_View(ws, v), 0);
    return ws;
  }
  // Takes x, y pairs in one flat list, so the point count is half its size and an empty list gives
  // a count of 0. The definition points into p, which lives only until this call returns. Without
  // a diagram argument the area goes to d_.
  int32_t area(int32_t key, std::vector<float> p, KDS_Diagr2DHandle d = nullptr) {
    const KDS_Diagr2DAreaDef def{CM_GetConstColor(CE_RED), static_cast<int32_t>(p.size() / 2),
                                 p.data()};
    return KDS_Diagr2D_DrawArea(d != nullptr ? d : d_, key, &def);
  }
  int32_t line(int32_t key, std::vector<float> p) {
    const KDS_Diagr2DLineDef def{CM_GetConstColor(CE_GREEN), 0, 1,
                                 static_cast<int32_t>(p.size() / 2), p.data()};
    return KDS_Diagr2D_DrawLine(d_, key, &def);
  }
  static KDS_Diagr2DAxisDef Axis(float position) {
    // Fields not set below stay zero. The range 20 to 180 in steps of 40 gives the tick positions
    // 20, 60, 100, 140 and 180.
    KDS_Diagr2DAxisDef a{};
    a.colour = CM_GetConstColor(CE_WHITE);
    a.position = position;
    a.start = 20;
    a.end = 180;
    a.firstTick = 20;
    a.lastTick = 180;
    a.tickStep = 40;
    a.tickLength = 4;
    return a;
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
  KDS_Diagr2DHandle d_ = nullptr;
};

TEST_F(KdsDiagr2D, LinesAreKeptOrRefusedWhole) {
  EXPECT_EQ(KDS_Diagr2D_DrawLine(d_, 5, nullptr), KDS_NULL_POINTER_ASSIGNED);  // never drawn
  ASSERT_EQ(line(5, {0, 0, 10, 10, 20, 0}), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 5), 3);
  for (int32_t count : {0, 2001}) {
    // The buffer holds as many points as the count claims, and at least one, so the refusal comes
    // from the count and not from a missing or short array. For 2001 points that is 4002 floats.
    std::vector<float> p(2 * static_cast<size_t>(std::max(count, 1)), 1.0f);
    const KDS_Diagr2DLineDef def{CM_GetConstColor(CE_GREEN), 0, 1, count, p.data()};
    EXPECT_EQ(KDS_Diagr2D_DrawLine(d_, 5, &def), KDS_ERR_INVALID_DATA) << count;
    EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 5), 3) << count;
  }
  ASSERT_EQ(line(5, {0, 0, 10, 10}), 0);  // replaced
  EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 5), 2);
  // Keys fill the slots; removing one leaves the others.
  for (int32_t key = 10; key < 20; ++key) ASSERT_EQ(line(key, {0, 0, 1, 1}), 0);
  // A null definition removes the line of the key. That works once; the second call gets the same
  // answer as a key that was never drawn, and the point count becomes -1 rather than 0.
  EXPECT_EQ(KDS_Diagr2D_DrawLine(d_, 5, nullptr), 0);
  EXPECT_EQ(KDS_Diagr2D_DrawLine(d_, 5, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 5), -1);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 19), 2);
  ASSERT_EQ(line(5, {3, 3}), 0);  // one point is a line too
  EXPECT_EQ(KDS_IntUtil_Diagr2D_LinePoints(d_, 5), 1);
}

TEST_F(KdsDiagr2D, AreaPointsAreFiltered) {
  // kept is the number of points left after filtering, and fewer than three refuses the area. In
  // the second case (0.0005, 0.0005) is about 0.0007 away from the origin and is dropped, which
  // leaves three points of four.
  struct Case {
    std::vector<float> points;
    int32_t result, kept;
  } cases[] = {
      {{0, 0, 10, 0, 0, 10, 0, 0}, 0, 3},              // first point repeated at the end
      {{0, 0, 0.0005f, 0.0005f, 10, 0, 0, 10}, 0, 3},  // a duplicate within 0.001
      {{0, 0, 10, 0, 0, 0, 0, 10}, 0, 3},              // equal to the one before the last
      {{0, 0, 10, 0, 10, 10, 0, 10}, 0, 4},
      {{5, 5, 5, 5, 5, 5, 5, 5}, KDS_ERR_INVALID_DATA, -1},  // all equal
      {{0, 0, 10, 0, 0, 0}, KDS_ERR_INVALID_DATA, -1},       // two distinct points
      {{}, KDS_ERR_INVALID_DATA, -1},
  };
  // Each case gets a fresh key, so a refused one has no earlier area to fall back on and reads -1.
  int32_t key = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(area(key, c.points), c.result) << key;
    EXPECT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, key, nullptr, 0, nullptr), c.kept) << key;
    ++key;
  }
  // A refused definition leaves the area of the key as it was.
  ASSERT_EQ(area(0, {5, 5, 5, 5, 5, 5}), KDS_ERR_INVALID_DATA);
  // The 3 is the triangle that the first case stored under key 0.
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, 0, nullptr, 0, nullptr), 3);
  // The three kept points of the triangle are drawn as one triangle.
  const auto d = korvel_test::Feedback(
      ws_, [this] { EXPECT_EQ(KDS_IntUtil_Diagr2D_DrawInput(d_, KDS_PICK_DIAGR2D_AREAS), 0); });
  // Must stop the test here when nothing was drawn, because the next line reads the first polygon.
  ASSERT_GE(d.polygons.size(), 1u);
  EXPECT_EQ(d.polygons[0].size(), 3u);
}

TEST_F(KdsDiagr2D, SpecialAreasAndArrows) {
  KDS_Diagr2DSpecAreaDef s{CM_GetConstColor(CE_RED), 0, 0, 0, 10, 0, 0, 0, 0};
  ASSERT_EQ(KDS_Diagr2D_DrawSpecArea(d_, 1, &s), 0);
  // Room for one point more than expected, so the 60 returned is the real number of points and not
  // the limit of the buffer.
  std::vector<float> p(2 * 61);
  ASSERT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, 1, p.data(), 61, nullptr), 60);
  for (int i = 0; i < 60; ++i) {
    // Shape 0 takes its size as a diameter: 10 gives points at distance 5 from the centre.
    EXPECT_NEAR(std::hypot(p[2 * i], p[2 * i + 1]), 5, 1e-4) << i;
  }
  s.shape = 1;
  s.cx = 50;
  ASSERT_EQ(KDS_Diagr2D_DrawSpecArea(d_, 2, &s), 0);
  ASSERT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, 2, p.data(), 61, nullptr), 4);
  // Shape 1 is a diamond around (50, 0) with half the size, 5, to each corner, beginning at the
  // bottom and going counter-clockwise.
  EXPECT_EQ((std::vector<float>(p.begin(), p.begin() + 8)),
            (std::vector<float>{50, -5, 55, 0, 50, 5, 45, 0}));
  s = {CM_GetConstColor(CE_RED), 2, 100, 100, 0, 1, 2, 3, 4};
  ASSERT_EQ(KDS_Diagr2D_DrawSpecArea(d_, 3, &s), 0);
  ASSERT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, 3, p.data(), 61, nullptr), 4);
  // Shape 2 is a rectangle given by four distances from its centre (100, 100): 1 to the left, 2 to
  // the right, 3 down and 4 up. So x runs from 99 to 102 and y from 97 to 104; the size of 0 plays
  // no part.
  EXPECT_EQ((std::vector<float>(p.begin(), p.begin() + 8)),
            (std::vector<float>{99, 97, 102, 97, 102, 104, 99, 104}));
  s.shape = 3;
  EXPECT_EQ(KDS_Diagr2D_DrawSpecArea(d_, 4, &s), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(KDS_Diagr2D_DrawSpecArea(d_, 3, nullptr), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AreaPoints(d_, 3, nullptr, 0, nullptr), -1);

  // Arrows: the tip and two corners by direction; direction 4 is refused.
  struct Case {
    // The box is min x, max x, min y, max y for a tip at the origin and size 2. The body lies
    // behind the tip: direction 0 has it above, so the arrow points down; 1 points up, 2 right and
    // 3 left.
    int32_t direction;
    float box[4];
  } cases[] = {{0, {-2, 2, 0, 2}}, {1, {-2, 2, -2, 0}}, {2, {-2, 0, -2, 2}}, {3, {0, 2, -2, 2}}};
  for (const Case& c : cases) {
    // A new diagram per case, because the box spans all arrows of a diagram and those of earlier
    // cases would widen it.
    KDS_Diagr2DHandle d = nullptr;
    ASSERT_EQ(KDS_Diagr2D_Create(&d), 0);
    const KDS_Diagr2DArrowDef a{CM_GetConstColor(CE_GREEN), c.direction, 0, 0, 2};
    ASSERT_EQ(KDS_Diagr2D_DrawArrow(d, 1, &a), 0);
    float box[4];
    ASSERT_EQ(KDS_Diagr2D_GetMinMaxBox(d, box), 0);
    EXPECT_EQ((std::vector<float>(box, box + 4)), (std::vector<float>(c.box, c.box + 4)))
        << c.direction;
    ASSERT_EQ(KDS_Diagr2D_Delete(&d), 0);
    EXPECT_EQ(d, nullptr);
  }
  const KDS_Diagr2DArrowDef bad{CM_GetConstColor(CE_GREEN), 4, 0, 0, 2};
  EXPECT_EQ(KDS_Diagr2D_DrawArrow(d_, 1, &bad), KDS_ERR_INVALID_ENUM);
}

TEST_F(KdsDiagr2D, BoxOfTheDrawnElementsOnly) {
  float box[4];
  EXPECT_EQ(KDS_Diagr2D_GetMinMaxBox(d_, box), KDS_ERR_INVALID_CASE);
  const KDS_Diagr2DAxisDef axis = Axis(10);
  ASSERT_EQ(KDS_Diagr2D_DrawAxis(d_, 1, &axis), 0);
  EXPECT_EQ(KDS_Diagr2D_GetMinMaxBox(d_, box), KDS_ERR_INVALID_CASE);
  // Axes do not count, so the box keeps its starting limits. They are the wrong way round, minimum
  // above maximum, so that the first real point replaces both. The values are written even though
  // the call returns an error.
  EXPECT_EQ(box[0], 1.0e20f);
  EXPECT_EQ(box[1], -1.0e20f);
  ASSERT_EQ(line(1, {10, 20, 30, 5}), 0);
  const KDS_Diagr2DMarkerDef m{CM_GetConstColor(CE_GREEN), 2, 1, -4, 8};
  ASSERT_EQ(KDS_Diagr2D_DrawMarker(d_, 1, &m), 0);
  ASSERT_EQ(area(1, {0, 0, 10, 0, 5, 40}), 0);
  ASSERT_EQ(KDS_Diagr2D_GetMinMaxBox(d_, box), 0);
  // Each element decides a side: the marker gives -4, the line gives 30, and the area gives 0 and
  // 40. Dropping one of the three would change the result.
  EXPECT_EQ((std::vector<float>(box, box + 4)), (std::vector<float>{-4, 30, 0, 40}));
  // Delete sets the handle it is given to null, so a copy is needed to try the calls below with
  // the handle of a deleted diagram.
  KDS_Diagr2DHandle old = d_;
  ASSERT_EQ(KDS_Diagr2D_Delete(&d_), 0);
  EXPECT_EQ(KDS_Diagr2D_Exist(old), 0);
  EXPECT_EQ(KDS_Diagr2D_GetMinMaxBox(old, box), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Diagr2D_DrawLine(old, 1, nullptr), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Diagr2D_Delete(&old), KDS_ERR_INVALID_ID);
}

TEST_F(KdsDiagr2D, PartsInPixelsAndTheAxesListRebuilds) {
  ASSERT_EQ(area(1, {20, 20, 60, 20, 60, 60, 20, 60}), 0);                   // tessellated
  const KDS_Diagr2DArrowDef a{CM_GetConstColor(CE_GREEN), 1, 150, 150, 20};  // pointing up
  ASSERT_EQ(KDS_Diagr2D_DrawArrow(d_, 1, &a), 0);
  ASSERT_EQ(KDS_Diagr2D_Display(d_, ws_), 0);
  // Displaying twice is allowed and must not add a second group, or the diagram would be drawn
  // twice.
  ASSERT_EQ(KDS_Diagr2D_Display(d_, ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  EXPECT_EQ(KDS_Diagr2D_IsDisplayed(d_, ws_), 1);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  Picture p = front(win_);
  // The count shows that no red lies outside the square, the loop below that there is no gap
  // inside it.
  EXPECT_EQ(p.count(kRedPixel), 40 * 40);
  for (int y = 20; y < 60; ++y) {
    for (int x = 20; x < 60; ++x) ASSERT_EQ(p.at(x, y), kRedPixel) << x << "," << y;
  }
  EXPECT_EQ(p.at(150, 145), kGreenPixel);  // inside the arrow below its tip
  EXPECT_NE(p.at(150, 155), kGreenPixel);
  // The arrow is a triangle 40 wide and 20 high, about 400 pixels; the lower limit leaves room for
  // how its edges are filled.
  EXPECT_GT(p.count(kGreenPixel), 300);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 0);  // no axis: no list

  const KDS_Diagr2DAxisDef axis = Axis(100);
  ASSERT_EQ(KDS_Diagr2D_DrawAxis(d_, 1, &axis), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  // The build count is a running total for the diagram, so each value expected below follows from
  // the steps before it.
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 1);
  p = front(win_);
  EXPECT_EQ(p.at(100, 100), korvel_test::kWhite);  // the axis line
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);            // same view and size
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 1);
  // The view query's error passes through, before anything is rebuilt.
  EXPECT_EQ(KDS_IntUtil_Diagr2D_Draw(d_, nullptr, 100, 100), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 1);
  // Only the window size changes here, not the view, and that alone makes the axes list out of
  // date.
  ASSERT_EQ(kglResizeWindow(win_, 250, 200), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 2);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 2);
  // The definition is the same as before. Setting an axis counts as a change without comparing
  // values.
  ASSERT_EQ(KDS_Diagr2D_DrawAxis(d_, 1, &axis), 0);  // any axis change
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 3);
  // The last axis removed: one more rebuild (an empty list), then none.
  ASSERT_EQ(KDS_Diagr2D_DrawAxis(d_, 1, nullptr), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Diagr2D_AxesBuildCount(d_), 4);

  ASSERT_EQ(KDS_Diagr2D_UnDisplay(d_, ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  // Removing a diagram that is not displayed is no error.
  EXPECT_EQ(KDS_Diagr2D_UnDisplay(d_, ws_), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(front(win_).count(kRedPixel), 0);
}

TEST_F(KdsDiagr2D, AreasWithoutAContextAreCompiledAtTheirDiagramsDraw) {
  KglWindow* win2 = nullptr;
  KDS_Workst ws2 = open2D(&win2);
  KDS_Diagr2DHandle other = nullptr;
  ASSERT_EQ(KDS_Diagr2D_Create(&other), 0);
  ASSERT_EQ(KDS_Diagr2D_Display(d_, ws_), 0);
  ASSERT_EQ(KDS_Diagr2D_Display(other, ws2), 0);
  // Display lists cannot be compiled without a current context, so the two areas defined next are
  // only stored and marked as pending.
  ASSERT_EQ(kglMakeCurrent(nullptr, nullptr), 0);
  ASSERT_EQ(area(1, {20, 20, 60, 20, 60, 60, 20, 60}), 0);
  ASSERT_EQ(area(1, {100, 100, 140, 100, 140, 140, 100, 140}, other), 0);
  int32_t pending = 0;
  // A null buffer with room for 0 points asks only for the pending flag.
  KDS_IntUtil_Diagr2D_AreaPoints(d_, 1, nullptr, 0, &pending);
  EXPECT_EQ(pending, 1);
  // Drawing the other diagram compiles its own area only.
  ASSERT_EQ(KDS_Workst_Update(ws2), 0);
  KDS_IntUtil_Diagr2D_AreaPoints(other, 1, nullptr, 0, &pending);
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(front(win2).count(kRedPixel), 40 * 40);
  KDS_IntUtil_Diagr2D_AreaPoints(d_, 1, nullptr, 0, &pending);
  // The area of d_ still waits although a context has been used since: the work is done per
  // diagram, when that diagram is drawn.
  EXPECT_EQ(pending, 1);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  KDS_IntUtil_Diagr2D_AreaPoints(d_, 1, nullptr, 0, &pending);
  EXPECT_EQ(pending, 0);
  const Picture p = front(win_);
  EXPECT_EQ(p.count(kRedPixel), 40 * 40);
  EXPECT_EQ(p.at(30, 30), kRedPixel);
  // A diagram that is deleted while still listed draws nothing.
  ASSERT_EQ(KDS_Diagr2D_Delete(&other), 0);
  // The workstation still lists the deleted diagram, and the error from drawing it comes back
  // through the update.
  EXPECT_EQ(KDS_Workst_Update(ws2), KDS_ERR_INVALID_ID);
}

TEST_F(KdsDiagr2D, PicksTheSelectedPartsOnly) {
  ASSERT_EQ(line(7, {20, 150, 180, 150}), 0);
  ASSERT_EQ(area(8, {20, 20, 60, 20, 60, 60, 20, 60}), 0);
  const KDS_Diagr2DArrowDef arrow{CM_GetConstColor(CE_GREEN), 1, 150, 50, 10};
  ASSERT_EQ(KDS_Diagr2D_DrawArrow(d_, 9, &arrow), 0);
  const KDS_Diagr2DAxisDef axis = Axis(100);
  ASSERT_EQ(KDS_Diagr2D_DrawAxis(d_, 6, &axis), 0);
  const KDS_Diagr2DMarkerDef marker{CM_GetConstColor(CE_GREEN), 3, 1, 100, 60};
  ASSERT_EQ(KDS_Diagr2D_DrawMarker(d_, 5, &marker), 0);
  ASSERT_EQ(KDS_Diagr2D_Display(d_, ws_), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);  // compiles the axes list
  void* candidates[1] = {d_};
  // Draws the chosen parts in selection mode around the pixel and interprets the hits in turn
  // until one is accepted. The selection starts at -2, which differs from the -1 of an empty slot,
  // so a result of -2 means that no hit was accepted.
  auto pick = [&](int x, int y, int32_t flags) {
    KDS_Diagr2DSelection s{nullptr, -2, -2};
    const int32_t f[1] = {flags};
    for (const auto& names : korvel_test::Pick(
             ws_, x, y, [&] { EXPECT_EQ(KDS_IntUtil_Diagr2D_DrawInput(d_, flags), 0); })) {
      if (KDS_IntUtil_Diagr2D_InterpPick(1, candidates, f, static_cast<int32_t>(names.size()),
                                         names.data(), &s) == 1) {
        break;
      }
    }
    return s;
  };
  // Five bits, 20 to 24, for the five kinds of parts. Clearing one, as the markers case does,
  // leaves out just that kind.
  constexpr int32_t all = 0x1F00000;
  struct Case {
    // The points are chosen so that a single part lies under each: (150, 45) is within the arrow
    // just below its tip, and (140, 100) is on the axis, well away from the marker at (100, 60).
    int x, y;
    int32_t flags, elemClass, key;
  } cases[] = {
      {100, 150, all, KDS_DIAGR2D_LINE, 7},
      {40, 40, all, KDS_DIAGR2D_AREA, 8},
      {150, 45, all, KDS_DIAGR2D_ARROW, 9},
      {140, 100, all, KDS_DIAGR2D_AXIS, 6},
      {100, 60, all, KDS_DIAGR2D_MARKER, 5},
      {100, 60, KDS_PICK_DIAGR2D_MARKERS, KDS_DIAGR2D_MARKER, 5},
      {100, 60, all & ~KDS_PICK_DIAGR2D_MARKERS, -2, -2},
      {140, 100, KDS_PICK_DIAGR2D_LINES, -2, -2},  // an axis hit, but only lines asked
      {40, 40, KDS_PICK_DIAGR2D_LINES | KDS_PICK_DIAGR2D_AXES, -2, -2},
      {100, 180, all, -2, -2},  // nothing there
  };
  for (const Case& c : cases) {
    const KDS_Diagr2DSelection s = pick(c.x, c.y, c.flags);
    EXPECT_EQ(s.elemClass, c.elemClass) << c.x << "," << c.y;
    EXPECT_EQ(s.elemKey, c.key) << c.x << "," << c.y;
    // Without an accepted hit the diagram was never filled in, so it is compared only for real
    // classes.
    if (c.elemClass >= 0) {
      EXPECT_EQ(s.diagram, d_);
    }
  }
  // A slot that holds nothing gives class 5 and key -1; a candidate that is
  // no diagram gives 25.
  uint32_t n[6];
  ASSERT_EQ(KDS_IntUtil_Diagr2D_SelectNames(d_, n), 0);
  // A name stack built by hand instead of coming from a selection. The diagram holds one element
  // of each kind, so slot 3 is empty.
  const uint32_t stack[3] = {n[0], n[1], 3};
  const int32_t f[1] = {all};
  KDS_Diagr2DSelection s{};
  ASSERT_EQ(KDS_IntUtil_Diagr2D_InterpPick(1, candidates, f, 3, stack, &s), 1);
  EXPECT_EQ(s.elemClass, KDS_DIAGR2D_NONE);
  EXPECT_EQ(s.elemKey, -1);
  // With only two names the stack ends before the slot, so it is not a hit and gives 0.
  EXPECT_EQ(KDS_IntUtil_Diagr2D_InterpPick(1, candidates, f, 2, stack, &s), 0);
  int notADiagram = 0;
  void* wrong[1] = {&notADiagram};
  EXPECT_EQ(KDS_IntUtil_Diagr2D_InterpPick(1, wrong, f, 3, stack, &s), KDS_ERR_INVALID_ID);
}

}  // namespace KORVEL_UNITY_ID
