// Trajectories from a motion on the standard Man: typed names (upper-cased,
// refused, listed twice), the trajectories and points of a 5-frame motion
// against the kernel's positions after posing each frame, a second
// creation's names, the undo step, the refusals, an abort, and the support
// points of frames that gave no point.
#include "app/motion/trajectsfrommotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/undoredo.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace trajectsfrommotion_test {

class TrajectsFromMotionTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    TFM_Reset();
    KVS_SetActiveManikin(man_);
    table_ = KV_FindObject("W_KV_TrajectsFromMotion.TF_SelectInfo");
    ASSERT_NE(table_, 0u);
    answer_ = [this](DM_ID box) {
      std::string lines;
      for (int k = 1; k <= BdmGetInteger(box, DMA_childcount, 0); ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) lines += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(lines);
      DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
    };
  }
  void TearDown() override {
    answer_ = nullptr;
    TFM_Reset();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  // Five key frames of a joint of the arm swinging through its x range, one frame
  // each, at 25 frames a second.
  void Motion() {
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    const long shoulder = list.joints.ids[5];
    DestroyListObjectCont(&list, LT_JOINTS);
    t3DDof limits{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, shoulder, &limits), 0);
    const double lo = limits.dofLimits[0][0] + 1, hi = limits.dofLimits[0][1] - 1;
    for (int k = 0; k < 5; ++k) {
      t3DAngle a = {0, 0, 0};
      KVS_GetJointAngles(man_, shoulder, &a);
      a[0] = lo + (hi - lo) * k / 4;
      KVS_MoveJoint(man_, shoulder, &a, AM_ABSOLUTE);
      ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 0), 0);
    }
    ASSERT_EQ(TW_SetTimeInformation(man_, 0, 25, 1), 0);
    ASSERT_EQ(TW_GetNumOfFrames(man_), 5);
  }
  std::string Cell(int r, int c) { return BdmGetStringIdxEx(table_, DMA_content, r, c, 0); }
  int Type(int r) { return BdmGetIntegerIdx(table_, DMA_userdata, r, 2); }
  // Types a name into the empty last row.
  int Type(const std::string& name) {
    const int row = BdmGetInteger(table_, DMA_rowcount, 0);
    BdmSetStringIdx(table_, DMA_content, row, 1, name.c_str());
    return KV_TrajectsFromMotionModified(row, 1, "");
  }
  bool Exists(const std::string& name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 0;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return notFound == 0;
  }
  std::vector<tTrajectory*> Stored() {
    int count = 0;
    tTrajectory** all = nullptr;
    KV_TrajAdminGetAllTrajectories(&count, &all, 0);
    std::vector<tTrajectory*> v(all, all + count);
    MemFreeF2(&all, __FILE__, __LINE__);
    return v;
  }
  std::vector<t3DAngle> Angles() {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    std::vector<t3DAngle> v(static_cast<size_t>(list.joints.count));
    for (long k = 0; k < list.joints.count; ++k)
      KVS_GetJointAngles(man_, list.joints.ids[k], &v[static_cast<size_t>(k)]);
    DestroyListObjectCont(&list, LT_JOINTS);
    return v;
  }
  DM_ID table_ = 0;
  std::vector<std::string> boxes_;
};

