// The progress window: the gauge drawn by the reports, the event-loop
// passes each report runs and their end at an abort, the aborted flag until
// the reset, and the two macro commands.
#include "app/toolkit/kvprogress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

class ProgressTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    static const DM_FuncMap kAbort[] = {{"KV_UpdateProgressAbort", Abort, nullptr}};
    DM_BindFunctions(kAbort, 1, 0, 0, 0);
    window_ = Id("W_KV_UpdateProgress");
    ASSERT_NE(window_, 0u);
    group_ = Id("W_KV_UpdateProgress.GB_ProgressBar");
    ASSERT_EQ(KV_UpdateProgressReset(), 0);
    ASSERT_EQ(KV_UpdateProgressShow(), 0);
  }
  void TearDown() override {
    KV_UpdateProgressHide();
    ShellTest::TearDown();
  }
  static DM_Boolean Abort(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    const int flag =
        argc > 0 && argv[0].type == DT_integer ? static_cast<int>(argv[0].value.integer) : 0;
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = KV_UpdateProgressAbort(flag);
    }
    return DM_TRUE;
  }
  // Starts the chain of events that counts passes; the pass `abortAt` (0:
  // none) aborts.
  void StartCounting(int abortAt) {
    // An event of an earlier chain ends it.
    BdmSetInteger(T("W_Passes"), DMA_userdata, 0, 0);
    BdmSetInteger(T("W_Passes.ST_Passes"), DMA_userdata, 0, 100);
    DM_EventLoop(1);
    BdmSetInteger(T("W_Passes"), DMA_userdata, 0, abortAt);
    BdmSetInteger(T("W_Passes.ST_Passes"), DMA_userdata, 0, 0);
    DM_QueueExtEvent(T("W_Passes.ST_Passes"), 0, 7301, nullptr, 0);
  }
  int Passes() { return BdmGetInteger(T("W_Passes.ST_Passes"), DMA_userdata, 0); }
  std::string Text() {
    return BdmGetStringEx(Id("W_KV_UpdateProgress.GB_ProgressBar.ST_Percentage"), DMA_text, 0, 0);
  }
  int GaugeWidth() {
    return BdmGetInteger(Id("W_KV_UpdateProgress.GB_ProgressBar.BI_Gauge"), DMA_width, 0);
  }

  DM_ID window_ = 0, group_ = 0;
};

