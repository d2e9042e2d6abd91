// The geometry verification and the body point and joint lists on the
// standard Man and the scene's geometry: counts and details against the
// store (the hidden layer left out, groups named), the point tables against
// the kernel's lists and coordinates, the joint table against the kernel's
// angles with blank texts for missing degrees of freedom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/geoverify.h"
#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"

namespace geoverify_test {

class GeoVerifyTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_GeoVerifyReset();
  }
  void TearDown() override {
    KV_GeoVerifyReset();
    KV_ClearUpdateRegistry();
    WorkspaceSceneTest::TearDown();
  }
  std::string Cell(DM_ID t, int r, int c) {
    const char* s = BdmGetStringIdx(t, DMA_content, r, c);
    return s ? s : "";
  }
  int Rows(DM_ID t) { return static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)); }
  static std::string OneDecimal(double v) {
    char t[30];
    StrFromDoubleDP(t, sizeof t, v, 1);
    return t;
  }
  // The generic names of the first n skin points of the Man.
  std::vector<std::string> SkinPointNames(int n) {
    tIDPointList list{};
    EXPECT_EQ(KVS_GetSkinPoints(man_, &list), KVSERR_OK);
    std::vector<std::string> names;
    for (int i = 0; i < list.count && static_cast<int>(names.size()) < n; i += 7) {
      char* name = nullptr;
      if (KVS_MapId2Name(man_, MPM_SKINPOINT, list.ids[i], OF_GENERIC, &name) == KVSERR_OK)
        names.push_back(name);
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_POINTS_AND_IDS);
    return names;
  }
};

// Points: the scene has two, one of them (the group's) moved to the hidden
// layer: the overview counts 1, the details list the other with dashes for
// its missing group; a group member names its group as father and root.
TEST_F(GeoVerifyTest, OverviewAndDetailsLeaveTheHiddenLayerOut) {
  const DM_ID overview = Id("W_KV_GeometryVerification.GB_Overview.TF_Overview");
  const DM_ID details = Id("W_KV_GeometryVerification.GB_Details.TF_Details");
  ASSERT_EQ(KGS_SetLayer(groupPoint_, -99), 0);
  ASSERT_EQ(KV_InitGOOverview(), 0);
  int pointRow = 0, segmentRow = 0;
  for (int r = 2; r <= Rows(overview); ++r) {
    const long type = BdmGetIntegerIdx(overview, DMA_userdata, r, 1);
    long pair[2] = {0, 0}, hidden = 0;
    ASSERT_EQ(KGS_GetNumObjectsOfType(type, pair), 0);
    ASSERT_EQ(KGS_GetNumObjectsOfTypeAndLayer(type, -99, &hidden), 0);
    EXPECT_EQ(Cell(overview, r, 2), std::to_string(pair[1] - hidden)) << type;
    if (type == GT_POINT) pointRow = r;
    if (type == GT_LINE_SEGMENT) segmentRow = r;
  }
  ASSERT_GT(pointRow, 0);
  EXPECT_EQ(Cell(overview, pointRow, 2), "1");
  EXPECT_EQ(Cell(overview, segmentRow, 2), "1");

  ASSERT_EQ(KV_InitGODetails(GT_POINT), 0);
  EXPECT_EQ(Rows(details), 2);
  EXPECT_EQ(Cell(details, 2, 1), "P_Scene");
  EXPECT_EQ(Cell(details, 2, 2), "----");
  EXPECT_EQ(Cell(details, 2, 3), "----");
  // Back on a visible layer the member shows its group.
  ASSERT_EQ(KGS_SetLayer(groupPoint_, 0), 0);
  ASSERT_EQ(KV_InitGODetails(GT_POINT), 0);
  ASSERT_EQ(Rows(details), 3);
  EXPECT_EQ(Cell(details, 3, 1), "P_SceneGroup");
  EXPECT_EQ(Cell(details, 3, 2), "G_Scene");
  EXPECT_EQ(Cell(details, 3, 3), "G_Scene");
  // A type without objects: the cleared row, the information message.
  ASSERT_EQ(KV_InitGODetails(GT_CIRCLE), 0);
  EXPECT_EQ(Rows(details), 2);
  EXPECT_EQ(Cell(details, 2, 1), "");
  // The update function follows a new object while the window shows.
  BdmSetBoolean(Id("W_KV_GeometryVerification"), DMA_visible, 0, 1);
  BdmSetBoolean(Id("W_KV_GeometryVerification.GB_Details"), DMA_visible, 0, 1);
  ASSERT_EQ(KV_InitGODetails(GT_POINT), 0);
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_POINT, 0, "P_New", &changed, &local, &global, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  KV_UpdateAnalysis(16);
  EXPECT_EQ(Rows(details), 4);
  EXPECT_EQ(Cell(overview, pointRow, 2), "3");
  // Highlighting: a known name succeeds, an unknown one leaves none.
  EXPECT_EQ(KV_VerifyChangeDetailHighlight("P_Scene"), 0);
  EXPECT_EQ(KV_VerifyChangeDetailHighlight("NoSuchObject"), 0);
  EXPECT_EQ(KV_VerifyChangeDetailHighlight(""), 0);
}

