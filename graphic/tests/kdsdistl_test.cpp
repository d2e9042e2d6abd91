// Distance lines: labels and their places against hand-computed values,
// groups, and the drawn line, markers and label by their pixels.
#include "graphic/kdsdistl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "graphic/kdserror.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::Rgba;

class KdsDistanceLine : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is pixel (100 + x, 100 + y).
    ws_ = open3D(200, 200, 100, &win_);
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
};

TEST_F(KdsDistanceLine, LabelsAndTheirPlaces) {
  const float o[3] = {0, 0, 0}, b[3] = {300, 400, 0}, p[3] = {10, 20, 30}, up[3] = {0, 0, 100};
  struct Case {
    int32_t type;
    const float* a;
    const float* b;
    const float* offset;
    double shift;
    const char* label;
    const char* text;
    float x, y, z;
  } cases[] = {
      {0, o, b, nullptr, 0, nullptr, "500.0mm", 150, 200, 0},
      {0, o, b, nullptr, 0, "Hip", "Hip = 500.0mm", 150, 200, 0},
      {0, o, b, up, 10, "", " = 500.0mm", 150, 200, 10},  // an empty label at creation counts
      {1, o, b, up, 10, nullptr, "500.0mm", 150, 200, 110},
      {1, o, b, up, 0, "Hip", "Hip = 500.0mm", 150, 200, 100},
      {2, p, p, up, 10, "Knee", "Knee", 10, 20, 40},
      {2, p, p, nullptr, 10, nullptr, "", 10, 20, 30},
  };
  for (const Case& c : cases) {
    KDS_DistanceLineHandle h = nullptr;
    ASSERT_EQ(KDS_DistanceLine_Create(c.type, 0, c.a, 0, c.b, c.offset, c.shift, c.label, &h), 0);
    char text[50];
    float at[3];
    ASSERT_EQ(KDS_IntUtil_DistanceLine_InqLabel(h, text, at), 0);
    EXPECT_STREQ(text, c.text) << c.type;
    EXPECT_FLOAT_EQ(at[0], c.x) << c.text;
    EXPECT_FLOAT_EQ(at[1], c.y) << c.text;
    EXPECT_FLOAT_EQ(at[2], c.z) << c.text;
    ASSERT_EQ(KDS_DistanceLine_Delete(&h), 0);
    EXPECT_EQ(h, nullptr);
  }
  // A long name is cut to the label buffer of 50 bytes.
  const std::string name(60, 'n');
  KDS_DistanceLineHandle h = nullptr;
  ASSERT_EQ(KDS_DistanceLine_Create(2, 0, p, 0, p, nullptr, 0, name.c_str(), &h), 0);
  char text[50];
  ASSERT_EQ(KDS_IntUtil_DistanceLine_InqLabel(h, text, nullptr), 0);
  EXPECT_EQ(std::string(text), name.substr(0, 49));
  // A type outside 0..2 creates nothing.
  KDS_DistanceLineHandle bad = h;
  EXPECT_EQ(KDS_DistanceLine_Create(3, 0, o, 0, b, nullptr, 0, nullptr, &bad),
            KDS_ERR_INVALID_DATA);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(KDS_DistanceLine_Create(-1, 0, o, 0, b, nullptr, 0, nullptr, &bad),
            KDS_ERR_INVALID_DATA);
}

