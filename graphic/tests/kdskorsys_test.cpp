// Coordinate systems: arrow heads and labels in feedback mode against the
// view orientation, the list compiled per workstation and view, the display
// entries, and picks of the axes in selection mode.
#include "graphic/kdskorsys.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Drawn;
using Point = std::array<float, 3>;

class KdsKorSys : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is pixel (300 + x, 300 + y); the depth
    // range takes in the z axis.
    ws_ = open(KDS_WORKST_3D, 600, 600, &win_);
    KDS_ViewData3D d = korvel_test::FrontView(300, 600, 600);
    d.projRefPoint[2] = 1000;
    d.frontPlaneDist = 500;
    d.backPlaneDist = -500;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
  }
  Drawn drawn(KDS_KorSys k) {
    EXPECT_EQ(KDS_IntUtil_KorSys_Compute(k, ws_), KDS_OK);
    return korvel_test::Feedback(ws_, [&] { glCallList(k->list); });
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
};

// The distinct window (x, y) corners of the arrow heads (polygons away from
// the origin marker), rounded to 0.01 pixel.
std::set<std::pair<long, long>> Heads(const Drawn& d) {
  std::set<std::pair<long, long>> out;
  for (const auto& poly : d.polygons) {
    for (const Point& p : poly) {
      if (std::hypot(p[0] - 300, p[1] - 300) < 20) continue;
      out.insert({std::lround(p[0] * 100), std::lround(p[1] * 100)});
    }
  }
  return out;
}
std::set<std::pair<long, long>> Pixels(std::vector<std::pair<double, double>> v) {
  std::set<std::pair<long, long>> out;
  for (auto& p : v) out.insert({std::lround(p.first * 100), std::lround(p.second * 100)});
  return out;
}

TEST_F(KdsKorSys, WorldAxesHeadsAndLabels) {
  KDS_KorSys k = nullptr;
  ASSERT_EQ(KDS_KorSys_Create_WorldKS(&k), KDS_OK);
  ASSERT_EQ(KDS_KorSys_Display(k, ws_), KDS_OK);
  const Drawn d = drawn(k);
  // x head (200, 0, 0), (185, ±5, 0); y head turned by 90 degrees; the z
  // axis points at the viewer and gets none.
  EXPECT_EQ(Heads(d),
            Pixels({{500, 300}, {485, 305}, {485, 295}, {300, 500}, {295, 485}, {305, 485}}));
  ASSERT_EQ(d.bitmaps.size(), 3u);  // "x", "y", "z"
  // Labels 5 beyond the tips along the axis as seen; z to the right of its
  // tip (at the origin of the screen).
  const std::vector<std::pair<float, float>> want = {{505, 300}, {300, 505}, {305, 300}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(d.bitmaps[i][0], want[i].first, 0.01) << i;
    EXPECT_NEAR(d.bitmaps[i][1], want[i].second, 0.01) << i;
  }
  // Three axis lines from the origin.
  int axes = 0;
  for (const auto& l : d.lines) {
    if (std::hypot(l[0][0] - 300, l[0][1] - 300) < 0.01 &&
        (std::hypot(l[1][0] - 500, l[1][1] - 300) < 0.01 ||
         std::hypot(l[1][0] - 300, l[1][1] - 500) < 0.01)) {
      ++axes;
    }
  }
  EXPECT_EQ(axes, 2);  // the z axis is a point on the screen

  // An unlabelled axis pointing at the viewer draws neither head nor label;
  // the y label removed, the others kept.
  ASSERT_EQ(KDS_KorSys_SetAxisLabels(k, "X", nullptr, "Z", 0), KDS_OK);
  EXPECT_EQ(k->labels[1], nullptr);
  EXPECT_STREQ(k->labels[0], "X");
  EXPECT_STREQ(k->labels[2], "Z");
  const Drawn relabelled = drawn(k);
  EXPECT_EQ(relabelled.bitmaps.size(), 2u);
  ASSERT_EQ(KDS_KorSys_SetAxisLabels(k, nullptr, nullptr, nullptr, 0), KDS_OK);
  EXPECT_TRUE(drawn(k).bitmaps.empty());
  EXPECT_EQ(Heads(drawn(k)).size(), 6u);
  ASSERT_EQ(KDS_KorSys_Delete(&k), KDS_OK);
  EXPECT_EQ(k, nullptr);
}

