// Force visualisation on the standard Man (the joint moment display of the
// picked joints read back from the manikin's display), the grasp-library
// slot, the grip rules' failure, and the print helpers: the section
// format, the print file field and a workspace picture read by identify.
#include "app/motion/vis_moments.h"

#include <string>

#include <gtest/gtest.h>

#include "app/analysis/kvprint.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "graphic/kdsglyph.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace vis_moments_test {

int g_calls = 0;
void* Echo(void* first, void*) {
  ++g_calls;
  return first;
}

class VisMomentsTest : public WorkspaceSceneTest {
 protected:
  DM_ID Table() { return Id("W_KV_ForceVisualization.TF_Joints"); }
  int Rows() { return BdmGetInteger(Table(), DMA_rowcount, 0); }
  // The moment switch of the joint on the manikin's display.
  int MomentsOn(const std::string& generic) {
    KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
    int32_t pick = -1, on = -1;
    if (!record ||
        KDS_Manikin_GetDarstId(record, KDS_MANIKIN_JOINT_POINTS, generic.c_str(), &pick) != 0 ||
        pick < 0 || KDS_Manikin_GetJointMomentsMode(record, pick, &on) != 0)
      return -1;
    return on;
  }
  std::string JointName(int k) {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    const long id = list.joints.ids[k];
    DestroyListObjectCont(&list, LT_JOINTS);
    char* name = nullptr;
    std::string out;
    if (KVS_MapId2Name(man_, MPM_JOINT, id, OF_GENERIC, &name) == KVSERR_OK && name) out = name;
    if (name) kvsFreeString(&name);
    return out;
  }
};

TEST_F(VisMomentsTest, PickedJointsShowTheirMomentsUntilDeleted) {
  const std::string joint = JointName(5);
  ASSERT_FALSE(joint.empty());
  ASSERT_EQ(MomentsOn(joint), 0);
  ASSERT_EQ(KV_VisMomentPickName(joint.c_str()), 0);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(BdmGetStringIdxEx(Table(), DMA_content, 2, 1, 0), joint);
  EXPECT_EQ(MomentsOn(joint), 1);
  // A second pick: 358 and no row; "ghz" in any case ignored; no such name.
  PressBox(1);
  EXPECT_EQ(KV_VisMomentPickName(joint.c_str()), 358);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(KV_VisMomentPickName("ghz"), 1);
  EXPECT_EQ(KV_VisMomentPickName("GHZ"), 1);
  EXPECT_EQ(KV_VisMomentPickName("NO_SUCH_POINT"), 38);
  EXPECT_EQ(Rows(), 2);
  // Delete the selected row: the display off, the table empty.
  BdmSetBooleanIdx(Table(), DMA_active, 2, 1, 1);
  ASSERT_EQ(KV_VisMomentDelete(), 0);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(MomentsOn(joint), 0);
}

TEST_F(VisMomentsTest, TheGraspSlotHoldsOneLibrary) {
  int first = 0, second = 0, value = 0;
  g_calls = 0;
  KV_DisconnectFromGraspLib();
  EXPECT_EQ(KV_InvokeGraspCallback(&value, nullptr), nullptr);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(KV_ConnectToGraspLib(nullptr, Echo), 2);
  ASSERT_EQ(KV_ConnectToGraspLib(&first, Echo), 0);
  EXPECT_TRUE(KV_GraspLibIsConnToID(&first));
  ASSERT_EQ(KV_ConnectToGraspLib(&second, Echo), 0);
  EXPECT_FALSE(KV_GraspLibIsConnToID(&first));
  EXPECT_TRUE(KV_GraspLibIsConnToID(&second));
  EXPECT_EQ(KV_InvokeGraspCallback(&value, nullptr), &value);
  EXPECT_EQ(g_calls, 1);
  KV_DisconnectFromGraspLib();
  EXPECT_FALSE(KV_GraspLibIsConnToID(&second));
  DM_ID object = 0;
  const char* text = nullptr;
  EXPECT_EQ(KV_GetGraspInfoForGripMode(1, nullptr, &text), 3);
  EXPECT_EQ(KV_GetGraspInfoForGripMode(1, &object, nullptr), 3);
}