TEST_F(KdsDistanceLine, UpdatesColoursAndHandles) {
  const float a[3] = {0, 0, 0}, b[3] = {300, 400, 0}, c[3] = {0, 40, 0};
  KDS_DistanceLineHandle h = nullptr;
  ASSERT_EQ(KDS_DistanceLine_Create(0, 0, a, 0, b, nullptr, 0, "Hip", &h), 0);
  EXPECT_EQ(KDS_IntUtil_DistanceLine_BuildCount(h), 1);
  ASSERT_EQ(KDS_DistanceLine_Update(h, a, b, "Hip"), 0);  // equal text, other pointer
  EXPECT_EQ(KDS_IntUtil_DistanceLine_BuildCount(h), 1);
  ASSERT_EQ(KDS_DistanceLine_Update(h, a, c, "Hip"), 0);
  EXPECT_EQ(KDS_IntUtil_DistanceLine_BuildCount(h), 2);
  ASSERT_EQ(KDS_DistanceLine_Update(h, a, c, ""), 0);  // empty: no label
  char text[50];
  KDS_IntUtil_DistanceLine_InqLabel(h, text, nullptr);
  EXPECT_STREQ(text, "40.0mm");
  ASSERT_EQ(KDS_DistanceLine_Update(h, a, c, nullptr), 0);
  EXPECT_EQ(KDS_IntUtil_DistanceLine_BuildCount(h), 3);
  const ColorMaterial* colour = nullptr;
  ASSERT_EQ(KDS_DistanceLine_GetColour(h, &colour), 0);
  float r, g, bl;
  ASSERT_EQ(CM_GetRGB(colour, &r, &g, &bl), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 0);  // magenta
  ASSERT_EQ(KDS_DistanceLine_Colour(h, CM_GetConstColor(CE_CYAN)), 0);
  ASSERT_EQ(CM_GetRGB(colour, &r, &g, &bl), 0);
  EXPECT_EQ(r, 0);
  KDS_DistanceLineHandle old = h;
  ASSERT_EQ(KDS_DistanceLine_Delete(&h), 0);
  EXPECT_EQ(KDS_DistanceLine_Exist(old), 0);
  EXPECT_EQ(KDS_DistanceLine_Update(old, a, b, nullptr), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_DistanceLine_Delete(&old), KDS_ERR_INVALID_ID);
}

TEST_F(KdsDistanceLine, GroupsMarkersAndLabelInPixels) {
  const float a[3] = {-60, 0, 0}, b[3] = {60, 0, 0};
  EXPECT_EQ(KDS_DistanceLine_Display(ws_, 0), 0);  // no list yet: no entry
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  KDS_DistanceLineHandle h = nullptr;
  ASSERT_EQ(KDS_DistanceLine_Create(0, 1, a, 0, b, nullptr, 0, nullptr, &h), 0);
  EXPECT_EQ(KDS_DistanceLine_Display(ws_, 1), 0);  // group 1 has no list
  EXPECT_EQ(KDS_DistanceLine_Display(ws_, 2), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  ASSERT_EQ(KDS_DistanceLine_Display(ws_, 0), 0);
  ASSERT_EQ(KDS_DistanceLine_Display(ws_, 0), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  EXPECT_EQ(KDS_DistanceLine_Display(nullptr, 0), KDS_ERR_INVALID_ID);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  const Picture p = front(win_);
  const Rgba white{255, 255, 255, 255}, yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255};
  auto any = [&](int x0, int x1, int y0, int y1, const Rgba& c) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += p.at(x, y) == c;
    }
    return n;
  };
  // The start flag chose the white star at A, the clear end flag the yellow
  // plus at B; their vertical arms stand above and below the line.
  EXPECT_GT(any(39, 42, 104, 110, white), 0);
  EXPECT_GT(any(39, 42, 90, 96, white), 0);
  EXPECT_EQ(any(150, 170, 90, 110, white), 0);
  EXPECT_GT(any(159, 162, 104, 114, yellow), 0);
  EXPECT_EQ(any(30, 50, 90, 110, yellow), 0);
  // The dash-dot line and the magenta label "120.0mm" above its middle.
  EXPECT_GT(any(45, 155, 99, 102, magenta), 30);
  EXPECT_LT(any(45, 155, 99, 102, magenta), 110);
  EXPECT_GT(any(75, 125, 102, 120, magenta), 10);
  // Group 1 now gets its list with a line whose two flags are set.
  KDS_DistanceLineHandle both = nullptr;
  ASSERT_EQ(KDS_DistanceLine_Create(0, 1, a, 1, b, nullptr, 0, nullptr, &both), 0);
  ASSERT_EQ(KDS_DistanceLine_Display(ws_, 1), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 2);
  ASSERT_EQ(KDS_DistanceLine_UnDisplay(ws_, 0), 0);
  ASSERT_EQ(KDS_DistanceLine_UnDisplay(ws_, 2), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
}

}  // namespace KORVEL_UNITY_ID
