// Writes the run-time data of the autonomous manikin (autonomsystem/): the
// zero postures, the posture limits, the reference-point data sets of the
// limbs and the key frame of the standing posture, all from the standard
// Man and Woman of the installation, through the kernel's flat interface.
// The other key frames and the last-defined-postures list are written by
// korvel_autonom_keyframes.
//
// Usage: korvel_autonom_data --runtime DIR --ball-of-foot MAN WOMAN
//                            --foot-breadth MAN WOMAN
// The ball-of-foot lengths and foot breadths (mm) place the balls of the
// feet and their outside points.  Writes DIR/autonomsystem/.  Exit 0 on
// success, 2 on a usage error, 1 on any other failure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <random>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

namespace {

// The autonomous manikin's steps bend the ankle beyond the installed range
// of the standard Man.  Walking holds the swinging foot at 0.2 of a step
// 36.61 degrees past standing (90 degrees); climbing a ladder down stands
// on an ankle 53 degrees past it; climbing up, the moving foot lands flat
// on the next rung under a hip that the standing leg's end angles (ankle
// 34 degrees past standing, knee 54, hip 34) hold almost above that rung,
// so its ankle bends furthest (ClimbingAnkle).  Clamped short of these,
// the foot lands tilted, the next step stands on it and keeps the tilt,
// and the error grows step by step until the manikin topples off its path
// or its rungs.  The ankles' flexion limit is raised to the largest of
// these angles; every other limit stays as installed.
void WidenAnkles(const fs::path& file, double degrees) {
  const double widest = degrees * M_PI / 180.0;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) throw std::runtime_error("reading " + file.string());
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  for (const char* dof : {"Name=\"GSPL-z\"", "Name=\"GSPR-z\""}) {
    const size_t at = text.find(dof);
    const size_t line = at == std::string::npos ? at : text.rfind('<', at);
    const size_t upper = line == std::string::npos ? line : text.find("Upper=\"", line);
    const size_t close = upper == std::string::npos ? upper : text.find('"', upper + 7);
    if (close == std::string::npos || close > text.find('>', line))
      throw std::runtime_error(std::string("no ankle limit ") + dof + " in " + file.string());
    const double installed = std::strtod(text.c_str() + upper + 7, nullptr);
    if (installed >= widest) continue;
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", widest);
    text.replace(upper + 7, close - (upper + 7), value);
  }
  std::FILE* o = std::fopen(file.c_str(), "wb");
  const bool written = o != nullptr && std::fwrite(text.data(), 1, text.size(), o) == text.size();
  if (o == nullptr || std::fclose(o) != 0 || !written)
    throw std::runtime_error("writing " + file.string());
}

// The ankle angle (degrees, 90 standing) of a foot set flat on the next
// rung of a ladder while the other foot stands on its rung in the
// ladder-up step's end angles, in the plane of the climb.  The ladder leans
// as the OSHA rules for portable ladders set it, its foot out a quarter of
// its working length (29 CFR 1926.1053(b)(5)(i)), with its rungs as far
// apart as they allow, 14 inches (1926.1053(a)(3)(i)).  The knee bends
// forward.
double ClimbingAnkle(double thigh, double shank) {
  const double rad = M_PI / 180.0, lean = std::asin(0.25), rung = 14 * 25.4;
  // The hip over the standing ankle: the shank 34 degrees forward, the
  // thigh 54 degrees back from it.
  const double hx = shank * std::sin(34 * rad) + thigh * std::sin(-20 * rad);
  const double hz = shank * std::cos(34 * rad) + thigh * std::cos(-20 * rad);
  // From the moving ankle, one rung up along the ladder, to the hip.
  const double dx = hx - rung * std::sin(lean), dz = hz - rung * std::cos(lean);
  const double d = std::hypot(dx, dz);
  const double c = (shank * shank + d * d - thigh * thigh) / (2 * shank * d);
  if (!(d < thigh + shank) || !(c >= -1 && c <= 1))
    throw std::runtime_error("the next rung is out of the leg's reach");
  return 90.0 + (std::atan2(dx, dz) + std::acos(c)) / rad;
}

void Check(long result, const std::string& what) {
  if (result != KVSERR_OK) throw std::runtime_error(what + " failed: " + std::to_string(result));
}

long Create(const char* name, long gender) {
  tManDefinition definition{gender, MODEL_M0597};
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
  Check(KVS_CreateManikin(name, &definition, &params, &id), "creating the manikin");
  return id;
}

