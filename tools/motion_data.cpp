// Writes the run-time data of the motion windows:
// - MotionInfo: the car entry analysis' entry path, synthetic (no recorded
//   entry paths are at hand): four body points of the standard Man, the hip
//   point "PHPT", the head-neck joint "GKH" and the heels "FUR_3_6" and
//   "FUL_3_6", in 20 samples at the times 0 to 19 from standing beside the
//   seat (the standing measuring posture, hip point 650 mm to the left of
//   the seat's and 100 mm behind it, soles 150 mm below the seated soles)
//   to sitting (the seated measuring posture, hip point on the origin, the
//   seat of the example study).  Every point follows the minimum-jerk
//   profile 10s^3 - 15s^4 + 6s^5 between its two positions; the heels are
//   lifted by 100 sin(pi s) mm over the sill and the head lowered by
//   120 sin(pi s) mm under the roof.
// - the motion library's skin-point data sets
//   (motion_simulation/Man_MOTION.skinpoints, Woman_..., Child_...) from the
// installation's standard bodies (medium body height, medium waist and
// torso, USA typology), through the kernel's flat interface and its
// data-set writer.  Six skin points are named, every other one is inactive
// and without a name:
//   RFOOTCENTER, LFOOTCENTER  the sole's centre: the sole point (within
//       5 mm of the foot's lowest skin point) nearest to the centroid of
//       the sole points of foot and toes;
//   RHEEL, LHEEL  the rearmost sole point along the foot (from the centroid
//       of the foot's skin points towards that of the toes');
//   RHANDCENTER, LHANDCENTER  the palm's centre: the skin point of the hand
//       that lies furthest towards the palm, less its distance along the
//       hand's length from the hand's centroid.  The palm side is where the
//       middle finger's tip goes when the hand closes into the firm mitten
//       grip.
// The choice of points is this installation's (the standing posture of a
// new manikin).
//
// Usage: korvel_motion_data --runtime DIR
// Exit 0 on success, 2 on a usage error, 1 on any other failure.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

