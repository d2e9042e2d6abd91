// The macro interpreter, driven by scripted dialog events: event passes per
// state, stepping, pause, continue and stop, evaluation results, registered
// commands, the variable interpreter and file names that are played as
// written.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <tcl.h>

#include "app/core/macroplay.h"
#include "app/tests/shell_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

int g_passes = 0;
std::vector<int> g_notes;  // the pass count at each call of `note`
std::vector<std::string> g_args;
std::map<int, std::function<void()>> g_script;  // by pass number
DM_ID g_passObject = 0;
std::vector<std::string> g_held;  // ET_NextCommand while held

// One event per pass of the event loop: it queues itself again.
void Pass(DM_CallBackArgs* args) {
  if (!(args->evmask & DM_EV_extevent) || args->event != 42) return;
  ++g_passes;
  DM_QueueExtEvent(g_passObject, 0, 42, nullptr, 0);
  auto it = g_script.find(g_passes);
  if (it != g_script.end()) it->second();
}

int Note(int argc, const char* argv[], const char** result) {
  g_notes.push_back(g_passes);
  g_args.assign(argv, argv + argc);
  *result = "noted";
  return 0;
}
int Other(int, const char*[], const char** result) {
  *result = "other";
  return 0;
}
int State(int, const char*[], const char** result) {
  static std::string text;
  text = std::to_string(KV_MacroGetState()) + " " + std::to_string(KV_MacroPlayMode());
  *result = text.c_str();
  return 0;
}

class MacroTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_passes = 0;
    g_notes.clear();
    g_script.clear();
    g_held.clear();
    static const DM_CallBackMap map[] = {{"TestPass", Pass}};
    DM_BindCallBacks(map, 1, 0, 0);
    g_passObject = T("W_Test");
    BdmSetString(g_passObject, DMA_callback, 0, "TestPass");
    ASSERT_EQ(KV_MacroRegisterCmd("note", Note), 0);
    ASSERT_EQ(KV_MacroRegisterCmd("state", State), 0);
    KV_MacroInitMacro();
    char dir[] = "/tmp/korvel_macroXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    KV_MacroDeRegisterCmd("note");
    KV_MacroDeRegisterCmd("state");
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
    KV_MacroSetFileName(nullptr);
    ShellTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    files_.push_back(path);
    return path;
  }
  // Plays a macro file from the editor with the pass events running.
  void Play(const std::string& path, int action) {
    KV_MacroSetFileName(path.c_str());
    DM_QueueExtEvent(g_passObject, 0, 42, nullptr, 0);
    testing::internal::CaptureStdout();
    KV_MacroControlPlaying(action);
    stdout_ = testing::internal::GetCapturedStdout();
  }
  std::string NextCommand() {
    return BdmGetStringEx(Id("W_KV_Macro.ET_NextCommand"), DMA_content, 0, 0);
  }
  std::string dir_, stdout_;
  std::vector<std::string> files_;
};

TEST_F(MacroTest, RunningRunsTenPassesBeforeEachCommand) {
  PressBox(1);
  Play(Write("run.tcl", "note\nnote\nnote\n"), MACRO_CTRL_START);
  ASSERT_EQ(g_notes.size(), 3u);
  EXPECT_EQ(g_notes[1] - g_notes[0], 10);
  EXPECT_EQ(g_notes[2] - g_notes[1], 10);
  EXPECT_EQ(stdout_, "TCL-Macro started \n");
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_IDLE);
  // The end message comes once idle: shown.
  EXPECT_EQ(shown_.lines, std::vector<std::string>{"The macro has ended."});
  EXPECT_EQ(NextCommand(), " ");
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Macro"), DMA_dialogbox, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Macro.ET_Macro"), DMA_editable, 0));
}

