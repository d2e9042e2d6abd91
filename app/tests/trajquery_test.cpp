// The interactive trajectory imports, answered by queued dialog events: the
// trajectory query (range, step, calibration flag and their messages), the
// import format dialog (filled and read back, edits refused and reset), an
// unknown table described by the user, the option button that restarts the
// import, the chosen frames of tables and tracking files, the calibration
// transform on points and directions, and the main window's import command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/motion/simulator.h"
#include "app/tests/shell_fixture.h"
#include "app/vehicle/eichtrans.h"
#include "base/memory.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

// The dialog's calls of this module's callbacks (bound by the program's
// own table, which the tests do not link): one integer argument or none.
template <int (*F)(int)>
DM_Boolean OneInt(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // A missing argument, or one that is not an integer, becomes 0, so the union is read as an
  // integer only when the type tag says it holds one.
  const int a =
      argc > 0 && argv[0].type == DT_integer ? static_cast<int>(argv[0].value.integer) : 0;
  const int r = F(a);
  // The caller may pass no place for the result; the callback has run by then, and its value is
  // simply not reported.
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = r;
  }
  return DM_TRUE;
}
// Counterpart of OneInt for callbacks without parameters: whatever the dialog passes is ignored,
// and the int result is handed back in the same way.
template <int (*F)(void)>
DM_Boolean NoArg(DM_UInt, const DM_Value*, DM_Value* retval) {
  const int r = F();
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = r;
  }
  return DM_TRUE;
}

