// Steps of a study done with the mouse alone under an X server of 1280 x
// 1024, each checked against the input it started from: the geometry of the
// example cockpit as its data describe it.
// The places to click come from what Tk reports of the program's widgets;
// the clicks and the typing are xdotool's, so they reach the program as a
// person's would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/tests/mouse_session.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// The program started under its own X server with the probe in place and
// its main window shown.
class GuiStudy : public ::testing::Test, protected MouseSession {
 protected:
  bool Start(const std::string& startup) { return MouseSession::Start({}, startup); }
  // The frame of the first workspace window.
  Frame Workspace() {
    for (const Shown& s : ShownWindows(*tk_))
      if (s.title == "Workspace 1") return FrameOf(*tk_, s.path);
    return Frame();
  }
  // The screen, captured into the temporary directory.
  Picture Screen() { return Capture(x_.display(), inst_.tmp() + "/screen.xwd"); }
  // The red pixels inside the first workspace; -1 without a workspace or a
  // picture of the screen.
  long RedInWorkspace() {
    const Frame wsp = Workspace();
    const Picture screen = Screen();
    if (wsp.width <= 0 || screen.width <= 0) return -1;
    long red = 0;
    for (long y = wsp.y + wsp.menuBar + 2; y < wsp.y + wsp.height - 2; ++y)
      for (long x = wsp.x + 2; x < wsp.x + wsp.width - 2; ++x) {
        const unsigned char* p = screen.at(x, y);
        red += p[0] > 150 && p[1] < 80 && p[2] < 80;
      }
    return red;
  }
};

