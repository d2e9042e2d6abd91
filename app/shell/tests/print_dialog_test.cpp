// The print window as the shipped dialog drives it: the merge switch's
// save and restore of the section formats, the header window's fields
// filled when the print window opens from the menu, and "Optimise for
// printing" offered as the display allows.
#include <string>

#include <gtest/gtest.h>

#include "app/analysis/kvprint.h"
#include "app/shell/kvbinding.h"
#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "misc/report/analysis_reports.h"

namespace KORVEL_UNITY_ID {

class PrintDialogTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
    ASSERT_TRUE(BindFunctions_Models(korvel_, nullptr, 0));
  }
  void Set(const char* path, const std::string& text) {
    BdmSetString(Id(path), DMA_content, 0, text.c_str());
  }
  void Item(const char* path, int item) { BdmSetInteger(Id(path), DMA_activeitem, 0, item); }
  void Select(DM_ID object, int index = 0) {
    ASSERT_TRUE(DM_QueueEvent(object, DM_EV_select, index));
    Pump();
  }
};

// Merging takes every section format list but the workspace image's to the
// merged format's entry and makes it insensitive; switching it off brings
// back each list's entry and sensitivity as they were before merging.
TEST_F(PrintDialogTest, MergingSavesAndRestoresTheSectionFormats) {
  struct Case {
    const char* menu;
    int item;
    bool sensitive;
  } cases[] = {{"GB_Common.MT_PrintFileFormatHeader", 1, true},
               {"GB_Sample.MT_PrintFileFormatBodymeas", 2, true},
               {"GB_Sample.MT_PrintFileFormatComment", 5, true},
               {"GB_Sample.MT_PrintFileFormatBodymass", 3, false},
               {"GB_Sample.MT_PrintFileFormatRestricts", 4, true},
               {"GB_Analysis.MT_PrintFileFormatCoords", 1, true},
               {"GB_Analysis.MT_PrintFileFormatJointangles", 2, true},
               {"GB_Analysis.MT_PrintFileFormatComfort", 3, true},
               {"GB_Analysis.MT_PrintFileFormatJointCapacity", 1, false},
               {"GB_Analysis.MT_PrintFileFormatDistance", 5, true},
               {"GB_Analysis.MT_PrintFileFormatGeomCoords", 4, true},
               {"GB_Analysis.MT_PrintFileFormatAngles", 2, true}};
  auto menu = [&](const Case& c) {
    return Id(("W_KV_PrintDialog." + std::string(c.menu)).c_str());
  };
  for (const Case& c : cases) {
    Item(("W_KV_PrintDialog." + std::string(c.menu)).c_str(), c.item);
    BdmSetBoolean(menu(c), DMA_sensitive, 0, c.sensitive);
  }
  const DM_ID wsp = Id("W_KV_PrintDialog.GB_Common.MT_PrintFileFormatWsp");
  BdmSetInteger(wsp, DMA_activeitem, 0, 2);
  const DM_ID merge = Id("W_KV_Print.GB_PrintDestination.CB_MergeReports");
  const DM_ID format = Id("W_KV_Print.GB_PrintDestination.MT_PrintMergeReports");
  // Off without a merge before: nothing to restore.
  EXPECT_EQ(KV_PrintMergeReportsInit(-1), 0);
  EXPECT_EQ(BdmGetInteger(menu(cases[1]), DMA_activeitem, 0), 2);
  // On through the check box with CSV, then HTML chosen while merged (the
  // second choice must not save the merged state).
  BdmSetInteger(format, DMA_activeitem, 0, 4);
  BdmSetBoolean(merge, DMA_active, 0, 1);
  Select(merge);
  for (const Case& c : cases) {
    EXPECT_EQ(BdmGetInteger(menu(c), DMA_activeitem, 0), 4) << c.menu;
    EXPECT_FALSE(BdmGetBoolean(menu(c), DMA_sensitive, 0)) << c.menu;
  }
  Select(format, 2);
  for (const Case& c : cases) EXPECT_EQ(BdmGetInteger(menu(c), DMA_activeitem, 0), 2) << c.menu;
  EXPECT_EQ(BdmGetInteger(wsp, DMA_activeitem, 0), 2) << "the workspace image keeps its own";
  EXPECT_TRUE(BdmGetBoolean(wsp, DMA_sensitive, 0));
  BdmSetBoolean(merge, DMA_active, 0, 0);
  Select(merge);
  for (const Case& c : cases) {
    EXPECT_EQ(BdmGetInteger(menu(c), DMA_activeitem, 0), c.item) << c.menu;
    EXPECT_EQ(BdmGetBoolean(menu(c), DMA_sensitive, 0), c.sensitive) << c.menu;
  }
  // A second merge saves afresh.
  Item("W_KV_PrintDialog.GB_Sample.MT_PrintFileFormatBodymeas", 5);
  EXPECT_EQ(KV_PrintMergeReportsInit(0), 0);
  EXPECT_EQ(BdmGetInteger(menu(cases[1]), DMA_activeitem, 0), 1);
  EXPECT_EQ(KV_PrintMergeReportsInit(-1), 0);
  EXPECT_EQ(BdmGetInteger(menu(cases[1]), DMA_activeitem, 0), 5);
}