// Fixture that plays the user. The code under test opens modal windows and blocks in them, so a
// test stores its answers in handlers_ before the call; the answer_ hook then runs Dispatch for
// each window, and the handler fills fields and queues the button press that ends the window. What
// was shown is collected in shows_, messages_ and seen_ for checks after the call.
class TrajQueryTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is tested here
    // before anything uses the dialogs.
    if (HasFatalFailure()) return;
    static const DM_FuncMap kCalls[] = {
        {"KV_TrajectoryQuery", OneInt<KV_TrajectoryQuery>, nullptr},
        {"KV_TrajImportFormatQuery", OneInt<KV_TrajImportFormatQuery>, nullptr},
        {"KV_TrajImportFormatModified", OneInt<KV_TrajImportFormatModified>, nullptr},
        {"KV_TrajImportFormatOptionInit", NoArg<KV_TrajImportFormatOptionInit>, nullptr},
    };
    // The 4 is the number of rows in kCalls and has to grow with the table.
    DM_BindFunctions(kCalls, 4, 0, 0, 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(KV_DisplayInstall(), 0);
    // Store, import formats and calibration outlive a single test, so they are reset here as well
    // as in TearDown; otherwise a format selected by one test would change how the next one reads
    // its table.
    TrajAdmin_ResetStore();
    TrajAdmin_ResetImportFormats();
    SetCalibration(false);
    // The process id keeps test processes running side by side from overwriting each other's files
    // in the common temporary directory.
    dir_ = ::testing::TempDir() + "trajq_" + std::to_string(::getpid()) + "_";
    answer_ = [this](DM_ID window) { Dispatch(window); };
  }
  void TearDown() override {
    answer_ = nullptr;
    // Has to come before KGS_End, because Drop deletes the points of the last import by name in
    // the geometry kernel.
    Drop();
    TrajAdmin_FreeImported();
    TrajAdmin_ResetStore();
    TrajAdmin_ResetImportFormats();
    SetCalibration(false);
    KV_DisplayEnd();
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    KGS_End();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }

  // Each modal window by its name: the handler of the window, else (a
  // message box) its text is kept and its first button pressed.
  void Dispatch(DM_ID window) {
    for (auto& [name, handler] : handlers_)
      if (window == Id(name.c_str())) {
        // Counted before the handler runs, so a window whose handler does nothing still counts as
        // shown.
        ++shows_[name];
        handler(window);
        return;
      }
    // No handler has this window, so it is taken for a message box. The texts of its static
    // children are joined in child order without a separator and kept as one entry.
    std::string text;
    const int count = BdmGetInteger(window, DMA_childcount, 0);
    // Children are numbered from 1, hence the inclusive upper bound.
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(window, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    messages_.push_back(text);
    // The press is queued, not carried out here: the window's own event loop handles it after this
    // hook has returned.
    DM_QueueEvent(DM_PathToID(window, "PB_Button1"), DM_EV_select, 0);
  }
  std::string Content(const std::string& path) {
    return BdmGetStringEx(Id(path.c_str()), DMA_content, 0, 0);
  }
  void Enter(const std::string& path, const std::string& text) {
    BdmSetString(Id(path.c_str()), DMA_content, 0, text.c_str());
  }
  void Press(const std::string& path) { DM_QueueEvent(Id(path.c_str()), DM_EV_select, 0); }
  // The text of a message of this module.
  static std::string Said(const char* kind, int number) {
    // The key is put together from kind and number: Said("ERR", 563) looks up TX_KV_ERR_TRJ_563.
    const char* t = KV_GetStringFromISA(
        (std::string("TX_KV_") + kind + "_TRJ_" + std::to_string(number)).c_str());
    // A std::string must not be built from a null pointer; the placeholder turns an unknown key
    // into a failed comparison instead.
    return t ? t : "(no text)";
  }
  // Whether a message began as the text does (up to its first parameter).
  bool Shown(const std::string& text) const {
    // The part from the first '%' on is replaced by values in the real message, so only the text
    // before it is compared, at most 30 characters. Without a '%' find gives npos and the limit of
    // 30 applies. The head may stand anywhere in the joined text.
    const std::string head = text.substr(0, std::min(text.find('%'), std::size_t{30}));
    for (const std::string& m : messages_)
      if (m.find(head) != std::string::npos) return true;
    return false;
  }

  // The query answered with the fields given (empty: left as shown).
  void AnswerQuery(const std::string& step, const std::string& first, const std::string& last,
                   bool calibrate = false, bool ok = true) {
    // Captured by value, since the handler runs long after this function has returned and its
    // string parameters are gone.
    handlers_["W_KV_TrajQuery"] = [=](DM_ID) {
      // Taken before the fields are filled, so seen_ holds what the program displayed and not what
      // the test typed.
      seen_.push_back({Content("W_KV_TrajQuery.ET_NoTraj"), Content("W_KV_TrajQuery.ET_NoFrame")});
      if (!step.empty()) Enter("W_KV_TrajQuery.ET_FrameRate", step);
      if (!first.empty()) Enter("W_KV_TrajQuery.ET_TrajStart", first);
      if (!last.empty()) Enter("W_KV_TrajQuery.ET_TrajEnd", last);
      // Written in both cases, unlike the text fields, so a tick left over from an earlier query
      // cannot carry into this one.
      BdmSetBoolean(Id("W_KV_TrajQuery.CB_EichTransform"), DMA_active, 0, calibrate);
      Press(ok ? "W_KV_TrajQuery.PB_Ok" : "W_KV_TrajQuery.PB_Cancel");
    };
  }

  // A calibration transform world = Rz(90) measured + (100, 0, 0), or none.
  void SetCalibration(bool on) {
    const char* tables[] = {"W_KV_EichTransform.GB_WorldCoord.TF_Coord",
                            "W_KV_EichTransform.GB_MeasCoord.TF_Coord"};
    // The origin and one point on each axis, which do not lie in one plane. Their world partners
    // are (100, 0, 0), (100, 100, 0), (0, 0, 0) and (100, 0, 100): for measured (100, 0, 0), 100 -
    // 0 = 100, then 100, then 0.
    const std::vector<std::vector<double>> measured = {
        {0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    // Pass 0 fills the world table, pass 1 the measured one. The two are paired by row, so both
    // must list the points in the same order.
    for (int set = 0; set < 2; ++set) {
      DM_ID t = Id(tables[set]);
      BdmSetInteger(t, DMA_rowcount, 0, 5);
      for (int k = 0; k < 4; ++k) {
        const double* m = measured[static_cast<size_t>(k)].data();
        // Off: every pair the same point, which has no transform.
        const double p[3] = {on ? 100 - m[1] : 0, on ? m[0] : 0, on ? m[2] : 0};
        // The four points go into rows 2 to 5, with the name in column 1 and x, y, z in columns 2
        // to 4; row 1 is left alone.
        BdmSetStringIdx(t, DMA_content, k + 2, 1, "p");
        for (int i = 0; i < 3; ++i)
          BdmSetStringIdx(t, DMA_content, k + 2, i + 2,
                          std::to_string(set == 0 ? p[i] : (on ? m[i] : 0)).c_str());
      }
    }
    // The computation may put up a message box, above all for the identical points of the off
    // case. This temporary hook presses it away without going through Dispatch, so messages_ does
    // not fill with boxes the test did not ask for. The former hook is then put back, even if it
    // was empty.
    auto saved = std::move(answer_);
    answer_ = [](DM_ID box) { DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0); };
    KV_EichTransCompute();
    answer_ = std::move(saved);
    // The check gives 0 when a transform is available and 1 when there is none. A failure leaves
    // this helper only; the calling test runs on.
    ASSERT_EQ(KV_EichTransCheck(), on ? 0 : 1);
  }

  std::string Write(const std::string& leaf, const std::string& text) {
    const std::string path = dir_ + leaf;
    // Binary mode keeps "\n" as a single byte on every platform. The temporary stream closes at
    // the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Number of objects in the geometry kernel. Tests compare it before and after a refused import
  // to show that no points were left behind.
  static long Objects() {
    long n = 0;
    KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
    return n;
  }
  static std::vector<double> Point(const tSupportPoint& p) {
    double x = 0, y = 0, z = 0;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value; after a failure the coordinates start from zero.
    EXPECT_EQ(TrajAdmin_GetPointCoords(p.name, &x, &y, &z), 0);
    return {x, y, z};
  }
  static std::vector<double> Times(const tTrajectory* t) {
    std::vector<double> times;
    for (int i = 0; i < t->numSupportPoints; ++i) times.push_back(t->suppPtList[i].time);
    return times;
  }
  // Runs one import into n_ and got_. Both are overwritten, so the previous result is released
  // first. With interactive set the query window opens and its box decides on the calibration;
  // without it the calibrate argument does.
  int Import(const std::string& path, int interactive, int calibrate) {
    Drop();
    return KV_TrajAdminImportTrajectories(path.c_str(), &n_, &got_, interactive, calibrate);
  }
  // Releases the last import's records and points.
  void Drop() {
    // Points live in the kernel and the records only name them, so they are deleted while the
    // records still exist. Entries without pointUsed own no point and are passed over.
    for (int i = 0; i < n_; ++i)
      for (int j = 0; j < got_[i]->numSupportPoints; ++j)
        if (got_[i]->suppPtList[j].pointUsed) KGS_DeleteByName(got_[i]->suppPtList[j].name);
    for (int i = 0; i < n_; ++i) KV_TrajAdminFreeTrajectory(&got_[i]);
    MemFreeF2(&got_, __FILE__, __LINE__);
    // With the count at 0 a further Drop, as from Import or TearDown, does not touch the released
    // records again.
    n_ = 0;
  }

  // Keyed by window name. An entry stays in force until the test replaces it, also across several
  // imports.
  std::map<std::string, std::function<void(DM_ID)>> handlers_;
  // Runs up over the whole test; clearing messages_ does not reset it.
  std::map<std::string, int> shows_;
  std::vector<std::string> messages_;
  struct Counts {
    std::string trajectories, frames;
  };
  // One entry for each query whose handler recorded it, in the order shown. The counts stay
  // strings because they are compared with the field texts.
  std::vector<Counts> seen_;
  std::string dir_;
  // Length of got_. The records in got_ belong to the fixture until Drop releases them.
  int n_ = 0;
  tTrajectory** got_ = nullptr;
};

TEST_F(TrajQueryTest, QueryLimitsTheRangeAndTheStep) {
  // The first three strings are typed into the query; the members ending in an underscore are the
  // values expected back. Typing 10 and 5 with step 6 gives the range 5 to 10, which is 6 frames:
  // the step is refused with 563 and becomes 1, yet the query still succeeds. Step 5 fits the same
  // range.
  const struct {
    std::string step, first, last;
    bool calibrate, transform;
    int step_, first_, last_, calibrate_;
    int message;  // 0 none
  } kCases[] = {
      {"1", "10", "5", false, false, 1, 5, 10, 0, 0},    // swapped
      {"6", "10", "5", false, false, 1, 5, 10, 0, 563},  // 6 frames, step 6
      {"5", "5", "10", false, false, 5, 5, 10, 0, 0},    // frames 5 and 10
      {"2", "1", "30", false, false, 2, 1, 20, 0, 0},    // last within F
      {"0", "-3", "4", false, false, 1, 1, 4, 0, 0},     // below 1
      {"x", "", "", false, false, 1, 1, 20, 0, 0},       // no number
      {"1", "1", "20", true, false, 1, 1, 20, 0, 253},   // no transform
      {"1", "1", "20", true, true, 1, 1, 20, 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.step + " " + c.first + " " + c.last);
    SetCalibration(c.transform);
    messages_.clear();
    AnswerQuery(c.step, c.first, c.last, c.calibrate);
    // The start values differ from most results on purpose: "x" must give step 1 and not keep the
    // 3, and the 7 shows whether the query wrote the flag, since it can only write 0 or 1.
    int step = 3, first = 1, last = 20, calibrate = 7;
    // Counts 2, 1 and 0 for the kinds of trajectory and 20 frames; the total field must therefore
    // show 3.
    ASSERT_EQ(KV_TrajQueryInit("/data/a.csv", 2, 1, 0, 20, &step, &first, &last, &calibrate), 0);
    EXPECT_EQ(step, c.step_);
    EXPECT_EQ(first, c.first_);
    EXPECT_EQ(last, c.last_);
    EXPECT_EQ(calibrate, c.calibrate_);
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_TRUE(Shown(Said("ERR", c.message))) << messages_[0];
    } else {
      // The streamed text is evaluated only when the check fails, that is when a first message
      // exists.
      EXPECT_TRUE(messages_.empty()) << messages_[0];
    }
    if (c.message == 563) {
      EXPECT_EQ(Content("W_KV_TrajQuery.ET_FrameRate"), "1");
    }
  }
  // What the query showed: the counts, their sum and the given values.
  EXPECT_EQ(Content("W_KV_TrajQuery.ET_TrajInfo"), "/data/a.csv");
  EXPECT_EQ(Content("W_KV_TrajQuery.ET_NoTraj"), "3");
  EXPECT_EQ(Content("W_KV_TrajQuery.ET_NoTraj3DOri"), "1");
  EXPECT_EQ(Content("W_KV_TrajQuery.ET_NoFrame"), "20");

  // Cancel changes nothing; a window that runs dry is a cancel too.
  AnswerQuery("2", "3", "4", false, false);
  // The typed step 2 and range 3 to 4 must not reach these variables; they are checked after both
  // cancelled queries.
  int step = 3, first = 2, last = 9, calibrate = 7;
  EXPECT_EQ(KV_TrajQueryInit("a", 1, 0, 0, 20, &step, &first, &last, &calibrate), 118);
  handlers_["W_KV_TrajQuery"] = [](DM_ID) {};
  EXPECT_EQ(KV_TrajQueryInit("a", 1, 0, 0, 20, &step, &first, &last, &calibrate), 118);
  EXPECT_EQ(step, 3);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(calibrate, 7);
  // The file selection the query came from is given back its state.
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_FileSelect"), DMA_sensitive, 0));
}

TEST_F(TrajQueryTest, FormatDialogShowsAndReadsTheDescription) {
  // Every built-in description read back unchanged through the dialog.
  for (int position = 1; position <= TrajAdmin_NumImportFormats(); ++position) {
    SCOPED_TRACE(position);
    // The built-in description is only read; the dialog works on the copy d, so the comparison
    // below has an unchanged original.
    const tImportFormatDesc* built = TrajAdmin_GetImportFormat(position);
    tImportFormatDesc* d = TrajAdmin_New_ImportFormatDesc();
    ASSERT_EQ(TrajAdmin_Copy_ImportFormatDesc(d, built), 0);
    handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
      Press("W_KV_TrajImportFormatQuery.PB_Ok");
    };
    ASSERT_EQ(KV_TrajImportFormatQueryInit(d, 0), 0);
    EXPECT_EQ(d->timestamps, built->timestamps);
    EXPECT_STREQ(d->dropoutLabel, built->dropoutLabel);
    EXPECT_EQ(d->headlines, built->headlines);
    // Here -1 means that the file has no such line. These fields are compared with constants, as
    // are the last three: what comes back from the dialog counts as a consistent description of
    // the user's, even if it began as a predefined one.
    EXPECT_EQ(d->namesLine, -1);
    EXPECT_EQ(d->frameRateLine, -1);
    EXPECT_EQ(d->columnDelimiter, built->columnDelimiter);
    EXPECT_EQ(d->nameDelimiter, ':');
    EXPECT_EQ(d->consistent, 1);
    EXPECT_EQ(d->predefined, 0);
    TrajAdmin_Free_ImportFormatDesc(&d);
  }
  // Edited: names in line 2, the rate in line 1, decimal comma with ";",
  // empty entries as missing values.
  tImportFormatDesc* d = TrajAdmin_New_ImportFormatDesc();
  ASSERT_EQ(TrajAdmin_Copy_ImportFormatDesc(d, TrajAdmin_GetImportFormat(5)), 0);
  const std::string w = "W_KV_TrajImportFormatQuery.";
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    // A line number takes effect together with its switch, so both are set for the names and for
    // the rate.
    BdmSetBoolean(Id((w + "GB_Contents.GB_TrajectoryNames.CB_Active").c_str()), DMA_active, 0, 1);
    Enter(w + "GB_Contents.GB_TrajectoryNames.ET_LineNumber", "2");
    BdmSetBoolean(Id((w + "GB_Contents.GB_TrajectoryFrameRate.CB_Active").c_str()), DMA_active, 0,
                  1);
    Enter(w + "GB_Contents.GB_TrajectoryFrameRate.ET_LineNumber", "1");
    BdmSetBoolean(Id((w + "GB_Format.GB_DecimalDelimiter.RB_Comma").c_str()), DMA_active, 0, 1);
    // With the comma as decimal sign it can no longer separate columns: "1,5,2" could be read in
    // two ways.
    Enter(w + "GB_Format.GB_Delimiter.ET_Character", ";");
    BdmSetBoolean(Id((w + "GB_Contents.GB_Dropouts.RB_EmptyEntry").c_str()), DMA_active, 0, 1);
    Press(w + "PB_Ok");
  };
  ASSERT_EQ(KV_TrajImportFormatQueryInit(d, 1), 0);
  EXPECT_EQ(d->namesLine, 2);
  EXPECT_EQ(d->frameRateLine, 1);
  EXPECT_EQ(d->decimalDelimiter, 1);
  EXPECT_EQ(d->columnDelimiter, ';');
  // No label at all stands for empty entries as missing values.
  EXPECT_EQ(d->dropoutLabel, nullptr);
  // A rate line equal to the names line is refused (43), the description
  // kept; cancel gives 118.
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    Enter(w + "GB_Contents.GB_TrajectoryFrameRate.ET_LineNumber", "2");
    Press(w + "PB_Ok");
  };
  EXPECT_EQ(KV_TrajImportFormatQueryInit(d, 0), 43);
  EXPECT_EQ(d->frameRateLine, 1);
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) { Press(w + "PB_Cancel"); };
  EXPECT_EQ(KV_TrajImportFormatQueryInit(d, 0), 118);
  TrajAdmin_Free_ImportFormatDesc(&d);
}

