// A study kept and taken up again, done with the mouse and the keyboard
// under an X server of 1280 x 1024 and a window manager: the environment
// saved and opened from the File menu, the quit question that saves what it
// names, a manikin opened from his file drawn as he was saved, and the
// status line saying what each step did.  Judged from the X window tree, the
// pixels of the workspace and the files written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tests/mouse_session.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

class GuiKept : public ::testing::Test, protected MouseSession {
 protected:
  bool Start() { return MouseSession::Start({}, ""); }
  Frame Workspace() {
    for (const Shown& s : ShownWindows(*tk_))
      if (s.title == "Workspace 1") return FrameOf(*tk_, s.path);
    return Frame();
  }
  Picture Screen() { return Capture(x_.display(), inst_.tmp() + "/screen.xwd"); }
  // The workspace's pixels that `pick` takes, on a fresh screenshot.
  template <typename Pick>
  long Drawn(Pick pick) {
    const Frame w = Workspace();
    const Picture screen = Screen();
    if (screen.width == 0 || w.width == 0) return -1;
    return screen.Count(w.x + 2, w.y + w.menuBar + 2, w.width - 4, w.height - w.menuBar - 4, pick);
  }
  // The cockpit's rim, drawn red.
  long RimPixels() {
    return Drawn([](const unsigned char* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; });
  }
  // The Edit menu's item whose label starts with `label`: its label and its
  // Tk state.
  std::string EditItem(const std::string& label) {
    std::string item;
    tk_->Send("set u {}; foreach e [::walk::entries [::walk::menubar " + main_ +
                  "] {}] { set l [lindex $e 0 1]; if {[lindex $e 0 0] eq {Edit} && ($l eq {" +
                  label + "} || [string match {" + label +
                  " (*} $l])} { set u $e } }; "
                  "list [lindex $u 0 end] [lindex $u 4]",
              &item);
    return item;
  }
  std::string StatusText() {
    for (const Widget& w : Widgets(*tk_, main_))
      if (w.object == "W_KV_Main.ET_Status") return TextOf(w.path);
    return "(no status line)";
  }
  // A File menu entry that asks for a file, answered with `path`.  An
  // import translates under its progress window, whose Abort the program
  // answers meanwhile: what the import did is looked at once that window
  // has come and gone, as a person waits for it.
  void FileEntry(const std::string& entry, const std::string& path) {
    ASSERT_FALSE(ChooseFromMenu("File", entry, "W_KV_FileSelect").empty()) << entry << covered();
    ASSERT_TRUE(ChoosePath(path)) << entry;
    if (entry.rfind("Import", 0) == 0) {
      WaitForWindow("W_KV_UpdateProgress", 5);
      ASSERT_TRUE(WaitForClose("W_KV_UpdateProgress", 60)) << entry << " did not end";
    }
    Settle(*tk_, 10000);
  }
  // Geometry > Create geometry..., the point window, the point's name and
  // coordinates typed and Create clicked: the point window's path, empty
  // (with the failure recorded) where a step could not be taken.
  std::string CreatePointTyped(const char* name, const char* x, const char* y, const char* z) {
    const std::string tools = ChooseFromMenu("Geometry", "Create geometry...", "W_KV_CADTools");
    if (tools.empty() || !Press(tools, "W_KV_CADTools.PB_Mode1")) {
      ADD_FAILURE() << "no Create geometry window " << covered();
      return "";
    }
    const std::string window = WaitForWindow("W_KV_CreatePointFromCoords");
    if (window.empty()) {
      ADD_FAILURE() << "the point window did not open";
      return "";
    }
    Settle(*tk_);
    const std::string box = "W_KV_CreatePointFromCoords.GB_Point.";
    for (const auto& [field, text] :
         {std::pair{"ET_Name", name}, {"ET_x", x}, {"ET_y", y}, {"ET_z", z}}) {
      const std::vector<Widget> widgets = Widgets(*tk_, window);
      const Widget* w = Find(widgets, box + field);
      if (w == nullptr || !TypeInto(*w, text, false)) {
        ADD_FAILURE() << "cannot type into " << field;
        return "";
      }
    }
    if (!Press(window, "W_KV_CreatePointFromCoords.PB_Create")) {
      ADD_FAILURE() << "no Create button";
      return "";
    }
    return window;
  }
  void CreateManikin() {
    const std::string create = ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
    ASSERT_FALSE(create.empty()) << covered();
    ASSERT_TRUE(Press(create, "W_KV_CreateManikin.PB_Ok"));
    ASSERT_TRUE(WaitForClose("W_KV_CreateManikin"));
    Settle(*tk_, 20000);
  }
  void NewStudy() {
    ASSERT_TRUE(ChooseEntry("File", "New"));
    ASSERT_TRUE(Answer("Yes")) << asked();
    Settle(*tk_, 10000);
  }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The entities of a SAT text archive: its lines that end a record ("#").
long SatRecords(const std::string& text) {
  long records = 0;
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1))
    ++records;
  return records;
}