// Every joint angle 0 (as far as the limits let it).
void ZeroPosture(long man) {
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  for (int i = 0; i < list.joints.count; ++i)
    list.joints.angles[i][0] = list.joints.angles[i][1] = list.joints.angles[i][2] = 0.0;
  const long r = KVS_SetJointAngles(man, &list.joints, 0, nullptr);
  DestroyListObjectCont(&list, LT_JOINTS);
  Check(r, "setting the zero posture");
}

double Distance(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

t3DPoint Coords(long man, const char* name) {
  long id = -1;
  t3DPoint p{};
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), std::string("finding ") + name);
  Check(KVS_GetBodyPointCoords(man, id, &p), std::string("reading ") + name);
  return p;
}

void OnPoint(long man, const char* point, const std::string& name) {
  long id = 0, state = 0;
  std::vector<char> n(name.begin(), name.end());
  n.push_back('\0');
  Check(KVS_CreateBPRefPoint(man, point, n.data(), &id, &state), "creating " + name);
}

void OnElement(long man, long element, t3DPoint at, const std::string& name) {
  long id = 0, state = 0;
  std::vector<char> n(name.begin(), name.end());
  n.push_back('\0');
  Check(KVS_CreateRefPoint(man, FM_NO_FORCE, MPM_ELEMENT, element, &at, n.data(), 1, &id, &state),
        "creating " + name);
}

// The limb points of both sides, placed in the measuring posture: the
// joint points ride on their joints whatever the posture, the foot points
// on the foot, so the heel and the balls must be placed with the foot flat
// on the floor (in the zero posture the foot points down along the shank).
void LimbPoints(long man, const fs::path& measure_posture, double ball_of_foot,
                double foot_breadth) {
  Check(KVS_LoadDataSet(man, measure_posture.c_str(), DST_POSTURE),
        "loading the measuring posture");
  tListObject tamber{};
  Check(KVS_CalcTamberReferencePoints(man, &tamber.tamberRefPoints), "the Tamber points");
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const std::string prefix = std::string("AUTONOM_RP_") + (left ? "LEFT_" : "RIGHT_");
    const char s = left ? 'L' : 'R';
    const struct {
      const char* part;
      std::string joint;
    } joints[] = {{"HIP_JOINT", std::string("GHU") + s},
                  {"KNEE_JOINT", std::string("GKN") + s},
                  {"ANKLE_JOINT", std::string("GSP") + s},
                  {"SHOULDER_JOINT", std::string("GS") + s},
                  {"HAND_JOINT", std::string("GHA") + s}};
    for (const auto& j : joints) OnPoint(man, j.joint.c_str(), prefix + j.part);
    // The heel: the Tamber point Pternion of the side.
    const std::string pternion = std::string("Pternion") + s;
    const tTamberRefPoint* heel = nullptr;
    for (int i = 0; i < tamber.tamberRefPoints.count; ++i)
      if (pternion == tamber.tamberRefPoints.points[i].name)
        heel = &tamber.tamberRefPoints.points[i];
    if (heel == nullptr) throw std::runtime_error("no " + pternion);
    OnElement(man, heel->elementId, heel->coords, prefix + "HEEL");
    // Along the foot (towards the toe joint, level) by the ball-of-foot
    // length, and across it by half the foot breadth.
    const t3DPoint toe = Coords(man, (std::string("GFB") + s).c_str());
    double dx = toe.x - heel->coords.x, dy = toe.y - heel->coords.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0.0) throw std::runtime_error("no foot direction");
    dx /= length;
    dy /= length;
    const t3DPoint ball = {heel->coords.x + ball_of_foot * dx, heel->coords.y + ball_of_foot * dy,
                           heel->coords.z};
    const double h = foot_breadth / 2;
    // (0, 0, 1) x d points to the left of the foot.
    const t3DPoint outer_left = {ball.x - h * dy, ball.y + h * dx, ball.z};
    const t3DPoint outer_right = {ball.x + h * dy, ball.y - h * dx, ball.z};
    OnElement(man, heel->elementId, ball, prefix + "BOF");
    OnElement(man, heel->elementId, outer_left, prefix + "BOF_LEFT_OUTSIDE");
    OnElement(man, heel->elementId, outer_right, prefix + "BOF_RIGHT_OUTSIDE");
  }
  DestroyListObjectCont(&tamber, LT_TAMBER_REFPOINTS);
}

