// Writes the key-frame files of the autonomous manikin's posture
// transitions (autonomsystem/Keys/): for each of the fourteen transitions
// and the two walking end steps a master file and the key frame of the
// posture it ends in, and a stored
// posture for every posture they reach with the last-defined-postures list;
// last the stored sitting posture, where the autonomous manikin's own
// sit-down of the standard Man ends (see `SitDown`).
//
// Each key posture is computed once by the kernel's posture computation on
// the standard Man: from his measuring posture, with the points that carry
// the posture (heels, toe joints, knees, hip joints, the lumbar joint for
// the pelvis' tilt) held at stated places relative to where his feet stand
// (see `computed` below and runtime/autonomsystem/README.md).  The legs
// take the computed angles; spine, head and arms keep the standing ones.
// Stored postures and key frames list every joint but the root and the
// fingers, so that each fixes the whole posture.
//
// Usage: korvel_autonom_keyframes --runtime DIR
// Needs DIR/autonomsystem/refpoints.Naked (scripts/data/make_autonom) and,
// as every program of the support library, KORVEL_ROOT.  The
// computed placements go to standard output.  Exit 0 on success, 2 on a
// usage error, 1 on any other failure.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "misc/autonom/AcvSitDown.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

namespace {

void Check(long result, const std::string& what) {
  if (result != KVSERR_OK) throw std::runtime_error(what + " failed: " + std::to_string(result));
}

long Create() {
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  long id = 0;
  Check(KVS_CreateManikin("Man", &definition, &params, &id), "creating the manikin");
  return id;
}

struct V {
  double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
double Length(V a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

V Coords(long man, const std::string& name) {
  long id = -1;
  t3DPoint p{};
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, name.c_str(), &id), "finding " + name);
  Check(KVS_GetBodyPointCoords(man, id, &p), "reading " + name);
  return {p.x, p.y, p.z};
}

std::string Point(char side, const char* part) {
  return std::string("AUTONOM_RP_") + (side == 'L' ? "LEFT_" : "RIGHT_") + part;
}

// The skin point of the sole under the heel; the toe joint over the ball of
// the foot.
std::string Heel(char side) { return side == 'L' ? "FUL_3_6" : "FUR_3_6"; }
std::string Ball(char side) { return side == 'L' ? "GFBL" : "GFBR"; }

// The frame of the standing feet: the floor under the heels, forward from
// the heels to the balls of the feet, left across; the origin between the
// heels on the floor.
struct Feet {
  V origin, forward, left;
  V at(double ahead, double across, double up) const {
    return origin + ahead * forward + across * left + V{0, 0, up};
  }
};

Feet StandingFeet(long man) {
  const V hl = Coords(man, Heel('L')), hr = Coords(man, Heel('R'));
  const V bl = Coords(man, Ball('L')), br = Coords(man, Ball('R'));
  Feet f;
  f.origin = 0.5 * (hl + hr);
  f.origin.z = std::min(hl.z, hr.z);
  V d = 0.5 * ((bl - hl) + (br - hr));
  d.z = 0;
  f.forward = (1.0 / Length(d)) * d;
  f.left = {-f.forward.y, f.forward.x, 0};
  return f;
}

// One held point: a body point and its place in the feet's frame (mm ahead,
// to the left, above the floor).
struct Held {
  std::string point;
  double ahead, across, up;
};

// The posture as the joint angles of every joint but the root and the
// fingers, in the kernel's order.
struct Angles {
  std::vector<std::string> names;
  std::vector<V> values;
};

bool IsFinger(const std::string& n) {
  return n.size() == 4 && std::strchr("DZMRK", n[1]) != nullptr && n[2] >= '1' && n[2] <= '3';
}

bool IsLeg(const std::string& n) {
  static const char* const kLegs[] = {"GHUL", "GHUR", "GKNL", "GKNR", "GSPL", "GSPR"};
  for (const char* l : kLegs)
    if (n == l) return true;
  return false;
}

Angles ReadAngles(long man) {
  Angles a;
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  for (int i = 0; i < list.joints.count; ++i) {
    char* name = nullptr;
    Check(KVS_MapId2Name(man, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), "naming a joint");
    const std::string n = name;
    kvsFreeString(&name);
    if (n == "GHZ" || IsFinger(n)) continue;
    a.names.push_back(n);
    a.values.push_back(
        {list.joints.angles[i][0], list.joints.angles[i][1], list.joints.angles[i][2]});
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return a;
}

// Angles as a key-frame file; near-zero values are written as 0 so that
// the text does not depend on the sign of a rounding error.  The ankles'
// third angle is written less `ankle` (the activities count key-frame
// ankles from standing; stored postures are absolute, ankle 0).
std::string KeyFrameText(const Angles& a, const char* posture, double time_index,
                         double ankle = 0.0) {
  char line[512];
  std::snprintf(line, sizeof line,
                "!VHMOT 1\nTIME_INDEX %g %s\nPOSITION 0 0 0\nORIENTATION 0 0 0\n", time_index,
                posture);
  std::string text = line;
  auto clean = [](double v) {
    const double r = std::round(v * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r;
  };
  for (std::size_t i = 0; i < a.names.size(); ++i) {
    const bool is_ankle = a.names[i] == "GSPL" || a.names[i] == "GSPR";
    std::snprintf(line, sizeof line, "LINK_ID %s\nANGLE %.4f %.4f %.4f\nPRIORITY MEDIUM\n",
                  a.names[i].c_str(), clean(a.values[i].x), clean(a.values[i].y),
                  clean(a.values[i].z - (is_ankle ? ankle : 0.0)));
    text += line;
  }
  return text;
}

// The finger joints of one hand ('L', 'R') or of both ('B') as they stand.
Angles HandAngles(long man, char side) {
  Angles a;
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  for (int i = 0; i < list.joints.count; ++i) {
    char* name = nullptr;
    Check(KVS_MapId2Name(man, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), "naming a joint");
    const std::string n = name;
    kvsFreeString(&name);
    if (!IsFinger(n) || (side != 'B' && n[3] != side)) continue;
    a.names.push_back(n);
    a.values.push_back(
        {list.joints.angles[i][0], list.joints.angles[i][1], list.joints.angles[i][2]});
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  return a;
}

void StandingPosture(long man, const fs::path& runtime) {
  Check(KVS_LoadDataSet(man, (runtime / "data/measure_postures/ManMeasurePosture.pos").c_str(),
                        DST_POSTURE),
        "loading the measuring posture");
}

// Sets the joints of the list to its angles.
void SetAngles(long man, const Angles& a) {
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  for (int i = 0; i < list.joints.count; ++i) {
    char* name = nullptr;
    Check(KVS_MapId2Name(man, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), "naming a joint");
    for (std::size_t k = 0; k < a.names.size(); ++k)
      if (a.names[k] == name) {
        list.joints.angles[i][0] = a.values[k].x;
        list.joints.angles[i][1] = a.values[k].y;
        list.joints.angles[i][2] = a.values[k].z;
      }
    kvsFreeString(&name);
  }
  const long r = KVS_SetJointAngles(man, &list.joints, 0, nullptr);
  DestroyListObjectCont(&list, LT_JOINTS);
  Check(r, "setting the joint angles");
}

// The largest distance of a held point from its place.
double Miss(long man, const Feet& feet, const std::vector<Held>& held) {
  double miss = 0;
  for (const Held& h : held)
    miss = std::max(miss, Length(Coords(man, h.point) - feet.at(h.ahead, h.across, h.up)));
  return miss;
}

// The posture the kernel computes with the points held.
void Compute(long man, const Feet& feet, const std::vector<Held>& held) {
  long restriction = 0;
  for (const Held& h : held) {
    const V at = feet.at(h.ahead, h.across, h.up);
    Check(KVS_DefineFixRestri(man, h.point.c_str(), at.x, at.y, at.z, 0, "", 0, &restriction),
          "holding " + h.point);
  }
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
  Check(KVS_Animate(man, &options, &diagnostic), "computing the posture");
  options.animState = AS_END;
  Check(KVS_Animate(man, &options, &diagnostic), "ending the posture computation");
  Check(KVS_DelAllRestrictions(man), "deleting the restrictions");
}

// The postures the transitions reach, with the file of their stored
// posture.
struct Posture {
  const char* keyword;
  const char* file;
};
const Posture kEasyStanding{"EASY_STANDING", "EasyStanding.key"};
const Posture kHalfKneeling{"HALF_KNEELING", "HalfKneeling.key"};
const Posture kKneeling{"KNEELING", "Kneeling.key"};
const Posture kSquatting{"SQUATING", "Squating.key"};
const Posture kSittingOnFloor{"SITTING_ON_FLOOR", "SitOnFloor.key"};
const Posture kLyingOnBack{"LYING_ON_BACK", "LyingOnBack.key"};
const Posture kStanding{"STANDING", "Standing.key"};
const Posture kSitting{"SITTING", "Sitting.key"};

// The fourteen transitions: directory and master file under Keys/ (the
// activity's own), the class's standard duration (ms) and the posture the
// transition ends in.
const struct {
  const char* directory;
  const char* master;
  const char* key;
  int duration;
  const Posture* end;
} kTransitions[] = {
    {"Standing", "MasterAttentionFile.vhs", "Attention.key", 500, &kEasyStanding},
    {"Standing", "MasterStandingFile.vhs", "Standing.key", 500, &kStanding},
    {"HalfKneeling/Down", "MasterHalfKneelDownFile.vhs", "HalfKneelDown.key", 2000, &kHalfKneeling},
    {"HalfKneeling/Up", "MasterHalfKneelUpFile.vhs", "HalfKneelUp.key", 2000, &kStanding},
    {"Kneeling/KneelDownFromHK", "MasterKneelDownFromHKFile.vhs", "KneelDownFromHK.key", 2000,
     &kKneeling},
    {"Kneeling/KneelDownFromSQ", "MasterKneelDownFromSQFile.vhs", "KneelDownFromSQ.key", 1500,
     &kKneeling},
    {"Kneeling/KneelUpToHK", "MasterKneelUpToHKFile.vhs", "KneelUpToHK.key", 2000, &kHalfKneeling},
    {"Kneeling/KneelUpToSQ", "MasterKneelUpToSQFile.vhs", "KneelUpToSQ.key", 2000, &kSquatting},
    {"Laying/Down", "MasterLayOnBackDownFile.vhs", "LayOnBackDown.key", 2000, &kLyingOnBack},
    {"Laying/Up", "MasterLayOnBackUpFile.vhs", "LayOnBackUp.key", 2000, &kSittingOnFloor},
    {"SitOnFloor/Down", "MasterSitOnFloorDownFile.vhs", "SitOnFloorDown.key", 2000,
     &kSittingOnFloor},
    {"SitOnFloor/Up", "MasterSitOnFloorUpFile.vhs", "SitOnFloorUp.key", 2000, &kSquatting},
    {"Squating/Down", "MasterSquatDownFile.vhs", "SquatDown.key", 2000, &kSquatting},
    {"Squating/Up", "MasterSquatUpFile.vhs", "SquatUp.key", 2000, &kStanding},
    // The end steps of walking, which also close turns, stairs and ladders:
    // the standing posture.
    {"Walking/End/Left", "MasterWalkingEndLeftFile.vhs", "WalkingEndLeft.key", 500, &kStanding},
    {"Walking/End/Right", "MasterWalkingEndRightFile.vhs", "WalkingEndRight.key", 500, &kStanding},
};

// The stored sitting posture: where the autonomous manikin's own sit-down
// of the standing Man ends on a seat at the height of his lower leg and
// foot (his thighs level, his shanks upright): the H-point above the
// ankles' midpoint moved back by the thigh length, the feet where they
// stand.  Needs the stored postures' list written.
Angles SitDown(long man, const fs::path& runtime) {
  const fs::path data = runtime / "autonomsystem";
  CAutonomObjectManager objects;
  auto* ani = new CObjectAnimationManager;  // the object manager's
  objects.setPathName(data.string() + "/");
  objects.setObjAniManager(ani);
  if (ani->init(&objects, (data / "Keys/LastDefinedPostures.txt").string(),
                (data / "Null.posture").string(),
                (data / "hypermobility.flex").string()) != ED_TRUE ||
      ani->initManikin(man, (data / "refpoints.Naked").string()) != ED_OK)
    throw std::runtime_error("setting up the animation manager");
  double lower_leg = 0, foot = 0, thigh = 0;
  if (ani->getKorvelLeftLowerLegLength(lower_leg) != ED_OK ||
      ani->getKorvelLeftFootHeight(foot) != ED_OK || ani->getKorvelLeftThighLength(thigh) != ED_OK)
    throw std::runtime_error("measuring the legs");
  CVector3D heel, ball, left, right;
  ani->getKorvelRefPointPos("AUTONOM_RP_RIGHT_HEEL", heel);
  ani->getKorvelRefPointPos("AUTONOM_RP_RIGHT_BOF", ball);
  ani->getKorvelRefPointPos("AUTONOM_RP_LEFT_ANKLE_JOINT", left);
  ani->getKorvelRefPointPos("AUTONOM_RP_RIGHT_ANKLE_JOINT", right);
  CVector3D ahead = ball - heel;
  ahead.z = 0;
  ahead.normalize();
  CVector3D seat = (left + right) * 0.5 - ahead * thigh;
  seat.z = heel.z + lower_leg + foot;
  CFootStep step;
  step.heel = heel;
  step.ball = ball;
  step.left = false;
  CObjectTimeManager time;
  auto* sit = new CAcvSitDown(nullptr);
  sit->setTargetFootStep(step);
  sit->setPelvisPos(seat);
  sit->useHPointPosition(true);
  CVHTime t;
  sit->setStartIndex(t);
  if (sit->init(ani, &time) != ED_TRUE) throw std::runtime_error("starting the sit-down");
  ani->addActivity(sit);
  for (int ms = 0; !ani->getActivityVec().empty(); ms += 100) {
    if (ms > 10000) throw std::runtime_error("the sit-down did not end");
    t.set(ms, 0, 0, 0);
    ani->update(t, false);
  }
  CVector3D h;
  ani->getKorvelHPointPos(h);
  std::printf("SITTING: H-point %.1f mm from the seat at %.1f mm\n", (h - seat).length(),
              seat.z - heel.z);
  return ReadAngles(man);
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(
      argc, argv, "korvel_autonom_keyframes", [&](const fs::path& runtime) {
        const fs::path keys = runtime / "autonomsystem" / "Keys";
        korvel_tools::UseRunCipher();
        Check(KVS_Init(), "opening the kernel");
        const long man = Create();
        Check(KVS_SetActiveManikin(man), "activating the manikin");
        Check(KVS_LoadDataSet(man, (runtime / "autonomsystem/refpoints.Naked").c_str(),
                              DST_REFPOINTS),
              "loading the limb points");
        StandingPosture(man, runtime);
        const Feet feet = StandingFeet(man);
        // Measures of the standing Man that place the postures (mm).
        auto in_feet = [&](const V& p) {
          const V d = p - feet.origin;
          return V{d.x * feet.forward.x + d.y * feet.forward.y,
                   d.x * feet.left.x + d.y * feet.left.y, d.z};
        };
        const V hip = in_feet(Coords(man, Point('L', "HIP_JOINT")));
        const V heel = in_feet(Coords(man, Heel('L')));
        const V ball = in_feet(Coords(man, Ball('L')));
        const V ankle = in_feet(Coords(man, Point('L', "ANKLE_JOINT")));
        // The lumbar joint above the hip joints carries the pelvis' tilt.
        const V lumbar = in_feet(Coords(man, "GLL")) - V{hip.x, 0, hip.z};
        const double thigh =
            Length(Coords(man, Point('L', "HIP_JOINT")) - Coords(man, Point('L', "KNEE_JOINT")));
        const double shank =
            Length(Coords(man, Point('L', "KNEE_JOINT")) - Coords(man, Point('L', "ANKLE_JOINT")));
        std::printf(
            "standing Man (mm): thigh %.1f, shank %.1f; ahead of the heels and to the "
            "left of their middle: heel %.1f %.1f, toe joint %.1f %.1f (%.1f above), ankle %.1f "
            "%.1f "
            "(%.1f above the floor), hip joint %.1f %.1f (%.1f above), lumbar joint "
            "%.1f ahead of the hip joints and %.1f above\n",
            thigh, shank, heel.x, heel.y, ball.x, ball.y, ball.z, ankle.x, ankle.y, ankle.z, hip.x,
            hip.y, hip.z, lumbar.x, lumbar.z);
        // Places (mm ahead of the standing heels, to the left, above the
        // floor); each point on both sides, mirrored.
        const double knee_up = 60.0;  // the knee joint of a knee on the floor
        auto both = [](const std::string& left, const std::string& right, double ahead,
                       double across, double up) {
          return std::vector<Held>{{left, ahead, across, up}, {right, ahead, -across, up}};
        };
        auto joint = [&](const char* part, double ahead, double across, double up) {
          return both(Point('L', part), Point('R', part), ahead, across, up);
        };
        auto join = [](std::vector<std::vector<Held>> parts) {
          std::vector<Held> all;
          for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
          return all;
        };
        // Both feet flat, moved ahead and apart from where they stand.
        auto feet_at = [&](double ahead, double apart) {
          return join({both(Heel('L'), Heel('R'), heel.x + ahead, heel.y + apart, 0),
                       both(Ball('L'), Ball('R'), ball.x + ahead, ball.y + apart, ball.z)});
        };
        const double heel_to_ankle = ankle.x - heel.x;
        // The lumbar joint of a pelvis whose hip joints are at (ahead, up),
        // tilted forward by the angle (degrees) from its standing tilt.
        auto tilted = [&](double ahead, double up, double degrees) {
          const double a = degrees * M_PI / 180;
          return Held{"GLL", ahead + lumbar.x * std::cos(a) + lumbar.z * std::sin(a), lumbar.y,
                      up - lumbar.x * std::sin(a) + lumbar.z * std::cos(a)};
        };
        // Squatting, heels flat: the shank 40 degrees forward of the
        // vertical, the thigh level behind the knee.
        const double sq_knee_ahead = ankle.x + shank * std::sin(15 * M_PI / 180);
        const double sq_knee_up = ankle.z + shank * std::cos(15 * M_PI / 180);
        // Kneeling upright: the thigh upright over the knee, the ball of the
        // foot (toes tucked) on the floor behind it, its toe joint as high as
        // standing, a shank and 40 mm from the knee joint.
        const double kneel_hip_up = knee_up + thigh;
        const double kneel_ball =
            -std::sqrt(std::pow(shank + 40.0, 2) - std::pow(knee_up - ball.z, 2));
        // Half kneeling on the right knee: the left shank upright, its foot
        // flat a thigh ahead of the hip joints.
        const double hk_ahead = thigh - heel_to_ankle - heel.x;
        // Sitting on the floor: the hip joints 100 mm above it, the knees at
        // 120 degrees, the feet flat in front.
        const double sit_up = 100.0;
        const double knee_angle = (180 - 120) * M_PI / 180;
        const double reach =
            std::sqrt(thigh * thigh + shank * shank - 2 * thigh * shank * std::cos(knee_angle));
        const double sit_ahead =
            std::sqrt(reach * reach - std::pow(ankle.z - sit_up, 2)) - heel_to_ankle - heel.x;
        const struct {
          const Posture* posture;
          std::vector<Held> held;
        } computed[] = {
            // At ease: the feet 50 mm further apart, the hips 10 mm lower.
            {&kEasyStanding, join({feet_at(0, 50), joint("HIP_JOINT", hip.x, hip.y, hip.z - 10)})},
            // The pelvis tilted 10 degrees forward.
            {&kSquatting, join({feet_at(0, 0),
                                joint("HIP_JOINT", sq_knee_ahead - thigh, hip.y, sq_knee_up),
                                {tilted(sq_knee_ahead - thigh, sq_knee_up, 10)}})},
            {&kHalfKneeling, join({{{Heel('L'), heel.x + hk_ahead, heel.y, 0},
                                    {Ball('L'), ball.x + hk_ahead, ball.y, ball.z},
                                    {Point('R', "KNEE_JOINT"), 0, -hip.y, knee_up},
                                    {Ball('R'), kneel_ball, -ball.y, ball.z}},
                                   joint("HIP_JOINT", 0, hip.y, kneel_hip_up)})},
            {&kKneeling, join({joint("KNEE_JOINT", 0, hip.y, knee_up),
                               both(Ball('L'), Ball('R'), kneel_ball, ball.y, ball.z),
                               joint("HIP_JOINT", 0, hip.y, kneel_hip_up)})},
            // The pelvis tilted 20 degrees back.
            {&kSittingOnFloor, join({feet_at(sit_ahead, 0),
                                     joint("HIP_JOINT", 0, hip.y, sit_up),
                                     {tilted(0, sit_up, -20)}})},
            // Lying on the back with the knees up: as sitting, the pelvis
            // tilted back a quarter turn.
            {&kLyingOnBack, join({feet_at(sit_ahead, 0),
                                  joint("HIP_JOINT", 0, hip.y, sit_up),
                                  {tilted(0, sit_up, -90)}})},
        };
        // The computed postures keep the standing angles of the spine, the
        // head and the arms: only the legs (with the pelvis they carry) are
        // placed.
        std::vector<std::pair<const Posture*, Angles>> postures;
        postures.push_back({&kStanding, ReadAngles(man)});
        // The ankle of the standing Man, from which key frames count.
        double standing_ankle = 0.0;
        for (std::size_t i = 0; i < postures.front().second.names.size(); ++i)
          if (postures.front().second.names[i] == "GSPL")
            standing_ankle = postures.front().second.values[i].z;
        for (const auto& c : computed) {
          StandingPosture(man, runtime);
          Compute(man, feet, c.held);
          const Angles legs = ReadAngles(man);
          Angles a = postures.front().second;
          for (std::size_t i = 0; i < a.names.size(); ++i)
            if (IsLeg(a.names[i])) a.values[i] = legs.values[i];
          SetAngles(man, a);
          std::printf("%s: held points within %.1f mm\n", c.posture->keyword,
                      Miss(man, feet, c.held));
          postures.push_back({c.posture, a});
        }
        auto angles = [&](const Posture* p) -> const Angles& {
          for (const auto& q : postures)
            if (q.first == p) return q.second;
          throw std::runtime_error(std::string("no posture ") + p->keyword);
        };
        for (const auto& t : kTransitions) {
          const fs::path dir = keys / t.directory;
          fs::create_directories(dir);
          char master[512];
          std::snprintf(master, sizeof master,
                        "#AcvKeyFrameFile 1\nSTD_DURATION %d\nKEY_FRAME_FILE %s\n", t.duration,
                        t.key);
          korvel_tools::WriteText(dir / t.master, master);
          korvel_tools::WriteText(dir / t.key,
                                  KeyFrameText(angles(t.end), t.end->keyword, 1.0, standing_ankle));
        }
        std::string list = "MasterPostureFiles\nPostureStart\nPosture STANDING Standing.key\n";
        for (const auto& p : postures) {
          if (p.first == &kStanding) continue;  // the full measuring posture, make_autonom's
          korvel_tools::WriteText(keys / p.first->file,
                                  KeyFrameText(p.second, p.first->keyword, 0));
          list += std::string("Posture ") + p.first->keyword + " " + p.first->file + "\n";
        }
        korvel_tools::WriteText(keys / "LastDefinedPostures.txt", list);
        StandingPosture(man, runtime);
        const Angles sitting = SitDown(man, runtime);
        korvel_tools::WriteText(keys / kSitting.file, KeyFrameText(sitting, kSitting.keyword, 0));
        list += std::string("Posture ") + kSitting.keyword + " " + kSitting.file + "\n";
        korvel_tools::WriteText(keys / "LastDefinedPostures.txt", list);
        // The hand shapes of pushing a button and of opening the hand: the
        // fingers of the measuring posture until a published pointing hand
        // is installed (README).
        StandingPosture(man, runtime);
        for (const auto& h : {std::make_pair('L', "Left"), std::make_pair('R', "Right"),
                              std::make_pair('B', "Both")}) {
          const fs::path dir = keys / "HandPos" / h.second;
          fs::create_directories(dir);
          const Angles fingers = HandAngles(man, h.first);
          for (const char* shape : {"PushButton", "Release"}) {
            const std::string key = std::string(shape) + ".key";
            korvel_tools::WriteText(dir / (std::string("Master") + shape + "File.vhs"),
                                    "#AcvKeyFrameFile 1\nSTD_DURATION 0\nKEY_FRAME_FILE " + key +
                                        "\n");
            korvel_tools::WriteText(dir / key, KeyFrameText(fingers, "AFTER_HAND_POSITION", 1.0));
          }
        }
        Check(KVS_End(), "closing the kernel");
      });
}
