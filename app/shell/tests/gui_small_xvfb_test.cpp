// Small things a desktop user meets, under an X server of its own with a
// window manager (openbox), worked with the mouse and the keyboard: a menu
// entry that has nothing to work on says so instead of opening an empty
// window or showing nothing, a message box shows the sign of its kind, a
// slider shows no number that is not its value, and Return in the file
// selection's name field saves as the Save button does; on a large screen
// windows open beside the main window.  What is where comes from Tk's report of the program's
// widgets and the X window tree; the sign is read from the screen's pixels,
// the saved file from the file system.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/tests/mouse_session.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

class GuiSmall : public ::testing::Test, protected MouseSession {
 protected:
  // The standard Man, with the cipher settings an installation gives its
  // program (data sets are saved enciphered).
  bool Start() {
    return managed() &&
           MouseSession::Start({"KORVEL_MODEL_KEY=" + std::string(korvel_test::TestModelKey()),
                                "KORVEL_MODEL_IV=" + std::string(korvel_test::TestModelIv())},
                               kCreateMan);
  }
  // The shown message box's Tk path, waited for; empty when none comes.
  std::string Box() { return WaitForWindow("W_KV_MessageBox", 20); }
  std::string Cget(const std::string& path, const std::string& option) {
    std::string value;
    tk().Send(path + " cget " + option, &value);
    return value;
  }
};

// Geometry > Delete geometry... with no geometry says there is none to
// delete, in a box that shows its sign, and opens no window; Return in the
// name field of Save posture saves the file and closes the selection.
TEST_F(GuiSmall, AnEmptyDeletionSaysSoAndReturnSavesAFile) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  ASSERT_FALSE(ChooseFromMenu("Geometry", "Delete geometry...", "W_KV_MessageBox").empty())
      << "no message came " << covered();
  const std::string box = Box();
  const std::string text = BoxText();
  EXPECT_NE(text.find("no geometry to delete"), std::string::npos) << text;
  EXPECT_FALSE(IsShown("W_KV_DelEnvElement")) << "the empty Delete geometry window opened";

  // The box's sign: drawn pixels in the icon's place, not its background.
  const std::vector<Widget> widgets = Widgets(tk(), box);
  const Widget* icon = Find(widgets, "BI_MessageIcon");
  ASSERT_NE(icon, nullptr) << "the message box has no icon place";
  EXPECT_EQ(Cget(icon->path, "-bitmap"), "info");
  const Picture screen = Capture(display(), inst().tmp() + "/box.xwd");
  ASSERT_GT(screen.width, 0);
  const unsigned char* corner = screen.at(icon->x + 1, icon->y + 1);
  const unsigned char bg[3] = {corner[0], corner[1], corner[2]};
  const long drawn = screen.Count(icon->x, icon->y, icon->width, icon->height,
                                  [&](const unsigned char* p) {
                                    return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) +
                                               std::abs(p[2] - bg[2]) >
                                           60;
                                  });
  EXPECT_GT(drawn, 40) << "the icon place of " << icon->width << "x" << icon->height
                       << " is empty";
  ASSERT_TRUE(Answer("OK"));
  ASSERT_TRUE(WaitForClose("W_KV_MessageBox", 10));
  EXPECT_FALSE(IsShown("W_KV_DelEnvElement"));

  // Return in the path field, as a person saves after typing the name.
  ASSERT_FALSE(ChooseFromMenu("File", "Save posture...", "W_KV_FileSelect").empty()) << covered();
  const std::string select = WaitForWindow("W_KV_FileSelect");
  const std::vector<Widget> fields = Widgets(tk(), select);
  const Widget* path = Find(fields, "W_KV_FileSelect.ET_Path");
  ASSERT_NE(path, nullptr);
  // A folder is listed on Return, and the selection stays; a file's name
  // is saved.
  ASSERT_TRUE(TypeInto(*path, inst().tmp(), true));
  EXPECT_TRUE(WaitFor([&] { return TextOf(path->path) == inst().tmp() + "/"; }, 10))
      << "Return did not list the folder: " << TextOf(path->path);
  ASSERT_TRUE(IsShown("W_KV_FileSelect")) << "Return on a folder closed the selection";
  const std::string file = inst().tmp() + "/returned.pos";
  ASSERT_TRUE(TypeInto(*path, file, true));
  EXPECT_TRUE(FileComes(file, 30)) << "Return did not save " << file << "; the field holds \""
                                   << TextOf(path->path) << "\"" << BoxText();
  EXPECT_TRUE(WaitForClose("W_KV_FileSelect", 10)) << "the file selection stayed open";
}