// The gauge: clamped percentages, the bar's share of the group's width in
// pixels, no bar at 0 %; the same percentage twice is not drawn again, a
// hidden window is not drawn, and showing it after a hide draws nothing.
TEST_F(ProgressTest, GaugeFollowsTheReports) {
  const int width = BdmGetInteger(group_, DMA_real_width, 0);
  ASSERT_GT(width, 0);
  struct Case {
    int percent, shown;
  } cases[] = {{40, 40}, {150, 100}, {-5, 0}, {1, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(KV_UpdateProgress(c.percent, nullptr), 0);
    EXPECT_EQ(Text(), std::to_string(c.shown) + " %") << c.percent;
    EXPECT_EQ(GaugeWidth(), c.shown * width / 100) << c.percent;
    EXPECT_EQ(BdmGetInteger(group_, DMA_userdata, 0), c.shown);
    EXPECT_EQ(BdmGetBoolean(Id("W_KV_UpdateProgress.GB_ProgressBar.BI_Gauge"), DMA_visible, 0),
              c.shown > 0);
    EXPECT_EQ(BdmGetInteger(Id("W_KV_UpdateProgress.GB_ProgressBar.BI_Background"), DMA_width, 0),
              width);
  }
  BdmSetString(Id("W_KV_UpdateProgress.GB_ProgressBar.ST_Percentage"), DMA_text, 0, "mark");
  KV_UpdateProgress(1, nullptr);
  EXPECT_EQ(Text(), "mark");
  ASSERT_EQ(KV_UpdateProgressHide(), 0);
  EXPECT_FALSE(BdmGetBoolean(window_, DMA_visible, 0));
  ASSERT_EQ(KV_UpdateProgressShow(), 0);
  EXPECT_TRUE(BdmGetBoolean(window_, DMA_visible, 0));
  EXPECT_EQ(Text(), "mark");
  // Reports while hidden draw nothing; showing draws the last one.
  KV_UpdateProgressHide();
  KV_UpdateProgress(70, nullptr);
  EXPECT_EQ(Text(), "mark");
  KV_UpdateProgressShow();
  EXPECT_EQ(Text(), "70 %");
  // The title and the abort button.
  KV_UpdateProgressSetTitleStr("Computing");
  EXPECT_EQ(BdmGetStringEx(window_, DMA_title, 0, 0), std::string("Computing"));
  KV_UpdateProgressSetTitleStr(nullptr);
  EXPECT_EQ(BdmGetStringEx(window_, DMA_title, 0, 0),
            std::string(KV_GetStringFromISA("TX_KV_UpdProgress")));
  KV_UpdateProgressAbortAllowed(0);
  const DM_ID abort = Id("W_KV_UpdateProgress.PB_Abort");
  EXPECT_TRUE(BdmGetBoolean(abort, DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(abort, DMA_sensitive, 0));
  KV_UpdateProgressAbortVisible(0);
  EXPECT_FALSE(BdmGetBoolean(abort, DMA_visible, 0));
  KV_UpdateProgressReset();
  EXPECT_TRUE(BdmGetBoolean(abort, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(abort, DMA_sensitive, 0));
}

// A report runs ten passes; an abort (the button pressed before the report,
// or an abort in its third pass) ends them at once.  Later reports answer
// aborted and run none, until the reset.
TEST_F(ProgressTest, AbortEndsThePassesUntilTheReset) {
  struct Case {
    const char* what;
    bool press;
    int abortAt, passes, aborted;
  } cases[] = {{"no abort", false, 0, 10, 0},
               {"button pressed", true, 0, 1, 1},
               {"abort in the third pass", false, 3, 3, 1}};
  for (const Case& c : cases) {
    KV_UpdateProgressReset();
    StartCounting(c.abortAt);
    if (c.press) DM_QueueEvent(Id("W_KV_UpdateProgress.PB_Abort"), DM_EV_select, 0);
    int aborted = -1;
    ASSERT_EQ(KV_UpdateProgress(50, &aborted), 0);
    EXPECT_EQ(Passes(), c.passes) << c.what;
    EXPECT_EQ(aborted, c.aborted) << c.what;
    EXPECT_EQ(KV_UpdateProgressGetAbortedFlag(), c.aborted) << c.what;
    if (!c.aborted) continue;
    const int before = Passes();
    aborted = -1;
    KV_UpdateProgress(60, &aborted);
    EXPECT_EQ(aborted, 1) << c.what;
    EXPECT_EQ(Passes(), before) << c.what;
  }
  // The reset clears the flag (its own report runs the passes again).
  StartCounting(0);
  KV_UpdateProgressReset();
  EXPECT_EQ(KV_UpdateProgressGetAbortedFlag(), 0);
  EXPECT_EQ(Passes(), 10);
}

// The macro commands: UpdateProgress answers 118 once aborted and 0 again
// after UpdateProgressInit; a value that is no integer is refused.
TEST_F(ProgressTest, MacroCommands) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  auto eval = [&](const char* script) {
    return Tcl_Eval(interp, script) == TCL_OK ? std::string(Tcl_GetStringResult(interp)) : "error";
  };
  EXPECT_EQ(KV_MacroCmdHasAction(KV_MacroCmdFind("UpdateProgress")), 1);
  EXPECT_EQ(KV_MacroCmdHasAction(KV_MacroCmdFind("UpdateProgressInit")), 1);
  EXPECT_EQ(eval("UpdateProgress 30"), "0");
  EXPECT_EQ(Text(), "30 %");
  EXPECT_EQ(eval("UpdateProgress x"), "1");
  EXPECT_EQ(eval("UpdateProgress"), "1006");
  KV_UpdateProgressAbort(1);
  EXPECT_EQ(eval("UpdateProgress 40"), "118");
  EXPECT_EQ(eval("UpdateProgressInit"), "0");
  EXPECT_EQ(eval("UpdateProgress 40"), "0");
  Tcl_DeleteInterp(interp);
}

}  // namespace KORVEL_UNITY_ID
