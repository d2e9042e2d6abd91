// Writes the recorded motions of the installation's motion database and its
// reference skin points, through the kernel's flat interface and the
// in-betweening:
// - dbbmotsim/database/reach/: the subjects (Man and Woman of the USA
//   typology at the very short, medium and very tall body height: the 5th,
//   50th and 95th stature percentile), one seated reach of the right hand
//   to each of three targets per subject and one neutral motion per
//   subject, each as a motion-recorder file with its key-frame table, and
//   the tables subjects.csv, trials.csv and N_trials.csv;
// - dbbmotsim/manikin_data/skin_points/ManPelko.bpt, WomanPelko.bpt: the
//   skin points of the standard Man and Woman wearing the shoe "Pelko".
//
// A reach starts in the seated measuring posture ("sitting") with the hip
// point on the seat reference point and ends in the posture the kernel's
// posture computation predicts with the hip point and the feet held, only
// the spine and the right arm free (every other joint and the pelvis keep
// their start angles) and the hand point at the target.  The hand point
// moves on the straight line from its start to the target with the
// minimum-jerk share 10t^3 - 15t^4 + 6t^5 of the way (Flash and Hogan
// 1985): the spine's angles follow that profile from start to end, the
// right arm's as near to it as keeps the hand on its line.  Duration
// 0.00068 d + 0.289 s (d the straight distance of the hand point from start
// to target, mm), 25 frames a second; every frame is a key frame.  A hand
// path that leaves its straight line by more than 10 % of its length fails
// the run, computed and again as written: each file read back and its
// frames posed on its own subject.  The neutral motion holds the start
// posture for the duration of no hand path.  The recorded data are
// synthetic: see runtime/dbbmotsim/README.md.
//
// Usage: korvel_motion_db --runtime DIR
// Writes into DIR (which needs the shoe "Pelko" of data/shoes); the output
// is the same on every run.  Exit 0 on success, 2 on a usage error, 1 on
// any other failure.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/TrajectorySample.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

namespace {

void Check(long result, const std::string& what) {
  if (result != KVSERR_OK) throw std::runtime_error(what + " failed: " + std::to_string(result));
}

long Create(const std::string& name, long gender, long height) {
  tManDefinition definition{gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = height;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  long id = 0;
  Check(KVS_CreateManikin(name.c_str(), &definition, &params, &id), "creating " + name);
  return id;
}

t3DPoint Coords(long man, const char* name) {
  long id = -1;
  t3DPoint p{};
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), std::string("finding ") + name);
  Check(KVS_GetBodyPointCoords(man, id, &p), std::string("reading ") + name);
  return p;
}

// Fixed-point text of a value: what the tables and the README quote.
std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return std::string(text) == "-0" || std::string(text) == "-0.0" ? text + 1 : text;
}

// The seat reference point of the database: the hip point "PHPT".
const char kSeatPoint[] = "PHPT";
// The hand point of the model's target rule.
const char kHandPoint[] = "PMSR";
// The points held while the posture is computed: hip point and feet.
const char* const kHeld[] = {"PHPT", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};

// The reach targets in the mockup frame (origin the seat reference point,
// x forward, y to the manikin's left, z up), mm: ahead and low, ahead and
// high, to the right.
const struct {
  const char* name;
  t3DPoint at;
} kTargets[] = {{"T1", {400, -250, 350}}, {"T2", {450, -300, 650}}, {"T3", {200, -500, 400}}};

const double kFrameDuration = 0.04;  // 25 frames a second

// Duration of a hand movement over d mm, s.
double Duration(double d) { return 0.00068 * d + 0.289; }

// Minimum-jerk share of the way at the time share t.
double MinimumJerk(double t) { return t * t * t * (10.0 + t * (-15.0 + 6.0 * t)); }

struct Posture {
  std::vector<long> ids;
  std::vector<std::array<double, 3>> angles;
};