// Geometry > Delete geometry...: the rim picked in the workspace asks for
// its group level; while it asks, the group RIM is typed into the window and
// deleted.  The rim's pixels go, the rest of the cockpit stays, and the
// question about the object that is gone is withdrawn: no message claims
// that RIM is unknown.
TEST_F(GuiStudy, DeletingAGroupWithdrawsTheQuestionAboutItsLevel) {
  if (!Start("")) GTEST_SKIP() << "no X server or no program on it";
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty());
  ASSERT_TRUE(ChoosePath(korvel_test::RepoDir() + "/examples/data/cockpit.igs"));
  Settle(*tk_, 10000);
  const std::string window = ChooseFromMenu("Geometry", "Delete geometry...", "W_KV_DelEnvElement");
  ASSERT_FALSE(window.empty()) << "the Delete geometry window did not open";

  // The drawn pixels of the workspace, coloured ones (not the grey of texts
  // and axes).  The rim is drawn red, the lever green.
  const Frame wsp = Workspace();
  ASSERT_GT(wsp.width, 0);
  const auto drawnPixels = [&](const Picture& screen, bool red) {
    std::vector<std::pair<long, long>> drawn;
    for (long y = wsp.y + wsp.menuBar + 2; y < wsp.y + wsp.height - 2; ++y)
      for (long x = wsp.x + 2; x < wsp.x + wsp.width - 2; ++x) {
        const unsigned char* p = screen.at(x, y);
        if (red ? p[0] > 150 && p[1] < 80 && p[2] < 80 : p[1] > 150 && p[0] < 80 && p[2] < 80)
          drawn.emplace_back(x, y);
      }
    return drawn;
  };
  const Picture before = Screen();
  ASSERT_GT(before.width, 0);
  const std::vector<std::pair<long, long>> drawn = drawnPixels(before, true);
  ASSERT_FALSE(drawn.empty()) << "the rim is not drawn";
  const std::size_t lever = drawnPixels(before, false).size();
  ASSERT_GT(lever, 0u) << "the lever is not drawn";

  // A click on the rim's pixels until a pick asks for the level of the
  // group RIM.
  std::string parents, asked;
  for (std::size_t k = 0; k < drawn.size() && parents.find("[RIM]") == std::string::npos;
       k += 1 + drawn.size() / 20) {
    if (!asked.empty()) Press(asked, "W_KV_GeoParentSel.PB_Cancel");  // another group
    ASSERT_TRUE(ClickAt(x_.display(), drawn[k].first, drawn[k].second));
    Settle(*tk_);
    asked = WaitForWindow("W_KV_GeoParentSel", 2);
    parents.clear();
    if (asked.empty()) continue;
    std::string items;
    for (const Widget& w : Widgets(*tk_, asked))
      if (w.tkClass == "Listbox") tk_->Send(w.path + " get 0 end", &items);
    for (const std::string& item : tk_->Split(items)) parents += "[" + item + "]";
  }
  ASSERT_NE(parents.find("[RIM]"), std::string::npos)
      << "no pick in the workspace asked for the rim's group level: " << parents;
  // The question moved aside, as a user drags it off the window below it.
  std::string ignored;
  tk_->Send("wm geometry " + asked + " -0-0", &ignored);
  Settle(*tk_);

  {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* entry = Find(widgets, "W_KV_DelEnvElement.ET_AddDelElement");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(TypeInto(*entry, "RIM", true));
  }
  ASSERT_EQ(BoxText(), "") << "typing the name of the group";
  ASSERT_TRUE(Press(window, "W_KV_DelEnvElement.PB_Delete")) << "Delete is not shown sensitive";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Settle(*tk_);
  EXPECT_EQ(BoxText(), "") << "after Delete";
  // A question still shown is answered as the user would: the group RIM,
  // the last level of the list, and OK.
  asked = WaitForWindow("W_KV_GeoParentSel", 1);
  const bool stillAsked = !asked.empty();
  if (stillAsked) {
    for (const Widget& w : Widgets(*tk_, asked)) {
      std::string box;
      if (w.tkClass != "Listbox" || !tk_->Send(w.path + " bbox end", &box)) continue;
      const std::vector<std::string> b = tk_->Split(box);
      if (b.size() == 4)
        ClickAt(x_.display(), w.x + Number(b[0]) + Number(b[2]) / 2,
                w.y + Number(b[1]) + Number(b[3]) / 2);
    }
    Settle(*tk_);
    Press(asked, "W_KV_GeoParentSel.PB_Ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Settle(*tk_);
  }
  EXPECT_FALSE(stillAsked) << "the question about the deleted group's level is still shown";
  EXPECT_EQ(BoxText(), "") << "after the question was answered";

  // The rim is no longer drawn (what stays red is the axis cross's x
  // arrow); the lever is.
  Press(window, "W_KV_DelEnvElement.PB_Stop");
  Settle(*tk_);
  const Picture after = Screen();
  ASSERT_GT(after.width, 0);
  EXPECT_LT(drawnPixels(after, true).size(), drawn.size() / 4) << "the rim is still drawn";
  EXPECT_GT(drawnPixels(after, false).size(), lever / 2) << "the lever went";
}

// Create geometry > Surface from four points...: each of the sixteen entry
// fields has its label shown on the screen above it (Name, x, y, z of each
// corner), and the window says in which order the corners are meant.
TEST_F(GuiStudy, TheFourPointSurfaceLabelsItsFields) {
  if (!Start("")) GTEST_SKIP() << "no X server or no program on it";
  const std::string tools = ChooseFromMenu("Geometry", "Create geometry...", "W_KV_CADTools");
  ASSERT_FALSE(tools.empty()) << "the Create geometry window did not open";
  ASSERT_TRUE(Press(tools, "W_KV_CADTools.PB_Mode13"));
  const std::string window = WaitForWindow("W_KV_CreateSurface4Points");
  ASSERT_FALSE(window.empty()) << "the four-point window did not open";
  Settle(*tk_);
  const std::vector<Widget> widgets = Widgets(*tk_, window);
  bool order = false;
  for (const Widget& w : widgets)
    order = order ||
            (w.mapped && OnScreen(w) && w.text.find("around the outline") != std::string::npos);
  EXPECT_TRUE(order) << "the window does not say the corners' order";
  const char* const fields[4][2] = {
      {"ET_Name", "Name"}, {"ET_x", "x (mm)"}, {"ET_y", "y (mm)"}, {"ET_z", "z (mm)"}};
  for (int corner = 1; corner <= 4; ++corner)
    for (const auto& field : fields) {
      const std::string box = "GB_Point" + std::to_string(corner) + ".";
      const Widget* entry = Find(widgets, box + field[0]);
      ASSERT_NE(entry, nullptr) << box << field[0];
      EXPECT_TRUE(OnScreen(*entry)) << box << field[0];
      // The label: a shown text of the same box just above the entry, or
      // beside it on its left.
      bool labelled = false;
      for (const Widget& w : widgets) {
        if (!w.mapped || w.text != field[1] || w.object.find(box) == std::string::npos) continue;
        const bool above = w.y + w.height <= entry->y + 2 && w.y + w.height >= entry->y - 12;
        const bool left = w.x + w.width <= entry->x + 2 && std::abs(w.y - entry->y) < entry->height;
        labelled = labelled || ((above || left) && OnScreen(w));
      }
      EXPECT_TRUE(labelled) << box << field[0] << " has no label \"" << field[1] << "\"";
    }
}

