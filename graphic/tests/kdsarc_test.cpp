// Animated and joint-angle arcs: labels and their places, the drawn arc in
// feedback mode against the circle's formula, boxes, group lists per
// workstation, and the picking of animated arcs by their curve.
#include "graphic/kdsarc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "graphic/kdserror.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

KDS_CircleDef Circle(double r, double start, double end) {
  KDS_CircleDef c{};
  c.radius = r;
  c.start = start;
  c.end = end;
  c.axis1[0] = 1;
  c.axis2[1] = 1;
  return c;
}

class KdsArc : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is window (100 + x, 100 + y).
    ws_ = open3D(200, 200, 100);
  }
  KDS_Workst ws_ = nullptr;
};

TEST_F(KdsArc, JointAngleLabelsAndTheirPlaces) {
  const float m = static_cast<float>(50 * std::cos(kPi / 4));  // middle of 21 points
  const std::string deg = "\xB0";
  struct Case {
    int32_t category, direction, labelPosition;
    const char* name;
    double current, end;
    std::string text;
    float x, y, z;
  } cases[] = {
      {1, 0, 0, nullptr, 0, kPi / 2, "90.0", m + 5, m + 5, 5},
      {1, 0, 0, "Knee", 0, kPi / 2, "90.0", m + 5, m + 5, 5},  // the name only for 3 and 4
      {3, 0, 0, "Knee", 0, kPi / 2, "Knee = 90.0" + deg, m + 1, m + 1, 1},
      {3, 0, 0, nullptr, 0, kPi / 2, "90.0" + deg, m + 1, m + 1, 1},
      {1, 1, 0, nullptr, 0, kPi / 2, "-90.0", m + 5, m + 5, 5},
      {1, 0, 1, nullptr, 0, kPi / 2, "90.0", 55, 5, 5},
      {1, 0, 2, nullptr, 0, kPi / 2, "90.0", 5, 55, 5},
      {1, 0, 3, nullptr, -0.5, kPi / 2, "-28.6", 55, 5, 5},  // before the start: first point
      {1, 0, 3, nullptr, 2.0, kPi / 2, "114.6", 5, 55, 5},   // beyond the end: last point
      {1, 0, 3, nullptr, 0, 0, "0.0", 55, 5, 5},             // no sweep: the first point
  };
  for (const Case& c : cases) {
    const KDS_CircleDef circle = Circle(50, 0, c.end);
    KDS_Arc3DHandle h = nullptr;
    ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &circle, c.category, c.direction,
                               c.labelPosition, c.name, c.current, &h),
              0);
    int32_t count = 0;
    char texts[3][50];
    float at[3][3];
    ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(h, &count, texts, at), 0);
    ASSERT_EQ(count, 1) << c.text;
    EXPECT_EQ(texts[0], c.text);
    EXPECT_NEAR(at[0][0], c.x, 1e-4) << c.text;
    EXPECT_NEAR(at[0][1], c.y, 1e-4) << c.text;
    EXPECT_NEAR(at[0][2], c.z, 1e-4) << c.text;
    ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);
    EXPECT_EQ(h, nullptr);
  }
}

TEST_F(KdsArc, LimitLabelsLegsAndCutNames) {
  const KDS_CircleDef quarter = Circle(50, 0, kPi / 2);
  KDS_Arc3DHandle h = nullptr;
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &quarter, 4, 0, 0, "Knee", 0, &h), 0);
  int32_t count = 0;
  char texts[3][50];
  float at[3][3];
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(h, &count, texts, at), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(texts[1], "Knee(min) = 0.0\xB0");
  EXPECT_STREQ(texts[2], "Knee(max) = 90.0\xB0");
  // Halfway along the lengthened legs, offset by radius × 0.02.
  EXPECT_NEAR(at[1][0], 53.3f / 2 + 1, 1e-3);
  EXPECT_NEAR(at[1][1], 1, 1e-3);
  EXPECT_NEAR(at[2][0], 1, 1e-3);
  EXPECT_NEAR(at[2][1], 53.3f / 2 + 1, 1e-3);
  // The legs reach 6.6 % beyond the arc; the box holds them.
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqBox(h, &box), 0);
  EXPECT_NEAR(box.xmax, 53.3, 1e-3);
  EXPECT_NEAR(box.ymax, 53.3, 1e-3);
  EXPECT_NEAR(box.xmin, 0, 1e-6);
  ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);

  // Without a name; and start and end less than 0.1° apart: no limit labels.
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &quarter, 4, 0, 0, nullptr, 0, &h), 0);
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(h, &count, texts, at), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(texts[1], "min = 0.0\xB0");
  EXPECT_STREQ(texts[2], "max = 90.0\xB0");
  ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);
  const KDS_CircleDef tiny = Circle(50, 0, 0.0015);  // 0.086°
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &tiny, 4, 0, 0, "Knee", 0, &h), 0);
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(h, &count, texts, at), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);

  // Categories below 3 keep their legs at the radius.
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &quarter, 2, 0, 0, "Knee", 0, &h), 0);
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqBox(h, &box), 0);
  EXPECT_NEAR(box.xmax, 50, 1e-4);
  ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);

  // A long name is cut to the 50-byte label buffer.
  const std::string name(60, 'n');
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &quarter, 4, 0, 0, name.c_str(), 0, &h),
            0);
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(h, &count, texts, at), 0);
  EXPECT_EQ(std::string(texts[0]), name.substr(0, 49));
  EXPECT_EQ(std::string(texts[1]), name.substr(0, 49));
  ASSERT_EQ(KDS_Arc3D_Delete(&h), 0);
}

