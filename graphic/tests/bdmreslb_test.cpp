// Column list boxes: layout across the container and keeping in step.
#include <string>
#include <vector>

#include "graphic/tests/bdm_fixture.h"

namespace KORVEL_UNITY_ID {

struct Placed {
  DM_Int x, width;
  bool operator==(const Placed& o) const { return x == o.x && width == o.width; }
};
std::ostream& operator<<(std::ostream& os, const Placed& p) {
  return os << "(" << p.x << ", " << p.width << ")";
}

class ResizeTest : public BdmTest {
 protected:
  Placed At(const char* path) {
    return {BdmGetInteger(Id(path), DMA_xleft, 0), BdmGetInteger(Id(path), DMA_width, 0)};
  }
};

TEST_F(ResizeTest, ColumnsShareTheContainerWidth) {
  // 400 pixels of 8-pixel raster columns: 50 - 4 = 46 available; the longest
  // items give 11 and 21; each gets (46 - 32) / 2 = 7 more: 18 and 28.
  DM_ID box = Id("GB_Columns");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(BdmResizeLB(box), 0);
  std::string messages = DebugText(::testing::internal::GetCapturedStderr());
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(At("GB_Columns.LB_Col1"), (Placed{0, 22}));
  EXPECT_EQ(At("GB_Columns.LB_Col2"), (Placed{18, 32}));
  // Headers of the first column follow it; the second has none.
  EXPECT_EQ(At("GB_Columns.ET_Col1"), (Placed{0, 19}));
  EXPECT_EQ(At("GB_Columns.ST_Col1"), (Placed{0, 19}));
  EXPECT_EQ(messages,
            "BdmResizeLB(28): no edittext 'ET_Col2' found\nBdmResizeLB(32): no statictext "
            "'ST_Col2' found\n");
  // 200 pixels: 21 available; factor 21/32 gives 8 and 14 (22), the widest
  // gives up one: 8 and 13.
  ASSERT_EQ(BdmSetInteger(box, DMA_width, 0, 200), 0);
  ASSERT_EQ(BdmResizeLB(box), 0);
  EXPECT_EQ(At("GB_Columns.LB_Col1"), (Placed{0, 12}));
  EXPECT_EQ(At("GB_Columns.LB_Col2"), (Placed{8, 17}));
  // No room at all: every column keeps at least 3.
  ASSERT_EQ(BdmSetInteger(box, DMA_width, 0, 8), 0);
  ASSERT_EQ(BdmResizeLB(box), 0);
  EXPECT_EQ(At("GB_Columns.LB_Col1"), (Placed{0, 7}));
  EXPECT_EQ(At("GB_Columns.LB_Col2"), (Placed{3, 7}));
}

TEST_F(ResizeTest, FixedColumnKeepsItsWidth) {
  // LB_Fix is 14 wide (10 columns) and marked do-not-resize: 50 - 10 - 4 = 36
  // are left for LB_Free (11 + 25).
  ASSERT_EQ(BdmResizeLB(Id("GB_Fixed")), 0);
  EXPECT_EQ(At("GB_Fixed.LB_Fix"), (Placed{0, 14}));
  EXPECT_EQ(At("GB_Fixed.LB_Free"), (Placed{10, 40}));
}

TEST_F(ResizeTest, ContainerWithoutVisibleListBoxes) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BdmResizeLB(Id("GB_NoLists")), -1);
  EXPECT_EQ(DebugText(::testing::internal::GetCapturedStderr()),
            "BdmResizeLB(7): no listbox to resize\n");
  EXPECT_EQ(GetBSXresult(), BDM_E_NOTFOUND);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BdmResizeLB(999999), -1);
  EXPECT_EQ(DebugText(::testing::internal::GetCapturedStderr()),
            "BdmResizeLB(23): could not get dialog id\n");
}

void Sync(DM_CallBackArgs* a) { BdmSyncLB(a); }

TEST_F(ResizeTest, SyncCopiesSelectionAndTopItem) {
  const DM_CallBackMap map[] = {{"Cb_Sync", Sync}};
  DM_BindCallBacks(map, 1, dialog_, 0);
  DM_ID a = Id("GB_Sync.LB_SyncA"), b = Id("GB_Sync.LB_SyncB"), s = Id("GB_Sync.LB_SyncS");
  // Activating items of column A activates them in column B (same mode), not
  // in the single-selection list.
  ASSERT_TRUE(DM_QueueEvent(a, DM_EV_activate, 2));
  ASSERT_TRUE(DM_QueueEvent(a, DM_EV_activate, 4));
  DM_EventLoop(1);
  std::vector<int> flags;
  for (DM_UInt i = 1; i <= 4; ++i) flags.push_back(BdmGetBoolean(b, DMA_active, i));
  EXPECT_EQ(flags, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(BdmGetLBActiveitem(s), 0);
  ASSERT_TRUE(DM_QueueEvent(a, DM_EV_deactivate, 2));
  DM_EventLoop(1);
  EXPECT_EQ(BdmGetBoolean(b, DMA_active, 2), 0);
  EXPECT_EQ(BdmGetBoolean(b, DMA_active, 4), 1);
  // Scrolling copies the first visible row.
  ASSERT_EQ(BdmSetInteger(a, DMA_topitem, 0, 3), 0);
  DM_CallBackArgs scroll{};
  scroll.evmask = DM_EV_vscroll;
  scroll.object = a;
  EXPECT_EQ(BdmSyncLB(&scroll), 1);
  EXPECT_EQ(BdmGetInteger(b, DMA_topitem, 0), 3);
  EXPECT_EQ(BdmGetInteger(s, DMA_topitem, 0), 0);
  // Any other event is dumped at level 2.
  DM_CallBackArgs other{};
  other.evmask = DM_EV_select;
  other.object = a;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BdmSyncLB(&other), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Dump of DM_CallBackArgs structure at"),
            std::string::npos);
  // A single-selection column copies its active item to its single siblings.
  DM_CallBackArgs single{};
  single.evmask = DM_EV_activate;
  single.object = s;
  ASSERT_EQ(BdmSetLBActiveitem(s, 3, 1), 0);
  EXPECT_EQ(BdmSyncLB(&single), 1);
  EXPECT_EQ(BdmGetLBActiveitem(b), 4);  // the multiple-selection lists are left alone
}

}  // namespace KORVEL_UNITY_ID