// The cockpit imported, saved as the environment, the study cleared, and
// the environment opened again from the File menu: the rim is drawn again
// and the status line says what each step did.  Then, with the cockpit
// imported into a new study and a manikin saved to his manikin file, Ctrl+Q
// asks about the environment alone; Yes asks where, writes the archive
// there and the program ends.
TEST_F(GuiKept, TheEnvironmentIsSavedOpenedAndSavedOnQuit) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const std::string study = inst().dir().file("study");
  ASSERT_EQ(mkdir(study.c_str(), 0700), 0);
  const std::string cockpit = korvel_test::RepoDir() + "/examples/data/cockpit.igs";

  // The red drawn before (the axes' x axis) is far less than the rim's.
  const long axes = RimPixels();
  FileEntry("Import IGES...", cockpit);
  const long rim = RimPixels();
  ASSERT_GT(rim, 5 * axes) << "the rim is not drawn";
  EXPECT_NE(StatusText().find("cockpit.igs"), std::string::npos) << StatusText();
  FileEntry("Save environment...", study + "/cockpit");
  const std::string archive = study + "/cockpit.SAT";
  ASSERT_TRUE(FileComes(archive, 20)) << BoxText();
  const long records = SatRecords(Slurp(archive));
  EXPECT_GT(records, 10) << "the archive holds no geometry";
  EXPECT_NE(StatusText().find("cockpit.SAT"), std::string::npos) << StatusText();

  NewStudy();
  EXPECT_LT(RimPixels(), rim / 10) << "New left the rim";
  EXPECT_EQ(StatusText().find("cockpit"), std::string::npos) << "New kept the old message";
  FileEntry("Open environment...", archive);
  EXPECT_GT(RimPixels(), rim * 8 / 10) << "the opened environment has no rim";
  EXPECT_NE(StatusText().find("Opened"), std::string::npos) << StatusText();
  EXPECT_EQ(BoxText(), "");

  // A new study with the cockpit imported and a manikin kept in his file.
  NewStudy();
  FileEntry("Import IGES...", cockpit);
  CreateManikin();
  FileEntry("Save manikin...", study + "/driver");
  ASSERT_TRUE(FileComes(study + "/driver.manikin", 20)) << BoxText();

  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+q"}));
  std::string question;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = BoxText();
        return !question.empty();
      },
      20));
  EXPECT_NE(question.find("Environment"), std::string::npos) << question;
  for (const char* saved : {"Body dimensions", "Posture", "Task"})
    EXPECT_EQ(question.find(saved), std::string::npos) << saved << " is named: " << question;
  ASSERT_TRUE(Answer("Yes")) << asked();
  const std::string again = study + "/again";
  // The program ends as the file selection takes the name: no wait for
  // the selection to close.
  const std::string where = WaitForWindow("W_KV_FileSelect", 20);
  ASSERT_FALSE(where.empty()) << "Yes asked nowhere to save the environment: " << BoxText();
  {
    const std::vector<Widget> widgets = Widgets(*tk_, where);
    const Widget* field = Find(widgets, "W_KV_FileSelect.ET_Path");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(TypeInto(*field, again, false));
  }
  ASSERT_TRUE(Press(where, "W_KV_FileSelect.PB_Ok"));
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }, [] { return true; }, 20))
      << "the program stays open: " << BoxText();
  EXPECT_EQ(SatRecords(Slurp(again + ".SAT")), records) << "the archive written on quitting";
}

// A study kept in its files, then changed, goes back into them on Quit >
// Yes without a name asked: the manikin saved with Save manikin and the
// environment with Save environment; then the manikin moved (his posture),
// his H-point fixed in the task editor (his task) and a point made (the
// environment).  Ctrl+Q asks, Yes ends the program with no file selection,
// the archive holds the new point, and the manikin file opened in a fresh
// program gives him back where he was moved to, with the H-point fixed.
TEST_F(GuiKept, QuitYesSavesTheStudyIntoTheFilesItCameFrom) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const std::string study = inst().dir().file("study");
  ASSERT_EQ(mkdir(study.c_str(), 0700), 0);
  CreateManikin();
  std::string window = CreatePointTyped("SHELF", "500", "200", "1400");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Press(window, "W_KV_CreatePointFromCoords.PB_Close"));
  FileEntry("Save environment...", study + "/cell");
  FileEntry("Save manikin...", study + "/worker");
  const std::string archive = study + "/cell.SAT", file = study + "/worker.manikin";
  ASSERT_TRUE(FileComes(archive, 20) && FileComes(file, 20)) << BoxText();
  const std::string savedManikin = Slurp(file);

  // His posture: moved 250 mm along x.
  const std::string move =
      ChooseFromMenu("Manikin", "Translate manikin...", "W_KV_TranslateManikin");
  ASSERT_FALSE(move.empty()) << covered();
  {
    const std::vector<Widget> widgets = Widgets(*tk_, move);
    const Widget* point = Find(widgets, "GB_Absolute.ET_PointName");
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(TypeInto(*point, "PHPT", true));
    for (const auto& [axis, value] : {std::pair{"GB_PointCoords.ET_x", "250"},
                                      {"GB_PointCoords.ET_y", "0"},
                                      {"GB_PointCoords.ET_z", "900"}}) {
      const Widget* field = Find(widgets, axis);
      ASSERT_NE(field, nullptr) << axis;
      ASSERT_TRUE(TypeInto(*field, value, true)) << axis;
    }
  }
  ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Apply"));
  ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Close"));
  // His task: the H-point fixed.
  const std::string editor = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(editor.empty()) << covered();
  ASSERT_TRUE(ShowSection(editor, "W_KV_Restriction.TF_Fix"));
  ASSERT_TRUE(TypeInto(Cell(editor, "W_KV_Restriction.TF_Fix", 2, 1), "PHPT", true));
  ASSERT_TRUE(WaitFor(
      [&] { return !TextOf(Cell(editor, "W_KV_Restriction.TF_Fix", 2, 3).path).empty(); }, 10));
  tk_->Send("::walk::close " + editor, nullptr);
  ASSERT_TRUE(WaitForClose("W_KV_Restriction", 20));
  // The environment: one more point.
  window = CreatePointTyped("SEAT", "0", "0", "600");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Press(window, "W_KV_CreatePointFromCoords.PB_Close"));
  Settle(*tk_);
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  const std::vector<double> hip = at("PHPT"), knee = at("GKNR");
  ASSERT_EQ(hip.size(), 3u);
  ASSERT_EQ(knee.size(), 3u);
  EXPECT_NEAR(hip[0], 250, 1) << "the manikin was not moved";

  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+q"}));
  std::string question;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = BoxText();
        return !question.empty();
      },
      20));
  ASSERT_TRUE(Answer("Yes")) << asked();
  // Every part has a file: none is asked for, and the program ends.
  bool asked = false;
  EXPECT_TRUE(WaitUntil(
      [&] {
        asked = asked || IsShown("W_KV_FileSelect");
        return asked || !program_->Running();
      },
      [] { return true; }, 30))
      << BoxText();
  EXPECT_FALSE(asked) << "Yes asked for a file of a part that has one: " << question;
  if (asked) return;
  ASSERT_FALSE(program_->Running()) << BoxText();
  EXPECT_NE(Slurp(archive).find("SEAT"), std::string::npos) << "the archive lacks the new point";
  EXPECT_NE(Slurp(file), savedManikin) << "the manikin file was not rewritten";

  // The manikin file opened in a fresh program: where he was moved to,
  // with his H-point fixed.
  ASSERT_TRUE(Start()) << "the program did not start again";
  FileEntry("Open manikin...", file);
  const std::vector<double> hipAgain = at("PHPT"), kneeAgain = at("GKNR");
  ASSERT_EQ(hipAgain.size(), 3u) << BoxText();
  ASSERT_EQ(kneeAgain.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(hipAgain[k], hip[k], 0.01) << k;
    EXPECT_NEAR(kneeAgain[k], knee[k], 0.01) << k;
  }
  const std::string reopened = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(reopened.empty()) << covered();
  ASSERT_TRUE(ShowSection(reopened, "W_KV_Restriction.TF_Fix"));
  EXPECT_EQ(TextOf(Cell(reopened, "W_KV_Restriction.TF_Fix", 2, 1).path), "PHPT")
      << "the task kept in the manikin file lacks the fixed H-point";
}