Posture ReadPosture(long man) {
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  Posture p;
  for (int i = 0; i < list.joints.count; ++i) {
    p.ids.push_back(list.joints.ids[i]);
    p.angles.push_back(
        {list.joints.angles[i][0], list.joints.angles[i][1], list.joints.angles[i][2]});
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return p;
}

// Sets the posture and puts the seat reference point back on the origin.
void SetPosture(long man, const Posture& p) {
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  const bool same = list.joints.count == static_cast<long>(p.ids.size()) &&
                    std::equal(p.ids.begin(), p.ids.end(), list.joints.ids);
  if (!same) {
    DestroyListObjectCont(&list, LT_JOINTS);
    throw std::runtime_error("the joint list changed between postures");
  }
  for (int i = 0; i < list.joints.count; ++i) {
    for (int k = 0; k < 3; ++k) list.joints.angles[i][k] = p.angles[i][k];
  }
  const long r = KVS_SetJointAngles(man, &list.joints, 0, nullptr);
  DestroyListObjectCont(&list, LT_JOINTS);
  Check(r, "setting the joint angles");
  long seat = 0;
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, kSeatPoint, &seat), "finding the seat point");
  const t3DPoint origin{0, 0, 0};
  Check(KVS_TranslateManikin(man, AM_ABSOLUTE, &origin, seat), "placing the manikin");
}

// The seated measuring posture with the seat reference point on the origin.
void StartPosture(long man, const fs::path& runtime) {
  Check(KVS_LoadDataSet(man, (runtime / "data/anthropometry/sitting.posture").c_str(), DST_POSTURE),
        "loading the seated measuring posture");
  long seat = 0;
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, kSeatPoint, &seat), "finding the seat point");
  const t3DPoint origin{0, 0, 0};
  Check(KVS_TranslateManikin(man, AM_ABSOLUTE, &origin, seat), "placing the manikin");
}

const double kRadian = 0.017453292519943295;  // a degree in radians

// The turn (degrees) of a joint between the angles a and b (degrees): the
// angle of the rotation that takes the one joint frame to the other.  The
// joints turn about z, then y, then x; the hip centre "GHZ" about x, y, z.
double TurnAngle(const std::string& joint, const std::array<double, 3>& a,
                 const std::array<double, 3>& b) {
  using M = std::array<std::array<double, 3>, 3>;
  auto multiply = [](const M& l, const M& r) {
    M m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) m[i][j] += l[i][k] * r[k][j];
    return m;
  };
  auto axis = [](int k, double degrees) {
    const double t = degrees * kRadian, c = std::cos(t), s = std::sin(t);
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    M m{};
    m[k][k] = 1;
    m[u][u] = c;
    m[u][v] = -s;
    m[v][u] = s;
    m[v][v] = c;
    return m;
  };
  auto frame = [&](const std::array<double, 3>& e) {
    return joint == "GHZ" ? multiply(multiply(axis(0, e[0]), axis(1, e[1])), axis(2, e[2]))
                          : multiply(multiply(axis(2, e[2]), axis(1, e[1])), axis(0, e[0]));
  };
  const M ra = frame(a), rb = frame(b);
  double trace = 0;  // of ra^T rb
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) trace += ra[i][j] * rb[i][j];
  return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0)) / kRadian;
}

// How far the posture b lies from a: the sum of its joints' turns.
double Turn(long man, const Posture& a, const Posture& b) {
  if (a.ids != b.ids) throw std::runtime_error("the joint list changed between postures");
  double sum = 0;
  for (std::size_t i = 0; i < a.ids.size(); ++i) {
    char* name = nullptr;
    Check(KVS_MapId2Name(man, MPM_JOINT, a.ids[i], OF_GENERIC, &name), "naming a joint");
    const std::string joint = name;
    kvsFreeString(&name);
    sum += TurnAngle(joint, a.angles[i], b.angles[i]);
  }
  return sum;
}

// The joints that take part in a reach of the right hand: the spine and the
// right arm (the installation's joint groups SPINE and RIGHT_ARM).  Every
// other joint, the pelvis and the fingers keep their start angles.
std::set<std::string> ReachJoints(long man) {
  const std::set<std::string> joints = AC_ExpandJointGroups(man, {"SPINE", "RIGHT_ARM"});
  if (joints.size() < 8)
    throw std::runtime_error("the joint groups SPINE and RIGHT_ARM are missing");
  return joints;
}

