/*
 * Checks the camera's geometry and the list that stores cameras. The geometry tests start from a
 * camera looking along +x and follow its turned axes, centre and view planes through to the
 * clipping of triangles, whose areas are compared with those of the Clipper library. The list
 * tests cover names, order and user pointers, then write cameras to XML, read them with a Python
 * parser as a second opinion, and load them back. Values in the file are rounded, so the round
 * trip compares against the rounded numbers.
 */
#include "misc/sight/camera.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// For results that need only a few operations; values that went through sines and cosines use the
// wider default of ExpectNear().
constexpr double kEps = 1e-12;

// Compares component by component. A tolerance of 0 asks for equal values.
void ExpectNear(const t3DPoint& a, const t3DPoint& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Looks along +x with z up; left is then +y.
Camera Forward(const std::string& name = "cam", double vertical = 90, double horizontal = 90,
               t3DVector offset = {0, 0, 0}) {
  // With the default angles of 90 degrees the view covers |y| <= x and |z| <= x, which keeps the
  // expected numbers of the tests simple.
  return Camera(name, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, offset, vertical, horizontal, "frame");
}

TEST(Camera, AxesAreNormalisedAndOrthogonalised) {
  // The view of length 5 is scaled to 1. The up vector (1, 0, 1) loses its part along the view and
  // becomes (0, 0, 1); left is up cross view, (0, 1, 0).
  Camera c("c", {1, 2, 3}, {5, 0, 0}, {1, 0, 1}, {0, 0, 0}, 60, 40, "f");
  ExpectNear(c.getViewDirection(), {1, 0, 0}, kEps);
  ExpectNear(c.getUpVector(), {0, 0, 1}, kEps);
  ExpectNear(c.getLeftVector(), {0, 1, 0}, kEps);
  // Angles 0 and no offset: centre and axes unturned.
  ExpectNear(c.getCameraCenter(), {1, 2, 3}, kEps);
  ExpectNear(c.getRotatedViewDirection(), c.getViewDirection(), kEps);
  ExpectNear(c.getRotatedUpVector(), c.getUpVector(), kEps);
  ExpectNear(c.getRotatedLeftVector(), c.getLeftVector(), kEps);
}

// Each refusal has its own code: 0 view too short, 1 up too short, 2 vertical angle, 3 horizontal
// angle, 4 up parallel to the view. The rows lie close to the limits: 0.00001 and 179 degrees are
// accepted, 0.000009 and 179.0001 are refused.
TEST(Camera, ConstructorRefusals) {
  struct Case {
    t3DVector view, up;
    double vertical, horizontal;
    int code;  // -1: accepted
  };
  const Case cases[] = {
      {{0, 0, 0.000009}, {0, 0, 1}, 90, 90, 0},
      {{1, 0, 0}, {0, 0.000009, 0}, 90, 90, 1},
      {{1, 0, 0}, {0, 0, 1}, 179.0001, 90, 2},
      {{1, 0, 0}, {0, 0, 1}, 0.000009, 90, 2},
      {{1, 0, 0}, {0, 0, 1}, 90, 179.0001, 3},
      {{1, 0, 0}, {0, 0, 1}, 90, -1, 3},
      {{1, 0, 0}, {2, 0, 0}, 90, 90, 4},
      {{1, 0, 0}, {0, 0, 1}, 179, 0.00001, -1},
      {{1, 0, 0}, {0, 0, 1}, 0.00001, 179, -1},
      // view checked before up, vertical before horizontal
      {{0, 0, 0}, {0, 0, 0}, 200, 200, 0},
      {{1, 0, 0}, {0, 0, 1}, 200, 200, 2},
  };
  for (const Case& c : cases) {
    // Keeps -1 when the constructor throws nothing, which the table uses for accepted.
    int code = -1;
    try {
      Camera cam("x", {0, 0, 0}, c.view, c.up, {0, 0, 0}, c.vertical, c.horizontal, "");
    } catch (Camera::ExceptionCode e) {
      // The constructor throws the enum value itself, which converts to the int of the table.
      code = e;
    }
    EXPECT_EQ(code, c.code) << c.vertical << " " << c.horizontal;
  }
}

TEST(Camera, RotationLimits) {
  Camera c = Forward();
  EXPECT_TRUE(c.setRotationU(90));
  EXPECT_FALSE(c.setRotationU(90.001));
  // The refused 90.001 leaves the angle at 90.
  EXPECT_EQ(c.getRotationU().currentAngle, 90);
  EXPECT_TRUE(c.setRotationU(-90));
  EXPECT_FALSE(c.setRotationW(50));
  EXPECT_TRUE(c.setRotationW(45));
  // Every ordered comparison with NaN is false, so a check that only asks whether the angle is
  // below the minimum or above the maximum would let it through.
  EXPECT_FALSE(c.setRotationV(std::nan("")));
  // Narrowed limits keep the current angle and the view.
  Camera d = Forward();
  ASSERT_TRUE(d.setRotationV(30));
  const t3DVector before = d.getRotatedViewDirection();
  // New limits are not applied to the angle already set: 30 stays although the maximum is now 10.
  // Only later calls are measured against them.
  d.setRotationLimitsV(-10, 10);
  EXPECT_EQ(d.getRotationV().currentAngle, 30);
  EXPECT_EQ(d.getRotationV().minAngle, -10);
  ExpectNear(d.getRotatedViewDirection(), before, 0);
  EXPECT_FALSE(d.setRotationV(20));
  // The refused 20 does not replace the 30, even though 30 itself lies outside the new limits.
  EXPECT_EQ(d.getRotationV().currentAngle, 30);
}

TEST(Camera, TurnsAboutTheCameraAxesThroughTheCentre) {
  // Sine and cosine of 45 degrees.
  const double s = std::sqrt(0.5);
  struct Case {
    char axis;
    double angle;
    t3DVector view, up, centre;  // centre with offset (0, 0, 1) from the origin
  };
  const Case cases[] = {
      // U about left (+y): tilting the view down towards −z, up forward.
      {'U', 90, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}},
      {'U', 45, {s, 0, -s}, {s, 0, s}, {s, 0, s}},
      // V about up (+z): panning to the left (+y).
      {'V', 90, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},
      // W about view (+x): up goes to −y... right-handed: z → −y.
      {'W', 45, {1, 0, 0}, {0, -s, s}, {0, -s, s}},
  };
  for (const Case& c : cases) {
    // The rotation centre is the origin and the offset (0, 0, 1) turns with the axes. For U = 90
    // about +y it becomes (1, 0, 0), so the camera centre moves there; V turns about the offset's
    // own direction and leaves it in place.
    Camera cam("c", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, 60, 60, "");
    bool ok = c.axis == 'U'   ? cam.setRotationU(c.angle)
              : c.axis == 'V' ? cam.setRotationV(c.angle)
                              : cam.setRotationW(c.angle);
    ASSERT_TRUE(ok);
    SCOPED_TRACE(std::string(1, c.axis));
    ExpectNear(cam.getRotatedViewDirection(), c.view);
    ExpectNear(cam.getRotatedUpVector(), c.up);
    ExpectNear(cam.getCameraCenter(), c.centre);
    // Planes pass through the centre with unit normals pointing inwards.
    const t3DPoint ahead{c.centre.x + c.view.x, c.centre.y + c.view.y, c.centre.z + c.view.z};
    // A plane holds the points with n * p = d. The centre fulfils this for all five, and a step of
    // length 1 along the view lies on the inner side of each.
    for (int i = 0; i < 5; ++i) {
      const tPlane& p = cam.getViewPlanes()[i];
      EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1, 1e-12);
      EXPECT_NEAR(p.nx * c.centre.x + p.ny * c.centre.y + p.nz * c.centre.z, p.d, 1e-12);
      EXPECT_FALSE(Camera::pointOnWrongSide(ahead, p));
    }
  }
}

