// The skin surfaces as geometry on the standard Man: two computations make
// the groups SKIN01 and SKIN02 with one B-spline surface object per kernel
// surface, each one undo step; a surface that fails leaves the objects
// made before it in one closed undo step (none made: no step, no group).
// The hand posture: two grips after one initialisation are one undo step
// back to the first posture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/compskin.h"
#include "app/analysis/handposture.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/motion/vis_moments.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace compskin_test {

// Surface index at which Failing gives up. The fixture never resets it, so a test that installs
// Failing sets it before it computes.
long g_failAt = -1;
// Has the call shape of KVS_CalcSurfaces and passes everything but the chosen index on to it, so
// the surfaces made before the failure are real kernel surfaces. With g_failAt = 2, indices 0 and
// 1 go through and index 2 is refused.
long Failing(long man, long index, kvs_geometry_object* surface, long* more) {
  if (index == g_failAt) return KVSERR_UNSPECIFIED_ERROR;
  return KVS_CalcSurfaces(man, index, surface, more);
}

class CompSkinTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    KV_HandPostureReset();
  }
  void TearDown() override {
    // The surface source is set outside the fixture object, so it would outlive this test. Passing
    // null takes Failing out before the next test computes a skin.
    KV_ComputeSkinSetSource(nullptr);
    KV_HandPostureReset();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  // The group's members (0 when there is no such group).
  std::vector<unsigned long> Members(const std::string& name) {
    unsigned long local = 0, global = 0;
    // notFound starts at 1, so a lookup that leaves it untouched counts as a miss.
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    std::vector<unsigned long> out;
    if (notFound || type != GT_GROUP) return out;
    tIDList children{};
    EXPECT_EQ(KGS_GetChildren(global, &children), 0);
    for (int i = 0; i < children.count; ++i) out.push_back(children.ids[i]);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&children), LT_IDS);
    return out;
  }
  bool Exists(const std::string& name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return !notFound;
  }
  // Counts the surfaces straight from the kernel, which gives the tests a figure that does not
  // depend on KV_ComputeSkin. An index refused with KVSERR_INVALID_SKIN_SURF_NAME is skipped
  // without being counted, any other error ends the loop, and otherwise the kernel's own "more"
  // decides.
  long KernelSurfaces() {
    long n = 0, more = 1;
    for (long i = 0; more; ++i) {
      kvs_geometry_object s{};
      const long rc = KVS_CalcSurfaces(man_, i, &s, &more);
      DestroyGeoObjCont(&s);
      if (rc == KVSERR_OK)
        ++n;
      else if (rc != KVSERR_INVALID_SKIN_SURF_NAME)
        break;
    }
    KVS_CalcSurfaces(man_, -1, nullptr, nullptr);
    return n;
  }
};