std::string JointName(long man, long id) {
  char* name = nullptr;
  Check(KVS_MapId2Name(man, MPM_JOINT, id, OF_GENERIC, &name), "naming a joint");
  const std::string joint = name;
  kvsFreeString(&name);
  return joint;
}

// Fixes every joint of the manikin outside `free` at its current angles and
// the pelvis in its place and turn.
void HoldAllBut(long man, const std::set<std::string>& free) {
  const Posture current = ReadPosture(man);
  for (long id : current.ids) {
    const std::string joint = JointName(man, id);
    if (free.count(joint)) continue;
    t3DDof dofs{};
    Check(KVS_GetJointAngleLimits(man, id, &dofs), "reading the limits of " + joint);
    if (!dofs.dofExists[0] && !dofs.dofExists[1] && !dofs.dofExists[2]) continue;
    long restriction = 0;
    const long r = KVS_DefineJointFixRestri(man, id, RESTR_ACTIVE, "", &restriction);
    // The start body part's joint has no fixation of its own: the pelvis
    // restriction below holds it.
    if (r == KVSERR_INVALID_JOINT_ID) continue;
    Check(r, "holding " + joint);
  }
  tPelvisDOFs pelvis{{JF_FIXED, JF_FIXED, JF_FIXED}, {JF_FIXED, JF_FIXED, JF_FIXED}};
  long ids[2] = {0, 0};
  Check(KVS_SetPelvisDOFs(man, &pelvis, "", ids), "holding the pelvis");
}

// The posture predicted from the manikin's current one with the points
// `held` at their places, the joints outside `free` at their current
// angles, and the hand point at the target.
void Predict(long man, const std::vector<t3DPoint>& held, const std::set<std::string>& free,
             const t3DPoint& target) {
  long restriction = 0;
  for (std::size_t i = 0; i < held.size(); ++i) {
    Check(
        KVS_DefineFixRestri(man, kHeld[i], held[i].x, held[i].y, held[i].z, 0, "", 0, &restriction),
        std::string("holding ") + kHeld[i]);
  }
  HoldAllBut(man, free);
  Check(KVS_DefineFixRestri(man, kHandPoint, target.x, target.y, target.z, 0, "", 0, &restriction),
        "the hand's target");
  tAnimParam options{};
  options.forceMode = FB_DISABLED;
  options.selfPenetration = RESTR_INACTIVE;
  options.comfortOpt = COMFORT_OPT_ON;
  options.prepositionMode = PS_PREPOSITION_OFF;
  options.animType = AT_LINK_CHAIN;
  options.animState = AS_START;
  options.logMode = LOG_OFF;
  options.startPointMode = SPF_GRID_SEARCH;
  long diagnostic = 0;
  Check(KVS_Animate(man, &options, &diagnostic), "computing the reach posture");
  options.animState = AS_END;
  Check(KVS_Animate(man, &options, &diagnostic), "ending the posture computation");
  Check(KVS_DelAllRestrictions(man), "deleting the restrictions");
}