// Opening the print window from the menu fills the header window's date,
// user, model and language; the user's edits stay until the header is
// filled anew (its Update button).
TEST_F(PrintDialogTest, TheHeaderFieldsAreFilledOnOpenAndOnRequest) {
  auto field = [&](const char* name) {
    const char* text = BdmGetStringEx(
        Id(("W_KV_PrintHeader.GB_HeaderInfo." + std::string(name)).c_str()), DMA_content, 0, 0);
    return std::string(text ? text : "");
  };
  tReportInfo before;
  InitReportInfo(&before);
  ASSERT_EQ(KV_ReportHeaderInit(&before), 0);
  Select(Id("W_KV_Main.ME_Analysis.MI_Print"));
  tReportInfo after;
  InitReportInfo(&after);
  ASSERT_EQ(KV_ReportHeaderInit(&after), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Print"), DMA_visible, 0));
  const std::string date = field("ET_HeaderInfoDate");
  EXPECT_TRUE(date == before.date || date == after.date) << date;
  EXPECT_EQ(field("ET_HeaderInfoUser"), after.user);
  ASSERT_NE(after.postureModel, nullptr);
  EXPECT_FALSE(std::string(after.postureModel).empty()) << "a manikin is active";
  EXPECT_EQ(field("ET_HeaderInfoModel"), after.postureModel);
  EXPECT_EQ(field("ET_HeaderInfoLang"), after.language);
  FreeReportInfo(&before);
  FreeReportInfo(&after);
  const std::string lang = field("ET_HeaderInfoLang");
  for (const char* name : {"ET_HeaderInfoUser", "ET_HeaderInfoLang"})
    Set(("W_KV_PrintHeader.GB_HeaderInfo." + std::string(name)).c_str(), "edited");
  EXPECT_EQ(KV_PrintReportHeaderInit(0), 0);
  EXPECT_EQ(field("ET_HeaderInfoUser"), "edited") << "kept without the flag";
  Select(Id("W_KV_PrintHeader.PB_HeaderInfoUpdate"));
  EXPECT_EQ(field("ET_HeaderInfoLang"), lang);
  EXPECT_NE(field("ET_HeaderInfoUser"), "edited");
}

// The display never dithers, so optimising for printing is always possible:
// the check box is made sensitive when the print window or its
// workspace-image settings open.
TEST_F(PrintDialogTest, OptimisingForPrintingIsOfferedAsTheDisplayAllows) {
  ASSERT_NE(KV_OptimizeForPrintPossible(), 0);
  const DM_ID box = Id("W_KV_PrintSelectWsp.GB_WspBitmap.CB_OptForPrinting");
  for (const char* opener : {"W_KV_Main.ME_Analysis.MI_Print", "W_KV_Print.PB_Workspace"}) {
    BdmSetBoolean(box, DMA_sensitive, 0, 0);
    BdmSetBoolean(box, DMA_active, 0, 1);
    Select(Id(opener));
    EXPECT_TRUE(BdmGetBoolean(box, DMA_sensitive, 0)) << opener;
    EXPECT_TRUE(BdmGetBoolean(box, DMA_active, 0)) << "the user's choice stays: " << opener;
  }
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PrintSelectWsp"), DMA_visible, 0));
}

}  // namespace KORVEL_UNITY_ID