TEST_F(CompSkinTest, TwoComputationsMakeTwoGroupsEachOneUndoStep) {
  const long surfaces = KernelSurfaces();
  ASSERT_GT(surfaces, 5);
  // Undo steps are compared with the count found here, so steps that already exist do not matter.
  const int steps = KV_UndoCount();
  ASSERT_EQ(KV_ComputeSkin(), 0);
  ASSERT_EQ(KV_ComputeSkin(), 0);
  EXPECT_EQ(KV_UndoCount(), steps + 2);
  for (const char* name : {"SKIN01", "SKIN02"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned long> members = Members(name);
    ASSERT_EQ(static_cast<long>(members.size()), surfaces);
    for (unsigned long m : members) {
      long type = 0, layer = 0;
      ASSERT_EQ(KGS_GetTypeAndLayer(m, &type, &layer), 0);
      EXPECT_EQ(type, GT_BSPLINE_SURFACE);
    }
  }
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_FALSE(Exists("SKIN02"));
  // The undo may take back only the second computation; the first group has to keep all its
  // surfaces.
  EXPECT_EQ(static_cast<long>(Members("SKIN01").size()), surfaces);
}

// The mend: a failing surface closes the step with what was made.
TEST_F(CompSkinTest, AFailingSurfaceClosesTheStepWithWhatWasMade) {
  KV_ComputeSkinSetSource(Failing);
  const int steps = KV_UndoCount();
  g_failAt = 2;
  EXPECT_EQ(KV_ComputeSkin(), 63);
  ASSERT_EQ(KV_UndoCount(), steps + 1);
  // Used as a probe: adding an object is refused with 23 when no undo record is open, so this
  // answer shows that the failed computation closed its own.
  EXPECT_EQ(KV_GeoUndoAddObjectByGlobInd(point_), 23) << "no record left open";
  // The test does not rely on which number the group gets; it takes the name that exists.
  std::string group;
  for (const char* name : {"SKIN01", "SKIN02", "SKIN03"})
    if (Exists(name)) group = name;
  ASSERT_FALSE(group.empty());
  // Two members, because indices 0 and 1 succeeded before index 2 failed.
  EXPECT_EQ(Members(group).size(), 2u);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_FALSE(Exists(group));
  // Failing at the first surface: no step, no group.
  g_failAt = 0;
  EXPECT_EQ(KV_ComputeSkin(), 63);
  EXPECT_EQ(KV_UndoCount(), steps);
  for (const char* name : {"SKIN01", "SKIN02", "SKIN03", "SKIN04"}) EXPECT_FALSE(Exists(name));
}

TEST_F(CompSkinTest, TwoGripsAfterOneInitialisationAreOneUndoStep) {
  // Flattens the joint list to three values per joint, so one vector comparison covers the whole
  // posture. The values are copied before the kernel's list is released.
  auto angles = [this] {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    std::vector<double> v;
    for (int i = 0; i < list.count; ++i) v.insert(v.end(), list.angles[i], list.angles[i] + 3);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return v;
  };
  const std::vector<double> opening = angles();
  ASSERT_EQ(KV_InitHandPosture(), 0);
  // Counted after the initialisation, so the expected single step covers just the two grips, right
  // hand and then left.
  const int steps = KV_UndoCount();
  ASSERT_EQ(KV_SetHandPosture(HT_RIGHT, GRIP_MITTEN_LIKE_FIRMLY), 0);
  const std::vector<double> first = angles();
  EXPECT_NE(first, opening);
  ASSERT_EQ(KV_SetHandPosture(HT_LEFT, GRIP_5F_GRASP_W_2_FINGERS_1), 0);
  EXPECT_NE(angles(), first);
  EXPECT_EQ(KV_UndoCount(), steps + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  const std::vector<double> undone = angles();
  ASSERT_EQ(undone.size(), opening.size());
  for (std::size_t i = 0; i < undone.size(); ++i) EXPECT_NEAR(undone[i], opening[i], 1e-9) << i;
  EXPECT_EQ(KV_SetHandPosture(HT_RIGHT, 99999), 60) << "no such grip";
}

// A choice applied in the grasp library window shapes the hand that window
// shows, as the hand posture's own call does.
TEST_F(CompSkinTest, TheGraspLibrarysChoiceShapesTheHandItShows) {
  auto angles = [this] {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    std::vector<double> v;
    for (int i = 0; i < list.count; ++i) v.insert(v.end(), list.angles[i], list.angles[i] + 3);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return v;
  };
  const std::vector<double> opening = angles();
  ASSERT_EQ(KV_InitHandPosture(), 0);
  const DM_ID hand = KV_FindObject("W_KV_GraspLibrary.MT_HandType");
  const DM_ID model = KV_FindObject("W_KV_GraspLibrary.MT_GraspModel");
  ASSERT_NE(hand, 0u);
  ASSERT_NE(model, 0u);
  BdmSetInteger(hand, DMA_activeitem, 0, 2);
  BdmSetInteger(model, DMA_activeitem, 0, 3);
  // The user data at an entry's index holds the value behind the entry. Entry 2 of the hand list
  // must be the left hand, since the direct call below uses HT_LEFT; the grip is read the same way
  // and reused there.
  const int hand_type = static_cast<int>(BdmGetInteger(hand, DMA_userdata, 2));
  const int grip = static_cast<int>(BdmGetInteger(model, DMA_userdata, 3));
  ASSERT_EQ(hand_type, HT_LEFT);
  ASSERT_EQ(KV_GraspLibApply(), 0);
  const std::vector<double> applied = angles();
  EXPECT_NE(applied, opening);
  // Back to the opening posture, so that the direct call starts from where the window's choice
  // started and the two results can be compared exactly.
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(KV_InitHandPosture(), 0);
  ASSERT_EQ(KV_SetHandPosture(HT_LEFT, grip), 0);
  EXPECT_EQ(angles(), applied);
  KV_DisconnectFromGraspLib();
}

}  // namespace compskin_test