// The package entries without a package, and Lights at the eyes while no
// workspace draws shadows, each say why nothing new shows.
TEST_F(GuiSmall, EntriesWithNothingToShowSayWhy) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  struct Case {
    const char *menu, *entry, *says;
  };
  const Case cases[] = {
      {"Package", "Package points", "no package"},
      {"Package", "Package geometry", "no package"},
      {"Package", "Adjustment ranges", "no package"},
      {"Manikin", "Lights at the eyes", "shows shadows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_FALSE(ChooseFromMenu(c.menu, c.entry, "W_KV_MessageBox").empty())
        << "no message came " << covered();
    const std::string text = BoxText();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    ASSERT_TRUE(Answer("OK"));
    ASSERT_TRUE(WaitForClose("W_KV_MessageBox", 10));
  }
}

// A motion of three key frames loaded into the in-between animation, then
// Trajectories from motion with the H-point typed into its table: Create
// says which trajectory it made, and a second Create asks before it makes
// another of the same point (No makes none).
TEST_F(GuiSmall, TrajectoriesFromMotionSayWhatTheyMadeAndAskBeforeACopy) {
  const std::string motion = ThreeKeyFrameMotion();
  ASSERT_FALSE(motion.empty()) << "no key-frame seed";
  inst().dir().write("home/steps.kfr", motion);
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const std::string animation =
      ChooseFromMenu("Motion", "In-between animation...", "W_KV_AnimationInBetween");
  ASSERT_FALSE(animation.empty()) << covered();
  ASSERT_TRUE(Press(animation, "PB_Load"));
  ASSERT_TRUE(ChoosePath(inst().dir().file("home/steps.kfr")));
  const std::string window =
      ChooseFromMenu("Motion", "Trajectories from motion...", "W_KV_TrajectsFromMotion");
  ASSERT_FALSE(window.empty()) << covered();
  // The window opens picking points: its end makes Create live.
  ASSERT_TRUE(Press(window, "PB_EndSelect"));
  const std::string table = "W_KV_TrajectsFromMotion.TF_SelectInfo";
  ASSERT_TRUE(TypeInto(Cell(window, table, 2, 1), "PHPT", true));
  ASSERT_TRUE(WaitFor([&] { return !TextOf(Cell(window, table, 2, 3).path).empty(); }, 10))
      << "the typed point was not taken";

  ASSERT_TRUE(Press(window, "PB_Create"));
  ASSERT_FALSE(Box().empty()) << "Create said nothing";
  const std::string made = BoxText();
  EXPECT_NE(made.find("PHPT"), std::string::npos) << made;
  ASSERT_TRUE(Answer("OK"));
  ASSERT_TRUE(WaitForClose("W_KV_MessageBox", 10));

  ASSERT_TRUE(Press(window, "PB_Create"));
  ASSERT_FALSE(Box().empty()) << "a second Create made a copy without a word";
  const std::string asked = BoxText();
  EXPECT_NE(asked.find("PHPT"), std::string::npos) << asked;
  EXPECT_TRUE(Answer("No")) << "no question: " << asked;
}