// A manikin made and moved in a new study, kept in no file: Quit > Yes asks
// one name, for a manikin file, and not one for each of his parts (a
// posture or a task saved apart from his body cannot be opened in a fresh
// program, which has no manikin to take it).  The file opened in a fresh
// program gives him back where he was moved to.
TEST_F(GuiKept, QuitYesSavesAManikinOfNoFileWholeIntoOneManikinFile) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const std::string study = inst().dir().file("study");
  ASSERT_EQ(mkdir(study.c_str(), 0700), 0);
  CreateManikin();
  const std::string move =
      ChooseFromMenu("Manikin", "Translate manikin...", "W_KV_TranslateManikin");
  ASSERT_FALSE(move.empty()) << covered();
  for (const auto& [entry, value] : {std::pair{"GB_Absolute.ET_PointName", "PHPT"},
                                     {"GB_PointCoords.ET_x", "400"},
                                     {"GB_PointCoords.ET_y", "150"},
                                     {"GB_PointCoords.ET_z", "950"}}) {
    const std::string name = entry;
    std::vector<Widget> widgets;
    const Widget* field = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
          widgets = Widgets(*tk_, move);
          field = Find(widgets, name);
          return field && OnScreen(*field);
        },
        10))
        << name;
    ASSERT_TRUE(TypeInto(*field, value, true)) << name;
  }
  ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Apply"));
  ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Close"));
  Settle(*tk_);
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  const std::vector<double> hip = at("PHPT"), knee = at("GKNR");
  ASSERT_EQ(hip.size(), 3u);
  ASSERT_EQ(knee.size(), 3u);
  ASSERT_NEAR(hip[0], 400, 1) << "the manikin was not moved";

  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+q"}));
  std::string question;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = BoxText();
        return !question.empty();
      },
      20));
  EXPECT_NE(question.find("Posture"), std::string::npos) << question;
  ASSERT_TRUE(Answer("Yes")) << asked();
  // Every file selection Yes shows, by its title, each given a name in the
  // study's folder, until the program ends.
  std::vector<std::string> titles;
  for (int n = 0; n < 6 && program_->Running(); ++n) {
    std::string title;
    if (!WaitUntil(
            [&] {
              for (const Shown& s : ShownWindows(*tk_))
                if (s.object == "W_KV_FileSelect") title = s.title;
              return !title.empty() || !program_->Running();
            },
            [] { return true; }, 30) ||
        title.empty())
      break;
    titles.push_back(title);
    // The last name given, the program saves and ends, often before the
    // selection can be seen closing.
    ASSERT_TRUE(ChoosePath(study + "/part" + std::to_string(n)) || !program_->Running()) << title;
  }
  ASSERT_EQ(titles.size(), 1u) << "Yes asked " << titles.size() << " names, the first "
                               << (titles.empty() ? "" : titles[0]) << "; " << question;
  EXPECT_NE(titles[0].find("Manikin"), std::string::npos) << titles[0];
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }, [] { return true; }, 20))
      << "the program stays open: " << BoxText();
  const std::string file = study + "/part0.manikin";
  ASSERT_TRUE(std::ifstream(file).good()) << "no manikin file " << file;

  ASSERT_TRUE(Start()) << "the program did not start again";
  FileEntry("Open manikin...", file);
  const std::vector<double> hipAgain = at("PHPT"), kneeAgain = at("GKNR");
  ASSERT_EQ(hipAgain.size(), 3u) << BoxText();
  ASSERT_EQ(kneeAgain.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(hipAgain[k], hip[k], 0.01) << k;
    EXPECT_NEAR(kneeAgain[k], knee[k], 0.01) << k;
  }
}

