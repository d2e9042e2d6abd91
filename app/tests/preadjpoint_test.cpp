// The pre-adjustment point window against the options field: picking,
// applying and cancelling, the placeholder and message 410 for a manikin
// without point, and the tool tips of the pre-position check boxes.
#include "app/posture/preadjpoint.h"

#include <string>

#include "app/core/optsections.h"
#include "app/tests/manikinops_fixture.h"
#include "base/str.h"

namespace KORVEL_UNITY_ID {

// Drives the pre-adjustment point window and compares two text fields after each step: the
// window's own and the one in the options. A pick changes the window's field, applying copies it
// to the options, and cancelling leaves the options alone. An update goes the other way and fills
// both fields from the manikin's point in the kernel. The window's state outlives a test, so the
// fixture resets it before and after.
class PreadjPointTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    KV_PreadjustementPointResetState();
    options_ = DM_PathToID(GetIDPreadjustmentPoint(), "ET_SkeletonPoint");
    window_ = Id("W_KV_PreadjustementPoint.ET_SkeletonPoint");
    // An id of 0 means the path was not found; the tests would then compare texts of fields that
    // do not exist.
    ASSERT_NE(options_, 0u);
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    KV_PreadjustementPointResetState();
    ManikinOpsTest::TearDown();
  }
  std::string Of(DM_ID f) {
    const char* s = BdmGetString(f, DMA_content, 0);
    return s ? s : "";
  }
  // The work function as the selection calls it with one picked part.
  int Pick(const char* name) {
    KDS_InputList list{};
    KDS_InputElem e{};
    e.kind = KDS_INPUT_MANIKIN;
    e.payload.manikin.manId = static_cast<int32_t>(man_);
    e.payload.manikin.selType = 3;
    std::string copy = name;
    e.payload.manikin.name = &copy[0];
    list.count = 1;
    list.first = &e;
    return KV_PreadjustementPointPicked(&list);
  }
  DM_ID options_ = 0, window_ = 0;
};

TEST_F(PreadjPointTest, PickApplyCancel) {
  BdmSetString(options_, DMA_content, 0, "GHZ");
  EXPECT_EQ(KV_PreadjustementPointInit(), 0);
  EXPECT_EQ(Of(window_), "GHZ");
  EXPECT_EQ(KV_PreadjustementPointSelect(), 0);
  // The select button is hidden while picking is on; its return further down shows that cancelling
  // ended the picking.
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_PreadjustementPoint.PB_Select"), DMA_visible, 0));
  EXPECT_EQ(Pick("GKNR"), 0);
  EXPECT_EQ(Of(window_), "GKNR");
  EXPECT_EQ(KV_PreadjustementPointCancel(), 0);  // cancelled: the options keep theirs
  EXPECT_EQ(Of(options_), "GHZ");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PreadjustementPoint.PB_Select"), DMA_visible, 0));
  // Pick calls the work function directly, so it takes effect here although picking was not
  // started again.
  EXPECT_EQ(Pick("GKNR"), 0);
  EXPECT_EQ(KV_PreadjustementPointApply(), 0);
  EXPECT_EQ(Of(options_), "GKNR");
  // Stop while not picking changes nothing.
  EXPECT_EQ(KV_PreadjustementStopSelect(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PreadjustementPoint.PB_Select"), DMA_visible, 0));
  // A null list is refused with 3.
  EXPECT_EQ(KV_PreadjustementPointPicked(nullptr), 3);
}

TEST_F(PreadjPointTest, UpdateShowsThePointOrThePlaceholder) {
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "GKNL"), KVSERR_OK);
  EXPECT_EQ(KV_PreadjustementPointUpdate(), 0);
  EXPECT_EQ(Of(window_), "GKNL");
  EXPECT_EQ(Of(options_), "GKNL");
  const DM_Attribute tip = KV_GetUserAttribute(".toolhelp");
  ASSERT_NE(tip, 0u);
  // The tip is the translated label, a blank and the point's name.
  const std::string expected = Text("TX_KV_ActPrePositionPointDP") + " GKNL";
  EXPECT_EQ(BdmGetStringEx(Id("W_KV_AutomaticMovement.GB_Options.CB_PrePosition"), tip, 0, 0),
            expected);
  EXPECT_EQ(KV_PreadjustementPointSetToolTips(nullptr), 3);
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, ""), KVSERR_OK);
  // Drops earlier message boxes, so the one counted below comes from this update.
  boxes_.clear();
  EXPECT_EQ(KV_PreadjustementPointUpdate(), 0);
  EXPECT_EQ(Of(window_), "-----------");
  EXPECT_EQ(Of(options_), "-----------");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_410"));
  // Without a manikin a visible window is cancelled.
  BdmSetBoolean(Id("W_KV_PreadjustementPoint"), DMA_visible, 0, 1);
  // With the manikin gone an update still succeeds and hides the window, while starting a
  // selection is refused with 10.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_PreadjustementPointUpdate(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_PreadjustementPoint"), DMA_visible, 0));
  EXPECT_EQ(KV_PreadjustementPointSelect(), 10);
}

}  // namespace KORVEL_UNITY_ID