// Posture > Task editor... > New target by picking: the rim clicked in the
// workspace, then the skin of a forearm or finger that has no skin surface of
// its own.  The target is made on the hand's or finger's point nearest to the
// click, and its row names that point as the body-point window does, with
// the rim; no message names a body part by its code.  Where to click comes
// from the kernel's positions of the limb's joints and the workspace's
// projection of them.
TEST_F(GuiStudy, AClickOnAHandPartWithoutASkinSurfaceTargetsTheNearestHandPoint) {
  struct Case {
    const char* what;
    const char* sex;  // the Create manikin window's choices
    const char* height;
    const char* lookFrom;  // the Globe and views button, or none
    int zoom;              // wheel steps in over the hand
    const char* from;      // the clicked limb's axis, from and to these points
    const char* to;
    double along;
    const char* point;  // the target's point where one alone is nearest
    const char* shown;  // the start of its name in the row
  };
  const Case cases[] = {
      {"the very short woman's right forearm near the wrist", "GB_Sex.RB_Woman",
       "GB_Height.RB_VeryShort", nullptr, 0, "GELR", "GHAR", 0.9, "GHAR", "Right wrist joint"},
      {"the man's left little finger", "GB_Sex.RB_Man", "GB_Height.RB_Medium", "PB_FromPlusY", 6,
       "GK2L", "GK3L", 0.5, nullptr, "Left little finger"},
  };
  if (!Start("")) GTEST_SKIP() << "no X server or no program on it";
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty());
  ASSERT_TRUE(ChoosePath(korvel_test::RepoDir() + "/examples/data/cockpit.igs"));
  Settle(*tk_, 10000);
  std::string workspace;
  for (const Shown& s : ShownWindows(*tk_))
    if (s.title == "Workspace 1") workspace = s.path;
  ASSERT_FALSE(workspace.empty());

  // Whether Tk finds the workspace's window (or one inside it) under a
  // screen point, not a window over it.
  auto inWorkspace = [&](long x, long y) {
    std::string under;
    return tk_->Send("winfo containing " + std::to_string(x) + " " + std::to_string(y), &under) &&
           (under == workspace || under.rfind(workspace + ".", 0) == 0);
  };
  auto onScreen = [&](const std::vector<double>& world, long* x, long* y) {
    std::string text;
    if (world.size() != 3 ||
        !tk_->Send("::korvel::onscreen " + std::to_string(world[0]) + " " +
                       std::to_string(world[1]) + " " + std::to_string(world[2]),
                   &text))
      return false;
    const std::vector<std::string> v = tk_->Split(text);
    if (v.size() != 3) return false;
    *x = std::lround(std::atof(v[0].c_str()));
    *y = std::lround(std::atof(v[1].c_str()));
    return inWorkspace(*x, *y);
  };
  auto bodyPoint = [&](const std::string& name) {
    std::string text;
    std::vector<double> at;
    if (tk_->Send("::korvel::bodypoint " + name, &text))
      for (const std::string& v : tk_->Split(text)) at.push_back(std::atof(v.c_str()));
    return at;
  };
  auto distance = [](const std::vector<double>& a, const std::vector<double>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  };
  // What the program says: its message boxes and the main window's status.
  auto said = [&] {
    std::string status;
    for (const Widget& w : Widgets(*tk_, main_))
      if (w.object == "W_KV_Main.ET_Status") tk_->Send(w.path + " get", &status);
    return BoxText() + " [" + status + "]";
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string create = ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
    ASSERT_FALSE(create.empty()) << "the Create manikin window did not open";
    ASSERT_TRUE(Press(create, c.sex));
    ASSERT_TRUE(Press(create, c.height));
    ASSERT_TRUE(Press(create, "W_KV_CreateManikin.PB_Ok"));
    ASSERT_TRUE(WaitForClose("W_KV_CreateManikin"));
    Settle(*tk_, 20000);
    if (c.lookFrom) {
      const std::string globe = ChooseFromMenu("Tools", "Globe and views...", "W_KV_Globe");
      ASSERT_FALSE(globe.empty()) << "the Globe and views window did not open";
      ASSERT_TRUE(Press(globe, c.lookFrom));
      ASSERT_TRUE(Press(globe, "W_KV_Globe.PB_Close"));
    }
    const std::string editor = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
    ASSERT_FALSE(editor.empty()) << "the task editor did not open";
    std::string table;
    for (const Widget& w : Widgets(*tk_, editor))
      if (w.object == "W_KV_Restriction.TF_Target") table = w.path;
    ASSERT_FALSE(table.empty());
    auto cell = [&](int column) {
      std::string text;
      tk_->Send(table + ".c2_" + std::to_string(column) + " get", &text);
      return text;
    };
    ASSERT_EQ(cell(1), "") << "the new manikin's task is not empty";

    // The task editor covers the workspace: dragged down out of its way but
    // for its title bar while the workspace is clicked, and back to press
    // its buttons, as a user moves it.
    std::string ignored, placed;
    tk_->Send("wm geometry " + editor, &placed);
    ASSERT_NE(placed.find('+'), std::string::npos) << placed;
    auto aside = [&] {
      tk_->Send("wm geometry " + editor + " +0+" + std::to_string(kScreenHeight - 30), &ignored);
      Settle(*tk_);
    };
    auto back = [&] {
      tk_->Send("wm geometry " + editor + " " + placed.substr(placed.find('+')), &ignored);
      Settle(*tk_);
    };
    // The workspace zoomed in over the hand with the wheel.
    aside();
    long hx = 0, hy = 0;
    ASSERT_TRUE(onScreen(bodyPoint(c.to), &hx, &hy)) << c.to << " is not in the workspace";
    for (int k = 0; k < c.zoom; ++k) {
      ASSERT_TRUE(Xdotool(x_.display(), {"mousemove", std::to_string(hx), std::to_string(hy)}));
      ASSERT_TRUE(Xdotool(x_.display(), {"click", "4"}));
      Settle(*tk_);
    }
    back();
    ASSERT_TRUE(Press(editor, "GB_TargetButtons.PB_New"));
    aside();

    // The rim: its red pixels, nearest to its centre's projection first,
    // clicked until the row takes it.
    long cx = 0, cy = 0;
    onScreen({520, 0, 480}, &cx, &cy);
    const Picture before = Screen();
    ASSERT_GT(before.width, 0);
    std::vector<std::pair<long, long>> rim;
    const Frame wsp = Workspace();
    for (long y = std::max(0L, wsp.y); y < std::min(before.height, wsp.y + wsp.height); ++y)
      for (long x = std::max(0L, wsp.x); x < std::min(before.width, wsp.x + wsp.width); ++x) {
        const unsigned char* p = before.at(x, y);
        if (p[0] > 150 && p[1] < 80 && p[2] < 80) rim.emplace_back(x, y);
      }
    auto fromCentre = [&](const std::pair<long, long>& p) {
      return (p.first - cx) * (p.first - cx) + (p.second - cy) * (p.second - cy);
    };
    std::stable_sort(rim.begin(), rim.end(),
                     [&](const auto& a, const auto& b) { return fromCentre(a) < fromCentre(b); });
    ASSERT_FALSE(rim.empty()) << "the rim is not drawn";
    for (std::size_t k = 0, tried = 0; k < rim.size() && tried < 15 && cell(3).rfind("RIM", 0) != 0;
         k += 3) {
      if (!inWorkspace(rim[k].first, rim[k].second)) continue;
      ++tried;
      ASSERT_TRUE(ClickAt(x_.display(), rim[k].first, rim[k].second));
      Settle(*tk_);
    }
    ASSERT_EQ(cell(3).rfind("RIM", 0), 0u) << "no click on the rim picked it: " << cell(3);
    const std::string rimName = cell(3);
    EXPECT_EQ(BoxText(), "") << "after the rim was picked";

    // The limb's skin where its axis passes under the cursor.
    const std::vector<double> a = bodyPoint(c.from), b = bodyPoint(c.to);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    std::vector<double> axis(3);
    for (int i = 0; i < 3; ++i) axis[i] = a[i] + c.along * (b[i] - a[i]);
    long fx = 0, fy = 0;
    ASSERT_TRUE(onScreen(axis, &fx, &fy)) << "the limb is not in the workspace";
    ASSERT_TRUE(ClickAt(x_.display(), fx, fy));
    Settle(*tk_, 5000);

    if (c.point) {
      EXPECT_EQ(cell(1), c.point);
    }
    // A point of the hand near the click: no farther from it than the
    // limb's joints are from each other.
    const std::vector<double> target = bodyPoint(cell(1));
    ASSERT_EQ(target.size(), 3u) << "no body point in the row: \"" << cell(1) << "\" " << said();
    EXPECT_LE(distance(target, axis), distance(a, b)) << cell(1);
    EXPECT_EQ(cell(2).rfind(c.shown, 0), 0u) << cell(2);
    EXPECT_EQ(cell(3), rimName);
    EXPECT_EQ(cell(6), "Active");
    // No code of a body part (UAR, KG1R, GHAR ...) in what the program said.
    const std::string text = said();
    EXPECT_FALSE(std::regex_search(text, std::regex("\\b[A-Z]{2,3}[0-9]?[LR]\\b"))) << text;
    EXPECT_EQ(BoxText(), "");
    back();
    ASSERT_TRUE(Press(editor, "GB_TargetButtons.PB_Stop"));
  }
}

