// The dialog wrapper BaseGui and the GUI error classes: paths and their
// failures, the number readers, table fields, menus and the callback
// boundary.
#include "app/toolkit/BaseGui.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"

namespace KORVEL_UNITY_ID {

// The blanks around 12 and label feed the trimming tests. GB_Hidden is invisible while PB_Inner
// inside it is not, so an object's own visibility and its real one differ from the start. The
// table has 4 rows and 3 columns without content, and the failure cases read empty cells in rows 3
// and 4.
const char kGuiDialog[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dialog name="GUITEST">
  <window name="W_Gui" width="60" height="30" visible="true">
    <edittext name="ET_Value" content="  12  "/>
    <statictext name="ST_Label" text="  label  "/>
    <groupbox name="GB_Hidden" visible="false">
      <pushbutton name="PB_Inner" text="Inner"/>
    </groupbox>
    <statictext name="SB_Slider" curvalue="5" minvalue="1" maxvalue="9"/>
    <tablefield name="TF_Data" rowcount="4" colcount="3"/>
    <menu name="ME_List" text="List"/>
    <listbox name="LB_Items"><item>one</item><item>two</item></listbox>
  </window>
</dialog>
)";

// GoogleTest builds a new fixture object for each test, so the dialog text is loaded again and
// table_ looked up again each time. A test may therefore fill the table or destroy objects of the
// dialog without preparing the next one.
class BaseGuiTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal assertion in the base class ends only the base SetUp and then returns here, so
    // without this check the dialog would be loaded into a half-built shell.
    if (HasFatalFailure()) return;
    gui_dialog_ = DM_LoadDialogText(kGuiDialog, std::strlen(kGuiDialog), "guitest.dlg");
    // Identifier 0 marks a failed load. The assertion leaves SetUp before getId can throw on the
    // missing window, and the message text names the cause.
    ASSERT_NE(gui_dialog_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    table_ = gui_.getId("W_Gui.TF_Data");
  }
  // The code of the GuiError that `op` throws, 0 when it throws none.
  template <class Op>
  long Code(Op op, std::optional<GuiError>* caught = nullptr) {
    // Just GuiError is caught. An exception of another class passes through Code and fails the
    // test on its own, so an expected code also proves the class of the error.
    try {
      op();
    } catch (const GuiError& e) {
      // The exception object ends with this handler. The copy lets the caller read object, row and
      // column after Code has returned.
      if (caught) caught->emplace(e);
      return e.getErrorNumber();
    }
    return 0;
  }

  BaseGui gui_;
  DM_ID gui_dialog_ = 0;
  // Kept in the identifier type that the wrapper takes; tests cast it to DM_ID where they call the
  // toolkit or the click and edit helpers directly.
  unsigned long table_ = 0;
};

TEST_F(BaseGuiTest, PathsResolveOrThrowCodeOne) {
  const unsigned long window = gui_.getId("W_Gui");
  EXPECT_EQ(gui_.getId(window, "ET_Value"), gui_.getId("W_Gui.ET_Value"));
  EXPECT_EQ(Code([&] { gui_.getId("W_Gui.ET_Nothing"); }), 1);
  EXPECT_EQ(Code([&] { gui_.getId(window, "GB_Hidden.PB_Nothing"); }), 1);
  EXPECT_EQ(Code([&] { gui_.getId(0, "ET_Value"); }), 1);
  // Every path form resolves first.
  EXPECT_EQ(Code([&] { gui_.getEtContent(std::string("W_Gui.ET_None")); }), 1);
  EXPECT_EQ(Code([&] { gui_.setVisibility(std::string("W_None"), true); }), 1);
  EXPECT_EQ(Code([&] { gui_.getActivity(window, "CB_None"); }), 1);
  EXPECT_EQ(Code([&] { gui_.getSbCurValue(std::string("W_Gui.SB_None")); }), 1);
  // An identifier form does not throw on a stale identifier.
  EXPECT_EQ(gui_.getEtContent(static_cast<unsigned long>(999999)), "");
}