TEST(Camera, ViewPlanePointsAreTheUnitSquare) {
  Camera c = Forward("c", 90, 90, {0, 0, 0});
  // The opening angles are full angles: 90 degrees gives a half width of tan(45) = 1 at distance
  // 1.
  const auto p = c.getViewPlanePoints(1);
  ASSERT_EQ(p.size(), 4u);
  ExpectNear(p[0], {1, 1, 1});    // upper left
  ExpectNear(p[1], {1, -1, 1});   // upper right
  ExpectNear(p[2], {1, -1, -1});  // lower right
  ExpectNear(p[3], {1, 1, -1});   // lower left
  // Turned by V = 90 the square faces +y around the turned centre.
  Camera d("d", {5, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 90, 60, "");
  ASSERT_TRUE(d.setRotationV(90));
  const auto q = d.getViewPlanePoints(2);
  // The offset turned to (0, 1, 0) puts the centre at (5, 1, 0), and the plane at distance 2 lies
  // at y = 3. Left is now -x, so the upper left corner has x = 5 - w, with w about 1.155 from half
  // of 60 degrees. The vertical 90 degrees give a half height of 2.
  const double w = 2 * std::tan(30 * M_PI / 180);
  ExpectNear(q[0], {5 - w, 1 + 2, 2});
  ExpectNear(q[2], {5 + w, 3, -2});
}

// A triangle counts as outside only if all its corners are beyond one and the same plane. The
// large triangle behind the camera therefore gives false: its upper corner is beyond the top
// plane, the two lower ones are not. False thus does not mean that something is visible.
TEST(Camera, TriangleOutsideTheFrustum) {
  Camera c = Forward("c", 60, 60);
  struct Case {
    t3DPoint a, b, c;
    bool outside;
  };
  const Case cases[] = {
      // small, on the axis behind the camera
      {{-1, -0.01, 0}, {-1, 0.01, 0}, {-1, 0, 0.01}, true},
      // large behind, corners beyond different side planes
      {{-1, -10, -10}, {-1, 10, -10}, {-1, 0, 10}, false},
      // encloses the axis in front
      {{5, -10, -10}, {5, 10, -10}, {5, 0, 10}, false},
      // wholly above the top plane
      {{5, 0, 10}, {6, 1, 10}, {5, -1, 11}, true},
      // wholly right (−y)
      {{5, -10, 0}, {6, -10, 1}, {5, -11, 0}, true},
      // one corner inside, two above
      {{1, 0, 0.5}, {1, 0, 5}, {1, 1, 5}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.triangleOutsideViewFrustum(k.a, k.b, k.c), k.outside);
}

// Clipper's intersection of the triangle with the square |y|, |z| ≤ 1 in the
// plane x = 1; triangles there lie in that plane.
double ClipperArea(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) {
  // Clipper works on integers, so coordinates are scaled to steps of 1e-6 and the area is divided
  // by the square of the scale.
  const double s = 1e6;
  auto pt = [&](double y, double z) {
    return ClipperLib::IntPoint(std::llround(y * s), std::llround(z * s));
  };
  ClipperLib::Path tri{pt(a.y, a.z), pt(b.y, b.z), pt(c.y, c.z)};
  ClipperLib::Path square{pt(-1, -1), pt(1, -1), pt(1, 1), pt(-1, 1)};
  ClipperLib::Clipper cl;
  cl.AddPath(tri, ClipperLib::ptSubject, true);
  cl.AddPath(square, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  cl.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  // The sign of the area depends on the direction of the path, hence the absolute value.
  for (const auto& p : out) area += std::fabs(ClipperLib::Area(p));
  return area / (s * s);
}

// Shoelace formula in y and z; x is left out because the rings lie in the plane x = 1. The modulo
// joins the last point to the first, so the ring need not repeat its first point, and an empty
// ring gives 0.
double RingArea(const std::vector<t3DPoint>& ring) {
  double a = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const t3DPoint& p = ring[i];
    const t3DPoint& q = ring[(i + 1) % ring.size()];
    a += p.y * q.z - q.y * p.z;
  }
  return std::fabs(a) / 2;
}

TEST(Camera, ClipTriangleAgainstClipper) {
  // At 90 by 90 degrees the view cuts the plane x = 1 in the square that ClipperArea() uses; other
  // angles would need another square there.
  Camera c = Forward("c", 90, 90);
  const t3DPoint tris[][3] = {
      {{1, -3, -3}, {1, 3, -3}, {1, 0, 4}},            // encloses the square partly
      {{1, -0.5, -0.5}, {1, 0.5, -0.5}, {1, 0, 0.5}},  // inside
      {{1, 0.5, 0.5}, {1, 3, 0.2}, {1, 0.2, 3}},       // over a corner
      {{1, 2, 2}, {1, 3, 2}, {1, 2, 3}},               // outside
      {{1, -5, 0}, {1, 5, 0.1}, {1, 5, -0.1}},         // a sliver across
  };
  for (const auto& t : tris) {
    const auto ring = c.clipTriangle(t[0], t[1], t[2]);
    // The margin of 1e-5 leaves room for Clipper's rounding to its 1e-6 grid.
    EXPECT_NEAR(RingArea(ring), ClipperArea(t[0], t[1], t[2]), 1e-5);
    for (const t3DPoint& p : ring) {
      EXPECT_NEAR(p.x, 1, 1e-12);
      EXPECT_LE(std::fabs(p.y), 1 + 1e-9);
      EXPECT_LE(std::fabs(p.z), 1 + 1e-9);
    }
    // clipTriangle() returns an open ring, without a copy of the first point at the end. With a
    // single point the front would equal the back, so that size is left out.
    if (ring.size() > 1) {
      EXPECT_FALSE(ring.front().x == ring.back().x && ring.front().y == ring.back().y &&
                   ring.front().z == ring.back().z);
    }
  }
  // Inside: its own three corners.
  const auto inside = c.clipTriangle(tris[1][0], tris[1][1], tris[1][2]);
  ASSERT_EQ(inside.size(), 3u);
  // Tolerance 0: an uncut corner is passed on unchanged and in its place.
  ExpectNear(inside[2], tris[1][2], 0);
  EXPECT_TRUE(c.clipTriangle(tris[3][0], tris[3][1], tris[3][2]).empty());
}

// Unlike the ring from clipTriangle(), polygons here are closed: the last point repeats the first,
// on the way in and on the way out.
TEST(Camera, ClipPolygonEdges) {
  const tPlane xPositive{1, 0, 0, 0};
  EXPECT_TRUE(Camera::clipPolygon({}, xPositive).empty());
  // First point outside: the result is closed again.
  const auto r = Camera::clipPolygon({{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}}, xPositive);
  // The first point is dropped. What remains is the crossing (0, 0, 0), the points (1, 0, 0) and
  // (1, 1, 0), the crossing (0, 0.5, 0) and the closing copy of the first crossing.
  ASSERT_EQ(r.size(), 5u);
  ExpectNear(r.front(), {0, 0, 0});
  ExpectNear(r.back(), r.front(), 0);
  // A point on the plane is inside; no intersection emitted at t = 0 or 1.
  const auto on = Camera::clipPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, xPositive);
  // All four input points and no more: a crossing emitted at (0, 0, 0) would appear as a
  // duplicate.
  EXPECT_EQ(on.size(), 4u);
}

TEST(CameraList, Operations) {
  CameraList list;
  int a = 1, b = 2;
  EXPECT_TRUE(list.addCamera(Forward("one"), &a));
  // A name already in the list is refused, and the first camera keeps its pointer, as the check
  // for "one" below shows.
  EXPECT_FALSE(list.addCamera(Forward("one"), &b));
  EXPECT_TRUE(list.addCamera(Forward("two words"), &b));
  EXPECT_TRUE(list.addCamera(Forward("One"), nullptr));  // case-sensitive
  EXPECT_EQ(list.getNumberCameras(), 3);
  EXPECT_EQ(list.getUserData("one"), &a);
  EXPECT_EQ(list.getUserData("none"), nullptr);
  list.setUserData("One", &a);
  EXPECT_EQ(list.getUserData("One"), &a);
  EXPECT_EQ(list.getCameraDefinition("absent"), nullptr);
  // The const overload returns a reference and so has no null to give: for an unknown name it
  // throws a text, where the other one returns nullptr.
  const CameraList& constant = list;
  EXPECT_EQ(constant.getCameraDefinition("one").getName(), "one");
  try {
    constant.getCameraDefinition("absent");
    // Reached only if nothing was thrown.
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "*** ERROR Camera not found!");
  }
  // replace keeps the pointer and moves to the end.
  EXPECT_TRUE(list.replaceCamera(Forward("one", 30, 30)));
  EXPECT_FALSE(list.replaceCamera(Forward("absent")));
  EXPECT_EQ(list.getCameraNames(), (std::list<std::string>{"two words", "One", "one"}));
  EXPECT_EQ(list.getUserData("one"), &a);
  EXPECT_EQ(list.getCameraDefinition("one")->getOpeningAngleVertical(), 30);
  EXPECT_TRUE(list.rename("One", "three"));
  // After the first rename there is no "One" any more, so the second has nothing to rename.
  EXPECT_FALSE(list.rename("One", "x"));
  EXPECT_TRUE(list.removeCamera("three"));
  EXPECT_FALSE(list.removeCamera("three"));

  CameraList other;
  other.addCamera(Forward("two words"), &a);
  other.addCamera(Forward("new"), &b);
  list.addCameras(other);
  // Colliding names get the next free number instead of being refused. The first call turns "two
  // words" into "two words (1)" and takes "new" as it is; the second gives "two words (2)" and
  // "new (1)".
  list.addCameras(other);
  EXPECT_EQ(list.getCameraNames(), (std::list<std::string>{"two words", "one", "two words (1)",
                                                           "new", "two words (2)", "new (1)"}));
  // The user pointer comes along under the new name.
  EXPECT_EQ(list.getUserData("two words (2)"), &a);
}