// The library window's rules: the hand type and grip mode items chosen by
// their user data, a grip mode's text; unknown codes 23.  Apply hands the
// connected callback its identifier and the menu, whose user data is then
// the chosen grip mode.
void* g_source = nullptr;
void* g_identifier = nullptr;
void* Chosen(void* identifier, void* source) {
  g_identifier = identifier;
  g_source = source;
  return nullptr;
}
TEST_F(VisMomentsTest, TheGraspLibraryRulesAndItsApply) {
  const DM_ID hand = Id("W_KV_GraspLibrary.MT_HandType");
  const DM_ID model = Id("W_KV_GraspLibrary.MT_GraspModel");
  ASSERT_EQ(KV_SelHandTypeFromHandType(20511), 0);
  EXPECT_EQ(BdmGetInteger(hand, DMA_activeitem, 0), 2);
  EXPECT_EQ(KV_SelHandTypeFromHandType(99), 23);
  EXPECT_EQ(BdmGetInteger(hand, DMA_activeitem, 0), 2) << "unchanged";
  ASSERT_EQ(KV_SelGraspModelFromGripMode(21329), 0);
  const int item = BdmGetInteger(model, DMA_activeitem, 0);
  EXPECT_EQ(BdmGetInteger(model, DMA_userdata, static_cast<DM_UInt>(item)), 21329);
  EXPECT_EQ(KV_SelGraspModelFromGripMode(21306), 23) << "no such grip mode";
  DM_ID picture = 1;
  const char* text = nullptr;
  ASSERT_EQ(KV_GetGraspInfoForGripMode(21302, &picture, &text), 0);
  EXPECT_STREQ(text, "Mitten, firmly") << "a text with blanks and a comma whole";
  EXPECT_EQ(picture, 0u) << "no pictures shipped";
  EXPECT_EQ(KV_GetGraspInfoForGripMode(4711, &picture, &text), 23);

  KV_DisconnectFromGraspLib();
  EXPECT_EQ(KV_GraspLibApply(), 1) << "nothing connected";
  int who = 0;
  ASSERT_EQ(KV_ConnectToGraspLib(&who, Chosen), 0);
  ASSERT_EQ(KV_GraspLibApply(), 0);
  EXPECT_EQ(g_identifier, &who);
  EXPECT_EQ(KV_GraspLibDialogObject(g_source), model);
  EXPECT_EQ(BdmGetInteger(model, DMA_userdata, 0), 21329);
  KV_DisconnectFromGraspLib();
}

TEST_F(VisMomentsTest, PrintHelpersFillTheFieldReadFormatsAndCaptureTheWorkspace) {
  // The section format: 0 with the box off, the item's user data with it on.
  const char* group = "W_KV_GenMovie.GB_Settings";
  const DM_ID menu = Id("W_KV_GenMovie.GB_Settings.MT_MovieFileFormat");
  BdmSetInteger(menu, DMA_userdata, 2, 7);
  BdmSetInteger(menu, DMA_activeitem, 0, 2);
  int format = -1;
  ASSERT_EQ(KV_PrintGetSectionFormat("GB_WspBitmap.CB_OptForPrinting", group, "MT_MovieFileFormat",
                                     &format),
            0);
  EXPECT_EQ(format, 0);
  BdmSetBoolean(Id("W_KV_GenMovie.GB_Settings.GB_WspBitmap.CB_OptForPrinting"), DMA_active, 0, 1);
  ASSERT_EQ(KV_PrintGetSectionFormat("GB_WspBitmap.CB_OptForPrinting", group, "MT_MovieFileFormat",
                                     &format),
            0);
  EXPECT_EQ(format, 7);
  EXPECT_EQ(KV_PrintGetSectionFormat(nullptr, group, "MT_MovieFileFormat", &format), 3);
  EXPECT_EQ(KV_PrintGetSectionFormat("a", group, "b", nullptr), 3);
  // The print file field.
  ASSERT_EQ(KV_PrintSetFileName("/tmp/report.pdf"), 0);
  EXPECT_STREQ(
      BdmGetStringEx(Id("W_KV_Print.GB_PrintDestination.ET_PrintToFile"), DMA_content, 0, 0),
      "/tmp/report.pdf");
  // A headless workspace is captured at once, at its size.
  if (korvel_test::FindTool("identify").empty()) GTEST_SKIP() << "no identify";
  korvel_test::TempDir dir;
  const std::string file = dir.file("wsp.png");
  tKvExportParams params{file.c_str(), 0, nullptr, 0, 1.0, 1.0};
  ASSERT_EQ(KV_PrintExportWspImage(workspace_, &params), 0);
  std::string size;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"identify", "-format", "%w %h", file}, &size), 0);
  EXPECT_EQ(size, std::to_string(kWidth) + " " + std::to_string(kHeight));
  EXPECT_EQ(KV_PrintExportWspImage(nullptr, &params), 1);
}

}  // namespace vis_moments_test