TEST_F(KdsKorSys, TurnedViewAndAxisLength) {
  // A system at (10, 20, 0) with x along (-1, -1, 0) (unnormalised lengths
  // are kept) and the axis length 100.
  const float o[3] = {10, 20, 0}, x[3] = {-1, -1, 0}, y[3] = {0, -2, 0}, z[3] = {0, 0, 1};
  KDS_KorSys k = nullptr;
  ASSERT_EQ(KDS_KorSys_Create_OrthoKS(o, x, y, z, &k), KDS_OK);
  ASSERT_EQ(KDS_KorSys_Display(k, ws_), KDS_OK);
  EXPECT_EQ(KDS_KorSys_SetAxisLength(k, 0.5), KDS_ERR_INVALID_DATA);
  EXPECT_FLOAT_EQ(k->length, 200);
  ASSERT_EQ(KDS_KorSys_SetAxisLength(k, 1.0), KDS_OK);
  ASSERT_EQ(KDS_KorSys_SetAxisLength(k, 100), KDS_OK);
  const Drawn d = drawn(k);
  // x tip (−90, −80); its head points along (−1, −1)/√2, 7.5 long, 5 wide.
  const double c = std::sqrt(0.5);
  const double tx = 300 - 90, ty = 300 - 80;
  const double bx = tx + 7.5 * c, by = ty + 7.5 * c;
  // y tip (10, −180): a head 7.5 long pointing down.
  EXPECT_EQ(Heads(d), Pixels({{tx, ty},
                              {bx - 2.5 * c, by + 2.5 * c},
                              {bx + 2.5 * c, by - 2.5 * c},
                              {310, 120},
                              {312.5, 127.5},
                              {307.5, 127.5}}));
  EXPECT_EQ(KDS_KorSys_SetAxisLength(nullptr, 10), KDS_ERR_INVALID_ID);
}

TEST_F(KdsKorSys, CompiledPerWorkstationAndView) {
  KDS_KorSys k = nullptr;
  ASSERT_EQ(KDS_KorSys_Create_WorldKS(&k), KDS_OK);
  const int32_t before = KDS_IntUtil_Workst_NumGroups(ws_);
  ASSERT_EQ(KDS_KorSys_Display(k, ws_), KDS_OK);
  ASSERT_EQ(KDS_KorSys_Display(k, ws_), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before + 1);
  EXPECT_EQ(KDS_KorSys_IsDisplayed(k, ws_), 1);

  // The render loop compiles the list for the workstation it draws.
  EXPECT_EQ(k->computedFor, nullptr);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  EXPECT_EQ(k->computedFor, ws_);
  const korvel_test::Picture p = korvel_test::ReadPicture(win_, KGL_FRONT);
  auto near = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const korvel_test::Rgba c = p.at(x + dx, y + dy);
        if (c[0] == r && c[1] == g && c[2] == b) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(near(400, 300, 255, 0, 0));  // on the x axis
  EXPECT_TRUE(near(300, 400, 0, 255, 0));  // on the y axis
  // An unchanged orientation keeps the list, a changed one recompiles.
  KDS_ViewKorsys same{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, 8, 9}};
  ASSERT_EQ(KDS_IntUtil_KorSys_SetViewKorsys(ws_, &same), KDS_OK);
  EXPECT_EQ(k->computedFor, ws_);
  KDS_ViewKorsys turned{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
  ASSERT_EQ(KDS_IntUtil_KorSys_SetViewKorsys(ws_, &turned), KDS_OK);
  EXPECT_EQ(k->computedFor, nullptr);
  // Drawn for the turned view, the x head points up the screen's x.
  const Drawn d = drawn(k);
  EXPECT_TRUE(Heads(d).count({50000, 30000}));
  EXPECT_TRUE(Heads(d).count({48500, 29500}) || Heads(d).count({48500, 30500}));
  // A label change also recompiles; so does a second workstation.
  ASSERT_EQ(KDS_KorSys_SetAxisLabels(k, "a", "b", "c", 1), KDS_OK);
  EXPECT_EQ(k->computedFor, nullptr);
  KDS_Workst other = open3D(100, 100, 300);
  EXPECT_EQ(KDS_IntUtil_KorSys_Compute(k, other), KDS_ERR_INVALID_ID);
  ASSERT_EQ(KDS_KorSys_Display(k, other), KDS_OK);
  ASSERT_EQ(KDS_IntUtil_KorSys_Compute(k, other), KDS_OK);
  EXPECT_EQ(k->computedFor, other);

  ASSERT_EQ(KDS_KorSys_UnDisplay(k, ws_), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), before);
  EXPECT_EQ(KDS_KorSys_IsDisplayed(k, ws_), 0);
  EXPECT_EQ(KDS_KorSys_UnDisplay(k, ws_), KDS_OK);
  int32_t man = 0;
  ASSERT_EQ(KDS_KorSys_GetAttachedManikin(k, &man), KDS_OK);
  EXPECT_EQ(man, -1);
  ASSERT_EQ(KDS_KorSys_AttachManikin(k, 4), KDS_OK);
  ASSERT_EQ(KDS_KorSys_GetAttachedManikin(k, &man), KDS_OK);
  EXPECT_EQ(man, 4);
  // The end removes what is still shown.
}

