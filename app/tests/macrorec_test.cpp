// Macro recording: the recorded forms, the quoting of texts and file names
// (every value replays unchanged), the pending buffer's growth, and the
// insertion into the macro editor.
#include "app/shell/macrorec.h"

#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <tcl.h>

#include "app/core/macroplay.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

using ::testing::HasSubstr;

const char* kHead = "#\n# Begin recorded function\n#\n";
const char* kFoot = "# End recorded function\n\n";

class MacroRecTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    KV_MacroRecordDiscard();
    KV_MacroControlRecording(0);
  }
  void TearDown() override {
    KV_MacroRecordDiscard();
    KV_MacroControlRecording(3);
    ShellTest::TearDown();
  }
  std::string Pending() {
    const char* p = KV_MacroRecordPending();
    return p ? p : "";
  }
};

// What a recorded command receives when its block is evaluated: each
// command of the table is replaced by one that notes its words.
std::vector<std::string> Replay(const std::string& script) {
  static std::vector<std::string> words;
  words.clear();
  Tcl_Interp* interp = Tcl_CreateInterp();
  for (int i = 0; i < MACRO_CMD_COUNT; ++i)
    Tcl_CreateCommand(
        interp, KV_MacroCmdTable()[i].name,
        [](ClientData, Tcl_Interp*, int argc, const char* argv[]) {
          for (int k = 0; k < argc; ++k) words.push_back(argv[k]);
          return TCL_OK;
        },
        nullptr, nullptr);
  const int rc = Tcl_Eval(interp, script.c_str());
  EXPECT_EQ(rc, TCL_OK) << Tcl_GetStringResult(interp);
  Tcl_DeleteInterp(interp);
  return words;
}

TEST_F(MacroRecTest, RecordModeFollowsTheControls) {
  struct Case {
    int action;
    int state;
    int mode;
  };
  for (const Case& c : {Case{0, MACRO_STATE_RECORDING, 1}, Case{1, MACRO_STATE_RECORD_PAUSED, 1},
                        Case{7, MACRO_STATE_RECORD_PAUSED, 1}, Case{2, MACRO_STATE_RECORDING, 1},
                        Case{3, MACRO_STATE_IDLE, 0}}) {
    EXPECT_EQ(KV_MacroControlRecording(c.action), 0);
    EXPECT_EQ(KV_MacroGetState(), c.state) << c.action;
    EXPECT_EQ(KV_MacroRecordMode(), c.mode) << c.action;
  }
  KV_MacroSetState(MACRO_STATE_RUNNING);
  EXPECT_EQ(KV_MacroRecordMode(), 0);
}

TEST_F(MacroRecTest, MovingAJointWritesThreeBlocks) {
  EXPECT_EQ(KV_MacroRecordCommand(56), 0);
  EXPECT_EQ(KV_MacroRecordCommand(57, 7L, "GELR"), 0);
  EXPECT_EQ(KV_MacroRecordCommand(42, 7L, 12L, 1.5, -0.00004, 100.0), 0);
  EXPECT_EQ(Pending(), std::string(kHead) + "set Korvel 0\nGetKorvelID $Korvel \n" + kFoot + kHead +
                           "set Korvel 7\nset JointName GELR\nset Joint 0\n"
                           "GetJointID $Korvel $JointName $Joint \n" +
                           kFoot + kHead +
                           "set Korvel 7\nset Joint 12\nset X 1.5000\nset Y 0.0000\n"
                           "set Z 100.0000\nMoveJoint $Korvel $Joint $X $Y $Z \n" +
                           kFoot);
  EXPECT_EQ(Replay(Pending()),
            (std::vector<std::string>{"GetKorvelID", "0", "GetJointID", "7", "GELR", "0",
                                      "MoveJoint", "7", "12", "1.5000", "0.0000", "100.0000"}));
  // Numbers without a recorded form write nothing.
  const std::string before = Pending();
  EXPECT_EQ(KV_MacroRecordCommand(55 + 33), 0);  // AutoAnalysisClear
  EXPECT_EQ(KV_MacroRecordCommand(-1), 0);
  EXPECT_EQ(KV_MacroRecordCommand(134), 0);
  EXPECT_EQ(Pending(), before);
}