TEST_F(TrajQueryTest, EditedFieldsAreCheckedAndReset) {
  tImportFormatDesc* d = TrajAdmin_New_ImportFormatDesc();
  ASSERT_EQ(TrajAdmin_Copy_ImportFormatDesc(d, TrajAdmin_GetImportFormat(2)), 0);
  const std::string w = "W_KV_TrajImportFormatQuery.";
  const std::string label = w + "GB_Contents.GB_Dropouts.ET_Label",
                    lines = w + "GB_Contents.GB_Headlines.ET_Lines",
                    delimiter = w + "GB_Format.GB_Delimiter.ET_Character";
  // The cases run in order in one open dialog, each on the state the former left. "abc" falls back
  // to "4" because 4 was accepted just before, "-2" goes to "0", and "a,b" is refused as a label
  // while "," is the delimiter. The last case shows that an accepted edit makes PB_Ok available
  // again.
  const struct {
    int field;
    std::string path, text;
    int result;
    std::string after;  // the field's text afterwards
    bool ok;            // PB_Ok sensitive
  } kCases[] = {
      {3, lines, "4", 0, "4", true},        {3, lines, "abc", 43, "4", false},
      {3, lines, "-2", 586, "0", false},    {4, delimiter, "e", 566, ",", false},
      {4, delimiter, ".", 565, ",", false}, {4, delimiter, "", 43, ",", false},
      {2, label, "a,b", 564, "0", false},   {2, label, "", 568, "0", false},
      {4, delimiter, "!", 0, "!", true},
  };
  // The checks run inside the handler because the fields have to be tested while the dialog is
  // open; the 118 at the end is just its cancel.
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.path + " " + c.text);
      messages_.clear();
      Enter(c.path, c.text);
      // Enter merely writes the text, so the test calls the check itself with the number of the
      // edited field.
      EXPECT_EQ(KV_TrajImportFormatModified(c.field), c.result);
      EXPECT_EQ(Content(c.path), c.after);
      EXPECT_EQ(BdmGetBoolean(Id((w + "PB_Ok").c_str()), DMA_sensitive, 0) != 0, c.ok);
      if (c.result) {
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(Shown(Said("ERR", c.result))) << messages_[0];
      }
    }
    // A blank delimiter without a label is refused (569); the label's
    // field follows its switch.
    BdmSetBoolean(Id((w + "GB_Contents.GB_Dropouts.RB_EmptyEntry").c_str()), DMA_active, 0, 1);
    // With blanks between the columns an empty entry cannot be recognised: two blanks in a row may
    // be one gap or a missing value.
    BdmSetBoolean(Id((w + "GB_Format.GB_Delimiter.RB_Space").c_str()), DMA_active, 0, 1);
    EXPECT_EQ(KV_TrajImportFormatModified(11), 569);
    EXPECT_FALSE(BdmGetBoolean(Id(label.c_str()), DMA_sensitive, 0));
    EXPECT_FALSE(BdmGetBoolean(Id(delimiter.c_str()), DMA_sensitive, 0));
    Press(w + "PB_Cancel");
  };
  EXPECT_EQ(KV_TrajImportFormatQueryInit(d, 0), 118);
  TrajAdmin_Free_ImportFormatDesc(&d);
}