TEST_F(KdsKorSys, PicksOfTheAxes) {
  KDS_KorSys k = nullptr;
  ASSERT_EQ(KDS_KorSys_Create_WorldKS(&k), KDS_OK);
  ASSERT_EQ(KDS_KorSys_Display(k, ws_), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);  // the marker sized, the list compiled
  auto interpret = [&](int x, int y, int32_t flags, KDS_HandleSelection* out) {
    int accepted = 0;
    for (const auto& names :
         korvel_test::Pick(ws_, x, y, [&] { KDS_IntUtil_KorSys_DrawInput(k, flags); })) {
      KDS_HandleSelection s{};
      if (KDS_IntUtil_KorSys_InterpPick(1, &k, &flags, static_cast<int32_t>(names.size()),
                                        names.data(), &s) == 1) {
        ++accepted;
        *out = s;
      }
    }
    return accepted;
  };
  KDS_HandleSelection s{};
  EXPECT_EQ(interpret(400, 300, KDS_KORSYS_PICK_AXES, &s), 1);
  EXPECT_EQ(s.handle, k);
  EXPECT_EQ(s.second, 1);
  EXPECT_EQ(interpret(300, 450, KDS_KORSYS_PICK_AXES, &s), 1);
  EXPECT_EQ(s.second, 2);
  // At the origin the marker is hit too, under its own name: that hit is
  // refused.
  int markerHits = 0;
  for (const auto& names : korvel_test::Pick(
           ws_, 300, 300, [&] { KDS_IntUtil_KorSys_DrawInput(k, KDS_KORSYS_PICK_AXES); })) {
    if (std::find(names.begin(), names.end(), k->names[0]) == names.end()) continue;
    ++markerHits;
    const int32_t flags = KDS_KORSYS_PICK_AXES;
    KDS_HandleSelection t{};
    EXPECT_EQ(KDS_IntUtil_KorSys_InterpPick(1, &k, &flags, static_cast<int32_t>(names.size()),
                                            names.data(), &t),
              0);
  }
  EXPECT_EQ(markerHits, 1);
  // Without the flag nothing is drawn or accepted.
  EXPECT_EQ(interpret(400, 300, 0, &s), 0);

  // Name stacks built by hand.
  const uint32_t kind = KDS_IntUtil_KorSys_SelectionName();
  const int32_t flags = KDS_KORSYS_PICK_AXES;
  struct Case {
    std::vector<uint32_t> names;
    int32_t want;
  } cases[] = {{{0xFFFFFFFF, kind, k->names[0]}, 0},
               {{0xFFFFFFFF, kind, k->names[3]}, 1},
               {{0xFFFFFFFF, kind}, 0},
               {{0xFFFFFFFF, kind + 1, k->names[1]}, 0}};
  for (const Case& c : cases) {
    KDS_HandleSelection t{};
    EXPECT_EQ(KDS_IntUtil_KorSys_InterpPick(1, &k, &flags, static_cast<int32_t>(c.names.size()),
                                            c.names.data(), &t),
              c.want);
  }
  KDS_KorSys gone = reinterpret_cast<KDS_KorSys>(&s);
  KDS_HandleSelection t{};
  EXPECT_EQ(KDS_IntUtil_KorSys_InterpPick(1, &gone, &flags, 3, cases[1].names.data(), &t),
            KDS_ERR_INVALID_ID);
}

}  // namespace KORVEL_UNITY_ID