// File > Import IGES...: while the reader translates (here a reader that
// only sleeps, as the translator does through one long step) the progress
// window is on the screen, and its Abort ends the import at once, with no
// message and no geometry.
TEST_F(GuiStudy, AnIgesImportShowsItsProgressWindowAndAbortEndsIt) {
  korvel_test::TempDir bin;
  const std::string reader = bin.write("igesreader", "#!/bin/sh\nexec sleep 120\n");
  ASSERT_EQ(::chmod(reader.c_str(), 0755), 0);
  if (!MouseSession::Start({"KORVEL_BIN=" + bin.path()}, ""))
    GTEST_SKIP() << "no X server or no program on it";
  const long redBefore = RedInWorkspace();
  ASSERT_GE(redBefore, 0);
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty());
  ASSERT_TRUE(ChoosePath(korvel_test::RepoDir() + "/examples/data/cockpit.igs"));
  const std::string window = WaitForWindow("W_KV_UpdateProgress", 30);
  ASSERT_FALSE(window.empty()) << "no progress window while the reader runs";
  SettleLayout(tk(), window, 5000);
  const std::vector<Widget> widgets = Widgets(tk(), window);
  const Widget* abort = Find(widgets, "PB_Abort");
  ASSERT_NE(abort, nullptr);
  EXPECT_TRUE(OnScreen(*abort));
  ASSERT_TRUE(Click(*abort));
  EXPECT_TRUE(WaitForClose("W_KV_UpdateProgress", 20)) << "the import went on after Abort";
  Settle(tk());
  EXPECT_FALSE(IsShown("W_KV_MessageBox")) << BoxText();
  // Nothing came in: the workspace shows as much red (the cockpit's rim is
  // red) as before the import.
  EXPECT_EQ(RedInWorkspace(), redBefore) << "geometry came in";
}