TEST_F(TrajQueryTest, UnknownTableIsDescribedByTheUser) {
  // Four columns per line, a time and x, y, z, make one trajectory with three frames.
  const std::string path = Write("semi.txt", "0.5;1;2;3\n1.5;4;5;6\n2.5;7;8;9\n");
  // Not interactive: the layout stays unknown.
  EXPECT_EQ(Import(path, 0, 0), 27);
  const long before = Objects();
  // Cancelled in the format dialog: 19, nothing made.
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    Press("W_KV_TrajImportFormatQuery.PB_Cancel");
  };
  // The format dialog's own cancel code 118 reaches the caller of the import as 19.
  EXPECT_EQ(Import(path, 1, 0), 19);
  EXPECT_TRUE(Shown(Said("INFO", 53)));
  EXPECT_EQ(Objects(), before);
  // Described: ";" between the columns; then the query with the counts.
  messages_.clear();
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    Enter("W_KV_TrajImportFormatQuery.GB_Format.GB_Delimiter.ET_Character", ";");
    Press("W_KV_TrajImportFormatQuery.PB_Ok");
  };
  AnswerQuery("", "", "");
  ASSERT_EQ(Import(path, 1, 0), 0);
  // One showing for the cancelled import and one for this one.
  EXPECT_EQ(shows_["W_KV_TrajImportFormatQuery"], 2);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].trajectories, "1");
  EXPECT_EQ(seen_[0].frames, "3");
  ASSERT_EQ(n_, 1);
  EXPECT_EQ(Times(got_[0]), (std::vector<double>{0.5, 1.5, 2.5}));
  EXPECT_EQ(Point(got_[0]->suppPtList[2]), (std::vector<double>{7, 8, 9}));
  // The description is the user's now, and selected.
  EXPECT_EQ(TrajAdmin_GetImportFormat(1)->columnDelimiter, ';');
  EXPECT_EQ(TrajAdmin_SelectedImportFormat(), 1);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_TrajQuery.PB_Option"), DMA_visible, 0));
  Drop();

  // Lines that disagree: message 571, then the user is asked.
  const std::string ragged = Write("ragged.csv", "0.5,1,2,3\n1.5,4,5,6,7,8,9\n");
  messages_.clear();
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    Press("W_KV_TrajImportFormatQuery.PB_Cancel");
  };
  // The first line has a time and one point, the second a time and two points, so no single column
  // layout fits both.
  EXPECT_EQ(Import(ragged, 1, 0), 19);
  EXPECT_TRUE(Shown(Said("ERR", 571)));
  EXPECT_TRUE(Shown(Said("INFO", 53)));
}