// Reads the camera file with an independent XML reader and writes
// "name|frame" for each camera, one per line.
std::string PythonNames(const std::string& file, const std::string& out) {
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "assert r.tag == 'CameraDefinition'\n"
      "with open(sys.argv[2], 'w', encoding='utf-8') as f:\n"
      "  for c in r.findall('Camera'):\n"
      "    f.write(c.get('Name') + '|' + c.find('Geometry/BaseFrame').get('value') + '|' +\n"
      "            c.find('DOFs/RotationV').get('currentAngle') + '\\n')\n";
  // A failed assert or a parse error ends the script with a non-zero status; "failed" then cannot
  // match the expected lines.
  if (korvel_test::RunTool({"/usr/bin/python3", "-c", script, file, out}) != 0) return "failed";
  return TempDir::read(out);
}

TEST(CameraList, SaveAndLoadRoundTrip) {
  TempDir dir;
  const std::string file = dir.file("cameras.xml");
  CameraList list;
  // Name and frame contain the characters that XML has to escape, and the numbers have more digits
  // than the file keeps.
  Camera hostile("a & b <c> \"d\" 'e'", {1.23456789, -2, 3e-7}, {1, 1, 0}, {0, 0.3, 1},
                 {0.1, 0.2, 0.3}, 45.1234567, 60, "frame \"&<");
  // The limits come first, so the angle set next is checked against -20 to 20.
  hostile.setRotationLimitsV(-20, 20);
  ASSERT_TRUE(hostile.setRotationV(12.3456789));
  ASSERT_TRUE(hostile.setRotationU(-5));
  list.addCamera(hostile, nullptr);
  list.addCamera(Forward("plain"), nullptr);
  ASSERT_TRUE(list.saveCameras(file));
  const std::string text = TempDir::read(file);
  // rfind() with position 0 finds the text only at the very start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("<CameraDefinition Version = \"1\" Revision = \"0\">\n<FileInfo>\n", 0), 0u);
  EXPECT_NE(text.find("<Camera Name=\"plain\">\n  <CoordinateSystem>\n"
                      "    <RotationCenter coords=\"0 0 0\"/>\n"),
            std::string::npos);
  EXPECT_NE(text.find("<BaseFrame value=\"frame &quot;&amp;&lt;\"/>"), std::string::npos);
  // The parser undoes the escapes, so the original name and frame must come out; the angle shows
  // the rounding to 12.3457.
  EXPECT_EQ(PythonNames(file, dir.file("names.txt")),
            "a & b <c> \"d\" 'e'|frame \"&<|12.3457\nplain|frame|0\n");

  CameraList loaded;
  ASSERT_TRUE(loaded.loadCameras(file));
  ASSERT_EQ(loaded.getNumberCameras(), 2);
  const Camera* c = loaded.getCameraDefinition(hostile.getName());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getBaseFrame(), "frame \"&<");
  // Six significant digits are kept: 1.23456789 becomes 1.23457. They are not decimal places, so
  // 3e-7 in the next check survives.
  EXPECT_NEAR(c->getRotationCenter().x, 1.23457, 1e-12);
  EXPECT_NEAR(c->getRotationCenter().z, 3e-7, 1e-18);
  EXPECT_NEAR(c->getOpeningAngleVertical(), 45.1235, 1e-12);
  EXPECT_NEAR(c->getRotationV().currentAngle, 12.3457, 1e-12);
  EXPECT_EQ(c->getRotationV().maxAngle, 20);
  EXPECT_EQ(c->getRotationU().currentAngle, -5);
  // The up vector goes through rounding in the file and is made orthogonal again on loading, so it
  // agrees only to about 1e-5.
  EXPECT_NEAR(c->getUpVector().z, hostile.getUpVector().z, 1e-5);

  // Loading again keeps the existing cameras.
  ASSERT_TRUE(loaded.loadCameras(file));
  // Cameras whose names exist are skipped without turning the load into a failure, and no numbered
  // copies appear as with addCameras().
  EXPECT_EQ(loaded.getNumberCameras(), 2);

  // An empty list: header, file information, end tag; loads to nothing.
  CameraList empty;
  ASSERT_TRUE(empty.saveCameras(dir.file("empty.xml")));
  const std::string e = TempDir::read(dir.file("empty.xml"));
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 8);
  // The closing tag and its line feed are 20 characters long.
  EXPECT_EQ(e.substr(e.size() - 20), "</CameraDefinition>\n");
  ASSERT_TRUE(empty.loadCameras(dir.file("empty.xml")));
  EXPECT_EQ(empty.getNumberCameras(), 0);

  EXPECT_FALSE(empty.saveCameras(dir.file("missing/dir/x.xml")));
}