TEST_F(MacroTest, StepReleasesOneCommandAndHolds) {
  // While held, each pass shows the command and steps once.
  for (int k = 1; k < 100; ++k)
    g_script[k] = [this] {
      if (KV_MacroGetState() == MACRO_STATE_STEP_WAIT) {
        g_held.push_back(NextCommand());
        KV_MacroSetState(MACRO_STATE_STEP);
      }
    };
  PressBox(1);
  const std::string longArg(300, 'x');
  Play(Write("step.tcl", "note a\n# comment\nnote b\n  note " + longArg + "  \n"), MACRO_CTRL_STEP);
  ASSERT_EQ(g_notes.size(), 3u);
  // A step runs its command with no pass; the hold before it took one.
  EXPECT_EQ(g_notes[1] - g_notes[0], 1);
  ASSERT_EQ(g_held.size(), 3u);  // the first command was released at once
  EXPECT_EQ(g_held[1], "note b");
  // The shown line is trimmed and cut to 255 characters.
  EXPECT_EQ(g_held[2], ("note " + longArg).substr(0, 255));
  EXPECT_EQ(g_args, (std::vector<std::string>{"note", longArg}));
}

TEST_F(MacroTest, PauseContinueAndStop) {
  g_script[5] = [] { KV_MacroControlPlaying(MACRO_CTRL_PAUSE); };
  g_script[8] = [this] {
    g_held.push_back(NextCommand());
    EXPECT_EQ(KV_MacroPlayMode(), 0);
    KV_MacroControlPlaying(MACRO_CTRL_CONTINUE);
  };
  g_script[35] = [] { KV_MacroControlPlaying(MACRO_CTRL_PAUSE); };
  g_script[38] = [] { KV_MacroControlPlaying(MACRO_CTRL_STOP); };
  PressBox(1);
  Play(Write("stop.tcl", "note 1\nnote 2\nnote 3\nnote 4\nnote 5\n"), MACRO_CTRL_START);
  // puts takes 10 passes (held ones count); note 1 runs after 20, note 2
  // after 30; the stop comes while note 3 is held and refuses it.
  EXPECT_EQ(g_notes, (std::vector<int>{20, 30}));
  EXPECT_EQ(g_held, std::vector<std::string>{"puts stdout {TCL-Macro started }"});
  EXPECT_EQ(KV_MacroPlayStoppedByUser(), 1);
  EXPECT_EQ(modals_, 0);  // no message 270 or 30
  EXPECT_EQ(NextCommand(), " ");
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_IDLE);
  // The next playback starts with the flag cleared.
  g_script.clear();
  Play(files_.back(), MACRO_CTRL_START);
  EXPECT_EQ(KV_MacroPlayStoppedByUser(), 0);
  EXPECT_EQ(g_notes.size(), 7u);
  EXPECT_EQ(modals_, 1);
}

TEST_F(MacroTest, AHeldPlaybackWithNothingToComeStops) {
  // No pass events: nothing could ever continue the playback.
  KV_MacroSetFileName(Write("held.tcl", "note\n").c_str());
  testing::internal::CaptureStdout();
  KV_MacroControlPlaying(MACRO_CTRL_STEP);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(KV_MacroPlayStoppedByUser(), 1);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_IDLE);
}

TEST_F(MacroTest, ErrorsAreReportedWithTheirLine) {
  PressBox(1);
  Play(Write("err.tcl", "note\nerror boom\nnote\n"), MACRO_CTRL_START);
  EXPECT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(shown_.lines, std::vector<std::string>{"Macro error in line 2: boom"});
  // No file name: 1, nothing shown.
  KV_MacroSetFileName(nullptr);
  EXPECT_EQ(KV_MacroStartMacro(), 1);
}

TEST_F(MacroTest, FileNamesPlayAsWritten) {
  // Quotes, brackets, dollars and backslashes in a name are no Tcl.
  for (const char* name : {"a\"[note injected].tcl", "b$x {c}.tcl", "d\\e.tcl"}) {
    g_notes.clear();
    PressBox(1);
    Play(Write(name, "note file\n"), MACRO_CTRL_START);
    EXPECT_EQ(g_notes.size(), 1u) << name;
    EXPECT_EQ(g_args, (std::vector<std::string>{"note", "file"})) << name;
    EXPECT_EQ(shown_.lines, std::vector<std::string>{"The macro has ended."}) << name;
    EXPECT_EQ(KV_MacroEvalFile(files_.back().c_str()), 0) << name;
  }
}