// A manikin saved to his file with Ctrl+S, the study cleared with Ctrl+N and
// the manikin opened again with Ctrl+O is drawn as the saved one was: the
// same place on the screen, shaded in as many tones and as bright, not flat
// white.
TEST_F(GuiKept, AManikinOpenedFromHisFileIsDrawnAsTheSavedOne) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  // The manikin's pixels: grey ones where the empty workspace showed its
  // background (not the window's controls), not the coloured axes.
  struct Look {
    long pixels = 0;
    double brightness = 0;
    long tones = 0;
  };
  const Picture empty = Screen();
  ASSERT_GT(empty.width, 0);
  auto background = [&](long x, long y) {
    const unsigned char* p = empty.at(x, y);
    return p[0] < 10 && p[1] < 10 && p[2] > 30 && p[2] < 80;
  };
  auto look = [&] {
    Look l;
    const Picture screen = Screen();
    if (screen.width == 0) return l;
    std::vector<bool> tone(256, false);
    for (long y = 0; y < screen.height; ++y)
      for (long x = 0; x < screen.width; ++x) {
        const unsigned char* p = screen.at(x, y);
        if (!background(x, y) || p[0] < 60 || std::abs(p[0] - p[1]) > 12 ||
            std::abs(p[1] - p[2]) > 12)
          continue;
        ++l.pixels;
        l.brightness += p[1];
        tone[p[1]] = true;
      }
    if (l.pixels) l.brightness /= static_cast<double>(l.pixels);
    for (bool t : tone) l.tones += t ? 1 : 0;
    return l;
  };
  CreateManikin();
  const Look made = look();
  ASSERT_GT(made.pixels, 1000) << "the new manikin is not drawn";
  ASSERT_GT(made.tones, 20) << "the new manikin is not shaded";

  const std::string file = inst().dir().file("driver.manikin");
  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+s"}));
  ASSERT_TRUE(ChoosePath(file));
  ASSERT_TRUE(FileComes(file, 20)) << BoxText();
  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+n"}));
  ASSERT_TRUE(Answer("Yes")) << asked();
  Settle(*tk_, 10000);
  const Look cleared = look();
  ASSERT_LT(cleared.pixels, made.pixels / 10) << "New left the manikin";
  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+o"}));
  ASSERT_TRUE(ChoosePath(file));
  Settle(*tk_, 20000);
  const Look opened = look();
  EXPECT_EQ(BoxText(), "");
  EXPECT_NEAR(opened.pixels, made.pixels, made.pixels / 10);
  EXPECT_NEAR(opened.brightness, made.brightness, 10.0) << "shaded as bright as the saved one";
  EXPECT_GT(opened.tones, made.tones / 2) << "the opened manikin is drawn flat";
}

// A new manikin, and the workspace's "Wireframe manikin" switch clicked:
// he is drawn again, not filled but as the wire mesh of his skin's rings.
// His drawn pixels (those that differ from the empty workspace) reach from
// his head to his feet as the shaded ones did, few of them are the grey of
// his shaded skin, and where his shaded skin was the workspace shows again
// between the lines.  The lines are connected: nearly all his pixels are of
// one piece (8-neighbours) that reaches from his head to his feet, and they
// are many more than the dots of his skin points alone, which scatter in
// hundreds of pieces over a sixteenth of his shaded pixels.
TEST_F(GuiKept, TheWireframeManikinIsDrawnWhereTheShadedOneWas) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const Picture empty = Screen();
  ASSERT_GT(empty.width, 0);
  const Frame w = Workspace();
  ASSERT_GT(w.width, 0);
  const long x0 = std::max(0L, w.x + 2), y0 = std::max(0L, w.y + w.menuBar + 2);
  const long x1 = std::min(empty.width, w.x + w.width - 2);
  const long y1 = std::min(empty.height, w.y + w.height - 2);
  ASSERT_GT(x1, x0);
  ASSERT_GT(y1, y0);
  struct Look {
    long pixels = 0, grey = 0, top = -1, bottom = -1;
    long pieces = 0, largest = 0, largestTop = -1, largestBottom = -1;
    std::vector<char> drawn;  // per pixel of the workspace, row by row
  };
  auto look = [&](const Picture& screen) {
    Look l;
    const long cols = x1 - x0;
    l.drawn.assign(static_cast<std::size_t>(cols * (y1 - y0)), 0);
    if (screen.width < x1 || screen.height < y1) return l;
    for (long y = y0; y < y1; ++y)
      for (long x = x0; x < x1; ++x) {
        const unsigned char* p = screen.at(x, y);
        const unsigned char* e = empty.at(x, y);
        // Only where the empty workspace showed its background (not its
        // axes, not the controls below the drawing).
        if (!(e[0] < 10 && e[1] < 10 && e[2] > 30 && e[2] < 80)) continue;
        if (std::abs(p[0] - e[0]) + std::abs(p[1] - e[1]) + std::abs(p[2] - e[2]) < 40) continue;
        l.drawn[static_cast<std::size_t>((y - y0) * cols + (x - x0))] = 1;
        ++l.pixels;
        if (p[0] > 60 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] < 230)
          ++l.grey;
        if (l.top < 0) l.top = y;
        l.bottom = y;
      }
    // The pieces of 8-connected drawn pixels.
    std::vector<char> seen(l.drawn.size(), 0);
    std::vector<long> stack;
    for (std::size_t i = 0; i < l.drawn.size(); ++i) {
      if (!l.drawn[i] || seen[i]) continue;
      ++l.pieces;
      long size = 0, top = y1, bottom = -1;
      seen[i] = 1;
      stack.assign(1, static_cast<long>(i));
      while (!stack.empty()) {
        const long k = stack.back();
        stack.pop_back();
        ++size;
        const long cx = k % cols, cy = k / cols;
        top = std::min(top, cy + y0);
        bottom = std::max(bottom, cy + y0);
        for (long dy = -1; dy <= 1; ++dy)
          for (long dx = -1; dx <= 1; ++dx) {
            const long nx = cx + dx, ny = cy + dy;
            if (nx < 0 || nx >= cols || ny < 0 || ny >= y1 - y0) continue;
            const std::size_t n = static_cast<std::size_t>(ny * cols + nx);
            if (l.drawn[n] && !seen[n]) {
              seen[n] = 1;
              stack.push_back(static_cast<long>(n));
            }
          }
      }
      if (size > l.largest) {
        l.largest = size;
        l.largestTop = top;
        l.largestBottom = bottom;
      }
    }
    return l;
  };
  CreateManikin();
  const Look shaded = look(Screen());
  ASSERT_GT(shaded.pixels, 1000) << "the new manikin is not drawn";
  ASSERT_TRUE(Press(workspace_, "GB_Tools.I_ShadedManikin")) << "no Wireframe manikin switch";
  Settle(*tk_, 10000);
  Look lines;
  WaitFor(
      [&] {
        lines = look(Screen());
        return lines.pixels > 0 && lines.pixels < shaded.pixels * 9 / 10;
      },
      10);
  EXPECT_EQ(BoxText(), "");
  ASSERT_GT(lines.pixels, 1000) << "the wireframe manikin is not drawn";
  EXPECT_LT(lines.grey, lines.pixels / 4) << "drawn in the shaded skin's grey";
  long between = 0;  // shaded skin, and the workspace between the lines
  for (std::size_t i = 0; i < shaded.drawn.size(); ++i)
    between += shaded.drawn[i] && !lines.drawn[i];
  EXPECT_GT(between, shaded.pixels / 4) << "filled, not lines";
  const long tall = shaded.bottom - shaded.top;
  EXPECT_NEAR(lines.top, shaded.top, tall / 10) << "the lines do not reach his head";
  EXPECT_NEAR(lines.bottom, shaded.bottom, tall / 10) << "the lines do not reach his feet";
  EXPECT_GT(lines.pixels, shaded.pixels / 4) << "dots, not lines: " << lines.pixels << " pixels";
  EXPECT_GT(lines.largest, lines.pixels * 4 / 5)
      << "the lines are not connected: " << lines.pieces << " pieces, the largest " << lines.largest
      << " of " << lines.pixels << " pixels";
  EXPECT_NEAR(lines.largestTop, shaded.top, tall / 10) << "the mesh does not reach his head";
  EXPECT_NEAR(lines.largestBottom, shaded.bottom, tall / 10) << "the mesh does not reach his feet";
}