TEST_F(TrajectsFromMotionTest, TypedNamesAreUpperCasedRefusedAndListedOnce) {
  EXPECT_EQ(Type("gelr"), 0);
  EXPECT_EQ(Cell(2, 1), "GELR");
  EXPECT_EQ(Type(2), TFM_JOINT);
  EXPECT_EQ(Cell(2, 3), "Joint");
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 3);
  // The kind is the kernel's, not typed over.
  BdmSetStringIdx(table_, DMA_content, 2, 3, "Typed");
  EXPECT_EQ(KV_TrajectsFromMotionModified(2, 3, "Joint"), 0);
  EXPECT_EQ(Cell(2, 3), "Joint");
  // No manikin point: 603, the cell back to its text before.
  EXPECT_EQ(Type("NOSUCHPOINT"), 603);
  EXPECT_EQ(Cell(3, 1), "");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("NOSUCHPOINT"), std::string::npos) << boxes_[0];
  // Listed already: 8000 shown, nothing added.
  EXPECT_EQ(Type("GELR"), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].find("in the table already"), std::string::npos) << boxes_[1];
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 3);
  // The kinds of the classifier.
  int type = -1;
  EXPECT_EQ(TFM_ClassifyName(man_, "GELR", &type), 0);
  EXPECT_EQ(type, TFM_JOINT);
  EXPECT_EQ(TFM_ClassifyName(man_, "", &type), 603);
  EXPECT_EQ(TFM_ClassifyName(0, "GELR", &type), 603);
  // A pick of the hip centre joint goes into the empty row; a pick of no
  // manikin part is refused.
  KDS_InputElem e{};
  e.kind = KDS_INPUT_MANIKIN;
  e.payload.manikin.manId = static_cast<int32_t>(man_);
  e.payload.manikin.selType = 2;
  char name[] = "GHZ";
  e.payload.manikin.name = name;
  KDS_InputList picked{1, &e};
  EXPECT_EQ(TFM_Picked(&picked), 0);
  EXPECT_EQ(Cell(3, 1), "GHZ");
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 4);
  EXPECT_EQ(TFM_Picked(&picked), 0);  // twice: 8000
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 4);
  e.kind = KDS_INPUT_ENVIRON;
  EXPECT_EQ(TFM_Picked(&picked), 23);
  // The lists for other modules: both joints in the first; called twice,
  // the lists are replaced, not appended to.
  tPointNameList points{}, skin{};
  tPointsAndNamesList references{};
  EXPECT_EQ(KV_TrajectsFromMotionGetValues(nullptr, &skin, &references), 3);
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(KV_TrajectsFromMotionGetValues(&points, &skin, &references), 0);
    ASSERT_EQ(points.count, 2);
    EXPECT_STREQ(points.genericNames[0], "GELR");
    EXPECT_STREQ(points.genericNames[1], "GHZ");
    EXPECT_EQ(skin.count, 0);
    EXPECT_EQ(references.count, 0);
  }
  tListObject list{};
  list.pointNames = points;
  DestroyListObjectCont(&list, LT_POINT_NAMES);
  list.pointNames = skin;
  DestroyListObjectCont(&list, LT_POINT_NAMES);
  list.pointsAndNames = references;
  DestroyListObjectCont(&list, LT_POINTS_AND_NAMES);
}

TEST_F(TrajectsFromMotionTest, FiveFramesGiveTrajectoriesOfTheKernelsPositions) {
  // Refusals first: no motion, then no point.
  EXPECT_EQ(KV_TrajectsFromMotionCreate(), 10052);
  Motion();
  if (HasFatalFailure()) return;
  EXPECT_EQ(KV_TrajectsFromMotionCreate(), 10053);
  ASSERT_EQ(Type("GHAR"), 0);
  ASSERT_EQ(Type("GHZ"), 0);
  ASSERT_EQ(KV_TrajectsFromMotionCreate(), 0);
  std::vector<tTrajectory*> made = Stored();
  ASSERT_EQ(made.size(), 2u);
  const char* names[2] = {"GHAR", "GHZ"};
  for (int p = 0; p < 2; ++p) {
    const tTrajectory* t = made[static_cast<size_t>(p)];
    EXPECT_STREQ(t->name, names[p]);
    EXPECT_EQ(t->type, 1);
    ASSERT_EQ(t->numSupportPoints, 5);
    EXPECT_EQ(t->numSupportPoints3DPos, 5);
    long id = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, names[p], &id), KVSERR_OK);
    for (int i = 0; i < 5; ++i) {
      const tSupportPoint& s = t->suppPtList[i];
      EXPECT_NEAR(s.time, 0.04 * i, 1e-12);
      EXPECT_EQ(s.pointUsed, 1);
      const std::string point = std::string(names[p]) + "_0_NODE" + std::to_string(i + 1);
      ASSERT_NE(s.name, nullptr);
      EXPECT_EQ(std::string(s.name), point);
      ASSERT_EQ(TW_CalcPosture(man_, i + 1), 0);
      t3DPoint expected{};
      ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &expected), KVSERR_OK);
      double x = 0, y = 0, z = 0;
      ASSERT_EQ(TrajAdmin_GetPointCoords(point.c_str(), &x, &y, &z), 0) << point;
      EXPECT_NEAR(x, expected.x, 1e-9);
      EXPECT_NEAR(y, expected.y, 1e-9);
      EXPECT_NEAR(z, expected.z, 1e-9);
      if (p == 0 && i == 4) {
        double x1 = 0, y1 = 0, z1 = 0;
        TrajAdmin_GetPointCoords("GHAR_0_NODE1", &x1, &y1, &z1);
        EXPECT_GT(std::hypot(x - x1, y - y1, z - z1), 1) << "the hand moved with the joint";
      }
    }
  }
  // A second creation from the same rows asks first (answered Yes): counter
  // 1, names with 01; its one undo step removes its ten points and leaves
  // the first ones.
  ASSERT_EQ(KV_TrajectsFromMotionCreate(), 0);
  made = Stored();
  ASSERT_EQ(made.size(), 4u);
  EXPECT_STREQ(made[2]->name, "GHAR01");
  EXPECT_STREQ(made[3]->name, "GHZ01");
  EXPECT_STREQ(made[3]->suppPtList[4].name, "GHZ_1_NODE5");
  EXPECT_TRUE(Exists("GHAR_1_NODE3"));
  ASSERT_EQ(KV_Undo(1), 0);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FALSE(Exists("GHAR_1_NODE" + std::to_string(i)));
    EXPECT_FALSE(Exists("GHZ_1_NODE" + std::to_string(i)));
    EXPECT_TRUE(Exists("GHZ_0_NODE" + std::to_string(i)));
  }
  // The store let go of the two trajectories whose points went.  The two
  // refusals spoke, each creation named what it made, and the second one
  // asked about the points that had trajectories.
  EXPECT_EQ(Stored().size(), 2u);
  ASSERT_EQ(boxes_.size(), 7u);
  EXPECT_NE(boxes_[0].find("2"), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[1].find("no point"), std::string::npos) << boxes_[1];
  EXPECT_NE(boxes_[2].find("(2): GHAR, GHZ"), std::string::npos) << boxes_[2];
  EXPECT_NE(boxes_[3].find("trajectory already: GHAR, GHZ"), std::string::npos) << boxes_[3];
  EXPECT_NE(boxes_[4].find("(2): GHAR01, GHZ01"), std::string::npos) << boxes_[4];
  EXPECT_NE(boxes_[5].find("GHAR01 is removed"), std::string::npos) << boxes_[5];
}

