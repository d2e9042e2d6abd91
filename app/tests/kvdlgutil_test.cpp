// Dialog utilities: cursors, the busy cursor, table fields, the no-rule
// setters, radio groups, dialog texts and the progress gauge.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

using DlgUtilTest = ShellTest;

// The position in names is the type code passed to KV_GetCursorIDForType, so "Lupe" is type 5.
// Types 0 and 8 both give KVCursorUnknown, and the loop bound has to stay at the last index of the
// array.
TEST_F(DlgUtilTest, CursorTable) {
  const char* names[] = {"KVCursorUnknown",  "KVCursorReady",         "KVCursorWaitForInput",
                         "KVCursorTracking", "KVCursorTranslate",     "Lupe",
                         "KVCursorBusy",     "KVCursorSetViewCenter", "KVCursorUnknown"};
  for (int type = 0; type <= 8; ++type) {
    DM_ID cursor = 0;
    ASSERT_EQ(KV_GetCursorIDForType(type, &cursor), 0);
    EXPECT_EQ(cursor, Id(names[type])) << type;
  }
  EXPECT_EQ(KV_GetCursorIDForType(1, nullptr), 3);
  DM_ID canvas = T("W_Test.CV_Work");
  ASSERT_EQ(KV_SetCanvasCursor(canvas, Id("Lupe")), 0);
  EXPECT_EQ(KV_GetCanvasCursor(canvas), Id("Lupe"));
}

// Two cursors are followed side by side: the override cursor and the one kept in the application
// context. The first busy request has to save both, and they come back when the depth returns to
// 0.
TEST_F(DlgUtilTest, NestedBusyCursor) {
  ASSERT_EQ(BdmSetOverrideCursor(Id("KVCursorReady")), 0);
  tAppCntxt* cx = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&cx), 0);
  ASSERT_EQ(KV_AppCntxtSetCursorID(Id("KVCursorWaitForInput")), 0);
  KV_SetGUIWaitCursor(1);
  // The mode changes its cursor while busy; the release brings back the
  // wait-for-input cursor remembered at the first request.
  KV_AppCntxtSetCursorID(Id("KVCursorTracking"));
  // The second request raises the depth to 2 and must not save again: it would store
  // KVCursorTracking over KVCursorWaitForInput, and the check of cx->cursor further down would
  // fail.
  KV_SetGUIWaitCursor(1);
  EXPECT_EQ(BdmGetOverrideCursor(), Id("KVCursorBusy"));
  KV_SetGUIWaitCursor(0);
  EXPECT_EQ(BdmGetOverrideCursor(), Id("KVCursorBusy"));
  EXPECT_EQ(KV_GUIWaitCursorDepth(), 1);
  KV_SetGUIWaitCursor(0);
  EXPECT_EQ(BdmGetOverrideCursor(), Id("KVCursorReady"));
  EXPECT_EQ(cx->cursor, Id("KVCursorWaitForInput"));
  // A surplus release changes nothing.
  BdmSetOverrideCursor(Id("Lupe"));
  // The depth stays at 0 rather than going to -1, and the override cursor saved earlier is not put
  // back over "Lupe".
  KV_SetGUIWaitCursor(0);
  EXPECT_EQ(KV_GUIWaitCursorDepth(), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), Id("Lupe"));
}

// Row 1 is the header, so the first entry given to Fill lands in row 2 and entry n in row n + 1.
// Fill has to run before anything else uses table_, which is 0 until then.
class TableTest : public DlgUtilTest {
 protected:
  // Fills the table: a header row and one row per entry (columns 1 and 2).
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    table_ = T("W_Test.TF_Sort");
    DM_CallMethod(table_, ":clear", 0, nullptr, nullptr);
    KV_InsertTFRow(table_, 1);
    BdmSetStringIdx(table_, DMA_content, 1, 1, "key");
    BdmSetStringIdx(table_, DMA_content, 1, 2, "value");
    int r = 2;
    for (const auto& [a, b] : rows) {
      KV_InsertTFRow(table_, r);
      BdmSetStringIdx(table_, DMA_content, r, 1, a.c_str());
      BdmSetStringIdx(table_, DMA_content, r, 2, b.c_str());
      ++r;
    }
  }
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    const int rows = BdmGetInteger(table_, DMA_rowcount, 0);
    for (int r = 2; r <= rows; ++r) out.emplace_back(BdmGetStringIdx(table_, DMA_content, r, col));
    return out;
  }
  DM_ID table_ = 0;
};