// The Comfort window open on a manikin's values with other windows of his
// results, and File > New: no message box, and the Comfort window's values
// go (none is a number any more).
TEST_F(GuiKept, TheComfortWindowEmptiesItselfQuietlyWhenTheManikinGoes) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  CreateManikin();
  const std::string window = ChooseFromMenu("Analysis", "Comfort...", "W_KV_Comfort");
  ASSERT_FALSE(window.empty()) << covered();
  // The values shown: the texts of the value columns that read as numbers.
  auto numbers = [&] {
    std::vector<std::string> shown;
    for (const Widget& w : Widgets(*tk_, window)) {
      const std::size_t n = w.object.size();
      if (!w.mapped || w.text.empty() || n < 3 || w.object.compare(n - 3, 3, "Val") != 0) continue;
      char* end = nullptr;
      std::strtod(w.text.c_str(), &end);
      if (end && *end == '\0') shown.push_back(w.object + "=" + w.text);
    }
    return shown;
  };
  ASSERT_FALSE(numbers().empty()) << "the window shows no value of the manikin";
  // Other windows of the manikin's results open beside it.
  const std::pair<const char*, const char*> others[] = {
      {"Body mass...", "W_KV_BodyMassAnalysis"},
      {"Distance analysis...", "W_KV_Distance"},
      {"Posture preference rating...", "W_KV_PosturePreferenceRating"},
      {"Clutch pedal discomfort...", "W_KV_ClutchPedalDiscomfort"},
  };
  for (const auto& [entry, object] : others) {
    EXPECT_FALSE(ChooseFromMenu("Analysis", entry, object).empty()) << entry << covered();
    if (!BoxText().empty()) Answer("OK", 5);
  }
  ASSERT_TRUE(ChooseEntry("File", "New"));
  ASSERT_TRUE(Answer("Yes")) << asked();
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "New with the Comfort window open";
  for (const std::string& left : numbers()) ADD_FAILURE() << "still shown: " << left;
}