TEST_F(KdsArc, CategoriesOutsideTheFiveAreRefused) {
  const KDS_CircleDef quarter = Circle(50, 0, kPi / 2);
  for (int32_t bad : {-1, 5}) {
    KDS_Arc3DHandle h = reinterpret_cast<KDS_Arc3DHandle>(&bad);
    EXPECT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &quarter, bad, 0, 0, nullptr, 0, &h),
              KDS_ERR_INVALID_DATA);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(KDS_Arc3D_Display(ws_, bad), KDS_ERR_INVALID_DATA);
    EXPECT_EQ(KDS_Arc3D_UnDisplay(ws_, bad), KDS_ERR_INVALID_DATA);
    EXPECT_EQ(KDS_IntUtil_Arc3D_GroupList(bad), 0u);
  }
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  int32_t empty = 0;
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_Arc3D_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 1);
}

TEST_F(KdsArc, JointAngleCategoriesPerWorkstation) {
  const KDS_CircleDef small = Circle(50, 0, kPi / 2);
  KDS_CircleDef far = Circle(20, 0, kPi);
  far.centre[0] = -80;
  KDS_Arc3DHandle a = nullptr, b = nullptr;
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &small, 3, 0, 0, "Knee", 0, &a), 0);
  ASSERT_EQ(KDS_Arc3D_Create(CM_GetConstColor(CE_GREEN), &far, 1, 0, 0, nullptr, 0, &b), 0);
  ASSERT_EQ(KDS_Arc3D_Display(ws_, 3), 0);
  ASSERT_EQ(KDS_Arc3D_Display(ws_, 3), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  EXPECT_EQ(KDS_Arc3D_IsDisplayed(a, ws_), 1);
  EXPECT_EQ(KDS_Arc3D_IsDisplayed(b, ws_), 0);
  int32_t empty = 1;
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_Arc3D_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 0);
  EXPECT_NEAR(box.xmin, 0, 1e-5);  // only category 3 is shown
  EXPECT_NEAR(box.xmax, 53.3, 1e-3);

  // The label with its degree sign is printed character by character at its
  // place: the first character at the middle arc point + 1.
  const auto d = korvel_test::Feedback(ws_, [] { glCallList(KDS_IntUtil_Arc3D_GroupList(3)); });
  ASSERT_EQ(d.bitmaps.size(), std::strlen("Knee = 90.0\xB0"));
  const float m = static_cast<float>(50 * std::cos(kPi / 4));
  EXPECT_NEAR(d.bitmaps[0][0], 100 + m + 1, 1e-3);
  EXPECT_NEAR(d.bitmaps[0][1], 100 + m + 1, 1e-3);
  // The legs first, each from the centre to 6.6 % beyond the arc.
  ASSERT_GE(d.lines.size(), 2u);
  EXPECT_NEAR(d.lines[0][1][0], 153.3, 1e-3);
  EXPECT_NEAR(d.lines[1][1][1], 153.3, 1e-3);

  ASSERT_EQ(KDS_Arc3D_Display(ws_, 1), 0);
  ASSERT_EQ(KDS_Arc3D_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_NEAR(box.xmin, -100, 1e-4);
  ASSERT_EQ(KDS_Arc3D_UnDisplay(ws_, 3), 0);
  ASSERT_EQ(KDS_Arc3D_UnDisplay(ws_, 3), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  // Update keeps category, label style and name, with the new circle.
  const KDS_CircleDef half = Circle(50, 0, kPi);
  ASSERT_EQ(KDS_Arc3D_Update(a, &half), 0);
  char texts[3][50];
  int32_t count = 0;
  ASSERT_EQ(KDS_IntUtil_Arc3D_InqLabels(a, &count, texts, nullptr), 0);
  EXPECT_STREQ(texts[0], "Knee = 180.0\xB0");
  KDS_Arc3DHandle old = a;
  ASSERT_EQ(KDS_Arc3D_Delete(&a), 0);
  EXPECT_EQ(KDS_Arc3D_Exist(old), 0);
  EXPECT_EQ(KDS_Arc3D_Update(old, &half), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Arc3D_Delete(&old), KDS_ERR_INVALID_ID);
  ASSERT_EQ(KDS_Arc3D_Delete(&b), 0);
  ASSERT_EQ(KDS_Arc3D_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 1);
}

TEST_F(KdsArc, AnimatedArcPointsFollowTheCircle) {
  KDS_CircleDef circles[2] = {Circle(80, 0.3, 2.5), Circle(30, 5.5, 0.5)};  // the second wraps
  circles[0].centre[0] = 10;
  circles[0].centre[1] = -5;
  circles[0].axis1[0] = 2;  // the axes are normalised before use
  circles[0].axis2[1] = 3;
  for (const KDS_CircleDef& c : circles) {
    const double apex[3] = {c.centre[0], c.centre[1], 0};
    const double current = c.start + 0.2;
    KDS_AnimArcHandle h = nullptr;
    ASSERT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c, apex, current, &h), 0);
    const uint32_t list = KDS_IntUtil_AnimArc_List(h);
    const auto d = korvel_test::Feedback(
        ws_, [list] { glCallList(list); }, GL_3D_COLOR);
    const int32_t n = KDS_IntUtil_NumPointsOfCircle(&c);
    ASSERT_EQ(d.lines.size(), static_cast<size_t>(n - 1 + 3));
    const double end = c.end < c.start ? c.end + 2 * kPi : c.end;
    auto at = [&](double t) {
      return std::array<double, 2>{100 + c.centre[0] + c.radius * std::cos(t),
                                   100 + c.centre[1] + c.radius * std::sin(t)};
    };
    for (int32_t i = 0; i + 1 < n; ++i) {
      const auto p = at(c.start + (end - c.start) * i / (n - 1));
      const auto q = at(c.start + (end - c.start) * (i + 1) / (n - 1));
      EXPECT_NEAR(d.lines[2 + i][0][0], p[0], 2e-3) << i;
      EXPECT_NEAR(d.lines[2 + i][0][1], p[1], 2e-3) << i;
      EXPECT_NEAR(d.lines[2 + i][1][0], q[0], 2e-3) << i;
      EXPECT_NEAR(d.lines[2 + i][1][1], q[1], 2e-3) << i;
    }
    // Legs from the apex to both ends in the arc's colour, then the red one
    // to the current angle.
    EXPECT_NEAR(d.lines[0][1][0], at(c.start)[0], 2e-3);
    EXPECT_NEAR(d.lines[1][1][1], at(end)[1], 2e-3);
    EXPECT_NEAR(d.lines[n + 1][1][0], at(current)[0], 2e-3);
    EXPECT_NEAR(d.lines[n + 1][1][1], at(current)[1], 2e-3);
    EXPECT_EQ(d.lineColours[0], (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(d.lineColours[n + 1], (std::array<float, 4>{1, 0, 0, 1}));
    ASSERT_EQ(KDS_AnimArc_Delete(&h), 0);
  }
}

TEST_F(KdsArc, AnimatedArcsGroupBoxAndRefusedCircles) {
  int32_t empty = 0;
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_AnimArc_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(box.xmin, 1.0e20f);
  EXPECT_EQ(box.xmax, -1.0e20f);
  const KDS_CircleDef c = Circle(50, 0, kPi / 2);
  const double apex[3] = {0, 0, 0};
  KDS_AnimArcHandle a = nullptr, b = nullptr;
  ASSERT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c, apex, 0.5, &a), 0);
  EXPECT_EQ(KDS_IntUtil_AnimArc_Number(a), 1);
  // The kind is not shown on the workstation yet.
  ASSERT_EQ(KDS_AnimArc_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(KDS_AnimArc_IsDisplayed(a, ws_), 0);
  ASSERT_EQ(KDS_AnimArc_Display(ws_), 0);
  ASSERT_EQ(KDS_AnimArc_Display(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  EXPECT_EQ(KDS_AnimArc_IsDisplayed(a, ws_), 1);
  const double apex2[3] = {-70, 0, 0};
  ASSERT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c, apex2, 0.5, &b), 0);
  ASSERT_EQ(KDS_AnimArc_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 0);
  EXPECT_FLOAT_EQ(box.xmin, -70);
  EXPECT_FLOAT_EQ(box.xmax, 50);
  EXPECT_FLOAT_EQ(box.ymax, 50);

  // A circle with a degenerate axis: Create makes nothing, Update keeps the
  // old drawing and empties the box.
  KDS_CircleDef flat = c;
  flat.axis2[1] = 0;
  KDS_AnimArcHandle bad = nullptr;
  EXPECT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &flat, apex, 0, &bad),
            KDS_ERR_VECTOR_INVALID);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(KDS_AnimArc_Update(b, &flat, apex, 0), KDS_ERR_VECTOR_INVALID);
  ASSERT_EQ(KDS_IntUtil_AnimArc_InqBox(b, &box), 0);
  EXPECT_EQ(box.xmin, 1.0e20f);
  const uint32_t group = KDS_IntUtil_AnimArc_GroupList();
  auto lines = [&] {
    return korvel_test::Feedback(ws_, [group] { glCallList(group); }).lines.size();
  };
  const size_t perArc = static_cast<size_t>(KDS_IntUtil_NumPointsOfCircle(&c) - 1 + 3);
  EXPECT_EQ(lines(), 2 * perArc);

  // Deleting the last arc leaves an empty group list, still shown.
  KDS_AnimArcHandle old = a;
  ASSERT_EQ(KDS_AnimArc_Delete(&a), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(KDS_AnimArc_Exist(old), 0);
  EXPECT_EQ(KDS_AnimArc_Update(old, &c, apex, 0), KDS_ERR_INVALID_ID);
  EXPECT_EQ(lines(), perArc);
  ASSERT_EQ(KDS_AnimArc_Delete(&b), 0);
  EXPECT_EQ(lines(), 0u);
  EXPECT_TRUE(glIsList(group));
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  ASSERT_EQ(KDS_AnimArc_GetMinMaxBox(ws_, &empty, &box), 0);
  EXPECT_EQ(empty, 1);
  ASSERT_EQ(KDS_AnimArc_UnDisplay(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  EXPECT_EQ(KDS_AnimArc_UnDisplay(ws_), 0);
}

TEST_F(KdsArc, PicksTheArcCurveNotItsLegs) {
  // Two quarter arcs about different apexes.
  const KDS_CircleDef c = Circle(50, 0, kPi / 2);
  KDS_CircleDef c2 = c;
  c2.centre[0] = -80;
  const double apex[3] = {0, 0, 0}, apex2[3] = {-80, 0, 0};
  KDS_AnimArcHandle a = nullptr, b = nullptr;
  ASSERT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c, apex, 0.3, &a), 0);
  ASSERT_EQ(KDS_AnimArc_Create(CM_GetConstColor(CE_GREEN), &c2, apex2, 0.3, &b), 0);
  void* candidates[2] = {b, a};
  const int32_t all[2] = {KDS_PICK_ANIMARC, KDS_PICK_ANIMARC};
  const int32_t none[2] = {0x100000, 0x100000};
  size_t hitCount = 0;
  auto pick = [&](int x, int y, const int32_t* flags) -> void* {
    const auto hits = korvel_test::Pick(ws_, x, y, [&] {
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(
            KDS_IntUtil_AnimArc_DrawInput(static_cast<KDS_AnimArcHandle>(candidates[i]), flags[i]),
            0);
      }
    });
    hitCount = hits.size();
    void* result = nullptr;
    for (const auto& names : hits) {
      if (KDS_IntUtil_AnimArc_InterpPick(2, candidates, flags, static_cast<int32_t>(names.size()),
                                         names.data(), &result) == 1) {
        return result;
      }
    }
    return nullptr;
  };
  const int mx = 100 + static_cast<int>(std::lround(50 * std::cos(kPi / 4)));
  EXPECT_EQ(pick(mx, mx, all), a);          // the curve of a
  EXPECT_EQ(pick(mx - 80, mx, all), b);     // the curve of b
  EXPECT_EQ(pick(125, 100, all), nullptr);  // the leg of a alone
  EXPECT_EQ(hitCount, 1u);                  // was hit, under the kind's name only
  EXPECT_EQ(pick(mx, mx, none), nullptr);   // the flags do not ask for arcs
  EXPECT_EQ(pick(150, 150, all), nullptr);  // nothing there
  // A hit on a's curve selects nothing when a is not a candidate.
  const uint32_t names[2] = {KDS_IntUtil_AnimArc_SelectName(),
                             static_cast<uint32_t>(KDS_IntUtil_AnimArc_Number(a))};
  void* result = nullptr;
  EXPECT_EQ(KDS_IntUtil_AnimArc_InterpPick(1, candidates, all, 2, names, &result), 0);
  EXPECT_EQ(KDS_IntUtil_AnimArc_InterpPick(2, candidates, all, 1, names, &result), 0);
  EXPECT_EQ(KDS_IntUtil_AnimArc_InterpPick(2, candidates, all, 2, names, &result), 1);
  EXPECT_EQ(result, a);
}

}  // namespace KORVEL_UNITY_ID