// A key frame of the manikin's joint angles at time 0, placed at the
// origin, every joint of middle priority.
void WriteKeyFrame(long man, const fs::path& path) {
  std::string text = "!VHMOT 1\nTIME_INDEX 0 STANDING\nPOSITION 0 0 0\nORIENTATION 0 0 0\n";
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  char line[512];
  for (int i = 0; i < list.joints.count; ++i) {
    char* name = nullptr;
    Check(KVS_MapId2Name(man, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), "naming a joint");
    if (std::strcmp(name, "GHZ") != 0) {
      std::snprintf(line, sizeof line, "LINK_ID %s\nANGLE %.17g %.17g %.17g\nPRIORITY MEDIUM\n",
                    name, list.joints.angles[i][0], list.joints.angles[i][1],
                    list.joints.angles[i][2]);
      text += line;
    }
    kvsFreeString(&name);
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  korvel_tools::WriteText(path, text);
}

double Number(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v > 0))
    throw std::runtime_error("bad length " + std::string(text));
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  // --ball-of-foot MAN WOMAN --foot-breadth MAN WOMAN follow the runtime.
  if (argc != 9 || std::strcmp(argv[3], "--ball-of-foot") != 0 ||
      std::strcmp(argv[6], "--foot-breadth") != 0) {
    std::fprintf(stderr,
                 "usage: korvel_autonom_data --runtime DIR --ball-of-foot MAN WOMAN "
                 "--foot-breadth MAN WOMAN\n");
    return 2;
  }
  const double ball[2] = {Number(argv[4]), Number(argv[5])};
  const double breadth[2] = {Number(argv[7]), Number(argv[8])};
  return korvel_tools::RunOnInstallation(
      3, argv, "korvel_autonom_data", [&](const fs::path& runtime) {
        const fs::path out = runtime / "autonomsystem";
        fs::create_directories(out / "Keys");
        korvel_tools::PrivateDir temp("korvel-autonom-data");
        korvel_tools::UseRunCipher();
        Check(KVS_Init(), "opening the kernel");
        const struct {
          const char* name;
          long gender;
          const char* refpoints[2];
          const char* null_posture;
          const char* measure_posture;  // for the standing key frame
          const char* measuring;        // for the limb points
        } bodies[] = {{"Man",
                       GENDER_MAN,
                       {"refpoints.Naked", "refpoints.Standard"},
                       "Null.posture",
                       "ManMeasurePosture.pos",
                       "ManMeasurePosture.pos"},
                      {"Woman",
                       GENDER_WOMAN,
                       {"refpoints.Standard.Female", nullptr},
                       "Null.posture.Female.Pelko",
                       nullptr,
                       "WomanMeasurePosture.pos"}};
        for (int b = 0; b < 2; ++b) {
          const long man = Create(bodies[b].name, bodies[b].gender);
          ZeroPosture(man);
          korvel_tools::SaveDataSetPlain(man, temp.path(), out / bodies[b].null_posture,
                                         DST_POSTURE);
          if (b == 0) {
            korvel_tools::SaveDataSetPlain(man, temp.path(), out / "hypermobility.flex", 20012);
            const double thigh = Distance(Coords(man, "GHUL"), Coords(man, "GKNL"));
            const double shank = Distance(Coords(man, "GKNL"), Coords(man, "GSPL"));
            const double climbing = ClimbingAnkle(thigh, shank);
            std::printf("ankle limit: walking %.2f, ladder down %.2f, ladder up %.2f degrees\n",
                        90.0 + 36.61, 90.0 + 53.0, climbing);
            WidenAnkles(out / "hypermobility.flex",
                        std::max({90.0 + 36.61, 90.0 + 53.0, climbing}));
          }
          LimbPoints(man, runtime / "data/measure_postures" / bodies[b].measuring, ball[b],
                     breadth[b]);
          for (const char* file : bodies[b].refpoints)
            if (file != nullptr)
              korvel_tools::SaveDataSetPlain(man, temp.path(), out / file, DST_REFPOINTS);
          if (bodies[b].measure_posture != nullptr) {
            Check(KVS_LoadDataSet(
                      man, (runtime / "data/measure_postures" / bodies[b].measure_posture).c_str(),
                      DST_POSTURE),
                  "loading the measuring posture");
            WriteKeyFrame(man, out / "Keys" / "Standing.key");
          }
        }
        Check(KVS_End(), "closing the kernel");
      });
}