TEST(CameraList, LoadFailures) {
  TempDir dir;
  // RotationU stores 5 with limits of -1 to 1 on purpose; the loop below checks what becomes of
  // it.
  const std::string good =
      "<Camera Name=\"ok\"><CoordinateSystem><RotationCenter coords=\"0 0 0\"/>"
      "<ViewingDirection vector=\"1 0 0\"/><UpVector vector=\"0 0 1\"/></CoordinateSystem>"
      "<Geometry><Offset vector=\"0 0 0\"/><OpeningAngleVertical value=\"40\"/>"
      "<OpeningAngleHorizontal value=\"50\"/><BaseFrame value=\"\"/></Geometry>"
      "<DOFs><RotationU minAngle=\"-1\" maxAngle=\"1\" currentAngle=\"5\"/>"
      "<RotationV minAngle=\"-90\" maxAngle=\"90\" currentAngle=\"0\"/>"
      "<RotationW minAngle=\"-45\" maxAngle=\"45\" currentAngle=\"0\"/></DOFs></Camera>";
  struct Case {
    std::string body;
    bool result;
    int cameras;
  };
  // The rows fail at different depths: a wrong root tag loads nothing, while a broken second
  // camera makes the result false but does not undo the first one. An angle of 200 exceeds the
  // limit of 179 in the Camera constructor.
  const Case cases[] = {
      {"<Other>" + good + "</Other>", false, 0},
      {"<CameraDefinition>" + good + "</CameraDefinition>", true, 1},
      // a camera without DOFs after a good one: the good one stays
      {"<CameraDefinition>" + good + "<Camera Name=\"b\"/></CameraDefinition>", false, 1},
      // invalid opening angle
      {"<CameraDefinition>" +
           std::regex_replace(good, std::regex("value=\"40\""), "value=\"200\"") +
           "</CameraDefinition>",
       false, 0},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("c.xml", c.body);
    CameraList list;
    EXPECT_EQ(list.loadCameras(file), c.result) << c.body;
    EXPECT_EQ(list.getNumberCameras(), c.cameras);
    // Without a camera the lookup would return nullptr, which must not be dereferenced.
    if (c.cameras) {
      // A current angle outside its stored limits stays 0.
      EXPECT_EQ(list.getCameraDefinition("ok")->getRotationU().currentAngle, 0);
      EXPECT_EQ(list.getCameraDefinition("ok")->getRotationU().maxAngle, 1);
    }
  }
}

}  // namespace KORVEL_UNITY_ID