TEST_F(MacroRecTest, TextsAndFileNamesReplayAsRecorded) {
  const char* names[] = {
      "plain",
      "two words",
      "quote\"inside",
      "$HOME",
      "[exit 3]",
      "back\\slash",
      "C:\\dir\\f.kdb",
      "brace{open",
      "close}brace",
      "{}",
      "",
      "semi;colon",
      "new\nline",
      "trailing\\",
      "#hash",
      "tab\there",
      "\\\\unc\\share",
      "$a[b]{c}\"d\\e",
  };
  for (const char* name : names) {
    KV_MacroRecordDiscard();
    ASSERT_EQ(KV_MacroRecordCommand(77, name), 0);             // FixManPoint: a text
    ASSERT_EQ(KV_MacroRecordCommand(11, name), 0);             // SavePostureSetNew: a file name
    ASSERT_EQ(KV_MacroRecordCommand(67, name, name, 2.0), 0);  // RotateGeometry: two texts
    const std::string script = "set Korvel 5\n" + Pending();
    EXPECT_EQ(Replay(script),
              (std::vector<std::string>{"FixManPoint", "5", name, "SavePostureSetNew", name,
                                        "RotateGeometry", name, name, "2.0000"}))
        << Pending();
  }
}

TEST_F(MacroRecTest, MultiLineCommandForms) {
  ASSERT_EQ(KV_MacroRecordCommand(61, "Man 1", 20510L, "Pelko", 1L, "", 20322L, 20164L, 1.0, 2.0,
                                  3.25, 0L, 1L, 2L, 3L, 4L, 216L, 2012L, 21401L),
            0);
  EXPECT_THAT(Pending(), HasSubstr("set Name {Man 1}\nset Hand 20510\nset Foot Pelko\n"
                                   "set Sex 1\nset Posture {}\nset DirType 20322\n"
                                   "set ApplMode 20164\nset HPointX 1.0000\nset HPointY 2.0000\n"
                                   "set HPointZ 3.2500\nset Skin 0\nset Height 1\n"
                                   "set Corpulence 2\nset Proportion 3\nset AgeGroup 4\n"
                                   "set AgeInMonths 216\nset Acceleration 2012\n"
                                   "set Nation 21401\nset Korvel 0\n"
                                   "CreateManikinFromTypology $Name $Hand $Foot $Sex $Posture "
                                   "$DirType \\\n"
                                   "      $ApplMode $HPointX $HPointY $HPointZ \\\n"
                                   "      $Skin $Height $Corpulence $Proportion \\\n"
                                   "      $AgeGroup $AgeInMonths $Acceleration $Nation \\\n"
                                   "      $Korvel \n"));
  const auto words = Replay(Pending());
  ASSERT_EQ(words.size(), 20u);
  EXPECT_EQ(words[1], "Man 1");
  EXPECT_EQ(words[5], "");
  EXPECT_EQ(words[19], "0");

  KV_MacroRecordDiscard();
  ASSERT_EQ(KV_MacroRecordCommand(62, "M", 5L, 0L, 20602L, 1L, "p", 20321L, 20163L, 0.0, 0.0, 0.0,
                                  1L, "def file", 20322L),
            0);
  EXPECT_THAT(Pending(), HasSubstr("CreateManikinFromFile $Name $Base $Hand $Foot $Sex $Posture "
                                   "$DirType \\\n     $ApplMode $HPointX $HPointY $HPointZ $Skin "
                                   "\\\n     $DefFile $DefDir $Korvel \n"));
  EXPECT_EQ(Replay(Pending()).size(), 16u);

  KV_MacroRecordDiscard();
  ASSERT_EQ(KV_MacroRecordCommand(131, "a\\b.csv", "p.xml", 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L), 0);
  EXPECT_THAT(Pending(), HasSubstr("$CalcFlagThorax  $CreateMarkerAndLandmarks"));
  const auto landmarks = Replay(Pending());
  ASSERT_EQ(landmarks.size(), 12u);
  EXPECT_EQ(landmarks[1], "a\\b.csv");
  EXPECT_EQ(landmarks[11], "9");
}