double Distance(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The largest distance of the points from the straight line through the
// first and the last.
double SidewaysDeviation(const std::vector<t3DPoint>& path) {
  const t3DPoint& a = path.front();
  const t3DPoint& b = path.back();
  const double chord = Distance(a, b);
  double largest = 0;
  for (const t3DPoint& p : path) {
    const double u[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const double along =
        chord > 0 ? (u[0] * (b.x - a.x) + u[1] * (b.y - a.y) + u[2] * (b.z - a.z)) / chord : 0;
    const double squared = u[0] * u[0] + u[1] * u[1] + u[2] * u[2] - along * along;
    largest = std::max(largest, std::sqrt(std::max(0.0, squared)));
  }
  return largest;
}

// The reach posture from the manikin's current (start) posture, with the
// hip point and the feet held where they are, only the joints `free` moving
// and the hand point at the target: of the postures predicted through 1, 2,
// 4 and 8 equal steps along the hand's straight path (each step's
// prediction starting from the last), the one nearest the start (the
// smallest sum of the joints' turns).  The prediction is a local
// optimisation, and straight from the seated posture it can land the
// shoulder in a pose turned half round from the start's (the clavicle and
// upper arm by 140-170 degrees for a target to the side), which the motion
// would sweep the arm through; the steps keep it on the start's side.
Posture ReachPosture(long man, const t3DPoint& target, const std::set<std::string>& free) {
  std::vector<t3DPoint> held;
  for (const char* name : kHeld) held.push_back(Coords(man, name));
  const Posture start = ReadPosture(man);
  const t3DPoint hand = Coords(man, kHandPoint);
  Posture best;
  double nearest = 0;
  for (int steps : {1, 2, 4, 8}) {
    SetPosture(man, start);
    for (int k = 1; k <= steps; ++k) {
      const double s = k / static_cast<double>(steps);
      Predict(man, held, free,
              {hand.x + s * (target.x - hand.x), hand.y + s * (target.y - hand.y),
               hand.z + s * (target.z - hand.z)});
    }
    const Posture p = ReadPosture(man);
    const double turn = Turn(man, start, p);
    if (best.ids.empty() || turn < nearest) {
      best = p;
      nearest = turn;
    }
  }
  SetPosture(man, best);
  return best;
}

// The hand point of the posture, the seat reference point on the origin.
t3DPoint HandOf(long man, const Posture& p) {
  SetPosture(man, p);
  return Coords(man, kHandPoint);
}

// The degrees of freedom that bring the hand onto its straight line: those
// of the right arm's joints, with their limits.
struct Dof {
  std::size_t joint;
  int axis;
  double lower, upper;
};

std::vector<Dof> ArmDofs(long man, const Posture& p) {
  const std::set<std::string> arm = AC_ExpandJointGroups(man, {"RIGHT_ARM"});
  std::vector<Dof> dofs;
  for (std::size_t i = 0; i < p.ids.size(); ++i) {
    if (!arm.count(JointName(man, p.ids[i]))) continue;
    t3DDof limits{};
    Check(KVS_GetJointAngleLimits(man, p.ids[i], &limits), "reading the arm's limits");
    for (int k = 0; k < 3; ++k)
      if (limits.dofExists[k] && limits.dofMovable[k])
        dofs.push_back({i, k, limits.dofLimits[k][0], limits.dofLimits[k][1]});
  }
  if (dofs.size() < 3) throw std::runtime_error("the right arm has too few degrees of freedom");
  return dofs;
}

// The posture nearest to p (the smallest change of the arm's angles, damped
// least squares on the hand point's differences) that puts the hand point
// on `place`, within the arm's limits.  A degree of freedom held at its
// limit loses its share of every step, so the rest of the arm closes the
// gap over more iterations (the shoulder girdle at its elevation limit took
// about 50 to put the hand within 0.01 mm).
Posture OntoPlace(long man, Posture p, const std::vector<Dof>& dofs, const t3DPoint& place) {
  const double step = 0.01;    // degrees, of the difference quotients
  const double damping = 1.0;  // (mm per degree) squared
  for (int iteration = 0; iteration < 200; ++iteration) {
    const t3DPoint h = HandOf(man, p);
    const double e[3] = {place.x - h.x, place.y - h.y, place.z - h.z};
    if (std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) < 0.01) break;
    std::vector<std::array<double, 3>> jacobian;
    for (const Dof& d : dofs) {
      Posture q = p;
      double& angle = q.angles[d.joint][d.axis];
      const double sign = angle + step > d.upper ? -1.0 : 1.0;
      angle += sign * step;
      const t3DPoint g = HandOf(man, q);
      jacobian.push_back(
          {sign * (g.x - h.x) / step, sign * (g.y - h.y) / step, sign * (g.z - h.z) / step});
    }
    // (J J^T + damping I) y = e, then the change J^T y.
    double a[3][3] = {{damping, 0, 0}, {0, damping, 0}, {0, 0, damping}};
    for (const auto& c : jacobian)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] += c[i] * c[j];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    double y[3];
    for (int k = 0; k < 3; ++k) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == k ? e[i] : a[i][j];
      y[k] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
             det;
    }
    for (std::size_t n = 0; n < dofs.size(); ++n) {
      const auto& c = jacobian[n];
      double& angle = p.angles[dofs[n].joint][dofs[n].axis];
      angle =
          std::clamp(angle + c[0] * y[0] + c[1] * y[1] + c[2] * y[2], dofs[n].lower, dofs[n].upper);
    }
  }
  return p;
}