TEST_F(BaseGuiTest, NumberReadersRefuseWhatIsNoNumber) {
  // Each row holds the expected code of both readers, 4 for a refused integer and 5 for a refused
  // double. "99999999999" is beyond int but fits a double, so the codes are 4 and 0; "1e400" is
  // beyond double too. The last row passes the length 3, so its text is 1, 2 and a NUL character,
  // and a reader stopping at the NUL would wrongly accept 12.
  const struct {
    std::string text;
    long intCode;  // 0: reads as `intValue`
    int intValue;
    long doubleCode;
    double doubleValue;
  } cases[] = {
      {"42", 0, 42, 0, 42.0},
      {"  -7 ", 0, -7, 0, -7.0},
      {"", 4, 0, 5, 0},
      {"   ", 4, 0, 5, 0},
      {"1.5", 4, 0, 0, 1.5},
      {"1,5", 4, 0, 0, 1.5},
      {"-2.5e3", 4, 0, 0, -2500.0},
      {"12abc", 4, 0, 5, 0},
      {"99999999999", 4, 0, 0, 99999999999.0},
      {"nan", 4, 0, 5, 0},
      {"inf", 4, 0, 5, 0},
      {"1e400", 4, 0, 5, 0},
      {std::string("12\0"
                   "5",
                   3),
       4, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    int i = 0;
    EXPECT_EQ(Code([&] { i = gui_.getIntValue(c.text); }), c.intCode);
    // The value is compared only after success, since a throwing call assigns nothing and i keeps
    // its 0.
    if (c.intCode == 0) {
      EXPECT_EQ(i, c.intValue);
    }
    double d = 0;
    EXPECT_EQ(Code([&] { d = gui_.getDoubleValue(c.text); }), c.doubleCode);
    if (c.doubleCode == 0) {
      EXPECT_DOUBLE_EQ(d, c.doubleValue);
    }
  }
}

// Arbitrary bytes give a finite number or a GuiError, never anything else.
TEST_F(BaseGuiTest, NumberReadersTakeAnyText) {
  // The seed is fixed, and the standard fixes the sequence of mt19937, so a failing text comes up
  // again in the next run.
  std::mt19937 random(20261229);
  const std::string alphabet = "0123456789+-.,eEdD \t\r\nxn\xff";
  for (int k = 0; k < 3000; ++k) {
    std::string text(random() % 24, ' ');
    // Three of four characters on average come from the alphabet, which makes near-numbers such as
    // "1e+" likely. The others are arbitrary bytes, NUL included. Lengths run from 0 to 23.
    for (char& c : text)
      c = random() % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    try {
      // When the reader throws, control leaves the macro and reaches the handler below, so each
      // text is checked on one of the two ways. An exception that is no GuiError is not caught and
      // fails the test.
      EXPECT_TRUE(std::isfinite(gui_.getDoubleValue(text)));
    } catch (const GuiError& e) {
      EXPECT_EQ(e.getErrorNumber(), 5);
    }
    try {
      gui_.getIntValue(text);
    } catch (const GuiError& e) {
      EXPECT_EQ(e.getErrorNumber(), 4);
    }
  }
}

TEST_F(BaseGuiTest, TextsTrimmedAsEachFormSays) {
  const unsigned long label = gui_.getId("W_Gui.ST_Label");
  // With an identifier the flag decides about trimming, while the path form ignores it: the same
  // label read with false keeps its blanks here and loses them two lines below.
  EXPECT_EQ(gui_.getString(label, true), "label");
  EXPECT_EQ(gui_.getString(label, false), "  label  ");
  EXPECT_EQ(gui_.getString(std::string("W_Gui.ST_Label"), false), "label");  // always trimmed
  EXPECT_EQ(gui_.getStText(label), "label");
  EXPECT_EQ(gui_.getEtInt(std::string("W_Gui.ET_Value")), 12);
  gui_.clearEtContent(std::string("W_Gui.ET_Value"));
  EXPECT_EQ(Code([&] { gui_.getEtInt(std::string("W_Gui.ET_Value")); }), 4);  // empty: not 0
  EXPECT_EQ(Code([&] { gui_.getEtDouble(std::string("W_Gui.ET_Value")); }), 5);
  // Both tolerances work together: the blanks are dropped and the comma counts as the decimal
  // point, so the field reads as 0.25.
  gui_.setEtContent(std::string("W_Gui.ET_Value"), " 0,25 ");
  EXPECT_DOUBLE_EQ(gui_.getEtDouble(std::string("W_Gui.ET_Value")), 0.25);
}

TEST_F(BaseGuiTest, CommonAttributes) {
  const unsigned long inner = gui_.getId("W_Gui.GB_Hidden.PB_Inner");
  // getVisibility reports the object's own flag, getRealVisibility also takes the objects around
  // it into account. Showing the group box makes the button really visible, and hiding the window
  // undoes that, without the button's flag being touched.
  EXPECT_TRUE(gui_.getVisibility(inner));
  EXPECT_FALSE(gui_.getRealVisibility(inner));  // its group box is hidden
  gui_.setVisible(gui_.getId("W_Gui.GB_Hidden"));
  EXPECT_TRUE(gui_.getRealVisibility(inner));
  gui_.setInvisible(gui_.getId("W_Gui"));
  EXPECT_FALSE(gui_.getRealVisibility(inner));
  EXPECT_EQ(gui_.getWindow(inner), gui_.getId("W_Gui"));
  gui_.setInsensitive(std::string("W_Gui.GB_Hidden.PB_Inner"));
  EXPECT_FALSE(gui_.getSensitivity(inner));
  gui_.setObjectData(std::string("W_Gui.GB_Hidden.PB_Inner"), -12);
  EXPECT_EQ(gui_.getObjectData(inner), -12);
  const unsigned long list = gui_.getId("W_Gui.LB_Items");
  EXPECT_EQ(gui_.getLbItemCount(list), 2);
  EXPECT_EQ(gui_.getLbText(list, 2), "two");
  const unsigned long slider = gui_.getId("W_Gui.SB_Slider");
  EXPECT_EQ(gui_.getSbMinValue(slider), 1);
  EXPECT_EQ(gui_.getSbMaxValue(slider), 9);
  gui_.setSbCurValue(slider, 7);
  EXPECT_EQ(gui_.getSbCurValue(std::string("W_Gui.SB_Slider")), 7);
  const unsigned long value = gui_.getId("W_Gui.ET_Value");
  // Two colours are set in turn, so a getter that returned a fixed or an old colour would fail on
  // at least one of them.
  for (const char* colour : {"KV_Error_Color", "KV_ET_STATUS_Background"}) {
    gui_.setBackgrColor(value, Id(colour));
    EXPECT_EQ(gui_.getBackgrColor(std::string("W_Gui.ET_Value")), Id(colour)) << colour;
  }
}

TEST_F(BaseGuiTest, TableCellsAndTheirErrors) {
  // The last argument false keeps the row count. With true the table would end at row 2, and the
  // failure cases below need rows 3 and 4.
  gui_.fillTfRow(table_, 2, {"  ID7  ", " 12 ", "x"}, false);
  EXPECT_EQ(gui_.getTfString(table_, 2, 1), "ID7  ");  // leading blanks only
  EXPECT_EQ(gui_.getTfId(table_, 2, 1), "ID7  ");
  EXPECT_EQ(gui_.getTfInt(table_, 2, 2), 12);
  EXPECT_DOUBLE_EQ(gui_.getTfDouble(table_, 2, 2), 12.0);

  // Code 2 stands for an empty identifier cell and code 3 for a cell that does not read as a
  // number, an empty one included. The row and column in each entry are what the error must
  // report.
  const struct {
    const char* what;
    int row, col;
    long code;
    std::function<void()> op;
  } failures[] = {
      {"empty identifier", 3, 1, 2, [&] { gui_.getTfId(table_, 3, 1); }},
      {"text as int", 2, 3, 3, [&] { gui_.getTfInt(table_, 2, 3); }},
      {"text as double", 2, 3, 3, [&] { gui_.getTfDouble(table_, 2, 3); }},
      {"empty cell as int", 4, 2, 3, [&] { gui_.getTfInt(table_, 4, 2); }},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    std::optional<GuiError> caught;
    EXPECT_EQ(Code(f.op, &caught), f.code);
    // This stops the test before an empty optional is dereferenced when nothing was thrown.
    ASSERT_TRUE(caught);
    EXPECT_EQ(caught->getObject(), static_cast<int>(table_));
    EXPECT_EQ(caught->getRow(), f.row);
    EXPECT_EQ(caught->getColumn(), f.col);
  }

  // The values are laid out from column 1 on, so 6 belongs to cell (1,2). The same holds for the
  // sensitivities.
  gui_.fillTfRowData(table_, 1, {5, 6});
  gui_.fillTfRowSensitivity(table_, 1, {true, false});
  EXPECT_EQ(gui_.getTfEntryData(table_, 1, 2), 6);
  EXPECT_TRUE(gui_.getTfEntrySensitivity(table_, 1, 1));
  EXPECT_FALSE(gui_.getTfEntrySensitivity(table_, 1, 2));
  const DM_ID colour = BdmGetObjectID(0, 0, "KV_ET_RO_Background");
  gui_.inkTfRow(table_, 1, 3, colour);
  EXPECT_EQ(BdmGetColorIdx(static_cast<DM_ID>(table_), DMA_bgc, 1, 3), colour);
}

TEST_F(BaseGuiTest, SelectedRows) {
  // Rows count from 1, which leaves 0 free to mean that no row is selected. The optional second
  // argument is the row after which the search begins: with rows 2 and 4 selected, a search after
  // 2 finds 4.
  EXPECT_EQ(gui_.getTfActiveRow(table_), 0);
  EXPECT_TRUE(gui_.getTfActiveRows(table_).empty());
  gui_.setTfRowActivity(table_, 2, true);
  gui_.setTfRowActivity(table_, 4, true);
  EXPECT_TRUE(gui_.getTfActivity(table_, 4, 3));  // the whole row
  EXPECT_EQ(gui_.getTfActiveRow(table_), 2);
  EXPECT_EQ(gui_.getTfActiveRow(table_, 2), 4);
  EXPECT_EQ(gui_.getTfActiveRow(table_, 4), 0);  // after .rowcount: none
  EXPECT_EQ(gui_.getTfActiveRows(table_), (std::vector<int>{2, 4}));
  gui_.setTfRowInactive(table_, 2);
  EXPECT_EQ(gui_.getTfActiveRows(table_), (std::vector<int>{4}));
  // The user's clicks (as the Tk view queues them) make the rows that the
  // wrapper reads: a plain click replaces the selection, Control adds.
  ClickCell(static_cast<DM_ID>(table_), 3, 2);
  EXPECT_EQ(gui_.getTfActiveRows(table_), (std::vector<int>{3}));
  ClickCell(static_cast<DM_ID>(table_), 1, 3, DM_MK_CONTROL);
  EXPECT_EQ(gui_.getTfActiveRows(table_), (std::vector<int>{1, 3}));
}

// An edit as the Tk view makes it reaches the table's callback with its
// cell as the active item and the text the cell held before.
std::vector<std::string> g_edits;
// The toolkit takes a plain function pointer, which can carry no state, so the edits are collected
// in a variable at namespace level. A "-" records a missing string argument and keeps it apart
// from an empty previous text, which gives "4,1:".
void Edited(DM_CallBackArgs* args) {
  DM_UInt row = 0, col = 0;
  BdmGetTFActiveitem(args->object, &row, &col);
  g_edits.push_back(
      std::to_string(row) + "," + std::to_string(col) + ":" +
      (args->argc && args->argv[0].type == DT_string ? args->argv[0].value.string : "-"));
}
TEST_F(BaseGuiTest, EditedCellReachesTheCallbackWithItsPreviousText) {
  g_edits.clear();
  static const DM_CallBackMap callbacks[] = {{"T_Edited", Edited}};
  DM_BindCallBacks(callbacks, 1, gui_dialog_, 0);
  BdmSetString(static_cast<DM_ID>(table_), DMA_callback, 0, "T_Edited");
  // Written through the wrapper, this text does not count as an edit: the expected list holds only
  // the two EditCell calls.
  gui_.setTfEntry(table_, 2, 3, "before");
  EditCell(static_cast<DM_ID>(table_), 2, 3, "after");
  EditCell(static_cast<DM_ID>(table_), 4, 1, "new");
  EXPECT_EQ(g_edits, (std::vector<std::string>{"2,3:before", "4,1:"}));
  EXPECT_EQ(gui_.getTfString(table_, 2, 3), "after");
}

TEST_F(BaseGuiTest, FillRowSetsTheRowCount) {
  gui_.fillTfRow(table_, 2, {}, true);  // no cell changes, the table ends at row 2
  EXPECT_EQ(gui_.getTfRowCount(table_), 2);
  gui_.fillTfRow(table_, 6, {"a", "b"}, true);  // beyond the table: it grows first
  EXPECT_EQ(gui_.getTfRowCount(table_), 6);
  EXPECT_EQ(gui_.getTfString(table_, 6, 2), "b");
}

TEST_F(BaseGuiTest, MenuEntriesMadeAndDestroyed) {
  const unsigned long menu = gui_.getId("W_Gui.ME_List");
  gui_.deleteMeEntries(menu);  // none: nothing happens
  EXPECT_EQ(gui_.getMeChildCount(menu), 0);
  const DM_ID function = BdmGetObjectID(0, 0, "KV_Workspace");
  gui_.addMeEntry(menu, "First", 11, function);
  gui_.addMeEntry(menu, "Second", 12, function);
  ASSERT_EQ(gui_.getMeChildCount(menu), 2);
  const DM_ID second = BdmGetObject(static_cast<DM_ID>(menu), DMA_child, 2);
  EXPECT_STREQ(BdmGetString(second, DMA_text, 0), "Second");
  EXPECT_EQ(BdmGetInteger(second, DMA_userdata, 0), 12);
  // The value is typed as a function before the call, and the entry must hand back the very object
  // given to addMeEntry.
  DM_Value bound{DT_function, {}};
  ASSERT_TRUE(DM_GetValue(second, DMA_function, 0, &bound, 0));
  EXPECT_EQ(bound.value.object, function);
  gui_.deleteMeEntries(menu);
  EXPECT_EQ(gui_.getMeChildCount(menu), 0);
  // Without its model no entry can be made.
  ASSERT_TRUE(DM_Destroy(gui_.getId("M_MI"), 1));
  // The code is the one of a path that does not resolve. The count of 0 afterwards shows that the
  // failed call leaves no half-made entry in the menu.
  EXPECT_EQ(Code([&] { gui_.addMeEntry(menu, "Third", 13, function); }), 1);
  EXPECT_EQ(gui_.getMeChildCount(menu), 0);
}

TEST(GuiErrors, CopiesKeepTheirClassNumberAndCell) {
  const GuiError cell(3, 40, 2, 5, "BaseGui.cpp", 17);
  const GuiError copy(cell);
  // Reading through the base class shows that the copy keeps its dynamic class; a copy cut down to
  // BaseError would give another class name.
  const BaseError& base = copy;
  EXPECT_EQ(base.getErrorClass(), "GuiError");
  EXPECT_EQ(base.getErrorNumber(), 3);
  EXPECT_EQ(copy.getObject(), 40);
  EXPECT_EQ(copy.getRow(), 2);
  EXPECT_EQ(copy.getColumn(), 5);
  EXPECT_EQ(copy.getMessage(), "BaseGui.cpp");
  EXPECT_EQ(copy.getNumber(), 17);
  // The short form takes number, file and line and leaves object, row and column at 0.
  const GuiError plain(1, "f", 2);
  EXPECT_EQ(plain.getObject() + plain.getRow() + plain.getColumn(), 0);

  const GuiKorvelError korvel(367, "select.cpp", 9);
  const GuiKorvelError korvelCopy(korvel);
  const BaseError& korvelBase = korvelCopy;
  EXPECT_EQ(korvelBase.getErrorClass(), "GuiKorvelError");
  EXPECT_EQ(korvelBase.getErrorNumber(), 367);
}

// A result of 0 means success to the caller. A GuiKorvelError carrying 0 must therefore come out
// as 1, while 371 passes unchanged. Whatever else is thrown, even an int, becomes 1 and does not
// leave the boundary.
TEST(GuiErrors, CallbackBoundaryGivesTheKorvelNumberElseOne) {
  const struct {
    const char* what;
    std::function<void()> op;
    int result;
  } cases[] = {
      {"success", [] {}, 0},
      {"GuiKorvelError", [] { throw GuiKorvelError(371, "f", 1); }, 371},
      {"GuiKorvelError 0", [] { throw GuiKorvelError(0, "f", 1); }, 1},
      {"GuiError", [] { throw GuiError(4, "f", 1); }, 1},
      {"ProcessError", [] { throw ProcessError(PROC_STEP_FAILED, "f", 1); }, 1},
      {"AutonomError", [] { throw AutonomError(30, "f", 1); }, 1},
      {"std::exception", [] { throw std::runtime_error("x"); }, 1},
      {"anything", [] { throw 5; }, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(KV_RunGuiCallback(c.op), c.result) << c.what;
}

}  // namespace KORVEL_UNITY_ID
