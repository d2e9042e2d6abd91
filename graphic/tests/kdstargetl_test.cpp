// Target lines: the kinds, unchanged updates, the group entry, and the line
// with its markers by their pixels.
#include "graphic/kdstargetl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "graphic/kdserror.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::Rgba;

// Every test starts with an empty 200 by 200 workstation; win_ is kept for reading the pixels
// back.
class KdsTargetLine : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    ws_ = open3D(200, 200, 100, &win_);
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
};

TEST_F(KdsTargetLine, KindsFromCategoryAndSubtype) {
  const float s[3] = {0, 0, 0}, e[3] = {1, 2, 3};
  // A kind of 0 marks a pair that Create must refuse. Subtype 3, for example, gives kind 5 in
  // categories 1 and 2 but is invalid in 0 and 3.
  struct Case {
    int32_t category, subtype, kind;
  } cases[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 1}, {1, 3, 5}, {2, 3, 5},
               {0, 3, 0}, {1, 1, 0}, {2, 0, 0}, {3, 3, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    // The handle starts non-null, so the null check below proves that a refused Create clears it.
    KDS_TargetLineHandle h = reinterpret_cast<KDS_TargetLineHandle>(&cases[0]);
    const int32_t r = KDS_TargetLine_Create(c.category, c.subtype, s, e, &h);
    if (c.kind == 0) {
      EXPECT_EQ(r, KDS_ERR_INVALID_DATA) << c.category << "," << c.subtype;
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(KDS_IntUtil_TargetLine_Kind(h), c.kind);
    ASSERT_EQ(KDS_TargetLine_Delete(&h), 0);
  }
}

TEST_F(KdsTargetLine, UnchangedUpdatesAndTheGroupEntry) {
  const float s[3] = {0, 0, 0}, e[3] = {1, 2, 3}, f[3] = {1, 2, 4};
  EXPECT_EQ(KDS_TargetLine_Display(ws_), 0);  // no group list yet
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  KDS_TargetLineHandle h = nullptr;
  ASSERT_EQ(KDS_TargetLine_Create(0, 0, s, e, &h), 0);
  // Create has built the line once. The same end points leave the count at 1, and moving a single
  // coordinate from 3 to 4 raises it to 2.
  ASSERT_EQ(KDS_TargetLine_Update(h, s, e), 0);
  EXPECT_EQ(KDS_IntUtil_TargetLine_BuildCount(h), 1);
  ASSERT_EQ(KDS_TargetLine_Update(h, s, f), 0);
  EXPECT_EQ(KDS_IntUtil_TargetLine_BuildCount(h), 2);
  ASSERT_EQ(KDS_TargetLine_Display(ws_), 0);
  ASSERT_EQ(KDS_TargetLine_Display(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  // Delete sets h to null, so this copy is needed to check that the old handle is no longer
  // accepted.
  KDS_TargetLineHandle old = h;
  ASSERT_EQ(KDS_TargetLine_Delete(&h), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(KDS_TargetLine_Exist(old), 0);
  EXPECT_EQ(KDS_TargetLine_Update(old, s, e), KDS_ERR_INVALID_ID);
  // The emptied group list draws nothing.
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  EXPECT_EQ(front(win_).count(korvel_test::kDarkBlue), 200 * 200);
  // Deleting the line did not take its group off the workstation; UnDisplay does.
  ASSERT_EQ(KDS_TargetLine_UnDisplay(ws_), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  EXPECT_EQ(KDS_TargetLine_UnDisplay(nullptr), KDS_ERR_INVALID_ID);
}

TEST_F(KdsTargetLine, LineAndMarkersInPixels) {
  const float s[3] = {-60, 0, 0}, e[3] = {60, 0, 0};
  KDS_TargetLineHandle h = nullptr;
  ASSERT_EQ(KDS_TargetLine_Create(1, 3, s, e, &h), 0);
  ASSERT_EQ(KDS_TargetLine_Display(ws_), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), 0);
  const Picture p = front(win_);
  const Rgba white{255, 255, 255, 255}, yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255};
  // Counts the pixels of exactly this colour; x1 and y1 are exclusive.
  auto any = [&](int x0, int x1, int y0, int y1, const Rgba& c) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += p.at(x, y) == c;
    }
    return n;
  };
  // The ends at x = -60 and 60 appear near columns 40 and 160, on about row 100. Each marker is
  // sought above the line, and its colour must be missing around the other end.
  EXPECT_GT(any(39, 42, 104, 114, yellow), 0);  // plus at the start
  EXPECT_EQ(any(150, 175, 85, 115, yellow), 0);
  EXPECT_GT(any(159, 162, 104, 110, white), 0);  // star at the end
  EXPECT_GT(any(165, 170, 104, 110, white), 0);  // its diagonal
  EXPECT_EQ(any(25, 55, 85, 115, white), 0);
  // Dash-dot: magenta with gaps between the markers.
  const int line = any(48, 152, 99, 102, magenta);
  EXPECT_GT(line, 40);
  EXPECT_LT(line, 100);
}

}  // namespace KORVEL_UNITY_ID
