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
// posture computation predicts with the hip point and the feet held and the
// hand point at the target (straight, or through the halfway target when
// that lands nearer the start posture).  Every joint angle follows the minimum-jerk
// profile 10t^3 - 15t^4 + 6t^5 (Flash and Hogan 1985) between the two
// postures over the duration 0.00068 d + 0.289 s (d the straight distance
// of the hand point from start to target, mm), 25 frames a second; every
// frame is a key frame.  The neutral motion holds the start posture for the
// duration of no hand path.  The recorded data are synthetic: see
// runtime/dbbmotsim/README.md.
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
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbbmotsim/MiscKGSFunctionality.h"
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

// Sets the posture a + s (b - a) and puts the seat reference point back on
// the origin.
void SetPosture(long man, const Posture& a, const Posture& b, double s) {
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  const bool same = list.joints.count == static_cast<long>(a.ids.size()) &&
                    std::equal(a.ids.begin(), a.ids.end(), list.joints.ids) && a.ids == b.ids;
  if (!same) {
    DestroyListObjectCont(&list, LT_JOINTS);
    throw std::runtime_error("the joint list changed between postures");
  }
  for (int i = 0; i < list.joints.count; ++i) {
    for (int k = 0; k < 3; ++k)
      list.joints.angles[i][k] = a.angles[i][k] + s * (b.angles[i][k] - a.angles[i][k]);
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

// The posture predicted from the manikin's current one with the points
// `held` at their places and the hand point at the target.
void Predict(long man, const std::vector<t3DPoint>& held, const t3DPoint& target) {
  long restriction = 0;
  for (std::size_t i = 0; i < held.size(); ++i) {
    Check(
        KVS_DefineFixRestri(man, kHeld[i], held[i].x, held[i].y, held[i].z, 0, "", 0, &restriction),
        std::string("holding ") + kHeld[i]);
  }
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

// The reach posture from the manikin's current (start) posture, with the
// hip point and the feet held where they are and the hand point at the
// target: of the posture predicted straight from the start and the one
// predicted through the halfway target (the hand first to the middle of its
// straight path), the one nearer the start.  The prediction is a local
// optimisation, and straight from the seated posture it can land the
// shoulder in a pose turned half round from the start's (the clavicle and
// upper arm by 140-170 degrees for a target to the side), which the motion
// would sweep the arm through; the halfway target keeps it on the start's
// side.
Posture ReachPosture(long man, const t3DPoint& target) {
  std::vector<t3DPoint> held;
  for (const char* name : kHeld) held.push_back(Coords(man, name));
  const Posture start = ReadPosture(man);
  const t3DPoint hand = Coords(man, kHandPoint);
  Predict(man, held, target);
  const Posture straight = ReadPosture(man);
  SetPosture(man, start, start, 0.0);
  const t3DPoint half{(hand.x + target.x) / 2, (hand.y + target.y) / 2, (hand.z + target.z) / 2};
  Predict(man, held, half);
  Predict(man, held, target);
  const Posture halfway = ReadPosture(man);
  if (Turn(man, start, halfway) < Turn(man, start, straight)) return halfway;
  SetPosture(man, straight, straight, 0.0);
  return straight;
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

// Records the motion from a to b over `frames` frames (2 or more) as key
// frames START ... END and writes it with its key-frame table.
void WriteMotion(long man, const Posture& a, const Posture& b, int frames, const fs::path& motion,
                 const fs::path& keys) {
  Check(TW_InitInBetweening(man), "starting the in-betweening");
  Check(TW_DeleteAllKeyFrames(man), "emptying the in-betweening");
  for (int k = 0; k < frames; ++k) {
    SetPosture(man, a, b, MinimumJerk(k / (frames - 1.0)));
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
    for (const auto& t : kTargets) {
      StartPosture(man, runtime);
      const Posture end = ReachPosture(man, t.at);
      const t3DPoint reached = Coords(man, kHandPoint);
      const double d = std::sqrt((reached.x - hand.x) * (reached.x - hand.x) +
                                 (reached.y - hand.y) * (reached.y - hand.y) +
                                 (reached.z - hand.z) * (reached.z - hand.z));
      const std::string trial = std::string(s.id) + "_" + t.name;
      // What the README's table quotes: the hand's path and how near the
      // predicted posture brings the hand to the target.
      const double miss = std::sqrt((reached.x - t.at.x) * (reached.x - t.at.x) +
                                    (reached.y - t.at.y) * (reached.y - t.at.y) +
                                    (reached.z - t.at.z) * (reached.z - t.at.z));
      std::cout << trial << " path " << Fixed(d, 1) << " mm, " << Frames(Duration(d))
                << " frames, hand " << Fixed(miss, 1) << " mm from the target\n";
      WriteMotion(man, start, end, Frames(Duration(d)), folder / (trial + ".xml"),
                  folder / (trial + "_keys.csv"));
      trials << trial << "," << s.id << "," << Fixed(t.at.x, 0) << "," << Fixed(t.at.y, 0) << ","
             << Fixed(t.at.z, 0) << "," << s.id << "," << trial << ".xml," << trial
             << "_keys.csv\n";
    }
    const std::string trial = std::string("N_") + s.id;
    WriteMotion(man, start, start, Frames(Duration(0.0)), folder / (trial + ".xml"),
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