// The largest sideways deviation of a shipped hand path, as a share of its
// chord.  Reaching hand paths are nearly straight (Morasso 1981; Flash and
// Hogan 1985).
const double kLargestDeviation = 0.10;

// The frames of a reach from the start posture to the end posture, frame k
// (0-based) at the time share t = k / (frames - 1) and the minimum-jerk
// share s = 10t^3 - 15t^4 + 6t^5 (Flash and Hogan 1985): every angle of the
// spine and the right arm goes the share s of the way from start to end,
// every other joint keeps its start angles, and then the right arm's angles
// change as little as puts the hand point on the straight line from its
// start to its end, the share s of the way along it: the hand's straight
// minimum-jerk path of Flash and Hogan.  Each frame's change starts from
// the last frame's, fading towards the end posture, so that the arm stays
// on one side of its redundancy.  std::runtime_error when the path still
// leaves the line by more than kLargestDeviation of its length.
std::vector<Posture> ReachFrames(long man, const Posture& start, const Posture& end, int frames,
                                 const std::set<std::string>& free) {
  std::vector<bool> moves;
  for (long id : start.ids) moves.push_back(free.count(JointName(man, id)) > 0);
  const std::vector<Dof> dofs = ArmDofs(man, start);
  const t3DPoint a = HandOf(man, start), b = HandOf(man, end);
  std::vector<Posture> postures;
  std::vector<t3DPoint> path;
  std::vector<double> carried(dofs.size(), 0.0);
  double previous = 0.0;
  for (int k = 0; k < frames; ++k) {
    const double s = MinimumJerk(k / (frames - 1.0));
    Posture p = start;
    for (std::size_t i = 0; i < p.ids.size(); ++i)
      if (moves[i])
        for (int n = 0; n < 3; ++n)
          p.angles[i][n] = start.angles[i][n] + s * (end.angles[i][n] - start.angles[i][n]);
    if (k > 0 && k < frames - 1) {
      const Posture interpolated = p;
      // The last frame's change, fading to none at the end posture.
      const double fade = (1.0 - s) / (1.0 - previous);
      for (std::size_t n = 0; n < dofs.size(); ++n)
        p.angles[dofs[n].joint][dofs[n].axis] =
            std::clamp(p.angles[dofs[n].joint][dofs[n].axis] + fade * carried[n], dofs[n].lower,
                       dofs[n].upper);
      p = OntoPlace(man, p, dofs,
                    {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)});
      for (std::size_t n = 0; n < dofs.size(); ++n)
        carried[n] = p.angles[dofs[n].joint][dofs[n].axis] -
                     interpolated.angles[dofs[n].joint][dofs[n].axis];
    }
    path.push_back(HandOf(man, p));
    postures.push_back(p);
    previous = s;
  }
  const double chord = Distance(path.front(), path.back());
  const double deviation = SidewaysDeviation(path);
  if (deviation > kLargestDeviation * chord)
    throw std::runtime_error("the hand path leaves its straight line by " + Fixed(deviation, 1) +
                             " mm, more than " + Fixed(100 * kLargestDeviation, 0) + " % of " +
                             Fixed(chord, 1) + " mm");
  return postures;
}

