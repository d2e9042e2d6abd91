// The cockpit study with pre-positioning on, done with the mouse alone
// under an X server of 1280 x 1024 with a window manager: the very short
// woman from Manikin > Create manikin, the example cockpit from File >
// Import IGES, her hands' grasp points on the rim, her heels on the floor,
// her right ball of the foot on the pedal and her H-point fixed at the
// seat reference point in the task editor, the posture
// computed in the automatic movement with "Pre-position" left ticked.  The
// computed posture comes back as model data (skeleton and skin points,
// exported by the user's start-up macro once the study is done) and is
// held against the cockpit as examples/data/README.md gives it
// (cockpit_geometry.h), not against the program's own figures, and the
// pelvis is square to the seat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/shell/tests/cockpit_geometry.h"
#include "app/shell/tests/mouse_session.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;
using korvel_cockpit::P3;

// The skin's light grey and the wheel's red inside the drawing area (the
// workspace background's box) of a screen rectangle.
struct Drawn {
  long skin = 0, red = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
Drawn DrawnIn(const Picture& screen, const Frame& f) {
  Drawn d;
  d.x0 = f.x + f.width, d.y0 = f.y + f.height;
  for (long y = std::max(0L, f.y); y < std::min(screen.height, f.y + f.height); ++y)
    for (long x = std::max(0L, f.x); x < std::min(screen.width, f.x + f.width); ++x) {
      const unsigned char* c = screen.at(x, y);
      if (c[0] == 0 && c[1] == 0 && c[2] == 51) {
        d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
        d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
      }
    }
  for (long y = d.y0; y <= d.y1; ++y)
    for (long x = d.x0; x <= d.x1; ++x) {
      const unsigned char* c = screen.at(x, y);
      if (c[0] > 150 && c[0] < 250 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12)
        ++d.skin;
      else if (c[0] > 150 && c[1] < 90 && c[2] < 90)
        ++d.red;
    }
  return d;
}

TEST(GuiCockpitDriver,
     PrePositionedWithTheMouseTheDriverSitsOnTheSeatReferenceWithTheHandOnTheRim) {
  MouseSession s;
  // The start-up macro keeps the dialog live until the test has done the
  // study, then writes the model data for the test to read.
  if (!s.Start({},
               "set out $env(TEMP)\n"
               "while {![file exists [file join $out go]]} {\n"
               "  update\n"
               "  UpdateProgress 0\n"
               "  after 20\n"
               "}\n"
               "ExportExp [file join $out driver_part.exp]\n"
               "file rename [file join $out driver_part.exp] [file join $out driver.exp]\n"))
    GTEST_SKIP() << "no X server or no program on it";
  // The workspace as drawn.  A workspace in a window of its own lies under
  // the main window once a menu was used, with no part of it left to click:
  // it is raised as a person would through the desktop's window list.
  auto drawn = [&] {
    s.tk().Send("raise " + s.workspace(), nullptr);
    Settle(s.tk());
    return DrawnIn(Capture(s.display(), s.inst().dir().file("screen.xwd")),
                   FrameOf(s.tk(), s.workspace()));
  };

  // The very short woman; the car driver's posture model is the
  // installation's.
  const std::string create = s.ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
  ASSERT_FALSE(create.empty()) << s.covered();
  ASSERT_TRUE(s.Press(create, "GB_Sex.RB_Woman"));
  ASSERT_TRUE(s.Press(create, "GB_Height.RB_VeryShort"));
  ASSERT_TRUE(s.Press(create, "W_KV_CreateManikin.PB_Ok"));
  ASSERT_TRUE(s.WaitFor([&] { return drawn().skin > 2000; })) << "no manikin drawn";

  ASSERT_FALSE(s.ChooseFromMenu("File", "Import IGES...", "W_KV_FileSelect").empty())
      << s.covered();
  ASSERT_TRUE(s.ChoosePath(korvel_test::RepoDir() + "/examples/data/cockpit.igs"));
  ASSERT_TRUE(s.WaitFor([&] { return drawn().red > 50; })) << "the steering wheel";

  // Her H-point placed on the seat reference point, the origin.
  const std::string move =
      s.ChooseFromMenu("Manikin", "Translate manikin...", "W_KV_TranslateManikin");
  ASSERT_FALSE(move.empty()) << s.covered();
  {
    const std::vector<Widget> widgets = Widgets(s.tk(), move);
    const Widget* point = MouseSession::Find(widgets, "GB_Absolute.ET_PointName");
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(s.TypeInto(*point, "PHPT", true));
    for (const char* axis : {"GB_PointCoords.ET_x", "GB_PointCoords.ET_y", "GB_PointCoords.ET_z"}) {
      const Widget* field = MouseSession::Find(widgets, axis);
      ASSERT_NE(field, nullptr) << axis;
      ASSERT_TRUE(s.TypeInto(*field, "0", true)) << axis;
    }
  }
  ASSERT_TRUE(s.Press(move, "W_KV_TranslateManikin.PB_Apply"));
  ASSERT_TRUE(s.Press(move, "W_KV_TranslateManikin.PB_Close"));

  // The task: the driver's, the H-point held where it now is.
  const std::string editor = s.ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(editor.empty()) << s.covered();
  const std::string targets = "W_KV_Restriction.TF_Target", fixes = "W_KV_Restriction.TF_Fix";
  // The driver's hands on the rim, heels on the floor and right ball of the
  // foot on the pedal, a row each; the table grows a row as one is filled.
  const char* const task[][2] = {{"RG1R_0_6", "RIM(0)"},
                                 {"RG1L_0_6", "RIM(0)"},
                                 {"FUR_3_6", "FLOOR"},
                                 {"FUL_3_6", "FLOOR"},
                                 {"FBR_0_9", "PEDAL"}};
  for (int k = 0; k < 5; ++k) {
    const int row = k + 2;
    ASSERT_TRUE(s.TypeInto(s.Cell(editor, targets, row, 1), task[k][0], true)) << task[k][0];
    ASSERT_TRUE(s.TypeInto(s.Cell(editor, targets, row, 3), task[k][1], true)) << task[k][0];
    EXPECT_TRUE(s.WaitFor([&] {
      return s.TextOf(s.Cell(editor, targets, row, 6).path) == "Active";
    })) << task[k][0]
        << ": " << s.TextOf(s.Cell(editor, targets, row, 6).path);
  }
  // The fixed points have a tab of their own: clicked, as a person does.
  ASSERT_TRUE(s.ShowSection(editor, fixes));
  ASSERT_TRUE(s.TypeInto(s.Cell(editor, fixes, 2, 1), "PHPT", true));
  EXPECT_TRUE(s.WaitFor([&] { return s.TextOf(s.Cell(editor, fixes, 2, 7).path) == "Active"; }))
      << s.TextOf(s.Cell(editor, fixes, 2, 7).path);
  // Closed from its frame: the window manager's close key, or else the
  // close box's protocol.  The task stays the manikin's.
  if (s.managed())
    ASSERT_TRUE(Xdotool(s.display(), {"key", "alt+F4"}));
  else
    s.tk().Send("::walk::close " + editor, nullptr);
  ASSERT_TRUE(s.WaitForClose("W_KV_Restriction")) << "the task editor stays open";

  // Computed with pre-positioning, as the window offers it: no question on
  // the way, and the status says computed.
  const std::string movement =
      s.ChooseFromMenu("Posture", "Automatic movement...", "W_KV_AutomaticMovement");
  ASSERT_FALSE(movement.empty()) << s.covered();
  std::string status, prePosition;
  for (const Widget& w : Widgets(s.tk(), movement)) {
    if (w.object == "W_KV_AutomaticMovement.ET_Status") status = w.path;
    if (w.object == "W_KV_AutomaticMovement.GB_Options.CB_PrePosition") prePosition = w.path;
  }
  ASSERT_FALSE(prePosition.empty());
  std::string ticked;
  ASSERT_TRUE(s.tk().Send("set ::[" + prePosition + " cget -variable]", &ticked)) << ticked;
  ASSERT_EQ(ticked, "1") << "Pre-position is not ticked";
  ASSERT_TRUE(s.Press(movement, "W_KV_AutomaticMovement.PB_Start"));
  std::string box;
  EXPECT_TRUE(s.WaitFor(
      [&] {
        box = s.BoxText();
        return !box.empty() || s.TextOf(status) == "The posture was computed.";
      },
      300))
      << s.TextOf(status);
  ASSERT_EQ(box, "") << "asked while computing";
  ASSERT_EQ(s.TextOf(status), "The posture was computed.");

  // The side view from the right (looking from -y), fitted, as a picture.
  const std::string globe = s.ChooseFromMenu("Tools", "Globe and views...", "W_KV_Globe");
  ASSERT_FALSE(globe.empty()) << s.covered();
  ASSERT_TRUE(s.Press(globe, "GB_Fixed.PB_FromMinusY"));
  ASSERT_TRUE(s.Press(globe, "W_KV_Globe.PB_Close"));
  ASSERT_TRUE(s.ChooseEntry("View", "Fit all")) << s.covered();
  Drawn side;
  EXPECT_TRUE(s.WaitFor([&] {
    side = drawn();
    return side.skin > 2000 && side.red > 50;
  })) << side.skin
      << " skin and " << side.red << " wheel pixels in the side view";
  {
    const Picture screen = Capture(s.display(), s.inst().dir().file("side.xwd"));
    const std::string shot = s.inst().dir().file("driver-side.png");
    EXPECT_TRUE(screen.Crop(side.x0, side.y0, side.x1 - side.x0 + 1, side.y1 - side.y0 + 1, shot));
    // A copy for the study's notes where the caller asks for one.
    if (const char* dir = std::getenv("KORVEL_TEST_SHOTS"))
      screen.Crop(side.x0, side.y0, side.x1 - side.x0 + 1, side.y1 - side.y0 + 1,
                  std::string(dir) + "/s8-driver-side.png");
  }

  // The posture's model data (skeleton and skin points): the user's
  // start-up macro, which keeps the program live until now, exports them.
  const std::string exported = s.inst().tmp() + "/driver.exp";
  s.inst().dir().write("tmp/go", "");
  ASSERT_TRUE(s.FileComes(exported)) << "no model data exported" << s.BoxText();
  Settle(s.tk(), 10000);
  const std::map<std::string, P3> points =
      korvel_cockpit::ExportedPoints(korvel_test::ReadFile(exported));
  ASSERT_TRUE(points.count("PHPT") && points.count("RG1R_0_6")) << points.size() << " points";

  // The H-point on the seat reference point, the right hand on the rim,
  // the rim clear of both thighs.
  const P3 h = points.at("PHPT");
  EXPECT_LT(korvel_cockpit::Norm(h), 1.0) << h.x << " " << h.y << " " << h.z;
  const double hand = korvel_cockpit::TorusDistance(points.at("RG1R_0_6"));
  EXPECT_LT(std::fabs(hand), 1.0) << "the hand's grasp point off the rim";
  const double clearance = korvel_cockpit::ThighToRimClearance(points);
  EXPECT_GT(clearance, 0.0) << "the rim touches a thigh";
  RecordProperty("HPointFromSeatReferenceMm", std::to_string(korvel_cockpit::Norm(h)));
  // The other hand on the rim, the heels on the floor, the right ball of
  // the foot on the pedal.
  ASSERT_TRUE(points.count("RG1L_0_6") && points.count("FUR_3_6") && points.count("FUL_3_6") &&
              points.count("FBR_0_9"));
  EXPECT_LT(std::fabs(korvel_cockpit::TorusDistance(points.at("RG1L_0_6"))), 1.0);
  EXPECT_TRUE(korvel_cockpit::OnFloor(points.at("FUR_3_6"), 1.0));
  EXPECT_TRUE(korvel_cockpit::OnFloor(points.at("FUL_3_6"), 1.0));
  EXPECT_TRUE(korvel_cockpit::OnPedal(points.at("FBR_0_9"), 1.0));
  // Seated by the H-point, the pelvis stays square to the seat: the hip
  // joints' line turned and tilted at most 5 degrees.
  const korvel_cockpit::PelvisSquare pelvis = korvel_cockpit::PelvisOf(points);
  EXPECT_LE(std::fabs(pelvis.turn), 5.0) << "the pelvis turned on the seat";
  EXPECT_LE(std::fabs(pelvis.tilt), 5.0) << "the pelvis tilted on the seat";
  RecordProperty("HandToRimMm", std::to_string(hand));
  RecordProperty("ThighToRimClearanceMm", std::to_string(clearance));
  RecordProperty("PelvisTurnDeg", std::to_string(pelvis.turn));
  RecordProperty("PelvisTiltDeg", std::to_string(pelvis.tilt));
}

}  // namespace KORVEL_UNITY_ID