// Skeleton points with the kernel's coordinates; an active skin point
// before an inactive named one; no reference points: the heading alone.
TEST_F(GeoVerifyTest, BodyPointTablesFollowTheKernel) {
  const DM_ID skeleton = Id("W_KV_AnalysisBodyPoints.TF_AnalysisBodyPoints");
  const DM_ID skin = Id("W_KV_AnalysisBodyPoints.TF_AnalysisSkinPoints");
  const DM_ID refs = Id("W_KV_AnalysisBodyPoints.TF_AnalysisReferencePoints");
  ASSERT_EQ(KV_ListSkeletonPoints(), 0);
  tPointNameList points{};
  ASSERT_EQ(KVS_GetBodyPoints(man_, &points), KVSERR_OK);
  ASSERT_GT(points.count, 10);
  EXPECT_EQ(Rows(skeleton), points.count + 1);
  for (int i : {0, points.count / 2, points.count - 1}) {
    long id = -1;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, points.genericNames[i], &id), KVSERR_OK);
    t3DPoint c{};
    ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &c), KVSERR_OK);
    EXPECT_EQ(Cell(skeleton, i + 2, 1), points.genericNames[i]);
    EXPECT_EQ(Cell(skeleton, i + 2, 3), OneDecimal(c.x));
    EXPECT_EQ(Cell(skeleton, i + 2, 5), OneDecimal(c.z));
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&points), LT_POINT_NAMES);

  const std::vector<std::string> names = SkinPointNames(2);
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(KVS_SetSkinPointState(man_, SPAM_SPECIFIED, names[0].c_str(), SPS_ACTIVE), KVSERR_OK);
  std::string old = names[1], fresh = "MYPOINT";
  ASSERT_EQ(KVS_ChgSkinPointNames(man_, SPAM_SPECIFIED, SPO_SET, &old[0], &fresh[0]), KVSERR_OK);
  ASSERT_EQ(KV_ListSkinPoints(), 0);
  long active = 0, named = 0;
  ASSERT_EQ(KVS_GetNumSkinPoints(man_, &active, &named), KVSERR_OK);
  ASSERT_EQ(Rows(skin), active + 2);
  bool seen = false;
  for (int r = 2; r <= active + 1; ++r) seen = seen || Cell(skin, r, 1) == names[0];
  EXPECT_TRUE(seen) << "the active point among the first rows";
  EXPECT_EQ(Cell(skin, active + 2, 1), names[1]) << "the inactive named point last";
  EXPECT_EQ(Cell(skin, active + 2, 2), "MYPOINT");

  ASSERT_EQ(KV_ListReferencePoints(), 0);
  EXPECT_EQ(Rows(refs), 1);
}

// The joints with their angles; a joint with fewer than three degrees of
// freedom shows the blank text in the missing columns.
TEST_F(GeoVerifyTest, JointTableShowsAnglesAndBlanks) {
  const DM_ID t = Id("W_KV_JointAnalysis.TF_JointAnalysis");
  ASSERT_EQ(KV_FillJointList(), 0);
  tJointAngleList list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
  ASSERT_GT(list.count, 10);
  EXPECT_EQ(Rows(t), list.count + 1);
  int blanks = 0;
  for (int i = 0; i < list.count; ++i) {
    t3DDof dof{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, list.ids[i], &dof), KVSERR_OK);
    for (int k = 0; k < 3; ++k) {
      const std::string cell = Cell(t, i + 2, 3 + k);
      if (dof.dofExists[k]) {
        EXPECT_EQ(cell, OneDecimal(list.angles[i][k])) << i << " " << k;
      } else {
        EXPECT_EQ(cell, "-");
        ++blanks;
      }
    }
  }
  EXPECT_GT(blanks, 0) << "the Man has joints of fewer degrees of freedom";
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
}

}  // namespace geoverify_test