TEST_F(TrajQueryTest, OptionButtonRestartsTheImportWithTheNewFormat) {
  const std::string path =
      Write("two.csv", "0,1,2,3,4,5,6\n1,1,2,3,4,5,6\n2,7,8,9,4,5,6\n3,1,1,1,2,2,2\n");
  // In the first query the user changes the format: one header line.
  int queries = 0;
  handlers_["W_KV_TrajQuery"] = [&](DM_ID) {
    seen_.push_back({Content("W_KV_TrajQuery.ET_NoTraj"), Content("W_KV_TrajQuery.ET_NoFrame")});
    EXPECT_TRUE(BdmGetBoolean(Id("W_KV_TrajQuery.PB_Option"), DMA_visible, 0));
    // The first query presses the option button, which leads through the format dialog to a second
    // query; that one is accepted.
    Press(++queries == 1 ? "W_KV_TrajQuery.PB_Option" : "W_KV_TrajQuery.PB_Ok");
  };
  handlers_["W_KV_TrajImportFormatQuery"] = [&](DM_ID) {
    Enter("W_KV_TrajImportFormatQuery.GB_Contents.GB_Headlines.ET_Lines", "1");
    Press("W_KV_TrajImportFormatQuery.PB_Ok");
  };
  ASSERT_EQ(Import(path, 1, 0), 0);
  ASSERT_EQ(seen_.size(), 2u);
  // All four lines count as frames at first. With one header line the row of time 0 drops out,
  // leaving 3 frames and the times 1, 2, 3.
  EXPECT_EQ(seen_[0].frames, "4");
  EXPECT_EQ(seen_[1].frames, "3");
  EXPECT_EQ(seen_[1].trajectories, "2");
  EXPECT_EQ(TrajAdmin_SelectedImportFormat(), 1);
  EXPECT_EQ(TrajAdmin_GetImportFormat(1)->headlines, 1);
  ASSERT_EQ(n_, 2);
  EXPECT_EQ(Times(got_[0]), (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(TrajAdmin_ImportFormatOptionFlag());
  // A format changed through the option button is not announced by a message, unlike an unknown
  // layout.
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TrajQueryTest, ChosenFramesAndProgressOfTables) {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += std::to_string(i) + ",1,2,3\n";
  const std::string path = Write("ten.csv", text);
  AnswerQuery("3", "3", "9");
  ASSERT_EQ(Import(path, 1, 0), 0);
  EXPECT_EQ(Times(got_[0]), (std::vector<double>{3, 6, 9}));
  // The step is remembered for the next query.
  AnswerQuery("", "", "");
  ASSERT_EQ(Import(path, 1, 0), 0);
  EXPECT_EQ(Content("W_KV_TrajQuery.ET_FrameRate"), "3");
  // Only the step carries over: the range is back to the full 1 to 10, so step 3 picks 1, 4, 7 and
  // 10.
  EXPECT_EQ(Times(got_[0]), (std::vector<double>{1, 4, 7, 10}));
  // Cancelled: 19.
  AnswerQuery("", "", "", false, false);
  EXPECT_EQ(Import(path, 1, 0), 19);
  // Small imports show no progress; 3 trajectories x 70 frames do.
  BdmSetString(Id("W_KV_UpdateProgress"), DMA_title, 0, "untouched");
  // Step 1 is typed explicitly, as the remembered 3 would otherwise still apply.
  AnswerQuery("1", "1", "10");
  ASSERT_EQ(Import(path, 1, 0), 0);
  EXPECT_STREQ(BdmGetStringEx(Id("W_KV_UpdateProgress"), DMA_title, 0, 0), "untouched");
  std::string wide;
  for (int i = 1; i <= 70; ++i) wide += std::to_string(i) + ",1,2,3,4,5,6,7,8,9\n";
  ASSERT_EQ(Import(Write("wide.csv", wide), 0, 0), 0);
  ASSERT_EQ(n_, 3);
  EXPECT_STREQ(BdmGetStringEx(Id("W_KV_UpdateProgress"), DMA_title, 0, 0),
               KV_GetStringFromISA("TX_KV_RaImportTrajectoriesTitle"));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_UpdateProgress"), DMA_visible, 0));
}

TEST_F(TrajQueryTest, CalibrationCarriesPointsAndDirections) {
  const std::string table = Write("one.csv", "0.5,10,20,30\n");
  // After time 0 and id 3 comes the quaternion 1, 0, 0, 0, which is no rotation, so the
  // untransformed frame is the coordinate axes.
  const std::string tracking =
      Write("ori.trk", "Version = 1\nOri3D\n3, hand,\nheader\n0, 3, 1, 0, 0, 0,\n");
  const std::string positions =
      Write("pos.trk", "Version = 1\nPos3D\n3, hand,\nheader\n0, 3, 1, 2, 3,\n");
  // No transform: refused without the query, a message with it.
  EXPECT_EQ(Import(table, 0, 1), 253);
  EXPECT_EQ(Import(tracking, 0, 1), 253);
  AnswerQuery("", "", "", true);
  // Ticking the box without a transform does not stop the import: the message appears and the
  // points arrive as they stand in the file.
  ASSERT_EQ(Import(table, 1, 0), 0);
  EXPECT_TRUE(Shown(Said("ERR", 253)));
  EXPECT_EQ(Point(got_[0]->suppPtList[0]), (std::vector<double>{10, 20, 30}));

  SetCalibration(true);
  // A tolerance is needed because the transform is computed from coordinates that passed through
  // text.
  const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-6) return false;
    return true;
  };
  // Points: world = Rz(90) p + (100, 0, 0).
  ASSERT_EQ(Import(table, 0, 1), 0);
  // (10, 20, 30) becomes (100 - 20, 10, 30) = (80, 10, 30).
  EXPECT_TRUE(near(Point(got_[0]->suppPtList[0]), {80, 10, 30}));
  AnswerQuery("", "", "", true);
  ASSERT_EQ(Import(table, 1, 0), 0);
  EXPECT_TRUE(near(Point(got_[0]->suppPtList[0]), {80, 10, 30}));
  // The scale must be applied before the transform: (1, 2, 3) becomes (10, 20, 30) and then (80,
  // 10, 30). The other order would give 980 for x.
  ASSERT_EQ(Import(positions, 1, 0), 0);
  EXPECT_TRUE(near(Point(got_[0]->suppPtList[0]), {80, 10, 30}));  // centimetres x 10
  // Directions turn without the offset: the unit quaternion's frame.
  ASSERT_EQ(Import(tracking, 1, 0), 0);
  ASSERT_EQ(got_[0]->numSupportPoints, 1);
  const tSupportPoint& p = got_[0]->suppPtList[0];
  // The x axis turns to y and the y axis to -x, while z stays. Adding the offset as for points
  // would make the tangent (100, 1, 0).
  EXPECT_TRUE(near({p.tangent[0], p.tangent[1], p.tangent[2]}, {0, 1, 0}));
  EXPECT_TRUE(near({p.normal[0], p.normal[1], p.normal[2]}, {-1, 0, 0}));
  EXPECT_TRUE(near({p.binormal[0], p.binormal[1], p.binormal[2]}, {0, 0, 1}));
  // Without the flag nothing is transformed.
  AnswerQuery("", "", "", false);
  ASSERT_EQ(Import(tracking, 1, 0), 0);
  EXPECT_TRUE(near({got_[0]->suppPtList[0].tangent[0], got_[0]->suppPtList[0].tangent[1],
                    got_[0]->suppPtList[0].tangent[2]},
                   {1, 0, 0}));
}