TEST_F(TrajectsFromMotionTest, TheCreationRestoresThePostureAlsoWhenAborted) {
  Motion();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Type("GELR"), 0);
  // A posture of no frame: the creation poses every frame, then comes back.
  long shoulder = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GKNR", &shoulder), KVSERR_OK);
  t3DAngle a = {0, 0, 0};
  KVS_GetJointAngles(man_, shoulder, &a);
  a[0] += 12;
  KVS_MoveJoint(man_, shoulder, &a, AM_ABSOLUTE);
  const std::vector<t3DAngle> before = Angles();
  auto same = [&] {
    const std::vector<t3DAngle> now = Angles();
    if (now.size() != before.size()) return false;
    for (size_t k = 0; k < now.size(); ++k)
      for (int d = 0; d < 3; ++d)
        if (std::fabs(now[k][d] - before[k][d]) > 1e-9) return false;
    return true;
  };
  ASSERT_EQ(KV_TrajectsFromMotionCreate(), 0);
  EXPECT_TRUE(same());
  ASSERT_EQ(Stored().size(), 1u);
  // Abort pressed as the progress starts (after Yes to making another of
  // GELR): nothing stays, 118 is shown.
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort", OneInt<KV_UpdateProgressAbort>, nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  const auto answer = answer_;
  answer_ = [&](DM_ID box) {
    answer(box);
    if (boxes_.back().find("already") != std::string::npos)
      DM_QueueEvent(KV_FindObject("W_KV_UpdateProgress.PB_Abort"), DM_EV_select, 0);
  };
  EXPECT_EQ(KV_TrajectsFromMotionCreate(), 118);
  EXPECT_TRUE(same());
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_FALSE(Exists("GELR_1_NODE1"));
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_NE(boxes_[0].find("(1): GELR"), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[1].find("already: GELR"), std::string::npos) << boxes_[1];
  EXPECT_NE(boxes_[2].find("stopped"), std::string::npos) << boxes_[2];
}

// Frames that gave no point add no support point; fewer than two points
// make no trajectory.
TEST(TrajectsFromMotionPoints, FramesWithoutAPointAreLeftOut) {
  tTrajectory t{};
  tSupportPoint points[4] = {};
  char a[] = "P_0_NODE1", c[] = "P_0_NODE3";
  points[0].name = a;
  points[2].name = c;
  for (int i = 0; i < 4; ++i) points[i].time = 0.04 * i;
  t.suppPtList = points;
  t.numSupportPoints = t.numSupportPoints3DPos = 4;
  EXPECT_TRUE(TFM_KeepNamedPoints(&t));
  ASSERT_EQ(t.numSupportPoints, 2);
  EXPECT_EQ(t.numSupportPoints3DPos, 2);
  EXPECT_STREQ(points[1].name, "P_0_NODE3");
  EXPECT_NEAR(points[1].time, 0.08, 1e-12);
  points[1].name = nullptr;
  EXPECT_FALSE(TFM_KeepNamedPoints(&t));
  EXPECT_EQ(t.numSupportPoints, 1);
}

}  // namespace trajectsfrommotion_test