// The entries a, b and c start in rows 2, 3 and 4. Exchange and delete answer 2 for a row outside
// the table: with four rows, row 5 and row 0 are both refused.
TEST_F(TableTest, InsertDeleteExchangeClear) {
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  EXPECT_EQ(KV_ExchangeTFRows(table_, 2, 4), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(KV_ExchangeTFRows(table_, 2, 5), 2);
  EXPECT_EQ(KV_ExchangeTFRows(table_, 0, 2), 2);
  EXPECT_EQ(KV_DeleteTFRow(table_, 3), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(KV_DeleteTFRow(table_, 4), 2);
  EXPECT_EQ(KV_DeleteTFRow(table_, 0), 2);
  EXPECT_EQ(KV_InsertTFRow(table_, 0), 0);  // nothing
  EXPECT_EQ(KV_InsertTFRow(table_, 3), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"c", "", "a"}));
  EXPECT_EQ(KV_ClearTFRow(table_, 2), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", "", "a"}));
  EXPECT_EQ(KV_DeleteAllTFRows(table_), 0);
  EXPECT_EQ(BdmGetInteger(table_, DMA_rowcount, 0), 1);
  EXPECT_STREQ(BdmGetStringIdx(table_, DMA_content, 1, 1), "key");
}

// Only column 1 counts as the selection. Rows 2, 4 and 5 (a, c, d) are selected there and row 3
// (b) just in column 2, so b is the one entry that survives both deletions.
TEST_F(TableTest, DeleteSelectedRows) {
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  for (int r : {2, 4, 5}) ASSERT_EQ(BdmSetBooleanIdx(table_, DMA_active, r, 1, 1), 0);
  BdmSetBooleanIdx(table_, DMA_active, 3, 2, 1);  // not the first column: stays
  // Exchanging rows carries the selection along.
  ASSERT_EQ(KV_ExchangeTFRows(table_, 4, 3), 0);
  EXPECT_TRUE(BdmGetBooleanIdx(table_, DMA_active, 3, 1));
  EXPECT_FALSE(BdmGetBooleanIdx(table_, DMA_active, 4, 1));
  // Exchanging the same rows again restores the order a, b, c, d that the row range below relies
  // on.
  ASSERT_EQ(KV_ExchangeTFRows(table_, 4, 3), 0);
  BdmSetBoolean(table_, DMA_visible, 0, 1);
  ASSERT_EQ(KV_DeleteTFActiveRows(table_, 3, 4), 0);  // only row 4 of those
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a", "b", "d"}));
  // The pair -1, -1 covers the whole table. By now d has moved up from row 5 to row 4, and both a
  // and d have to go although rows shift while deleting.
  ASSERT_EQ(KV_DeleteTFActiveRows(table_, -1, -1), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(BdmGetBoolean(table_, DMA_visible, 0));
}

TEST_F(TableTest, SortTogglesTheOrder) {
  Fill({{"pear", "1"}, {"Apple", "2"}, {"fig", "3"}, {"", ""}});
  ASSERT_EQ(KV_SortTFColumn(table_, 1), 0);
  // Case-insensitive; the empty last row stays last; rows move whole.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Apple", "fig", "pear", ""}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"2", "3", "1", ""}));
  ASSERT_EQ(KV_SortTFColumn(table_, 1), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"pear", "fig", "Apple", ""}));
  ASSERT_EQ(KV_SortTFColumn(table_, 1), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"Apple", "fig", "pear", ""}));
}

TEST_F(TableTest, NumericColumnsSortByValue) {
  // The lone "-" does not turn the column into text, so 2.5 sorts before 10; compared as text,
  // "10" would come before "2.5" and "9".
  Fill({{"10", "a"}, {"-", "b"}, {"9", "c"}, {"1", "d"}, {"2.5", "e"}});
  ASSERT_EQ(KV_SortTFColumn(table_, 1), 0);
  // "-" compares as text, before the digits.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"-", "1", "2.5", "9", "10"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"b", "d", "e", "c", "a"}));
  // A text cell makes the column a text column: "10" before "9".
  Fill({{"10", "a"}, {"x", "b"}, {"9", "c"}});
  ASSERT_EQ(KV_SortTFColumn(table_, 1), 0);
  // The order is ascending although column 1 was already sorted once in this test: refilling the
  // table starts the toggle afresh.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "9", "x"}));
}