// The hand point's path of a written motion file, each frame's joint angles
// read from the file itself and posed on the manikin (the trial's own
// subject) with the seat reference point on the origin.
std::vector<t3DPoint> PosedPath(long man, const fs::path& motion) {
  const std::string text = korvel_tools::ReadText(motion);
  const std::regex joint_re("<JointInfo Name=\"(\\w+)\"([^/]*)/>");
  const std::regex angle_re("([xyz])=\"([^\"]+)\"");
  const Posture now = ReadPosture(man);
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < now.ids.size(); ++i) index[JointName(man, now.ids[i])] = i;
  std::vector<t3DPoint> path;
  for (std::size_t at = text.find("<KeyFrame "); at != std::string::npos;
       at = text.find("<KeyFrame ", at + 1)) {
    const std::size_t end = text.find("</KeyFrame>", at);
    if (end == std::string::npos) throw std::runtime_error("a key frame without its end");
    const std::string body = text.substr(at, end - at);
    Posture p = now;
    for (auto j = std::sregex_iterator(body.begin(), body.end(), joint_re);
         j != std::sregex_iterator(); ++j) {
      const auto found = index.find((*j)[1]);
      if (found == index.end()) throw std::runtime_error("a joint the subject lacks");
      const std::string attributes = (*j)[2];
      for (auto v = std::sregex_iterator(attributes.begin(), attributes.end(), angle_re);
           v != std::sregex_iterator(); ++v)
        p.angles[found->second][(*v)[1].str()[0] - 'x'] = std::stod((*v)[2]);
    }
    path.push_back(HandOf(man, p));
  }
  SetPosture(man, now);
  if (path.size() < 2) throw std::runtime_error("a motion of fewer than two frames");
  return path;
}

// The motion-recorder writer stamps the file with the user, the clock and
// the system; the installation's files carry fixed values, so that a
// regeneration gives the same bytes.
void FixFileInfo(const fs::path& motion) {
  std::string text = korvel_tools::ReadText(motion);
  const std::pair<const char*, const char*> fixed[] = {{"<Author Name=\"", "korvel"},
                                                       {"<Date Date=\"", "12/29/2026, 15:00"},
                                                       {"<System System=\"", "Linux"}};
  for (const auto& f : fixed) {
    const std::size_t at = text.find(f.first);
    if (at == std::string::npos)
      throw std::runtime_error("no file information in " + motion.string());
    const std::size_t begin = at + std::strlen(f.first);
    const std::size_t end = text.find('"', begin);
    if (end == std::string::npos)
      throw std::runtime_error("bad file information in " + motion.string());
    text.replace(begin, end - begin, f.second);
  }
  korvel_tools::WriteText(motion, text);
}

// Records the postures (2 or more) as key frames START ... END and writes
// them with their key-frame table.
void WriteMotion(long man, const std::vector<Posture>& postures, const fs::path& motion,
                 const fs::path& keys) {
  const int frames = static_cast<int>(postures.size());
  Check(TW_InitInBetweening(man), "starting the in-betweening");
  Check(TW_DeleteAllKeyFrames(man), "emptying the in-betweening");
  for (const Posture& p : postures) {
    SetPosture(man, p);
    Check(TW_DefineKeyFrame(man, -1, 0), "defining a key frame");
  }
  Check(TW_SetKeyFrameName(man, 1, "START"), "naming START");
  Check(TW_SetKeyFrameName(man, frames, "END"), "naming END");
  Check(TW_SetTimeInformation(man, 0.0, kFrameDuration, 1), "setting the time line");
  Check(TW_SaveKeyFrames(man, motion.c_str(), 1), "writing " + motion.filename().string());
  FixFileInfo(motion);
  TW_DeleteAllKeyFrames(man);
  TW_DeInitInBetweening(man);
  TW_ClearMapContainer(man);
  korvel_tools::WriteText(
      keys, "KeyFrameName,KeyFrameNumber\nSTART,1\nEND," + std::to_string(frames) + "\n");
}

// Frames of a movement of the duration: one per frame time from 0 up to the
// last frame time not before its end.
int Frames(double duration) {
  return static_cast<int>(std::ceil(duration / kFrameDuration - 1e-9)) + 1;
}

