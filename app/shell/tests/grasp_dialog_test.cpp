// The task editor's grasp, pelvis and balance groups as the shipped dialog
// drives them: the program's bindings, the radio buttons', option menus',
// check boxes' and entries' event rules reaching the callbacks with the
// hand found through the parameter object's groups.
#include <string>

#include <gtest/gtest.h>

#include "app/core/kvupdate.h"
#include "app/posture/restrgrasp.h"
#include "app/posture/restriction.h"
#include "app/shell/kvbinding.h"
#include "app/tests/restriction_fixture.h"
#include "app/toolkit/kvdirselect.h"
#include "base/memory.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

class GraspDialogTest : public RestrictionSceneTest {
 protected:
  void SetUp() override {
    RestrictionSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
    KV_RestrGraspForget();
    Select("W_KV_Main.ME_Posture.MI_TaskEditor");
    ASSERT_TRUE(BdmGetBoolean(Id("W_KV_Restriction"), DMA_visible, 0));
  }
  void TearDown() override {
    for (const char* hand : {"GB_LeftGrip", "GB_RightGrip"}) {
      const DM_ID panel =
          Id((std::string("W_KV_Restriction.GB_Grip.") + hand + ".GB_ControlGeom").c_str());
      for (int k = 1; k <= Count(panel); ++k) KV_DirSelectClearData(Child(panel, k));
    }
    KV_DeInitRestrict();
    KV_ClearUpdateRegistry();
    KV_RestrForgetRegistrations();
    KV_RestrGraspForget();
    RestrictionSceneTest::TearDown();
  }
  void Select(const char* path, int index = 0) {
    ASSERT_TRUE(DM_QueueEvent(Id(path), DM_EV_select, index)) << path;
    Pump();
  }
  // A check or radio button clicked in the view: activated, then selected.
  void Click(const char* path) {
    ASSERT_TRUE(DM_QueueEvent(Id(path), DM_EV_activate, 0)) << path;
    Select(path);
  }
  int Count(DM_ID object) { return static_cast<int>(BdmGetInteger(object, DMA_childcount, 0)); }
  DM_ID Child(DM_ID object, int k) {
    return BdmGetObject(object, DMA_child, static_cast<DM_UInt>(k));
  }
  long RightGrasp() {
    long right = -1, left = -1;
    EXPECT_EQ(KVS_GetDefExtGripRestr(man_, &right, &left), KVSERR_OK);
    return right;
  }
  // The first parameter's value and the grasp's control part.
  void Grasp(long* mode, double* first) {
    tExtGripRestr grip{};
    ASSERT_EQ(KVS_GetExtGripRestr(man_, RightGrasp(), &grip), KVSERR_OK);
    *mode = grip.mode;
    *first = grip.count > 0 ? grip.descriptions[0].param.value : -1;
    if (grip.descriptions) MemFreeF2(reinterpret_cast<void**>(&grip.descriptions), nullptr, 0);
    if (grip.condition) StrFreeF2(&grip.condition, nullptr, 0);
  }
};

TEST_F(GraspDialogTest, TheGroupsRulesReachTheirCallbacks) {
  const std::string right = "W_KV_Restriction.GB_Grip.GB_RightGrip.";
  Click((right + "RB_Automatic").c_str());
  long mode = 0;
  double first = 0;
  Grasp(&mode, &first);
  EXPECT_EQ(mode, 25001);
  EXPECT_DOUBLE_EQ(first, 30.0);
  EXPECT_TRUE(BdmGetBoolean(Id((right + "MT_ControlPart").c_str()), DMA_sensitive, 0));

  // Typed into the first parameter of the panel: its group names the hand.
  const DM_ID panel = Id((right + "GB_ControlGeom").c_str());
  ASSERT_EQ(Count(panel), 3);
  Type(DM_PathToID(Child(panel, 1), "ET_Value"), "45");
  Grasp(&mode, &first);
  EXPECT_DOUBLE_EQ(first, 45.0);

  // Another control part: a new panel and a new grasp.
  Select((right + "MT_ControlPart").c_str(), 6);
  Grasp(&mode, &first);
  EXPECT_EQ(mode, 25006);
  EXPECT_EQ(Count(panel), 4);

  // Back to manual: no automatic grasp, the control part closed.
  Click((right + "RB_Manual").c_str());
  EXPECT_EQ(RightGrasp(), -1);
  EXPECT_FALSE(BdmGetBoolean(Id((right + "MT_ControlPart").c_str()), DMA_sensitive, 0));
}

TEST_F(GraspDialogTest, PelvisAndBalanceRulesReachTheirCallbacks) {
  Click("W_KV_Restriction.GB_Pelvis.CB_Ztranslation");
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList lists[4] = {};
  ASSERT_EQ(KVS_GetRestrictions(man_, &pelvis, &lists[0], &grips, &lists[1], &lists[2], &lists[3]),
            KVSERR_OK);
  for (tRestrictionList& l : lists) {
    tListObject o{};
    o.restrictions = l;
    DestroyListObjectCont(&o, LT_RESTRICTIONS);
  }
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, nullptr, 0);
  EXPECT_NE(pelvis.translation.fixed[2], 0);
  const std::string z =
      BdmGetString(Id("W_KV_Restriction.GB_Pelvis.ET_Ztranslation"), DMA_content, 0);
  EXPECT_FALSE(z.empty());
  Select("W_KV_Restriction.GB_Pelvis.PT_ActTranslation", 2);
  long state = 0;
  ASSERT_EQ(KVS_GetRestriState(man_, RT_PELVIS, pelvis.translation.id, &state), KVSERR_OK);
  EXPECT_EQ(state, RESTR_INACTIVE);

  ASSERT_EQ(KVS_SetPostureModel(man_, PM_STANDING), KVSERR_OK);
  Select("W_KV_Restriction.GB_Balance.PT_LeftFootActive", 1);
  tRestrictionList balance{};
  ASSERT_EQ(KVS_GetBalanceRestri(man_, &balance), KVSERR_OK);
  ASSERT_EQ(balance.count, 1);
  EXPECT_EQ(static_cast<const tBalanceRestri*>(balance.entries)[0].footType, FT_LEFT_FOOT);
  tListObject o{};
  o.restrictions = balance;
  DestroyListObjectCont(&o, LT_RESTRICTIONS);
  // The editor is shown: its update function reloaded it.
  EXPECT_TRUE(
      BdmGetBoolean(Id("W_KV_Restriction.GB_Balance.PB_DefineFootRestr"), DMA_sensitive, 0));
}

}  // namespace KORVEL_UNITY_ID