TEST_F(TableTest, SaveToFileAndSearch) {
  Fill({{"a", "1"}, {"b", "2"}});
  char path[] = "/tmp/korvel_tfXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(KV_SaveTFToFile(table_, path), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "key,value\na,1\nb,2\n");
  std::remove(path);
  EXPECT_EQ(KV_SaveTFToFile(table_, "/nonexistent-dir/x.txt"), 24);
  int row = -1;
  // Row numbers count the header, so "b" is found in row 3. No match is reported as row 0 with
  // status 0, so a caller has to look at the row and not just at the status.
  ASSERT_EQ(KV_GetIndexOfEntryInTFColumn(table_, 1, "b", 0, &row), 0);
  EXPECT_EQ(row, 3);
  ASSERT_EQ(KV_GetIndexOfEntryInTFColumn(table_, 1, "b", 3, &row), 0);
  EXPECT_EQ(row, 0);  // the only match is the row to skip
  EXPECT_EQ(KV_GetIndexOfEntryInTFColumn(table_, 1, nullptr, 0, &row), 3);
  EXPECT_EQ(KV_GetIndexOfEntryInTFColumn(table_, 1, "b", 0, nullptr), 3);
}

// The no-rule setters answer the other way round from the KV_ calls that return a status: nonzero
// means the value was set, 0 that it failed, as for cell 9, 9 of the table.
TEST_F(DlgUtilTest, NoRuleSettersAndSmallHelpers) {
  DM_ID status = Id("W_KV_Main.ET_Status");
  EXPECT_NE(KV_SetStringNoRule(status, DMA_content, 0, "quiet"), 0);
  EXPECT_STREQ(BdmGetStringEx(status, DMA_content, 0, 0), "quiet");
  EXPECT_NE(KV_SetIntegerNoRule(status, DMA_width, 0, 33), 0);
  EXPECT_EQ(BdmGetInteger(status, DMA_width, 0), 33);
  DM_ID table = T("W_Test.TF_Sort");
  EXPECT_NE(KV_SetStringIdxNoRule(table, DMA_content, 1, 2, "cell"), 0);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 1, 2), "cell");
  EXPECT_EQ(KV_SetStringIdxNoRule(table, DMA_content, 9, 9, "x"), 0);  // failure passed on
  // Radio groups by user data.
  DM_ID group = T("W_Test.GB_Radio");
  // KV_ActivateRB finds the button by its user data, so the values have to be set first. The group
  // then keeps the chosen value as its own user data, and a value that no button carries answers
  // 1.
  BdmSetInteger(T("W_Test.GB_Radio.RB_A"), DMA_userdata, 0, 10);
  BdmSetInteger(T("W_Test.GB_Radio.RB_B"), DMA_userdata, 0, 20);
  EXPECT_EQ(KV_ActivateRB(group, 20), 0);
  EXPECT_TRUE(BdmGetBoolean(T("W_Test.GB_Radio.RB_B"), DMA_active, 0));
  EXPECT_EQ(BdmGetInteger(group, DMA_userdata, 0), 20);
  EXPECT_EQ(KV_ActivateRB(group, 30), 1);
  // Texts of the dialog.
  EXPECT_STREQ(KV_GetStringFromISA("TX_Yes"), "Yes");
  EXPECT_EQ(KV_GetStringFromISA("TX_NoSuchText"), nullptr);
  EXPECT_EQ(KV_GetStringFromISA(nullptr), nullptr);
}

// The percentage is held to 0..100 before it is shown, and the bar is two units wide per percent:
// 150 becomes 100 with width 200, 37 gives 74. At 0 the bar is hidden, and the last case shows it
// coming back.
TEST_F(DlgUtilTest, ProgressGauge) {
  DM_ID gauge = T("W_Test.GB_Gauge");
  struct Case {
    int percent, shown, width;
    bool visible;
  } cases[] = {{150, 100, 200, true}, {0, 0, 0, false}, {-5, 0, 0, false}, {37, 37, 74, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(KV_UpdateProgressBar(gauge, c.percent), 0);
    EXPECT_EQ(BdmGetInteger(gauge, DMA_userdata, 0), c.shown);
    EXPECT_EQ(BdmGetInteger(T("W_Test.GB_Gauge.BI_Gauge"), DMA_width, 0), c.width);
    EXPECT_EQ(BdmGetBoolean(T("W_Test.GB_Gauge.BI_Gauge"), DMA_visible, 0), c.visible);
    EXPECT_EQ(std::string(BdmGetStringEx(T("W_Test.GB_Gauge.ST_Percentage"), DMA_text, 0, 0)),
              std::to_string(c.shown) + " %");
  }
}

}  // namespace KORVEL_UNITY_ID