void WriteDatabase(const fs::path& runtime) {
  const fs::path reach = runtime / "dbbmotsim/database/reach";
  fs::create_directories(reach);
  std::ostringstream subjects, trials, neutral;
  subjects << "Subject,Gender,BodyHeight,SittingHeight\n";
  trials << "Trial,Subject,TargetX,TargetY,TargetZ,Path,MotionFile,KeyFrameFile\n";
  neutral << "Trial,Subject,Path,MotionFile,KeyFrameFile\n";
  const struct {
    const char* id;
    const char* name;
    long gender;
    const char* text;
    long height;
  } people[] = {{"M05", "Man", GENDER_MAN, "MALE", TH_VERY_SHORT_BODY_HEIGHT},
                {"M50", "Man", GENDER_MAN, "MALE", TH_MEDIUM_BODY_HEIGHT},
                {"M95", "Man", GENDER_MAN, "MALE", TH_VERY_TALL_BODY_HEIGHT},
                {"W05", "Woman", GENDER_WOMAN, "FEMALE", TH_VERY_SHORT_BODY_HEIGHT},
                {"W50", "Woman", GENDER_WOMAN, "FEMALE", TH_MEDIUM_BODY_HEIGHT},
                {"W95", "Woman", GENDER_WOMAN, "FEMALE", TH_VERY_TALL_BODY_HEIGHT}};
  for (const auto& s : people) {
    const long man = Create(s.id, s.gender, s.height);
    Check(KVS_SetActiveManikin(man), "activating the manikin");
    // The options of a new manikin: average seat, 50th percentile
    // flexibility, the car driver's posture model, no pre-adjustment.
    Check(KVS_SetSeat(man, 20927), "setting the seat");
    Check(KVS_SetFlexibilityPercentile(man, 3), "setting the flexibility");
    Check(KVS_SetPostureModel(man, PM_CAR), "setting the posture model");
    Check(KVS_SetPreAdjustmentPosture(man, ""), "clearing the pre-adjustment posture");
    Check(KVS_SetPreAdjustmentPoint(man, ""), "clearing the pre-adjustment point");
    double height = 0, sitting = 0;
    Check(AC_GetBodyMeasure(man, "BODY_HEIGHT", height), "reading the body height");
    Check(AC_GetBodyMeasure(man, "SITTING_HEIGHT", sitting), "reading the sitting height");
    subjects << s.id << "," << s.text << "," << Fixed(height, 1) << "," << Fixed(sitting, 1)
             << "\n";
    const fs::path folder = reach / s.id;
    fs::create_directories(folder);
    StartPosture(man, runtime);
    const Posture start = ReadPosture(man);
    const t3DPoint hand = Coords(man, kHandPoint);
    const std::set<std::string> free = ReachJoints(man);
    for (const auto& t : kTargets) {
      StartPosture(man, runtime);
      const double d = Distance(hand, t.at);
      const Posture end = ReachPosture(man, t.at, free);
      const std::vector<Posture> frames = ReachFrames(man, start, end, Frames(Duration(d)), free);
      const t3DPoint reached = Coords(man, kHandPoint);
      const std::string trial = std::string(s.id) + "_" + t.name;
      // What the README's table quotes: the hand's path and how near the
      // last frame brings the hand to the target.
      std::cout << trial << " path " << Fixed(d, 1) << " mm, " << frames.size() << " frames, hand "
                << Fixed(Distance(reached, t.at), 1) << " mm from the target\n";
      if (Distance(reached, t.at) > 0.1)
        throw std::runtime_error(trial + ": the reach ends " + Fixed(Distance(reached, t.at), 1) +
                                 " mm from its target");
      WriteMotion(man, frames, folder / (trial + ".xml"), folder / (trial + "_keys.csv"));
      // The check of what ships: the written frames posed on this subject.
      const std::vector<t3DPoint> posed = PosedPath(man, folder / (trial + ".xml"));
      const double chord = Distance(posed.front(), posed.back());
      const double deviation = SidewaysDeviation(posed);
      std::cout << trial << " written frames posed on " << s.id << ": hand "
                << Fixed(Distance(posed.back(), t.at), 3) << " mm from the target, "
                << Fixed(deviation, 4) << " mm off its chord of " << Fixed(chord, 1) << " mm ("
                << Fixed(100 * deviation / chord, 4) << " %)\n";
      if (deviation > kLargestDeviation * chord || Distance(posed.back(), t.at) > 0.1)
        throw std::runtime_error(trial + ": the written motion leaves its chord by " +
                                 Fixed(deviation, 1) + " mm or ends " +
                                 Fixed(Distance(posed.back(), t.at), 1) + " mm from its target");
      trials << trial << "," << s.id << "," << Fixed(t.at.x, 0) << "," << Fixed(t.at.y, 0) << ","
             << Fixed(t.at.z, 0) << "," << s.id << "," << trial << ".xml," << trial
             << "_keys.csv\n";
    }
    const std::string trial = std::string("N_") + s.id;
    WriteMotion(man, std::vector<Posture>(Frames(Duration(0.0)), start), folder / (trial + ".xml"),
                folder / (trial + "_keys.csv"));
    neutral << trial << "," << s.id << "," << s.id << "," << trial << ".xml," << trial
            << "_keys.csv\n";
    Check(KVS_DeleteManikin(man), "deleting the manikin");
  }
  korvel_tools::WriteText(reach / "subjects.csv", subjects.str());
  korvel_tools::WriteText(reach / "trials.csv", trials.str());
  korvel_tools::WriteText(reach / "N_trials.csv", neutral.str());
}