// Each step that changes the study says on the status line what it did.
// Create manikin is a step Edit > Undo takes back (the manikin's pixels go),
// and so is Import IGES (the cockpit's rim goes, and Edit > Redo brings it
// back).
// A point made in the Create geometry window is named on the status line.
TEST_F(GuiKept, StepsSayWhatTheyDidAndUndoTakesThemBackOrSaysWhyNot) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  auto grey = [](const unsigned char* p) {
    return p[0] > 100 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
  };
  const long before = Drawn(grey);
  // The creation window says where the new manikin is put, and so does
  // the status line once he is made.
  const std::string create = ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
  ASSERT_FALSE(create.empty()) << covered();
  bool placed = false;
  for (const Widget& w : Widgets(*tk_, create))
    placed =
        placed || (w.mapped && OnScreen(w) && w.text.find("at the origin") != std::string::npos);
  EXPECT_TRUE(placed) << "the window does not say where the manikin is put";
  ASSERT_TRUE(Press(create, "W_KV_CreateManikin.PB_Ok"));
  ASSERT_TRUE(WaitForClose("W_KV_CreateManikin"));
  Settle(*tk_, 20000);
  EXPECT_NE(StatusText().find("Created the manikin Manni, standing at the origin"),
            std::string::npos)
      << StatusText();
  const long drawn = Drawn(grey);
  ASSERT_GT(drawn, before + 1000) << "the manikin is not drawn";
  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "undoing Create manikin";
  EXPECT_LT(Drawn(grey), before + (drawn - before) / 10) << "Undo left the manikin";
  EXPECT_NE(StatusText().find("Undone"), std::string::npos) << StatusText();

  // An import is a step as well: Undo takes the cockpit's rim away again
  // and Redo brings it back, the Edit menu's items following.
  const long axes = RimPixels();
  FileEntry("Import IGES...", korvel_test::RepoDir() + "/examples/data/cockpit.igs");
  EXPECT_NE(StatusText().find("Imported"), std::string::npos) << StatusText();
  const long rim = RimPixels();
  ASSERT_GT(rim, 5 * axes) << "the rim is not drawn";
  EXPECT_EQ(EditItem("Undo"), "Undo normal");
  EXPECT_EQ(EditItem("Redo"), "Redo disabled") << "the import starts a new line of steps";
  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "undoing the import";
  EXPECT_LT(RimPixels(), axes + (rim - axes) / 10) << "Undo left the cockpit";
  EXPECT_NE(StatusText().find("Undone: the import of"), std::string::npos) << StatusText();
  EXPECT_EQ(EditItem("Redo"), "Redo normal");
  ASSERT_TRUE(ChooseEntry("Edit", "Redo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "redoing the import";
  EXPECT_GT(RimPixels(), rim * 9 / 10) << "Redo did not bring the cockpit back";
  EXPECT_NE(StatusText().find("Redone: "), std::string::npos) << StatusText();
  EXPECT_EQ(EditItem("Undo"), "Undo normal");

  const std::string window = CreatePointTyped("SEATREF", "100", "0", "50");
  ASSERT_FALSE(window.empty());
  Settle(*tk_);
  EXPECT_EQ(BoxText(), "");
  EXPECT_NE(StatusText().find("SEATREF"), std::string::npos) << StatusText();
}

// A change in the task editor is a step as well: PHPT typed into the empty
// row of Posture > Task editor > Fixed points makes Edit > Undo active, which
// takes the fixed point away again (its row empties, the status line says
// so), and Edit > Redo brings it back.
TEST_F(GuiKept, ATaskEditorChangeIsAStepUndoTakesBack) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  CreateManikin();
  const std::string editor = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(editor.empty()) << "the task editor did not open " << covered();
  ASSERT_TRUE(ShowSection(editor, "W_KV_Restriction.TF_Fix"));
  Settle(*tk_);
  const std::string table = "W_KV_Restriction.TF_Fix";
  auto cellText = [&](int column) { return TextOf(Cell(editor, table, 2, column).path); };
  const Widget name = Cell(editor, table, 2, 1);
  ASSERT_FALSE(name.path.empty()) << "no fixed-point row";
  ASSERT_TRUE(Click(name, 3));
  ASSERT_TRUE(Xdotool(x_.display(), {"type", "--delay", "5", "--", "PHPT"}));
  ASSERT_TRUE(Xdotool(x_.display(), {"key", "Return"}));
  Settle(*tk_);
  ASSERT_TRUE(WaitFor([&] { return !cellText(3).empty(); }, 10)) << "PHPT made no fixed point";
  const std::string x = cellText(3);
  EXPECT_EQ(BoxText(), "");
  EXPECT_EQ(EditItem("Undo"), "Undo normal") << "the task change is no step";
  Capture(x_.display(), inst_.tmp() + "/task_changed.xwd");

  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "undoing the task change";
  EXPECT_TRUE(WaitFor([&] { return cellText(1).empty() && cellText(3).empty(); }, 10))
      << "Undo left the fixed point: " << cellText(1) << " " << cellText(3);
  EXPECT_NE(StatusText().find("Undone: the task change"), std::string::npos) << StatusText();
  EXPECT_EQ(EditItem("Redo"), "Redo normal");
  Capture(x_.display(), inst_.tmp() + "/task_undone.xwd");

  ASSERT_TRUE(ChooseEntry("Edit", "Redo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "redoing the task change";
  EXPECT_TRUE(WaitFor([&] { return cellText(3) == x; }, 10))
      << "Redo did not bring the fixed point back: " << cellText(1) << " " << cellText(3);
  EXPECT_NE(StatusText().find("Redone: the task change"), std::string::npos) << StatusText();
  EXPECT_EQ(EditItem("Undo"), "Undo normal");
  Capture(x_.display(), inst_.tmp() + "/task_redone.xwd");
}

// While an import's progress window is up it holds the input as a modal
// window does: a click on the main window's File menu posts no menu (so New
// cannot be chosen mid-import), and once the import has ended the menu
// opens again.  Its Abort button still takes clicks and cancels the next
// import.  The reader here waits for the test's word before it translates,
// so each import lasts for as long as the test looks at it, however fast
// the machine.
TEST_F(GuiKept, TheProgressWindowHoldsTheInputWhileAnImportRuns) {
  const HeldIgesReader reader;
  ASSERT_TRUE(reader.ok());
  if (!MouseSession::Start({reader.setting()}, ""))
    GTEST_SKIP() << "no X server or no program on it";
  const std::string cockpit = korvel_test::RepoDir() + "/examples/data/cockpit.igs";
  auto posted = [&](const std::string& entry) {
    long x = 0, y = 0;
    return PointOf(TkClient::Join({"::walk::postedPoint", entry}), &x, &y);
  };
  long fx = 0, fy = 0;
  ASSERT_TRUE(PointOf(TkClient::Join({"::walk::menubarPoint", main_, "File"}), &fx, &fy));
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty()) << covered();
  ASSERT_TRUE(ChoosePath(cockpit));
  const std::string progress = WaitForWindow("W_KV_UpdateProgress", 10);
  ASSERT_FALSE(progress.empty()) << "no progress window";
  std::string grabbed;
  tk_->Send("grab current", &grabbed);
  EXPECT_EQ(grabbed, progress) << "the progress window does not hold the input";
  ASSERT_TRUE(ClickAt(x_.display(), fx, fy));
  Settle(*tk_);
  const bool during = posted("New");
  Capture(x_.display(), inst_.tmp() + "/progress.xwd");
  ASSERT_TRUE(IsShown("W_KV_UpdateProgress")) << "the import ended before the reader was let go";
  EXPECT_FALSE(during) << "the File menu opened during the import";
  if (during) Xdotool(x_.display(), {"key", "Escape"});
  reader.Release();
  ASSERT_TRUE(WaitForClose("W_KV_UpdateProgress", 60)) << "the import did not end";
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "New was chosen during the import";
  EXPECT_GT(RimPixels(), 0) << "the import did not end as imported";
  tk_->Send("grab current", &grabbed);
  EXPECT_EQ(grabbed, "");
  ASSERT_TRUE(ClickAt(x_.display(), fx, fy));
  EXPECT_TRUE(WaitFor([&] { return posted("New"); }, 10)) << "the File menu does not open again";
  Xdotool(x_.display(), {"key", "Escape"});
  Settle(*tk_);

  // The next import's Abort, clicked as a person does while the reader
  // still waits, cancels it quietly.
  reader.Hold();
  const std::string status = StatusText();
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty()) << covered();
  ASSERT_TRUE(ChoosePath(cockpit));
  const std::string again = WaitForWindow("W_KV_UpdateProgress", 10);
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(Press(again, "W_KV_UpdateProgress.PB_Abort")) << Where(again, "PB_Abort");
  ASSERT_TRUE(WaitForClose("W_KV_UpdateProgress", 60));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "") << "a cancel needs no message";
  EXPECT_EQ(StatusText(), status) << "the cancelled import says it imported";
}