namespace {

void Check(long result, const std::string& what) {
  if (result != KVSERR_OK) throw std::runtime_error(what + " failed: " + std::to_string(result));
}

struct V {
  double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Unit(V a) {
  const double l = std::sqrt(Dot(a, a));
  if (!(l > 0)) throw std::runtime_error("a degenerate direction");
  return (1.0 / l) * a;
}

struct SkinPoint {
  std::string name, element;
  V world;
};

std::vector<SkinPoint> SkinPoints(long man) {
  tListObject list{};
  Check(KVS_GetSkinPoints(man, &list.idPoints), "listing the skin points");
  std::vector<SkinPoint> out;
  for (int i = 0; i < list.idPoints.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(man, MPM_SKINPOINT, list.idPoints.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        !name)
      continue;
    SkinPoint p;
    p.name = name;
    kvsFreeString(&name);
    p.element = p.name.substr(0, p.name.find('_'));
    const t3DPoint& w = list.idPoints.points[i];
    p.world = {w.x, w.y, w.z};
    out.push_back(p);
  }
  DestroyListObjectCont(&list, LT_POINTS_AND_IDS);
  return out;
}

std::vector<const SkinPoint*> Of(const std::vector<SkinPoint>& skin, const std::string& element) {
  std::vector<const SkinPoint*> out;
  for (const SkinPoint& p : skin)
    if (p.element == element) out.push_back(&p);
  if (out.empty()) throw std::runtime_error("no skin points on " + element);
  return out;
}

V Centroid(const std::vector<const SkinPoint*>& points) {
  V c;
  for (const SkinPoint* p : points) c = c + p->world;
  return (1.0 / points.size()) * c;
}

// The sole centre and the heel of the foot "FU<side>" with the toes "FB<side>".
void Foot(const std::vector<SkinPoint>& skin, char side, std::string* centre, std::string* heel) {
  const auto foot = Of(skin, std::string("FU") + side);
  const auto toes = Of(skin, std::string("FB") + side);
  std::vector<const SkinPoint*> all = foot;
  all.insert(all.end(), toes.begin(), toes.end());
  double lowest = all.front()->world.z;
  for (const SkinPoint* p : all) lowest = std::min(lowest, p->world.z);
  std::vector<const SkinPoint*> sole;
  for (const SkinPoint* p : all)
    if (p->world.z <= lowest + 5.0) sole.push_back(p);
  const V c = Centroid(sole);
  V along = Centroid(toes) - Centroid(foot);
  along.z = 0;
  along = Unit(along);
  const SkinPoint* best = nullptr;
  const SkinPoint* rear = nullptr;
  for (const SkinPoint* p : sole) {
    const V d = p->world - c;
    if (!best || Dot(d, d) < Dot(best->world - c, best->world - c)) best = p;
    if (!rear || Dot(p->world, along) < Dot(rear->world, along)) rear = p;
  }
  *centre = best->name;
  *heel = rear->name;
}

// The palm centre of the hand "HA<side>"; `grasped` are the skin points with
// the hand closed into the firm mitten grip.
std::string Palm(const std::vector<SkinPoint>& skin, const std::vector<SkinPoint>& grasped,
                 char side) {
  const auto hand = Of(skin, std::string("HA") + side);
  const V c = Centroid(hand);
  const V length = Unit(Centroid(Of(skin, std::string("MG1") + side)) - c);
  V palm = Centroid(Of(grasped, std::string("MG3") + side)) - c;
  palm = Unit(palm - Dot(palm, length) * length);
  const SkinPoint* best = nullptr;
  double bestScore = 0;
  for (const SkinPoint* p : hand) {
    const V d = p->world - c;
    const double score = Dot(d, palm) - std::fabs(Dot(d, length));
    if (!best || score > bestScore) best = p, bestScore = score;
  }
  return best->name;
}

long Create(const char* name, long gender) {
  tManDefinition definition{gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = gender == GENDER_CHILD ? AGE_CHILD : AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  long id = 0;
  Check(KVS_CreateManikin(name, &definition, &params, &id), std::string("creating ") + name);
  return id;
}

void WriteSkinPoints(const fs::path& runtime, const fs::path& temp) {
  const fs::path out = runtime / "motion_simulation";
  fs::create_directories(out);
  const struct {
    const char* name;
    long gender;
  } bodies[] = {{"Man", GENDER_MAN}, {"Woman", GENDER_WOMAN}, {"Child", GENDER_CHILD}};
  for (const auto& b : bodies) {
    const long man = Create(b.name, b.gender);
    const std::vector<SkinPoint> skin = SkinPoints(man);
    Check(KVS_SetGraspingMode2(man, HT_RIGHT, GRIP_MITTEN_LIKE_FIRMLY), "closing the right hand");
    Check(KVS_SetGraspingMode2(man, HT_LEFT, GRIP_MITTEN_LIKE_FIRMLY), "closing the left hand");
    const std::vector<SkinPoint> grasped = SkinPoints(man);
    std::string points[6][2] = {{"", "RFOOTCENTER"}, {"", "LFOOTCENTER"}, {"", "RHEEL"},
                                {"", "LHEEL"},       {"", "RHANDCENTER"}, {"", "LHANDCENTER"}};
    Foot(skin, 'R', &points[0][0], &points[2][0]);
    Foot(skin, 'L', &points[1][0], &points[3][0]);
    points[4][0] = Palm(skin, grasped, 'R');
    points[5][0] = Palm(skin, grasped, 'L');
    char empty[1] = "";
    Check(KVS_ChgSkinPointNames(man, SPAM_ALL, SPO_DELETE, empty, empty), "resetting the names");
    Check(KVS_SetSkinPointState(man, SPAM_ALL, "", SPS_INACTIVE), "switching the skin points off");
    for (auto& p : points) {
      Check(KVS_SetSkinPointState(man, SPAM_SPECIFIED, p[0].c_str(), SPS_ACTIVE),
            "activating " + p[0]);
      Check(KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_SET, &p[0][0], &p[1][0]),
            "naming " + p[0]);
    }
    korvel_tools::SaveDataSetPlain(man, temp, out / (std::string(b.name) + "_MOTION.skinpoints"),
                                   DST_SKINPOINTS);
    Check(KVS_DeleteManikin(man), "deleting the manikin");
  }
}

V Coords(long man, const char* name) {
  long id = -1;
  t3DPoint p{};
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), std::string("finding ") + name);
  Check(KVS_GetBodyPointCoords(man, id, &p), std::string("reading ") + name);
  return {p.x, p.y, p.z};
}