// The reference skin points: the skin points a synthetic recording holds or
// follows (the soles at heel and ball, held on the floor; the grasp point
// of the right hand) of the standard body wearing "Pelko", active and named
// by what they mark; every other skin point inactive, without a name.
const struct {
  const char* point;
  const char* name;
} kReferenceSkinPoints[] = {{"FUR_3_6", "HEEL_R"},
                            {"FUL_3_6", "HEEL_L"},
                            {"FBR_0_9", "BALL_R"},
                            {"FBL_0_9", "BALL_L"},
                            {"RG1R_0_6", "GRASP_R"},
                            // The body points of the motion solver interface:
                            // neighbours of the points above on the same heels
                            // and sole, and the two palms' grasp points (a skin
                            // point carries one name).
                            {"FUL_3_5", "LEFTHEEL"},
                            {"FUR_3_5", "RIGHTHEEL"},
                            {"FBL_0_5", "LEFTPEDAL"},
                            {"RG1L_0_6", "LCENTERGRASPING"},
                            {"RG1R_1_6", "RCENTERGRASPING"}};

void WriteSkinPoints(const fs::path& runtime, const fs::path& temp) {
  const fs::path out = runtime / "dbbmotsim/manikin_data/skin_points";
  fs::create_directories(out);
  const struct {
    const char* name;
    long gender;
    const char* file;
  } bodies[] = {{"Man", GENDER_MAN, "ManPelko.bpt"}, {"Woman", GENDER_WOMAN, "WomanPelko.bpt"}};
  for (const auto& b : bodies) {
    const long man = Create(b.name, b.gender, TH_MEDIUM_BODY_HEIGHT);
    Check(KVS_AttachShoes(man, "Pelko"), "putting on the shoe Pelko");
    char empty[1] = "";
    Check(KVS_ChgSkinPointNames(man, SPAM_ALL, SPO_DELETE, empty, empty), "resetting the names");
    Check(KVS_SetSkinPointState(man, SPAM_ALL, "", SPS_INACTIVE), "switching the skin points off");
    for (const auto& p : kReferenceSkinPoints) {
      Check(KVS_SetSkinPointState(man, SPAM_SPECIFIED, p.point, SPS_ACTIVE),
            std::string("activating ") + p.point);
      std::string point = p.point, name = p.name;
      Check(KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_SET, &point[0], &name[0]),
            std::string("naming ") + p.point);
    }
    korvel_tools::SaveDataSetPlain(man, temp, out / b.file, DST_SKINPOINTS);
    Check(KVS_DeleteManikin(man), "deleting the manikin");
  }
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(argc, argv, "korvel_motion_db",
                                         [&](const fs::path& runtime) {
                                           korvel_tools::PrivateDir temp("korvel-motion-db");
                                           korvel_tools::UseRunCipher();
                                           Check(KVS_Init(), "opening the kernel");
                                           WriteDatabase(runtime);
                                           WriteSkinPoints(runtime, temp.path());
                                           Check(KVS_End(), "closing the kernel");
                                         });
}