TEST_F(MacroRecTest, BufferGrowsBy1024OrByTheLongPiece) {
  ASSERT_EQ(KV_MacroRecordCommand(56), 0);
  EXPECT_EQ(KV_MacroRecordCapacity(), 1024);
  // Short pieces: one step of 1024 at a time.
  while (Pending().size() < 1000) ASSERT_EQ(KV_MacroRecordCommand(56), 0);
  ASSERT_EQ(KV_MacroRecordCommand(56), 0);
  EXPECT_EQ(KV_MacroRecordCapacity(), 2048);
  // A piece longer than 1023 characters: its length plus 1024.
  const std::string longName(3000, 'n');
  const int capacity = KV_MacroRecordCapacity();
  const std::string before = Pending();
  ASSERT_EQ(KV_MacroRecordCommand(65, longName.c_str()), 0);  // DeletePoint
  const std::string piece = "set Name " + longName + "\n";
  EXPECT_EQ(KV_MacroRecordCapacity(), capacity + static_cast<int>(piece.size()) + 1024);
  EXPECT_EQ(Pending(), before + kHead + piece + "DeletePoint $Name \n" + kFoot);
}

TEST_F(MacroRecTest, InsertionIntoTheEditor) {
  long cursor = -1;
  struct Case {
    long lower, upper;
    const char* text;
    long cursor;
  };
  for (const Case& c : {Case{0, 0, "XYabcdef", 2}, Case{3, 3, "abcXYdef", 5},
                        Case{2, 4, "abXYef", 4}, Case{4, 2, "abXYef", 4}, Case{-5, 99, "XY", 2}}) {
    EXPECT_EQ(KV_MacroSpliceText("abcdef", c.lower, c.upper, "XY", &cursor), c.text);
    EXPECT_EQ(cursor, c.cursor);
  }
  DM_ID editor = KV_FindObject("W_KV_Macro.ET_Macro");
  ASSERT_NE(editor, 0u);
  BdmSetString(editor, DMA_content, 0, "puts start\n");
  // The cursor at the end of the text: the blocks go there.
  BdmSetInteger(editor, DMA_startsel, 0, 11);
  BdmSetInteger(editor, DMA_endsel, 0, 11);
  EXPECT_EQ(KV_MacroPutExtEvent(), 0);  // nothing pending: nothing changes
  EXPECT_STREQ(BdmGetStringEx(editor, DMA_content, 0, 0), "puts start\n");
  ASSERT_EQ(KV_MacroRecordCommand(35), 0);      // New
  ASSERT_EQ(KV_MacroRecordCommand(71, 3L), 0);  // SetHPoint
  // The blocks arrive with the external event the recording queued.
  EXPECT_GT(DM_PendingEvents(), 0);
  while (DM_PendingEvents() > 0) DM_EventLoop(4);
  EXPECT_EQ(KV_MacroRecordPending(), nullptr);
  EXPECT_EQ(std::string(BdmGetStringEx(editor, DMA_content, 0, 0)),
            std::string("puts start\n") + kHead + "New \n" + kFoot + kHead +
                "set Seat 3\nSetHPoint $Seat \n" + kFoot);
  // A selection is replaced by the next block, the cursor behind it.
  BdmSetString(editor, DMA_content, 0, "abcdef");
  BdmSetInteger(editor, DMA_startsel, 0, 4);
  BdmSetInteger(editor, DMA_endsel, 0, 2);
  ASSERT_EQ(KV_MacroRecordCommand(35), 0);
  while (DM_PendingEvents() > 0) DM_EventLoop(4);
  const std::string block = std::string(kHead) + "New \n" + kFoot;
  EXPECT_EQ(std::string(BdmGetStringEx(editor, DMA_content, 0, 0)), "ab" + block + "ef");
  EXPECT_EQ(BdmGetInteger(editor, DMA_startsel, 0), static_cast<DM_Int>(2 + block.size()));
  EXPECT_EQ(BdmGetInteger(editor, DMA_endsel, 0), static_cast<DM_Int>(2 + block.size()));
}

}  // namespace KORVEL_UNITY_ID