const char* const kEntryPoints[] = {"PHPT", "GKH", "FUR_3_6", "FUL_3_6"};
const int kSamples = 20;

// The four entry points of the standard Man in the posture of the data set
// `posture` with the hip point at `hip`.
std::vector<V> EntryPoints(long man, const fs::path& posture, V hip) {
  Check(KVS_LoadDataSet(man, posture.c_str(), DST_POSTURE), "loading " + posture.string());
  long id = -1;
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, "PHPT", &id), "finding the hip point");
  const t3DPoint at{hip.x, hip.y, hip.z};
  Check(KVS_TranslateManikin(man, AM_ABSOLUTE, &at, id), "placing the manikin");
  std::vector<V> out;
  for (const char* name : kEntryPoints) out.push_back(Coords(man, name));
  return out;
}

void WriteMotionInfo(const fs::path& runtime) {
  const long man = Create("Man", GENDER_MAN);
  const fs::path folder = runtime / "data/anthropometry";
  const std::vector<V> seated = EntryPoints(man, folder / "sitting.posture", {0, 0, 0});
  std::vector<V> standing = EntryPoints(man, folder / "standing.posture", {-100, 650, 0});
  // Standing outside, the soles are 150 mm below the seated soles.
  const double drop =
      std::min(seated[2].z, seated[3].z) - 150 - std::min(standing[2].z, standing[3].z);
  for (V& p : standing) p.z += drop;
  Check(KVS_DeleteManikin(man), "deleting the manikin");
  const double kPi = 3.14159265358979323846;
  std::string text = std::to_string(sizeof kEntryPoints / sizeof *kEntryPoints) + " " +
                     std::to_string(kSamples) + "\n";
  for (int k = 0; k < kSamples; ++k) text += std::to_string(k) + "\n";
  char line[128];
  for (std::size_t i = 0; i < sizeof kEntryPoints / sizeof *kEntryPoints; ++i) {
    text += std::string(kEntryPoints[i]) + "\n";
    for (int k = 0; k < kSamples; ++k) {
      const double s = k / (kSamples - 1.0);
      const double w = s * s * s * (10 - 15 * s + 6 * s * s);
      V p = standing[i] + w * (seated[i] - standing[i]);
      const double arc = std::sin(kPi * s);
      if (i == 1) p.z -= 120 * arc;
      if (i >= 2) p.z += 100 * arc;
      // Rounded to micrometres; "-0.000" is written as "0.000".
      auto r = [](double v) { return std::fabs(v) < 5e-4 ? 0.0 : v; };
      std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f\n", r(p.x), r(p.y), r(p.z));
      text += line;
    }
  }
  korvel_tools::WriteText(runtime / "MotionInfo", text);
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(argc, argv, "korvel_motion_data",
                                         [&](const fs::path& runtime) {
                                           korvel_tools::PrivateDir temp("korvel-motion-skin");
                                           korvel_tools::UseRunCipher();
                                           Check(KVS_Init(), "opening the kernel");
                                           WriteSkinPoints(runtime, temp.path());
                                           WriteMotionInfo(runtime);
                                           Check(KVS_End(), "closing the kernel");
                                         });
}