TEST_F(MacroTest, EvaluationResults) {
  EXPECT_EQ(KV_MacroEvalCmds("note x y"), 0);
  EXPECT_EQ(g_args, (std::vector<std::string>{"note", "x", "y"}));
  EXPECT_EQ(KV_MacroEvalCmds("if {[state] ne \"8 1\"} { error bad }"), 0);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_IDLE);
  EXPECT_EQ(KV_MacroEvalCmds("error failing"), 1);
  EXPECT_EQ(KV_MacroEvalCmds("if {[note] ne \"noted\"} { error bad }"), 0);
  EXPECT_EQ(KV_MacroEvalCmds(nullptr), 1);
  EXPECT_EQ(KV_MacroEvalFile(Write("ok.tcl", "note\nset a 1\n").c_str()), 0);
  EXPECT_EQ(KV_MacroEvalFile(Write("bad.tcl", "note\nno_such_command\n").c_str()), 1);
  EXPECT_EQ(KV_MacroEvalFile((dir_ + "/missing.tcl").c_str()), 1);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_IDLE);
  EXPECT_EQ(modals_, 0);  // no messages
  // Variables do not survive from one evaluation to the next.
  EXPECT_EQ(KV_MacroEvalCmds("set kept 1"), 0);
  EXPECT_EQ(KV_MacroEvalCmds("set kept"), 1);
}

TEST_F(MacroTest, RegisteredCommands) {
  ASSERT_EQ(KV_MacroRegisterCmd("note", Other), 0);  // the newest replaces
  EXPECT_EQ(KV_MacroEvalCmds("if {[note] ne \"other\"} { error bad }"), 0);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(KV_MacroDeRegisterCmd("note"), 0);
  EXPECT_EQ(KV_MacroDeRegisterCmd("note"), 1);
  EXPECT_EQ(KV_MacroEvalCmds("note"), 1);
  // Deregistering while a command of that name runs leaves it intact.
  ASSERT_EQ(KV_MacroRegisterCmd("note", Note), 0);
  EXPECT_EQ(KV_MacroRegisterCmd(nullptr, Note), 3);
}

TEST_F(MacroTest, VariablesOfTheWizardPage) {
  EXPECT_EQ(KV_MacroSetTclVar("v", "1"), 1);
  EXPECT_EQ(KV_MacroGetTclVar("v"), nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  KV_MacroSetVariableInterp(interp);
  EXPECT_EQ(KV_MacroSetTclVar("v", "value"), 0);
  EXPECT_STREQ(KV_MacroGetTclVar("v"), "value");
  EXPECT_EQ(KV_MacroGetTclVar("unset"), nullptr);
  KV_MacroSetVariableInterp(nullptr);
  Tcl_DeleteInterp(interp);
  EXPECT_EQ(KV_MacroGetTclVar("v"), nullptr);
}

TEST_F(MacroTest, FilenameCorrectionAndTk) {
  char out[16];
  struct Case {
    const char* in;
    const char* out;
    bool fits;
  } cases[] = {{"a\\b", "a\\\\b", true},
               {"plain", "plain", true},
               {"", "", true},
               {"\\\\\\\\\\\\\\\\", "", false},
               {"0123456789abcdef", "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TCLMacroFilenameCorrection(c.in, out, sizeof out), c.fits) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
  {
    // Tk only with the flag: without a display it cannot start, and the
    // evaluation fails without running anything.
    korvel_test::ScopedEnv display("DISPLAY", std::nullopt);
    KV_MacroUseTk(1);
    EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Macro.CB_UseTk"), DMA_active, 0));
    EXPECT_EQ(KV_MacroEvalCmds("note"), 1);
    EXPECT_TRUE(g_notes.empty());
  }
  KV_MacroUseTk(0);
  EXPECT_EQ(KV_MacroEvalCmds("note"), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Macro.CB_UseTk"), DMA_active, 0));
  EXPECT_EQ(KV_MacroDoTclEvents(-1), 0);
  EXPECT_EQ(KV_MacroDoTclEvents(0), 0);
}

}  // namespace KORVEL_UNITY_ID
