// The example cockpit as examples/data/README.md gives it, for checking a
// computed driver posture independently of the program: the rim a torus of
// 180 mm and 15 mm round (520, 0, 480), its axis tilted 25 degrees from the
// horizontal towards the driver; the floor and the accelerator pedal; the
// H-point's seat reference at the origin.  The thighs' skin comes from the woman's model
// definition.
#ifndef KORVEL_APP_SHELL_TESTS_COCKPIT_GEOMETRY_H
#define KORVEL_APP_SHELL_TESTS_COCKPIT_GEOMETRY_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/tests/startup_fixture.h"

namespace korvel_cockpit {

struct P3 {
  double x = 0, y = 0, z = 0;
};
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(P3 a) { return std::sqrt(Dot(a, a)); }

// The rim of the README.
const double kPi = std::acos(-1.0);
const P3 kRimCentre{520.0, 0.0, 480.0};
const double kTilt = 25.0 * kPi / 180.0;
const P3 kRimAxis{-std::cos(kTilt), 0.0, std::sin(kTilt)};
constexpr double kMajor = 180.0, kMinor = 15.0;

// Distance of p from the torus surface (negative inside the tube).
inline double TorusDistance(P3 p) {
  const P3 d = p - kRimCentre;
  const double h = Dot(d, kRimAxis);
  const double rho = Norm(d - h * kRimAxis);
  return std::hypot(rho - kMajor, h) - kMinor;
}

// The spoke of the README: a cylinder of 12 mm radius along y through the
// rim's centre, from y = -180 to 180.  Distance of p from its surface,
// negative inside.
constexpr double kSpokeRadius = 12.0, kSpokeHalfLength = 180.0;
inline double SpokeDistance(P3 p) {
  const P3 d = p - kRimCentre;
  const double radial = std::hypot(d.x, d.z) - kSpokeRadius;
  const double axial = std::fabs(d.y) - kSpokeHalfLength;
  if (axial <= 0.0) return radial < 0.0 ? std::max(radial, axial) : radial;
  return radial <= 0.0 ? axial : std::hypot(radial, axial);
}

// Where p lies round the rim as the driver sees it, in hours of a clock
// face (0 to 12): 12 at the rim's top (its in-plane up), 3 on the driver's
// right, 9 on the left.
inline double ClockHour(P3 p) {
  const P3 d = p - kRimCentre;
  const P3 q = d - Dot(d, kRimAxis) * kRimAxis;
  const P3 up{std::sin(kTilt), 0.0, std::cos(kTilt)}, right{0.0, -1.0, 0.0};
  const double degrees = std::atan2(Dot(q, right), Dot(q, up)) * 180.0 / kPi;
  return (degrees < 0.0 ? degrees + 360.0 : degrees) / 30.0;
}

// Closest distance of p to the triangle abc (the regions of the triangle's
// Voronoi diagram, as in Ericson's Real-Time Collision Detection, 5.1.5).
inline double TriangleDistance(P3 p, P3 a, P3 b, P3 c) {
  const P3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Norm(p - a);
  const P3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Norm(p - b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Norm(p - (a + (d1 / (d1 - d3)) * ab));
  const P3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Norm(p - c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Norm(p - (a + (d2 / (d2 - d6)) * ac));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return Norm(p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b)));
  const double denom = 1.0 / (va + vb + vc);
  return Norm(p - (a + (vb * denom) * ab + (vc * denom) * ac));
}

// The named points of a model data export: "name<TAB>[text<TAB>]x y z" in
// its sections of skeleton and skin points (the other sections give angles
// and axes after the last tab).
inline std::map<std::string, P3> ExportedPoints(const std::string& text) {
  std::map<std::string, P3> points;
  std::istringstream in(text);
  std::string line;
  bool named = false;
  while (std::getline(in, line)) {
    if (line.rfind("SECTION ", 0) == 0) {
      named = line == "SECTION SKELETON_POINTS" || line == "SECTION SKIN_POINTS";
      continue;
    }
    if (line.rfind("ENDSECTION", 0) == 0) named = false;
    const std::size_t tab = line.find('\t'), last = line.rfind('\t');
    if (!named || tab == std::string::npos) continue;
    std::istringstream numbers(line.substr(last + 1));
    P3 p;
    if (!(numbers >> p.x >> p.y >> p.z)) continue;
    std::string name = line.substr(0, tab);
    name.erase(0, name.find_first_not_of(' '));
    points[name] = p;
  }
  return points;
}

// The floor and the accelerator pedal of the README: the floor the level
// z = -H30 from x = 200 to the accelerator heel point, y -400 to 400; the
// pedal's pad rising forward at 45 degrees from the heel point, 40 to 300
// mm up its slope, y -150 to -50.
constexpr double kH30 = 301.0, kHeelPointX = 721.7, kFloorRearX = 200.0, kFloorHalfWidth = 400.0;
const P3 kPadAlong{std::cos(kPi / 4), 0.0, std::sin(kPi / 4)};
const P3 kPadNormal{-std::sin(kPi / 4), 0.0, std::cos(kPi / 4)};
constexpr double kPadFrom = 40.0, kPadTo = 300.0, kPadRight = -150.0, kPadLeft = -50.0;

// Whether p lies on the floor, within `tolerance` mm of its plane.
inline bool OnFloor(P3 p, double tolerance) {
  return std::fabs(p.z + kH30) <= tolerance && p.x >= kFloorRearX - tolerance &&
         p.x <= kHeelPointX + tolerance && std::fabs(p.y) <= kFloorHalfWidth + tolerance;
}
// Whether p lies on the pedal's pad, within `tolerance` mm of its plane.
inline bool OnPedal(P3 p, double tolerance) {
  const P3 d = p - P3{kHeelPointX, 0.0, -kH30};
  const double along = Dot(d, kPadAlong);
  return std::fabs(Dot(d, kPadNormal)) <= tolerance && along >= kPadFrom - tolerance &&
         along <= kPadTo + tolerance && p.y >= kPadRight - tolerance && p.y <= kPadLeft + tolerance;
}

// The pelvis's turn about the vertical and its sideways tilt, degrees,
// from the exported hip joint centres: the line from the right hip joint
// to the left one against the y axis.  {0, 0} for a pelvis square to the
// seat; nan when the points lack a hip joint.
struct PelvisSquare {
  double turn, tilt;
};
inline PelvisSquare PelvisOf(const std::map<std::string, P3>& points) {
  const auto right = points.find("GHUR"), left = points.find("GHUL");
  if (right == points.end() || left == points.end()) return {std::nan(""), std::nan("")};
  const P3 across = left->second - right->second;
  return {std::atan2(-across.x, across.y) * 180.0 / kPi,
          std::atan2(across.z, std::hypot(across.x, across.y)) * 180.0 / kPi};
}

// How near the rim's tube comes to the thighs' skin (negative: through
// it), from the skin points of a computed posture by name: the rim's
// middle circle sampled every half degree (1.6 mm apart) against every
// skin triangle of both thighs of the woman's model definition, less the
// tube's radius.  -1e9 when the points do not make the thighs' skin.
inline double ThighToRimClearance(const std::map<std::string, P3>& points) {
  const std::string definition =
      korvel_test::ReadFile(korvel_test::RepoDir() + "/runtime/model_definition/Woman.def");
  const std::regex triangle(
      "<MTriangle Parent=\"OS[RL]\" Vertex1=\"([^\"]+)\" Vertex2=\"([^\"]+)\" "
      "Vertex3=\"([^\"]+)\"");
  std::vector<std::array<P3, 3>> thighs;
  for (auto it = std::sregex_iterator(definition.begin(), definition.end(), triangle);
       it != std::sregex_iterator(); ++it) {
    std::array<P3, 3> t;
    bool all = true;
    for (int k = 0; k < 3; ++k) {
      const auto p = points.find((*it)[k + 1].str());
      all = all && p != points.end();
      if (all) t[k] = p->second;
    }
    if (all) thighs.push_back(t);
  }
  if (thighs.size() < 100u) return -1e9;  // not the thighs' skin
  const P3 u{0.0, 1.0, 0.0};
  const P3 v{kRimAxis.y * u.z - kRimAxis.z * u.y, kRimAxis.z * u.x - kRimAxis.x * u.z,
             kRimAxis.x * u.y - kRimAxis.y * u.x};
  double nearest = 1e9;
  for (int k = 0; k < 720; ++k) {
    const double phi = 2 * kPi * k / 720;
    const P3 s = kRimCentre + (kMajor * std::cos(phi)) * u + (kMajor * std::sin(phi)) * v;
    for (const auto& t : thighs) nearest = std::min(nearest, TriangleDistance(s, t[0], t[1], t[2]));
  }
  return nearest - kMinor;
}

}  // namespace korvel_cockpit

#endif  // KORVEL_APP_SHELL_TESTS_COCKPIT_GEOMETRY_H