// Geometry > Connections > Load... opens the file selection under its own
// title and with its button's word, not the names the program keeps them
// by: the X server has a window of that title.
TEST_F(GuiSmall, TheFileSelectionShowsItsTitleAndButtonInWords) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const std::string window = ChooseFromMenu("Geometry", "Connections...", "W_KV_GeoConnect");
  ASSERT_FALSE(window.empty()) << "the connections window did not open " << covered();
  ASSERT_TRUE(Press(window, "W_KV_GeoConnect.PB_Load"));
  const std::string select = WaitForWindow("W_KV_FileSelect");
  ASSERT_FALSE(select.empty()) << "Load... opened no file selection";
  std::string found;
  RunToolWithOutput(
      {"/usr/bin/env", "DISPLAY=" + display(), "xdotool", "search", "--name", "^Load connections$"},
      &found);
  std::string title;
  tk().Send("wm title " + select, &title);
  EXPECT_FALSE(found.empty()) << "no window titled \"Load connections\": the title is \"" << title
                              << "\"";
  const std::vector<Widget> widgets = Widgets(tk(), select);
  const Widget* ok = Find(widgets, "W_KV_FileSelect.PB_Ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text, "Open");
  ASSERT_TRUE(Press(select, "W_KV_FileSelect.PB_Cancel"));
  EXPECT_TRUE(WaitForClose("W_KV_FileSelect", 10));
}

// The torso sliders move over an internal scale of 0 to 1000: a number
// shown over one is the value of its field (in degrees), or none is shown.
TEST_F(GuiSmall, TheTorsoSlidersShowNoNumberButTheirValue) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  struct Case {
    const char *entry, *window, *slider, *field;
  };
  const Case cases[] = {
      {"Torso angle...", "W_KV_SetTorsoAngle", "SB_TorsoAngle", "ET_TorsoAngle"},
      {"Lumbar curvature...", "W_KV_SetLumbarCurvature", "SB_ReglerTL", "ET_EingabeTL"},
      {"Lumbar curvature...", "W_KV_SetLumbarCurvature", "SB_ReglerTorsoWinkel",
       "ET_EingabeTorsoWinkel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    const std::string window = IsShown(c.window) ? WaitForWindow(c.window)
                                                 : ChooseFromMenu("Analysis", c.entry, c.window);
    ASSERT_FALSE(window.empty()) << c.entry << " did not open " << covered();
    const std::vector<Widget> widgets = Widgets(tk(), window);
    const Widget* slider = Find(widgets, c.slider);
    const Widget* field = Find(widgets, c.field);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(slider->tkClass, "Scale");
    const std::string value = TextOf(field->path);
    ASSERT_FALSE(value.empty()) << "the field shows no value";
    if (Cget(slider->path, "-showvalue") == "1") {
      std::string shown;
      tk().Send(slider->path + " get", &shown);
      EXPECT_NEAR(std::atof(shown.c_str()), std::atof(value.c_str()), 0.5)
          << "the slider shows " << shown << " over a value of " << value;
    }
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// The program on a screen of 2560 x 1440, larger than the one its windows
// were laid out for.
class GuiScreen : public ::testing::Test, protected MouseSession {
 protected:
  static constexpr long kWide = 2560, kHigh = 1440;
  GuiScreen() : MouseSession(kWide, kHigh) {}
  bool Start() { return managed() && MouseSession::Start({}, kCreateMan); }
};

// A tool window opens beside the main window, on the part of the screen
// that lies beyond 1280 x 1024, not over the workspace.
TEST_F(GuiScreen, AToolWindowOpensBesideTheMainWindowOnALargeScreen) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const Frame main = FrameOf(tk(), mainWindow());
  ASSERT_GT(main.frameWidth, 0);
  const std::string options = ChooseFromMenu("Tools", "Options...", "W_KV_Options");
  ASSERT_FALSE(options.empty()) << "the options window did not open " << covered();
  Frame tool;
  // Judged once the window manager has it where the program put it.
  WaitFor(
      [&] {
        Settle(tk());
        const Frame now = FrameOf(tk(), options);
        const bool same = now.frameX == tool.frameX && now.frameY == tool.frameY &&
                          now.frameWidth == tool.frameWidth;
        tool = now;
        return same && tool.frameWidth > 0;
      },
      20);
  EXPECT_GE(tool.frameX, main.frameX + main.frameWidth)
      << "the options window at " << tool.frameX << "," << tool.frameY << " covers the main window "
      << main.frameX << "+" << main.frameWidth;
  EXPECT_LE(tool.frameX + tool.frameWidth, kWide);
  EXPECT_GT(tool.frameX + tool.frameWidth, 1280) << "the window stays within 1280 pixels";
}

}  // namespace KORVEL_UNITY_ID
