// Numbered messages, message boxes and the status lines.
#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/tests/shell_fixture.h"
#include "base/msgfile.h"

namespace KORVEL_UNITY_ID {

using MessageTest = ShellTest;

// Every button set: what is shown, the default, and the answer per button.
TEST_F(MessageTest, ButtonSetsAnswersAndDefaults) {
  struct Case {
    int kind;
    std::vector<std::string> buttons;
    int defaultPlain, defaultModule;
    std::vector<int> answers;  // by button pressed 1..n
  };
  const Case cases[] = {
      {0, {"OK"}, 1, 1, {31}},
      {1, {"OK", "Cancel"}, 2, 2, {31, 32}},
      {2, {"Cancel"}, 1, 1, {32}},
      {3, {"Retry", "Abort"}, 2, 2, {33, 34}},
      {4, {"Retry", "Abort", "Ignore"}, 3, 3, {33, 34, 35}},
      {5, {"Yes", "No"}, 2, 2, {36, 37}},
      {6, {"Yes", "No", "Cancel"}, 2, 3, {36, 37, 32}},
  };
  for (const Case& c : cases) {
    for (std::size_t b = 0; b < c.answers.size(); ++b) {
      SCOPED_TRACE("kind " + std::to_string(c.kind) + " button " + std::to_string(b + 1));
      PressBox(static_cast<int>(b + 1));
      int answer = 0;
      EXPECT_EQ(KV_Message("W_KV_Main", KV_SEV_QUERY, c.kind, 7, &answer, 0), 0);
      EXPECT_EQ(answer, c.answers[b]);
      EXPECT_EQ(shown_.buttons, c.buttons);
      EXPECT_EQ(shown_.defaultButton, c.defaultPlain);
      EXPECT_EQ(shown_.title, "Question");
      answer = 0;
      const int r = KV_MessageModule("W_KV_Main", "ABC", KV_SEV_QUERY, c.kind, 7, &answer, 0);
      EXPECT_EQ(r, c.kind == 0 || c.kind == 2 ? 2 : 0);
      EXPECT_EQ(answer, c.answers[b]);
      EXPECT_EQ(shown_.defaultButton, c.defaultModule);
    }
  }
}

// The counted-as rules: answers beyond the buttons (a box closed otherwise).
TEST_F(MessageTest, UnexpectedButtonsCountAsTheTable) {
  const int expected[7] = {31, 32, 32, 34, 35, 32, 32};
  for (int kind = 0; kind <= 6; ++kind) {
    answer_ = [](DM_ID box) {
      // A button number no button of the set has.
      DM_QueueEvent(DM_PathToID(box, "PB_Button5"), DM_EV_select, 0);
    };
    int answer = 0;
    ASSERT_EQ(KV_Message(nullptr, KV_SEV_ERROR, kind, 1, &answer, 0), 0);
    EXPECT_EQ(answer, expected[kind]) << "kind " << kind;
  }
}

// The box closed by its frame's close box answers as its cancelling button
// does (Cancel, else No, else Abort, else its one button), never "Yes"; and
// a question asked while the box is still open is answered so, unshown.
TEST_F(MessageTest, ClosingTheBoxAnswersAsItsCancellingButton) {
  const int expected[7] = {KV_ANS_OK,    KV_ANS_CANCEL, KV_ANS_CANCEL, KV_ANS_ABORT,
                           KV_ANS_ABORT, KV_ANS_NO,     KV_ANS_CANCEL};
  for (int kind = 0; kind <= 6; ++kind) {
    answer_ = [](DM_ID box) { DM_QueueEvent(box, DM_EV_close, 0); };
    int answer = 0;
    ASSERT_EQ(KV_Message(nullptr, KV_SEV_QUERY, kind, 7, &answer, 0), 0);
    EXPECT_EQ(answer, expected[kind]) << "kind " << kind;
  }
  // A second question while the first is open (a shortcut pressed past it).
  int inner = 0;
  answer_ = [&inner](DM_ID box) {
    KV_Message(nullptr, KV_SEV_QUERY, KV_MB_YESNO, 5, &inner, 0);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  int outer = 0;
  ASSERT_EQ(KV_Message(nullptr, KV_SEV_QUERY, KV_MB_YESNO, 7, &outer, 0), 0);
  EXPECT_EQ(outer, KV_ANS_YES);
  EXPECT_EQ(inner, KV_ANS_NO) << "a question not shown answered other than No";
}

TEST_F(MessageTest, BadSeverityOrKindShowsNothing) {
  PressBox(1);
  int answer = -1;
  EXPECT_EQ(KV_Message(nullptr, 4, 0, 1, &answer, 0), 2);
  EXPECT_EQ(KV_Message(nullptr, -1, 0, 1, &answer, 0), 2);
  EXPECT_EQ(KV_Message(nullptr, 0, 7, 1, &answer, 0), 2);
  EXPECT_EQ(KV_MessageBox(nullptr, "T", 15, 7, &answer, "text"), 2);
  EXPECT_EQ(KV_ExtMessage(nullptr, 9, "TX_OK", nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1,
                          nullptr, nullptr, 0),
            2);
  EXPECT_EQ(KV_ExtMessageBox(nullptr, "T", "TI_KV_InfoMessage", nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, 1, nullptr, nullptr, "text"),
            3);
  EXPECT_EQ(modals_, 0);
  EXPECT_EQ(answer, -1);
}

TEST_F(MessageTest, ParametersAreFilledFromTheTypedList) {
  // A text of the test: %1% twice, %2% and %3%.
  ASSERT_EQ(BdmSetString(Id("TX_KV_ERR_23"), DMA_text, 0, "%1% and %1%, %2%; %3% %4%"), 0);
  PressBox(1);
  const int i = 7;
  const double d = 2.25;
  ASSERT_EQ(KV_Message(nullptr, 0, 0, 23, nullptr, MSG_PAR_STRING, "s", MSG_PAR_PINT, &i,
                       MSG_PAR_PDOUBLE, &d, 0),
            0);
  ASSERT_EQ(shown_.lines.size(), 1u);
  // Too few parameters: %4% stays as it stands.
  EXPECT_EQ(shown_.lines[0], "s and s, 7; 2.2 %4%");
  // An unknown type code: 1, nothing shown.
  modals_ = 0;
  EXPECT_EQ(KV_Message(nullptr, 0, 0, 23, nullptr, 99, 1, 0), 1);
  EXPECT_EQ(modals_, 0);
}

TEST_F(MessageTest, LongTextsAreCutAt699Characters) {
  ASSERT_EQ(BdmSetString(Id("TX_KV_ERR_23"), DMA_text, 0, "%1%"), 0);
  const std::string longText(1000, 'x');
  PressBox(1);
  ASSERT_EQ(KV_Message(nullptr, 0, 0, 23, nullptr, MSG_PAR_STRING, longText.c_str(), 0), 0);
  // (Shown in lines of 100 characters.)
  std::string joined;
  for (const std::string& line : shown_.lines) joined += line;
  EXPECT_EQ(shown_.lines.size(), 7u);
  EXPECT_EQ(joined, longText.substr(0, 699));
}

// A line longer than a box can show on a screen (a reason with names in
// it) breaks after blanks into lines of at most 100 characters and a
// blank, which put together are the text again; newlines still break; a
// word longer than a line (a file's path) breaks after a '/', else at the
// hundredth character, so that the box is no wider than its lines.
TEST_F(MessageTest, ALongLineBreaksAfterBlanksSoTheBoxFitsTheScreen) {
  std::string sentence;
  for (int k = 0; k < 40; ++k) sentence += "word" + std::to_string(k) + " ";
  const std::string word(150, 'w');
  const std::string folder = "/" + std::string(60, 'a') + "/";
  const std::string file = std::string(60, 'b') + "/notaman.man";
  const std::string text = sentence + "end\nshort\n" + word + " tail\n" + folder + file;
  PressBox(1);
  unsigned pressed = 0;
  ASSERT_EQ(KV_ExtMessageBox(nullptr, "T", "TI_KV_InfoMessage", "TX_Yes", "TX_No", nullptr, nullptr,
                             nullptr, nullptr, 0, &pressed, nullptr, text.c_str()),
            0);
  ASSERT_GE(shown_.lines.size(), 7u);
  std::string joined;
  for (const std::string& line : shown_.lines) {
    EXPECT_LE(line.size(), 101u) << line;
    joined += line;
  }
  EXPECT_EQ(joined, sentence + "end" + "short" + word + " tail" + folder + file);
  const std::size_t n = shown_.lines.size();
  EXPECT_EQ(shown_.lines[n - 5], "short");
  EXPECT_EQ(shown_.lines[n - 4], word.substr(0, 100));
  EXPECT_EQ(shown_.lines[n - 3], word.substr(100) + " tail");
  EXPECT_EQ(shown_.lines[n - 2], folder);
  EXPECT_EQ(shown_.lines[n - 1], file);
  EXPECT_EQ(shown_.height, static_cast<int>(n + 5) * 16);
}

TEST_F(MessageTest, TextNamesAndTheMissingText) {
  char name[40];
  struct Case {
    const char* module;
    long number;
    const char* name;
  } cases[] = {
      {nullptr, 10, "TX_KV_ERR_10"}, {nullptr, -5, "TX_KV_ERR__5"}, {"ABC", 5, "TX_KV_ERR_ABC_5"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(KV_MessageTextName("TX_KV_ERR_", c.module, c.number, name, sizeof name));
    EXPECT_STREQ(name, c.name);
  }
  EXPECT_FALSE(KV_MessageTextName("TX_KV_ERR_", "A_MODULE_NAME_THAT_IS_LONG", 123456, name, 40));
  // A module message lives under the module's name.
  PressBox(1);
  ASSERT_EQ(KV_MessageModule(nullptr, "XYZ", 0, 0, 5, nullptr, 0), 2);
  EXPECT_EQ(shown_.lines, std::vector<std::string>{"I don't have the right message for error <5>"});
  PressBox(1);
  ASSERT_EQ(KV_MessageModule(nullptr, "XYZ", 0, 1, 23, nullptr, 0), 0);
  EXPECT_EQ(shown_.lines,
            std::vector<std::string>{"I don't have the right message for error <23>"});
  PressBox(1);
  ASSERT_EQ(KV_Message(nullptr, 0, 1, 23, nullptr, MSG_PAR_STRING, "f", 0), 0);
  EXPECT_EQ(shown_.lines, std::vector<std::string>{"Internal error in f."});
}

TEST_F(MessageTest, SingleButtonMessagesAreSuppressedWhileAMacroPlays) {
  for (int state : {MACRO_STATE_RUNNING, MACRO_STATE_STEP_WAIT, MACRO_STATE_EVAL}) {
    KV_MacroSetState(state);
    int answer = 0;
    EXPECT_EQ(KV_Message(nullptr, 0, 0, 23, &answer, 0), 0);
    EXPECT_EQ(answer, 31);
    EXPECT_EQ(KV_MessageModule(nullptr, "M", 0, 2, 23, &answer, 0), 0);
    EXPECT_EQ(answer, 32);
    unsigned pressed = 0;
    EXPECT_EQ(KV_ExtMessageBox(nullptr, "T", "TI_KV_InfoMessage", "TX_OK", nullptr, nullptr,
                               nullptr, nullptr, nullptr, 1, &pressed, nullptr, "x"),
              0);
    EXPECT_EQ(pressed, 1u);
  }
  EXPECT_EQ(modals_, 0);
  // Two buttons are shown also while a macro plays; paused is no play mode.
  PressBox(2);
  int answer = 0;
  EXPECT_EQ(KV_Message(nullptr, 3, 5, 7, &answer, 0), 0);
  EXPECT_EQ(answer, 37);
  KV_MacroSetState(MACRO_STATE_PAUSED);
  EXPECT_EQ(KV_Message(nullptr, 0, 0, 23, &answer, 0), 0);
  EXPECT_EQ(modals_, 2);
}

TEST_F(MessageTest, BoxLayout) {
  PressBox(1);
  int state = 1;
  unsigned pressed = 0;
  // Five lines and an info text: 7 rows, (7 + 5) x 16 pixels.
  ASSERT_EQ(
      KV_ExtMessageBox(nullptr, "Title", "TI_KV_InfoMessage", "TX_Yes", "TX_No", "TX_OK", nullptr,
                       nullptr, "TX_KV_unknown", 9, &pressed, &state, "a\nb\nc\nd\ne"),
      0);
  EXPECT_EQ(shown_.height, 12 * 16);
  EXPECT_EQ(shown_.lines, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(shown_.defaultButton, 3);  // 9 with three buttons: the last
  EXPECT_EQ(shown_.title, "Title");
  EXPECT_EQ(pressed, 1u);
  EXPECT_EQ(state, 1);
  // Buttons with labels of 3 characters are 15 characters wide.
  EXPECT_EQ(BdmGetInteger(Id("W_KV_MessageBox.PB_Button1"), DMA_width, 0), 15);
  // The line objects are gone after the box.
  EXPECT_EQ(DM_PathToID(Id("W_KV_MessageBox"), "M_ST_Message"), 0u);
  // One line and no info text: 3 rows; default 0 means the last button.
  ASSERT_EQ(KV_ExtMessageBox(nullptr, "T", "TI_KV_InfoMessage", "TX_Yes", "TX_No", nullptr, nullptr,
                             nullptr, nullptr, 0, &pressed, nullptr, "one"),
            0);
  EXPECT_EQ(shown_.height, 8 * 16);
  EXPECT_EQ(shown_.defaultButton, 2);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_MessageBox.CB_InfoText"), DMA_visible, 0));
}

// A box's title names the box: a dialog text's name shows the text, and a
// title that says nothing of it (none, or a button's word) is its kind's.
TEST_F(MessageTest, ABoxIsTitledByWhatItIs) {
  PressBox(1);
  const std::string error = KV_GetStringFromISA("TX_KV_ErrorMessage");
  const std::string info = KV_GetStringFromISA("TX_KV_InfoMessage");
  const std::string warning = KV_GetStringFromISA("TX_KV_WarningMessage");
  ASSERT_NE(error, "OK");
  const struct {
    const char *title, *icon;
    std::string shown;
  } cases[] = {
      {"OK", "TI_KV_ErrorMessage", error},
      {"", "TI_KV_InfoMessage", info},
      {"  ", "TI_KV_WarnMessage", warning},
      {"TX_KV_WarningMessage", "TI_KV_ErrorMessage", warning},
      {"Reports", "TI_KV_ErrorMessage", "Reports"},
  };
  for (const auto& c : cases) {
    unsigned pressed = 0;
    ASSERT_EQ(KV_ExtMessageBox(nullptr, c.title, c.icon, "TX_OK", nullptr, nullptr, nullptr,
                               nullptr, nullptr, 1, &pressed, nullptr, "text"),
              0)
        << c.title;
    EXPECT_EQ(shown_.title, c.shown) << "\"" << c.title << "\"";
  }
}

TEST_F(MessageTest, NoOneAtTheScreenTakesTheDefaultButton) {
  answer_ = nullptr;  // the box runs dry
  int answer = 0;
  testing::internal::CaptureStderr();
  ASSERT_EQ(KV_Message(nullptr, 3, 6, 7, &answer, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 37);  // No
  EXPECT_NE(err.find("Discard the current session"), std::string::npos);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_MessageBox"), DMA_visible, 0));
}

TEST_F(MessageTest, ABoxWhileOneIsOpenIsDropped) {
  int inner = -1, innerResult = -1;
  bool nested = false;
  answer_ = [&](DM_ID box) {
    if (nested) return;
    nested = true;
    innerResult = KV_Message(nullptr, 0, 1, 23, &inner, 0);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  int answer = 0;
  ASSERT_EQ(KV_Message(nullptr, 0, 1, 23, &answer, 0), 0);
  EXPECT_EQ(answer, 31);
  EXPECT_EQ(innerResult, 0);
  EXPECT_EQ(modals_, 1);
}

TEST_F(MessageTest, SimpleMessagesAndFreeTextBoxes) {
  PressBox(1);
  EXPECT_EQ(KV_ShowSimpleMessage(3, 7, 5), 1);
  PressBox(2);
  EXPECT_EQ(KV_ShowSimpleMessage(3, 7, 5), 2);
  PressBox(2);
  EXPECT_EQ(KV_ShowSimpleMessage(0, 7, 5), 0);
  PressBox(1);
  int answer = 0;
  EXPECT_EQ(KV_MessageBox(nullptr, "Free", 15, 0, &answer, "free text"), 2);
  EXPECT_EQ(answer, 31);
  EXPECT_EQ(shown_.title, "Free");
  EXPECT_EQ(BdmGetObject(Id("W_KV_MessageBox.BI_MessageIcon"), DMA_picture, 0),
            Id("TI_KV_InfoMessage"));
}

TEST_F(MessageTest, StatusLinesAndTheirFallback) {
  ASSERT_EQ(BdmSetString(Id("TX_KV_ERR_23"), DMA_text, 0, "x"), 0);
  EXPECT_EQ(KV_Statusline(4, MSG_PAR_INT, 3, 0), 0);
  EXPECT_STREQ(BdmGetStringEx(Id("W_KV_Main.ET_Status"), DMA_content, 0, 0),
               "I don't have the right message for error <4>");
  EXPECT_EQ(KV_Statusline(4, 99, 0), 1);
  EXPECT_EQ(KV_PostCalcStatus(16, 0), 0);  // the calculation texts end at 15
  EXPECT_STREQ(BdmGetStringEx(Id("W_KV_AutomaticMovement.ET_Status"), DMA_content, 0, 0),
               "I don't have the right message for error <16>");
  // Without the main window's field the companion programs' field serves.
  ASSERT_TRUE(DM_Destroy(Id("W_KV_Main.ET_Status"), 0));
  const char* companion =
      "<dialog name=\"COMPANION\"><window name=\"W_KMS_Main\"><edittext name=\"ET_Status\"/>"
      "</window></dialog>";
  ASSERT_NE(DM_LoadDialogText(companion, std::strlen(companion), "companion"), 0u);
  EXPECT_EQ(KV_Statusline(9876, 0), 0);
  EXPECT_STREQ(BdmGetStringEx(DM_PathToID(0, "W_KMS_Main.ET_Status"), DMA_content, 0, 0),
               "I don't have the right message for error <9876>");
}

}  // namespace KORVEL_UNITY_ID