// File > Import IGES... with the installation's reader: the progress
// window's percentage starts at 0 % and follows the reader's steps, never
// going back; its Abort, pressed once the reader's result is back (97 %),
// still stops the import: no geometry comes in and no message is shown.
// The program is held at each report the test looks at, so that each lasts
// for as long as the look, on a machine of any speed; and the reader starts
// only once the window shows its 0 %, so that no step of the reader's
// passes before the window is there to show it.
TEST_F(GuiStudy, AnIgesImportsProgressStartsAtZeroAndItsAbortStopsItAtAnyStep) {
  const HeldIgesReader igesReader;
  ASSERT_TRUE(igesReader.ok());
  if (!MouseSession::Start({igesReader.setting()}, ""))
    GTEST_SKIP() << "no X server or no program on it";
  const long redBefore = RedInWorkspace();
  ASSERT_GE(redBefore, 0);
  auto held = [&] {
    std::string value;
    return tk().Send("set ::walk::held", &value) && value == "1";
  };
  // Held at every pass of the event loop in which the progress window shows
  // a new percentage: each step the import reports is looked at.
  ASSERT_TRUE(
      tk().Send("::walk::hold W_KV_UpdateProgress GB_ProgressBar.ST_Percentage 0 1", nullptr));
  ASSERT_FALSE(ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty());
  ASSERT_TRUE(ChoosePath(korvel_test::RepoDir() + "/examples/data/cockpit.igs"));
  const std::regex shown("([0-9]+) %");
  std::vector<int> seen;
  bool stopped = false;
  std::string window;
  // The file selection's answer starts the import only when the program
  // gets to it: until the progress window shows its first percentage, the
  // window's absence is no sign that the import ended.
  ASSERT_TRUE(WaitFor(held, 300)) << "the progress window never showed a percentage";
  for (;;) {
    ASSERT_TRUE(WaitFor([&] { return held() || !IsShown("W_KV_UpdateProgress"); }, 300))
        << "the import neither went on nor ended";
    if (!held()) break;
    if (window.empty()) window = WaitForWindow("W_KV_UpdateProgress", 10);
    const std::vector<Widget> widgets = Widgets(tk(), window);
    const Widget* label = Find(widgets, "GB_ProgressBar.ST_Percentage");
    std::smatch m;
    ASSERT_TRUE(label && std::regex_match(label->text, m, shown))
        << (label ? label->text : std::string("no percentage shown"));
    seen.push_back(std::stoi(m[1]));
    if (seen.back() >= 97) {
      const Widget* abort = Find(widgets, "PB_Abort");
      ASSERT_TRUE(abort && OnScreen(*abort)) << Where(window, "PB_Abort");
      ASSERT_TRUE(Click(*abort));
      std::string pending;
      ASSERT_TRUE(
          WaitFor([&] { return tk().Send("::korvel::pending", &pending) && pending != "0"; }, 60))
          << "the click on Abort did not arrive";
      stopped = true;
      break;
    }
    if (seen.size() == 1) igesReader.Release();
    ASSERT_TRUE(tk().Send("::walk::step", nullptr));
  }
  igesReader.Release();
  ASSERT_TRUE(tk().Send("::walk::release", nullptr));
  ASSERT_TRUE(WaitForClose("W_KV_UpdateProgress", 60)) << "the import did not end";
  Settle(tk());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0) << "the bar did not start at 0 %";
  bool reader = false;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (k > 0) EXPECT_GE(seen[k], seen[k - 1]) << "the bar went back at look " << k;
    reader = reader || (seen[k] > 0 && seen[k] < 90);
  }
  std::string shownList;
  for (int p : seen) shownList += " " + std::to_string(p);
  EXPECT_TRUE(reader) << "no step of the reader's own was shown:" << shownList;
  EXPECT_TRUE(stopped) << "the bar never showed 97 %";
  EXPECT_FALSE(IsShown("W_KV_MessageBox")) << BoxText();
  EXPECT_EQ(RedInWorkspace(), redBefore) << "geometry came in after Abort";
}

}  // namespace KORVEL_UNITY_ID