TEST_F(TrajQueryTest, ChosenFramesOfTrackingFiles) {
  const std::string head = "Version = 1\nPos3D\n3, hand, 5, head,\n# t, id, x, y, z\n";
  std::string text = head, bad = head;
  for (int i = 1; i <= 6; ++i) {
    const std::string line = std::to_string(i * 100) + ", 3, 1, 2, 3, 5, 4, 5, 6,\n";
    text += line;
    // A bad line between the chosen frames is still read (11).
    bad += i == 3 ? "300, 9, 1, 1, 1,\n" : line;
  }
  const std::string path = Write("six.trk", text);
  // From here on bad holds the path of the file, no longer its contents.
  bad = Write("bad.trk", bad);
  handlers_["W_KV_TrajQuery"] = [&](DM_ID) {
    seen_.push_back(
        {Content("W_KV_TrajQuery.ET_NoTraj3DPos"), Content("W_KV_TrajQuery.ET_NoFrame")});
    // The option button belongs to tables; a tracking file has no import format to choose.
    EXPECT_FALSE(BdmGetBoolean(Id("W_KV_TrajQuery.PB_Option"), DMA_visible, 0));
    Enter("W_KV_TrajQuery.ET_FrameRate", "2");
    Enter("W_KV_TrajQuery.ET_TrajStart", "2");
    Enter("W_KV_TrajQuery.ET_TrajEnd", "5");
    Press("W_KV_TrajQuery.PB_Ok");
  };
  ASSERT_EQ(Import(path, 1, 0), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].trajectories, "2");
  EXPECT_EQ(seen_[0].frames, "6");
  ASSERT_EQ(n_, 2);
  // Step 2 from frame 2 to 5 takes frames 2 and 4, whose stamps 200 and 400 come back as 0.2 and
  // 0.4.
  EXPECT_EQ(Times(got_[0]), (std::vector<double>{0.2, 0.4}));
  EXPECT_EQ(Times(got_[1]), (std::vector<double>{0.2, 0.4}));
  EXPECT_EQ(Point(got_[1]->suppPtList[1]), (std::vector<double>{40, 50, 60}));
  // Import releases the former result before it reads. Without this call those points would be in
  // the count beforehand but not afterwards, and the comparison would fail.
  Drop();
  const long before = Objects();
  EXPECT_EQ(Import(bad, 1, 0), 11);
  EXPECT_EQ(Objects(), before);
  AnswerQuery("", "", "", false, false);
  EXPECT_EQ(Import(path, 1, 0), 19);
}