// A seat reference point SGRP made in the Create geometry window, then a
// car driver (the installation's posture model) from Create manikin: he sits
// with his H-point on the point (his knee about as high as his hip, not
// half a leg below it), and the status line says so.
TEST_F(GuiKept, ADriverCreatedBesideASeatReferencePointSitsOnIt) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const std::string window = CreatePointTyped("SGRP", "300", "40", "200");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Press(window, "W_KV_CreatePointFromCoords.PB_Close"));
  CreateManikin();
  EXPECT_NE(StatusText().find("seated with his H-point on the seat reference point SGRP"),
            std::string::npos)
      << StatusText();
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  const std::vector<double> hip = at("PHPT"), knee = at("GKNR");
  ASSERT_EQ(hip.size(), 3u);
  ASSERT_EQ(knee.size(), 3u);
  EXPECT_NEAR(hip[0], 300, 1);
  EXPECT_NEAR(hip[1], 40, 1);
  EXPECT_NEAR(hip[2], 200, 1);
  EXPECT_LT(std::abs(knee[2] - hip[2]), 200)
      << "the knee is " << hip[2] - knee[2] << " mm below the H-point: he stands";
}

// A motion made in the in-between animation, two postures grabbed as key
// frames (the manikin moved between them), is named by Quit and kept by
// Yes: its file selection, titled with what it saves, takes a name, and a
// fresh program opens the motion file with its key frames, the manikin in
// each as he was grabbed.  Changed there (a third posture grabbed), Quit >
// Yes writes it back into that file without asking a name; unchanged,
// Quit does not name it.
TEST_F(GuiKept, QuitYesKeepsTheInBetweenAnimationInItsMotionFile) {
  if (!Start()) GTEST_SKIP() << "no X server or no program on it";
  const std::string study = inst().dir().file("study");
  ASSERT_EQ(mkdir(study.c_str(), 0700), 0);
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  auto field = [&](const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    return w ? TextOf(w->path) : std::string("(none)");
  };
  auto animation = [&] {
    return ChooseFromMenu("Motion", "In-between animation...", "W_KV_AnimationInBetween");
  };
  auto grab = [&](const std::string& window) {
    const std::string before = field(window, "ET_Frames");
    ASSERT_TRUE(Press(window, "PB_GrabPosture"));
    ASSERT_TRUE(WaitFor([&] { return field(window, "ET_Frames") != before; }, 20))
        << "no key frame grabbed: " << before;
  };
  auto moveTo = [&](const char* x) {
    const std::string move =
        ChooseFromMenu("Manikin", "Translate manikin...", "W_KV_TranslateManikin");
    ASSERT_FALSE(move.empty()) << covered();
    for (const auto& [entry, value] : {std::pair{"GB_Absolute.ET_PointName", "PHPT"},
                                       {"GB_PointCoords.ET_x", x},
                                       {"GB_PointCoords.ET_y", "100"},
                                       {"GB_PointCoords.ET_z", "950"}}) {
      const std::string name = entry;
      std::vector<Widget> widgets;
      const Widget* w = nullptr;
      ASSERT_TRUE(WaitFor(
          [&] {
            widgets = Widgets(*tk_, move);
            w = Find(widgets, name);
            return w && OnScreen(*w);
          },
          10))
          << name;
      ASSERT_TRUE(TypeInto(*w, value, true)) << name;
    }
    ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Apply"));
    ASSERT_TRUE(Press(move, "W_KV_TranslateManikin.PB_Close"));
    ASSERT_TRUE(WaitForClose("W_KV_TranslateManikin", 10));
    Settle(*tk_);
  };
  // The manikin in frame `frame` of the loaded motion.
  auto showFrame = [&](const std::string& window, const std::string& frame) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, "ET_FrameNumber");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(TypeInto(*w, frame, true));
    ASSERT_TRUE(WaitFor([&] { return field(window, "ET_FrameNumber") == frame; }, 30));
    Settle(*tk_);
  };
  auto quitQuestion = [&] {
    std::string question;
    if (!Xdotool(x_.display(), {"key", "ctrl+q"})) return question;
    WaitFor(
        [&] {
          question = BoxText();
          return !question.empty();
        },
        20);
    return question;
  };
  auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != 3 || b.size() != 3) return false;
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] - b[k]) > 0.5) return false;
    return true;
  };

  // The titles of the file selections Yes shows (one follows another at
  // once), each given a name in the study's folder (a motion's "reach"),
  // until the program ends.
  auto nameEach = [&](std::vector<std::string>& titles, const std::string& other) {
    for (int n = 0; n < 4 && program_->Running(); ++n) {
      std::string title, where;
      if (!WaitUntil(
              [&] {
                title.clear();
                for (const Shown& s : ShownWindows(*tk_))
                  if (s.object == "W_KV_FileSelect") title = s.title, where = s.path;
                return (!title.empty() && (titles.empty() || title != titles.back())) ||
                       !program_->Running();
              },
              [] { return true; }, 30) ||
          title.empty())
        break;
      titles.push_back(title);
      const bool motion = title.find("key frames") != std::string::npos;
      std::vector<Widget> widgets;
      const Widget* path = nullptr;
      ASSERT_TRUE(WaitFor(
          [&] {
            widgets = Widgets(*tk_, where);
            path = Find(widgets, "W_KV_FileSelect.ET_Path");
            return path && OnScreen(*path);
          },
          10));
      ASSERT_TRUE(
          TypeInto(*path, study + (motion ? "/reach" : "/" + other + std::to_string(n)), false));
      ASSERT_TRUE(Press(where, "W_KV_FileSelect.PB_Ok")) << title;
    }
  };

  CreateManikin();
  std::string window = animation();
  ASSERT_FALSE(window.empty()) << covered();
  const std::vector<double> first = at("PHPT");
  ASSERT_EQ(first.size(), 3u);
  grab(window);
  moveTo("350");
  const std::vector<double> second = at("PHPT");
  ASSERT_EQ(second.size(), 3u);
  ASSERT_NEAR(second[0], 350, 1) << "the manikin was not moved";
  grab(window);
  const std::string frames = field(window, "ET_Frames");

  std::string question = quitQuestion();
  EXPECT_NE(question.find("In-between animation"), std::string::npos) << question;
  ASSERT_TRUE(Answer("Yes")) << asked();
  std::vector<std::string> titles;
  nameEach(titles, "worker");
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }, [] { return true; }, 20))
      << "the program stays open: " << BoxText();
  const std::string motion = study + "/reach.kfr";
  ASSERT_TRUE(std::ifstream(motion).good()) << "no motion file; asked " << titles.size()
                                            << " names: " << (titles.empty() ? "" : titles.back());
  const std::string saved = Slurp(motion);

  // A fresh program: the motion file opened, each key frame the manikin
  // as he was grabbed.
  ASSERT_TRUE(Start()) << "the program did not start again";
  CreateManikin();
  window = animation();
  ASSERT_FALSE(window.empty()) << covered();
  ASSERT_TRUE(Press(window, "PB_Load"));
  ASSERT_TRUE(ChoosePath(motion));
  ASSERT_TRUE(WaitFor([&] { return field(window, "ET_Frames") == frames; }, 30))
      << field(window, "ET_Frames") << " frames, saved " << frames << "; " << BoxText();
  showFrame(window, "1");
  EXPECT_TRUE(near(at("PHPT"), first)) << "the first key frame is not the first posture";
  showFrame(window, frames);
  EXPECT_TRUE(near(at("PHPT"), second)) << "the last key frame is not the second posture";
  // Opened and not changed: the motion is not named.
  question = quitQuestion();
  EXPECT_EQ(question.find("In-between animation"), std::string::npos) << question;
  ASSERT_TRUE(Answer(question.find("unsaved") != std::string::npos ? "Cancel" : "No")) << asked();
  ASSERT_TRUE(WaitForClose("W_KV_MessageBox", 10));

  // Changed: a third posture; Yes writes it back into its file unasked
  // (the manikin, moved by the frames shown, asks for his own).
  grab(window);
  question = quitQuestion();
  EXPECT_NE(question.find("In-between animation"), std::string::npos) << question;
  ASSERT_TRUE(Answer("Yes")) << asked();
  titles.clear();
  nameEach(titles, "again");
  EXPECT_TRUE(WaitUntil([&] { return !program_->Running(); }, [] { return true; }, 20))
      << "the program stays open: " << BoxText();
  for (const std::string& title : titles)
    EXPECT_EQ(title.find("key frames"), std::string::npos)
        << "Yes asked a name for a motion that has its file: " << title;
  EXPECT_NE(Slurp(motion), saved) << "the motion file was not rewritten";
}

}  // namespace KORVEL_UNITY_ID
