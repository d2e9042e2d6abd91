// The symmetry tool on the standard Man: a typed (lower case) and a picked
// joint against the symmetry function itself on the same starting posture;
// a pick that is no joint does nothing; one undo step per session with
// changes, none without.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/analysis/makesym.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/kdsinput.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace makesym_test {

// Drives the joint symmetry tool by typed name and by pick, and compares the posture with what
// SYM_MakeSingleSymmetricalJoint makes of the same start. SetUp finds a pair of joints, bends one
// side and keeps the outcome in start_; the helpers then read and write whole postures as flat
// lists of angles. The test puts start_ back before both picks, so a change seen there comes from
// the call just made, and it ends by counting undo steps once the session is cancelled.
class MakeSymTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // code below would run on a scene that was not built.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    // A joint with a partner on the other side, the partner bent.
    tJointAngleList list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    for (int i = 0; i < list.count && joint_.empty(); ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(man_, MPM_JOINT, list.ids[i], OF_GENERIC, &name) == KVSERR_OK) {
        // A joint with no partner, or one that is its own partner, is passed over, and so is one
        // that lacks either of its first two axes.
        const char* partner = SYM_FindSymmetricalJoint(man_, name);
        t3DDof dof{};
        if (partner && std::string(partner) != name &&
            KVS_GetJointAngleLimits(man_, list.ids[i], &dof) == KVSERR_OK && dof.dofExists[0] &&
            dof.dofExists[1]) {
          joint_ = name;
          partner_ = partner;
        }
      }
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    ASSERT_FALSE(joint_.empty());
    long partnerId = -1;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, partner_.c_str(), &partnerId), KVSERR_OK);
    const t3DAngle bend = {12.5, -7.25, 4.0};
    // start_ is read after this bend, so the two sides already differ in it and mirroring has
    // something to change.
    ASSERT_EQ(KVS_MoveJoint(man_, partnerId, &bend, AM_INCREMENTAL), KVSERR_OK);
    start_ = Angles();
  }
  void TearDown() override {
    // A failed ASSERT can leave the session open, so it is closed while the undo stacks still
    // exist.
    KV_MakeSymmetricalCancel();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  std::vector<double> Angles() {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    std::vector<double> v;
    // Three values per joint in list order: joint i fills places 3i to 3i+2, so joint 2 has places
    // 6, 7 and 8. Restore relies on this layout.
    for (int i = 0; i < list.count; ++i) v.insert(v.end(), list.angles[i], list.angles[i] + 3);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return v;
  }
  void Restore(const std::vector<double>& v) {
    tJointAngleList list{};
    // The present list supplies the joint ids and the count; only its angles are overwritten, so v
    // must come from the same manikin.
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    for (int i = 0; i < list.count; ++i)
      for (int k = 0; k < 3; ++k) list.angles[i][k] = v[3 * i + k];
    ASSERT_EQ(KVS_SetJointAngles(man_, &list, 0, nullptr), KVSERR_OK);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  }
  // The posture the symmetry function itself makes from the start.
  std::vector<double> Expected() {
    const std::vector<double> now = Angles();
    Restore(start_);
    EXPECT_EQ(SYM_MakeSingleSymmetricalJoint(man_, joint_.c_str()), 0);
    const std::vector<double> expected = Angles();
    // The posture found on entry is put back, so a caller sees no change on the manikin.
    Restore(now);
    return expected;
  }
  std::string Field() {
    const char* t = BdmGetString(Id("W_KV_MakeSymmetrical.ET_JointName"), DMA_content, 0);
    return t ? t : "";
  }

  std::string joint_, partner_;
  std::vector<double> start_;
};

TEST_F(MakeSymTest, TypedAndPickedJointsMirrorAndMakeOneUndoStep) {
  const std::vector<double> expected = Expected();
  // Were the two equal, the later comparisons would pass even if the tool did nothing.
  ASSERT_NE(expected, start_);
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_MakeSymmetricalSelectInit(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_MakeSymmetrical"), DMA_visible, 0));
  std::string lower = joint_;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(KV_MakeSymmetricalSetJoint(lower.c_str()), 0);
  long id = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint_.c_str(), &id), KVSERR_OK);
  char* preferred = nullptr;
  ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, id, OF_INDIVIDUAL_PREFERED, &preferred), KVSERR_OK);
  EXPECT_EQ(Field(), preferred) << "shown in its preferred form";
  StrFreeF2(&preferred, __FILE__, __LINE__);
  EXPECT_EQ(Angles(), expected);
  EXPECT_EQ(KV_MakeSymmetricalSetJoint("NO_SUCH_JOINT"), 261);

  // Picked: the joint again (no further change), and an environment pick.
  Restore(start_);
  KDS_InputElem elem{};
  std::string name = joint_;
  elem.kind = KV_SELECT_MANIKIN;
  elem.payload.manikin.manId = static_cast<int32_t>(man_);
  elem.payload.manikin.selType = KV_PICK_JOINT;
  elem.payload.manikin.name = &name[0];
  KDS_InputList list{1, &elem};
  ASSERT_EQ(MakeSymmetricalJointSelectInit(&list), 0);
  EXPECT_EQ(Angles(), expected);
  Restore(start_);
  // The joint name stays in the payload, so the kind alone has to stop the mirroring.
  elem.kind = KV_SELECT_ENVIRONMENT;
  ASSERT_EQ(MakeSymmetricalJointSelectInit(&list), 0);
  EXPECT_EQ(Angles(), start_) << "no joint picked: nothing happens";

  ASSERT_EQ(KV_MakeSymmetricalSetJoint(joint_.c_str()), 0);
  ASSERT_EQ(KV_MakeSymmetricalCancel(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_MakeSymmetrical"), DMA_visible, 0));
  // The joint was set several times in this session, yet cancelling it leaves one step more than
  // before.
  ASSERT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  const std::vector<double> undone = Angles();
  ASSERT_EQ(undone.size(), start_.size());
  for (std::size_t i = 0; i < undone.size(); ++i) EXPECT_NEAR(undone[i], start_[i], 1e-9) << i;

  // A session without a change leaves no undo step.
  const int after = KV_UndoCount();
  ASSERT_EQ(KV_MakeSymmetricalSelectInit(), 0);
  ASSERT_EQ(KV_MakeSymmetricalCancel(), 0);
  EXPECT_EQ(KV_UndoCount(), after);
  EXPECT_EQ(KV_MakeSymmetricalAllJoints(3), 23);
}

}  // namespace makesym_test