TEST_F(TrajQueryTest, MenuImportEntersTheStore) {
  const std::string path = Write("menu.csv", "0.5,1,2,3,4,5,6\n1.5,4,5,6,7,8,9\n");
  handlers_["W_KV_FileSelect"] = [&](DM_ID) {
    Enter("W_KV_FileSelect.ET_Path", path);
    Press("W_KV_FileSelect.PB_Ok");
  };
  AnswerQuery("", "", "");
  EXPECT_EQ(KV_TrajImportFromMenu(), 0);
  EXPECT_STREQ(BdmGetStringEx(Id("W_KV_FileSelect"), DMA_title, 0, 0), "Import trajectories");
  EXPECT_EQ(shows_["W_KV_TrajQuery"], 1);
  // Time plus six columns give two trajectories. They belong to the store and not to got_, so
  // TearDown releases them with TrajAdmin_FreeImported.
  EXPECT_EQ(TrajAdmin_ImportedCount(), 2);
  int count = 0;
  tTrajectory** all = nullptr;
  ASSERT_EQ(KV_TrajAdminGetAllTrajectories(&count, &all, 0), 0);
  EXPECT_EQ(count, 2);
  // Guards the access to all[0] when the count check above has failed, since EXPECT lets the test
  // go on.
  if (count > 0) {
    EXPECT_STREQ(all[0]->name, "TRJ1");
    EXPECT_EQ(all[0]->trajectID, 1);
  }
  // Frees the returned array; the records stay with the store, which still counts 2 at the end.
  MemFreeF2(&all, __FILE__, __LINE__);
  // A file that cannot be imported is reported.
  const std::string none = dir_ + "missing.csv";
  handlers_["W_KV_FileSelect"] = [&](DM_ID) {
    Enter("W_KV_FileSelect.ET_Path", none);
    Press("W_KV_FileSelect.PB_Ok");
  };
  messages_.clear();
  // The command returns 0 for a failed import too; the failure shows in the single message and in
  // the unchanged store.
  EXPECT_EQ(KV_TrajImportFromMenu(), 0);
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(TrajAdmin_ImportedCount(), 2);
}

}  // namespace KORVEL_UNITY_ID
