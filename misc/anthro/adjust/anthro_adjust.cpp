/*
 * Fits a manikin's body measures to the distances between tracked body parts. The trackers are
 * averaged around the frame with the widest hand spread; AdjustmentRun then scales measures of a
 * temporary manikin pass by pass until six distances between its body points settle, a pass limit
 * ends the run or the statistics refuse a list. The result is turned and moved onto the trackers
 * and copied to the person's manikin. The tracker set, the statistics tables and the settings
 * below are shared by the whole process, so trackers must be converted, assigned and averaged
 * before ANTHROADJUST_AdjustmentProcess runs.
 */
#include "misc/anthro/adjust/anthro_adjust.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/filestat.h"
#include "base/memory.h"
#include "misc/anthro/kaeutils.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/anthro/statistik_list.h"
#include "misc/autonom/proc_base.h"
#include "misc/cfg_handler.h"
#include "ngkernel/flat_interface/kvs.h"

using anthroadjust::findTrackerByBodyPart;
using anthroadjust::tAdjustDefaults;
using anthroadjust::tComponentFlags;

namespace {

// Set by readAdjustDefaults once all words of a defaults file have parsed, so it follows the file
// read last. Trace texts appear only for the value 1.
long g_trace = 0;
// While this is null, Progress reports to nobody and never cancels.
tAnthroAdjustProgress g_progress = nullptr;
// While this is empty, readAdjustDefaults falls back to defaults.dat of the runtime directory; a
// path given to that function goes before both.
std::string g_defaultsFile;

constexpr const char* kAdjustDir = "anthropometryadjust";

// Body-part pairs of the six distances (the first has one pair).
struct DistanceRow {
  const char* label;
  // With 2 the distance is the mean of both sides of the body. With 1 the second slot only repeats
  // the first and calcDistanceMeasure does not read it.
  int pairs;
  tAnthroAdjustBodyPart a[2];
  tAnthroAdjustBodyPart b[2];
};
// The row number is the distance index everywhere: in the tracker, reference, ratio and damping
// arrays, in kScaledMeasures and the label tables, and in the switches of the defaults file.
// Moving a row means moving all of them.
constexpr DistanceRow kDistances[6] = {
    {"STL (Head-Pelvis)  ", 1, {AABP_HEAD, AABP_HEAD}, {AABP_PELVIS, AABP_PELVIS}},
    {"UAL (Hand-Ellbow)  ", 2, {AABP_LEFT_HAND, AABP_RIGHT_HAND}, {AABP_LEFT_ARM, AABP_RIGHT_ARM}},
    {"GSL (Pelvis-Knee)  ", 2, {AABP_PELVIS, AABP_PELVIS}, {AABP_LEFT_LEG, AABP_RIGHT_LEG}},
    {"KNH (Knee-Foot)    ", 2, {AABP_LEFT_LEG, AABP_RIGHT_LEG}, {AABP_LEFT_FOOT, AABP_RIGHT_FOOT}},
    {"OASB(Ellbow-Ellbow)", 1, {AABP_RIGHT_ARM, AABP_RIGHT_ARM}, {AABP_LEFT_ARM, AABP_LEFT_ARM}},
    {"BEB (Knee-Knee)    ", 1, {AABP_RIGHT_LEG, AABP_RIGHT_LEG}, {AABP_LEFT_LEG, AABP_LEFT_LEG}},
};
constexpr const char* kRatioLabels[6] = {"STL ", "UAL ", "GSL ", "KNH ", "OASB", "BEB "};

// Where the measures of a distance can follow it, the passes settle within
// a few tenths of a per cent of the trackers' distance.  A distance that
// ends further off is out of their reach.
constexpr double kReachTolerance = 0.02;

// A distance that changes by less than a tenth of a relative change of its
// measures does not tell them: the kernel realises them through other
// parts of the body.  The probe changes them by 2 %.
constexpr double kProbeStep = 0.02;
constexpr double kLeastGain = 0.1;
// Below half, an error of the distance grows more than twofold in the
// measure: the trackers give it only roughly.  (The hip-to-knee distance
// follows the buttock-knee length by some 15 to 25 %: the kernel sets the
// thigh from body height, sitting height and knee height first and
// realises the rest of that length in the buttock.)
constexpr double kFaithfulGain = 0.5;

// The eight measures of the adjustment, in list order.
enum { M_STL, M_LUALHD, M_LBEB, M_LKNGSL, M_LKNHS, M_LOAL, M_LSBD, M_KPH, M_COUNT };
// Generic names for the id lookup. FindIds stores the id of name i at index i and run() addresses
// the values by the M_ constants, so this order must stay that of the enum.
constexpr const char* kMeasureNames[M_COUNT] = {"STL",   "LUALHD", "LBEB", "LKNGSL",
                                                "LKNHS", "LOAL",   "LSBD", "KPH"};
// For trace output only; no lookup uses these, so they may differ from the kernel names, as the
// one for LOAL does.
constexpr const char* kMeasureLabels[M_COUNT] = {"STL   ", "LUALHD", "LBEB  ", "LKNGSL",
                                                 "LKNHS ", "OLOAL ", "LSBD  ", "KPH   "};

// The measures each distance scales (M_COUNT ends the list).
constexpr int kScaledMeasures[6][3] = {{M_STL, M_COUNT},          {M_LUALHD, M_COUNT},
                                       {M_LKNGSL, M_COUNT},       {M_LKNHS, M_COUNT},
                                       {M_LOAL, M_LSBD, M_COUNT}, {M_LBEB, M_COUNT}};
// Trace texts in the row order of kScaledMeasures; row 4 names both of its measures.
constexpr const char* kScaledNames[6] = {"STL",   "LUALHD",        "LKNGSL",
                                         "LKNHS", "LOAL und LSBD", "LBEB"};

// Turns an exception of the path lookup into an empty string, which the callers test for. Without
// the catch it would travel out through the extern "C" entry points.
std::string RuntimeFile(const char* name) {
  try {
    return ProcBase::getRuntimeFileName(kAdjustDir, name);
  } catch (...) {
    return std::string();
  }
}

// A body-measure list of our own (counted allocations).
struct MeasureList {
  // Entry i of ids belongs to entry i of values. A list here has either the single entry KPH or
  // all eight measures in enum order.
  std::vector<long> ids;
  std::vector<double> values;
  // The result points into the two vectors and takes its count from ids, so values must be at
  // least as long. It is valid only until either vector is resized or destroyed.
  tAnthroIDList view() {
    return tAnthroIDList{static_cast<int>(ids.size()), ids.data(), values.data()};
  }
};

// Owns a list that a library call fills, so every return path frees it, including the one after a
// failed call. Don't copy an object of this type: both copies would release the same arrays.
struct KernelMeasures {
  tAnthroIDList list{};
  ~KernelMeasures() {
    // The release function takes a tagged container, so the list is put into an otherwise zeroed
    // one, and the tag says which member is to be freed.
    tListObject object{};
    object.bodyMeasIds = list;
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
  }
};

// The cancel flag is 0 before the call, so a function that leaves it alone lets the run go on.
// run() acts on the result only through advance(); its direct calls with 90 ignore it.
long Progress(long percent) {
  if (!g_progress) return 0;
  long cancel = 0;
  g_progress(percent, &cancel);
  return cancel;
}

// A component switched off becomes 0 in both points and so drops out of Length. With switches 1 0
// 1 the points (3, 7, 4) and (0, 2, 0) are 5 apart, whatever their y values.
t3DPoint Masked(t3DPoint p, const tComponentFlags& s) {
  if (!s.x) p.x = 0.0;
  if (!s.y) p.y = 0.0;
  if (!s.z) p.z = 0.0;
  return p;
}

double Length(const t3DPoint& a, const t3DPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A failed save is only printed; the adjustment goes on, as these files serve the trace alone.
void SaveTraceMeasures(long manikin, const std::string& file) {
  std::printf("Speichere Körpermaßdatensatz %s ...\n", file.c_str());
  std::printf(KVS_SaveDataSet(manikin, file.c_str(), DST_BODYMEAS) == KVSERR_OK
                  ? "fertig.\n"
                  : "fehlgeschlagen!\n");
}

// Leaves the values at 0 until RefreshMeasureValues fills them. The first name the manikin does
// not know ends the search, so a list is usable only after ANTHROADJUST_OK.
long FindIds(long manikin, MeasureList* list) {
  list->ids.assign(M_COUNT, -1);
  list->values.assign(M_COUNT, 0.0);
  for (int i = 0; i < M_COUNT; ++i) {
    // Each lookup has the kernel calculate all body measures again, so a full call costs eight
    // calculations.
    list->ids[i] = anthroadjust::findBodyMeasureId(manikin, kMeasureNames[i]);
    if (list->ids[i] < 0) return ANTHROADJUST_KERNEL_FAILED;
  }
  return ANTHROADJUST_OK;
}

// Calculates once and picks the values by id, so the order of the kernel's list does not matter.
// An id that is missing there fails the call instead of leaving an old value in place.
long RefreshMeasureValues(long manikin, MeasureList* list) {
  KernelMeasures all;
  if (KVS_CalcBodyMeasures(manikin, BMD_ALL_MEASURES, &all.list) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  for (size_t i = 0; i < list->ids.size(); ++i) {
    int k = 0;
    while (k < all.list.count && all.list.ids[k] != list->ids[i]) ++k;
    if (k == all.list.count) return ANTHROADJUST_KERNEL_FAILED;
    list->values[i] = all.list.values[k];
  }
  return ANTHROADJUST_OK;
}

// The model defaults file named by the model's configuration file: its first
// word when that names a file of the configuration directory, else the
// configuration file itself (which then holds the defaults).
long ReadModelDefaults(tModelDefaults* defaults) {
  // An unset or empty variable selects M0597. The code is put into upper case, so m0597 also leads
  // to the name KFGM0597.
  const char* env = std::getenv("KV_MODELBASE");
  std::string code = env && *env ? env : "M0597";
  // toupper is defined only for unsigned char values and EOF; the cast keeps a negative char out
  // of it.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char* kfg = nullptr;
  if (KAEutils_BuildFileName("%ANTHROKFG%", ("KFG" + code).c_str(), &kfg) != 0)
    return ANTHROADJUST_KERNEL_FAILED;
  std::string path = kfg;
  MemFreeF2(&kfg, __FILE__, __LINE__);
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return ANTHROADJUST_KERNEL_FAILED;
  char* line = nullptr;
  const int got = KAEutils_GetFileString(file, &line);
  std::fclose(file);
  std::string word;
  // Extraction skips leading blanks and stops at the next one. A blank line leaves the word empty,
  // which counts as failure below.
  if (got == 0 && line) std::istringstream(line) >> word;
  MemFreeF2(&line, __FILE__, __LINE__);
  if (got != 0 || word.empty()) return ANTHROADJUST_KERNEL_FAILED;
  // Only a plain name is looked up, never one with a path separator. If it does not name an
  // existing file that is no directory, path keeps pointing to the configuration file, which is
  // then read as the defaults.
  if (word.find('/') == std::string::npos && word.find('\\') == std::string::npos) {
    char* named = nullptr;
    if (KAEutils_BuildFileName("%ANTHROKFG%", word.c_str(), &named) == 0 && named &&
        FileExists(named) == 1 && FileIsDirectory(named) != 1)
      path = named;
    MemFreeF2(&named, __FILE__, __LINE__);
  }
  return read_defaults(path.c_str(), defaults) == 0 ? ANTHROADJUST_OK : ANTHROADJUST_KERNEL_FAILED;
}

}  // namespace

namespace anthroadjust {

long traceFlag() { return g_trace; }
void setDefaultsFile(const std::string& path) { g_defaultsFile = path; }

// Expects 27 words separated by white space: four reals, four integers, three switches for each of
// the six distances and the trace flag; later words are ignored. The caller's record is written
// only after every check has passed, so a failed read leaves it unchanged.
long readAdjustDefaults(tAdjustDefaults* d, const char* path) {
  const std::string file = path                      ? std::string(path)
                           : !g_defaultsFile.empty() ? g_defaultsFile
                                                     : RuntimeFile("defaults.dat");
  if (file.empty()) return ANTHROADJUST_KERNEL_FAILED;
  std::ifstream in(file);
  if (!in) return ANTHROADJUST_KERNEL_FAILED;
  std::vector<std::string> words;
  for (std::string w; words.size() < 27 && in >> w;) words.push_back(w);
  if (words.size() < 27) return ANTHROADJUST_KERNEL_FAILED;
  size_t next = 0;
  // The whole word must be a number, so 0.5x is refused. Infinity and NaN are refused too:
  // comparisons with NaN are false, and the limits built from these values would no longer bite.
  auto real = [&](double* v) {
    const char* s = words[next++].c_str();
    char* end = nullptr;
    *v = std::strtod(s, &end);
    return end != s && *end == '\0' && std::isfinite(*v);
  };
  // Decimal integers only: 3.0 fails because the conversion stops at the point.
  auto integer = [&](long* v) {
    const char* s = words[next++].c_str();
    char* end = nullptr;
    *v = std::strtol(s, &end, 10);
    return end != s && *end == '\0';
  };
  tAdjustDefaults r;
  // Each call takes the next word and && works from left to right, so the order of these calls is
  // the format of the file.
  bool ok = real(&r.tolerance) && real(&r.stepLimit) && real(&r.band) && real(&r.damping) &&
            integer(&r.maxPasses) && integer(&r.accelerationYear) && integer(&r.halfWidthHands) &&
            integer(&r.halfWidthOthers);
  for (int k = 0; ok && k < 6; ++k)
    ok = integer(&r.switches[k].x) && integer(&r.switches[k].y) && integer(&r.switches[k].z);
  ok = ok && integer(&r.trace);
  if (!ok) return ANTHROADJUST_KERNEL_FAILED;
  g_trace = r.trace;
  // Every distance takes a coordinate, the run ends by its limit and the
  // averaging windows are not empty.
  for (const tComponentFlags& s : r.switches)
    if (!s.x && !s.y && !s.z) return ANTHROADJUST_KERNEL_FAILED;
  if (r.maxPasses < 1 || r.halfWidthHands < 0 || r.halfWidthOthers < 0)
    return ANTHROADJUST_KERNEL_FAILED;
  *d = r;
  return ANTHROADJUST_OK;
}

// Damping narrows the permitted step, not the ratio itself. With a step limit of 0.1 a ratio of
// 1.25 becomes 1.1 at damping 1 and 1.05 at damping 0.5, while 1.03 passes unchanged in both
// cases.
double clampRatio(double ratio, double damping, double stepLimit) {
  if (ratio < 1.0 - damping * stepLimit) ratio = 1.0 - damping * stepLimit;
  if (ratio > 1.0 + damping * stepLimit) ratio = 1.0 + damping * stepLimit;
  return ratio;
}

// True when the last two changes have opposite signs and the value is back near where it was two
// passes ago. For 100, 104, 101 the changes are +4 and -3, and with a band of 0.02 the difference
// of 1 lies below 2.02.
bool isOscillation(double current, double previous, double beforePrevious, double band) {
  return (previous - beforePrevious) * (current - previous) < 0.0 &&
         std::fabs(current - beforePrevious) < band * current;
}

// Moves the sitting height just inside the limits for its ratio to body height; the margin of
// 0.001 keeps it off the limit itself. With a lower limit of 0.50 and a height of 1700, a value of
// 800 (ratio 0.47) becomes 0.501 * 1700 = 851.7.
double clipSittingHeight(double stl, double kph, double ratioLow, double ratioHigh) {
  const double ratio = kph != 0.0 ? stl / kph : 0.0;
  if (!(ratioLow < ratio)) stl = (ratioLow + 0.001) * kph;
  if (!(ratioHigh > ratio)) stl = (ratioHigh - 0.001) * kph;
  return stl;
}

// Gives the angle in degrees between the line of the hands and +y, with its sign taken from x. A
// left hand straight along +y gives 0, along +x gives -90 and along -x gives +90.
double turnAngle(const t3DPoint& rightHand, const t3DPoint& leftHand) {
  // The kernel's y axis points to the manikin's left: unturned, the line
  // from the right hand to the left one runs along +y.
  t3DPoint v{leftHand.x - rightHand.x, leftHand.y - rightHand.y, leftHand.z - rightHand.z};
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0.0) v = {v.x / length, v.y / length, v.z / length};
  const double sign = v.x < 0.0 ? 1.0 : -1.0;
  // Rounding can leave a normalised component slightly above 1, for which acos would return NaN.
  const double c = std::max(-1.0, std::min(1.0, v.y));
  return std::acos(c) * sign * 180.0 / 3.14159265358979323846;
}

// Compares the exact generic name. The result -1 stands for an unknown measure as well as for a
// kernel failure; callers treat both alike.
long findBodyMeasureId(long manikinId, const std::string& name) {
  KernelMeasures all;
  if (KVS_CalcBodyMeasures(manikinId, BMD_ALL_MEASURES, &all.list) != KVSERR_OK) return -1;
  for (int i = 0; i < all.list.count; ++i) {
    char* generic = nullptr;
    if (KVS_MapId2Name(manikinId, MPM_BODYMEAS, all.list.ids[i], OF_GENERIC, &generic) !=
        KVSERR_OK) {
      kvsFreeString(&generic);
      return -1;
    }
    const bool match = generic && name == generic;
    kvsFreeString(&generic);
    // The name has been released before this return, so neither a hit nor a miss leaks it.
    if (match) return all.list.ids[i];
  }
  return -1;
}

void calcDistanceMeasure(long manikinId, int index, const tComponentFlags& s,
                         double* trackerDistance, double* referenceDistance, double* ratio) {
  const DistanceRow& row = kDistances[index];
  double tracker = 0.0, reference = 0.0;
  for (int p = 0; p < row.pairs; ++p) {
    const TrackerInfo* a = findTrackerByBodyPart(row.a[p]);
    const TrackerInfo* b = findTrackerByBodyPart(row.b[p]);
    // A pair lacking a tracker adds to neither sum, so the ratio still compares the same pairs on
    // both sides.
    if (!a || !b) continue;
    tracker += Length(Masked(a->getAverageValue(), s), Masked(b->getAverageValue(), s));
    t3DPoint pa{}, pb{};
    getBodyPointPosition(a->getName(), manikinId, &pa);
    getBodyPointPosition(b->getName(), manikinId, &pb);
    reference += Length(Masked(pa, s), Masked(pb, s));
  }
  // Halving both sums does not alter the ratio; it makes the two distances the mean of left and
  // right.
  if (row.pairs == 2) {
    tracker *= 0.5;
    reference *= 0.5;
  }
  trackerDistance[index] = tracker;
  referenceDistance[index] = reference;
  // A reference distance of 0 gives no scale: the measures stay.
  ratio[index] = reference > 0.0 ? tracker / reference : 1.0;
}

// Copies posture, then measures, then position from the working manikin. The position comes last
// because new joint angles or measures can shift the pelvis point. A failure in a later step
// leaves the earlier ones applied to the target.
long transferToManikin(long target, long working) {
  tListObject from{}, to{};
  long code = ANTHROADJUST_OK;
  // The target's own angles are the starting point, so a joint without a counterpart in the
  // working manikin keeps its angle when the list is set.
  if (KVS_GetJointAngleList(working, &from.joints) != KVSERR_OK ||
      KVS_GetJointAngleList(target, &to.joints) != KVSERR_OK) {
    code = ANTHROADJUST_KERNEL_FAILED;
  } else {
    // The target's names are fetched once up front; otherwise the nested loop below would ask the
    // kernel for them again for every joint of the working manikin.
    std::vector<std::string> targetNames(to.joints.count);
    for (int j = 0; code == ANTHROADJUST_OK && j < to.joints.count; ++j) {
      char* name = nullptr;
      if (KVS_MapId2Name(target, MPM_JOINT, to.joints.ids[j], OF_GENERIC, &name) != KVSERR_OK)
        code = ANTHROADJUST_KERNEL_FAILED;
      else if (name)
        targetNames[j] = name;
      kvsFreeString(&name);
    }
    for (int i = 0; code == ANTHROADJUST_OK && i < from.joints.count; ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(working, MPM_JOINT, from.joints.ids[i], OF_GENERIC, &name) != KVSERR_OK) {
        code = ANTHROADJUST_KERNEL_FAILED;
      } else {
        // Joints are paired by generic name, not by id or list position; the first match wins.
        for (int j = 0; name && j < to.joints.count; ++j)
          if (targetNames[j] == name) {
            std::memcpy(to.joints.angles[j], from.joints.angles[i], sizeof(t3DAngle));
            break;
          }
      }
      kvsFreeString(&name);
    }
    if (code == ANTHROADJUST_OK && KVS_SetJointAngles(target, &to.joints, 0, nullptr) != KVSERR_OK)
      code = ANTHROADJUST_KERNEL_FAILED;
  }
  // Success and failure both come through here, so the lists are released before the code is
  // looked at.
  DestroyListObjectCont(&from, LT_JOINTS);
  DestroyListObjectCont(&to, LT_JOINTS);
  if (code != ANTHROADJUST_OK) return code;

  {
    // The inner scope frees the measure list before the position is handled, also on the two
    // returns within it.
    KernelMeasures all;
    if (KVS_CalcBodyMeasures(working, BMD_ALL_MEASURES, &all.list) != KVSERR_OK)
      return ANTHROADJUST_KERNEL_FAILED;
    if (KVS_SetMeasures(target, &all.list) != KVSERR_OK) return ANTHROADJUST_MEASURES_NOT_SET;
  }
  const TrackerInfo* pelvis = findTrackerByBodyPart(AABP_PELVIS);
  if (!pelvis) return ANTHROADJUST_NO_SUCH_TRACKER;
  // The tracker's name doubles as the name of the body point. The position is read from the
  // working manikin, but the point id must be the target's, because that is the manikin being
  // moved.
  t3DPoint position{};
  long targetPoint = -1;
  if (getBodyPointPosition(pelvis->getName(), working, &position) != ANTHROADJUST_OK ||
      KVS_MapName2Id(target, MPM_BODYPOINT, pelvis->getName().c_str(), &targetPoint) != KVSERR_OK ||
      KVS_TranslateManikin(target, AM_ABSOLUTE, &position, targetPoint) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  return ANTHROADJUST_OK;
}

// Loads the correlation tables, model defaults, mass distributions and acceleration for one
// nation. All of it is process-wide, so a later call replaces it. run() calls this before it sets
// the first measures. After an error the code carried along skips the remaining steps and still
// reaches the release of the nation data.
long initAnthroStatistics(long nation, long ageGroup, long accelerationYear) {
  tNationInfo info{};
  if (KAE_NationInfo_Read(static_cast<int>(nation), &info) != 0) {
    KAE_NationInfo_Free(&info);
    return ANTHROADJUST_KERNEL_FAILED;
  }
  long code = ANTHROADJUST_OK;
  Free_Korrel_Info();
  // Tables are stored under their own index, which can exceed their number: indices 0, 3 and 7 are
  // three tables but need room for 8.
  int tables = info.correlationCount;
  for (int i = 0; i < info.correlationCount; ++i)
    tables = std::max(tables, info.correlationIndices[i] + 1);
  if (Init_Korrel_Info(tables) != 0) code = ANTHROADJUST_NO_MEMORY;
  for (int i = 0; code == ANTHROADJUST_OK && i < info.correlationCount; ++i) {
    const int index = info.correlationIndices[i];
    const std::string file = std::string(info.correlationPrefix) + std::to_string(index);
    if (Read_Korrel(1, file.c_str(), index) != 0) code = ANTHROADJUST_KERNEL_FAILED;
  }
  tModelDefaults* defaults = nullptr;
  if (code == ANTHROADJUST_OK &&
      (KAE_GetModellDataAdress(&defaults) != 0 || KAE_ModellDataInit(&defaults) != 0 || !defaults))
    code = ANTHROADJUST_KERNEL_FAILED;
  if (code == ANTHROADJUST_OK) code = ReadModelDefaults(defaults);
  // surveyYear comes from the defaults file, so this must follow ReadModelDefaults. A nation whose
  // acceleration type is not 1 fails before any distribution is read.
  if (code == ANTHROADJUST_OK && (Read_Mass_Nr_Name() != 0 || info.accelerationType != 1 ||
                                  Read_Mass_Info(1, defaults->surveyYear, info.menDistributionFile,
                                                 info.womenDistributionFile) != 0))
    code = ANTHROADJUST_KERNEL_FAILED;
  if (code == ANTHROADJUST_OK) {
    // The nation's values replace whatever the defaults file put into these fields, and they must
    // be in the record before the growth data is taken from it. run() later uses the two ratio
    // limits to clip the sitting height.
    defaults->ratioLow = info.ratioLow;
    defaults->ratioHigh = info.ratioHigh;
    defaults->accelerationType = info.accelerationType;
    defaults->baseYear = info.baseYear;
    defaults->rateMen = info.rateMen;
    defaults->rateWomen = info.rateWomen;
    tAccelerationInfo growth{};
    GetAccelInfoFromModelData(&growth, defaults);
    if (KAE_CalculateAndSetAcceleration(static_cast<int>(accelerationYear),
                                        static_cast<int>(ageGroup), defaults->lowPercentile,
                                        defaults->highPercentile, &growth) != 0)
      code = ANTHROADJUST_KERNEL_FAILED;
  }
  KAE_NationInfo_Free(&info);
  return code;
}

}  // namespace anthroadjust

// Passing null turns reporting, and with it cancelling, off again.
extern "C" long ANTHROADJUST_SetProgressBarFunction(tAnthroAdjustProgress function) {
  g_progress = function;
  return ANTHROADJUST_OK;
}

// Looks for the moment when the hands are farthest apart and averages every tracker around that
// frame. Both hands must already be assigned, since they are found by body part.
extern "C" long ANTHROADJUST_CalcAverageAndDispersion(void) {
  const TrackerInfo* left = findTrackerByBodyPart(AABP_LEFT_HAND);
  const TrackerInfo* right = findTrackerByBodyPart(AABP_RIGHT_HAND);
  if (!left || !right) return ANTHROADJUST_NO_SUCH_TRACKER;
  // The loop pairs frame i of one hand with frame i of the other, which needs equal counts.
  if (left->getFrameCount() != right->getFrameCount()) return ANTHROADJUST_HAND_FRAMES_DIFFER;
  long centre = 0;
  double widest = 0.0;
  for (size_t i = 0; i < left->getFrameCount(); ++i) {
    const double d = Length(right->getFrameValue(i), left->getFrameValue(i));
    // The strict comparison keeps the earliest of equal frames: hand distances of 900, 1400 and
    // 1400 give frame 1. Without any frame, or with all distances 0, the centre stays 0.
    if (d > widest) {
      widest = d;
      centre = static_cast<long>(i);
    }
  }
  // Reading the file here also refreshes g_trace, on which the output in the loop depends.
  tAdjustDefaults defaults;
  if (anthroadjust::readAdjustDefaults(&defaults) != ANTHROADJUST_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  int position = 0;
  for (TrackerInfo& t : anthroadjust::trackerSet()) {
    const tAnthroAdjustBodyPart b = t.getAssignedBodyPart();
    // Hands and arms use a window width of their own; all other parts share the second one.
    const bool arm =
        b == AABP_RIGHT_HAND || b == AABP_LEFT_HAND || b == AABP_RIGHT_ARM || b == AABP_LEFT_ARM;
    t.calculateAverageValueAndDispersion(centre,
                                         arm ? defaults.halfWidthHands : defaults.halfWidthOthers);
    if (g_trace == 1)
      std::printf("Gesamtstreuung Tracker %d: %lf\n", position, t.getDispersionValue());
    ++position;
  }
  std::fflush(stdout);
  return ANTHROADJUST_OK;
}

// Puts the manikin into the zero posture and loads the reference points, the state in which the
// distances are measured. The file name is checked first, so a missing file leaves the posture
// untouched.
extern "C" long ANTHROADJUST_InitManikin(long manikinId, const char* refPointFile) {
  if (!refPointFile || !*refPointFile) return ANTHROADJUST_NO_FILE_NAME;
  if (FileExists(refPointFile) != 1) return ANTHROADJUST_REFPOINT_FILE_MISSING;
  const std::string zero = RuntimeFile("Null.posture");
  if (zero.empty() || KVS_LoadDataSet(manikinId, zero.c_str(), DST_POSTURE) != KVSERR_OK)
    return ANTHROADJUST_ZERO_POSTURE_NOT_LOADED;
  if (KVS_LoadDataSet(manikinId, refPointFile, DST_REFPOINTS) != KVSERR_OK)
    return ANTHROADJUST_REFPOINTS_NOT_LOADED;
  return ANTHROADJUST_OK;
}

// The id is stored only on success, and the manikin then belongs to the caller, who must delete
// it.
extern "C" long ANTHROADJUST_GenerateManikin(long gender, long modelBase, long nation,
                                             long ageGroup, long accelerationYear, long heightClass,
                                             long waistClass, long torsoClass, long* manikinId) {
  if (!manikinId) return ANTHROADJUST_NULL_POINTER;
  tManDefinition definition{gender, modelBase};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = heightClass;
  params.typologyCorpulence = waistClass;
  params.typologyProportion = torsoClass;
  params.ageGroup = ageGroup;
  params.nation = nation;
  params.childAge = -1;
  params.accelerationYear = accelerationYear;
  long id = -1;
  if (KVS_CreateManikin("TMPMAN", &definition, &params, &id) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  *manikinId = id;
  return ANTHROADJUST_OK;
}

// The statistics turn a partial list into a complete one, and the completed list is what the
// manikin gets. That is why run() can start with nothing but the body height.
extern "C" long ANTHROADJUST_AdjustManikin(long manikinId, long nation, long ageGroup,
                                           long accelerationYear, long gender,
                                           tAnthroIDList measures) {
  KernelMeasures completed;
  double ratio = 0.0;
  const int code = BuildStatistikMeasureListFromData(
      static_cast<int>(nation), static_cast<int>(ageGroup), static_cast<int>(accelerationYear),
      static_cast<int>(gender), &measures, &ratio, &completed.list);
  // 5000 is the refusal of the measures by the statistics and keeps its own result code, apart
  // from other failures.
  if (code == 5000) return ANTHROADJUST_STATISTICS_REJECTED;
  if (code != 0) return ANTHROADJUST_KERNEL_FAILED;
  if (KVS_SetMeasures(manikinId, &completed.list) != KVSERR_OK)
    return ANTHROADJUST_MEASURES_NOT_SET;
  return ANTHROADJUST_OK;
}

namespace {

// One run of the adjustment; owns the working manikin.
class AdjustmentRun {
 public:
  // The person's manikin is not touched until finish() transfers the result, so every earlier
  // return, including a cancelled run, leaves it as it was. The file name is kept as a pointer and
  // must outlive this object.
  AdjustmentRun(long person, double bodyHeight, long gender, const char* refPointFile)
      : person_(person), bodyHeight_(bodyHeight), gender_(gender), file_(refPointFile) {}
  // Cleans up after every early return; 0 means that there is no working manikin.
  ~AdjustmentRun() {
    if (working_ > 0) KVS_DeleteManikin(working_);
  }

  long run();

 private:
  // Forgets the previous id before creating, so a failure leaves 0 for the destructor. The caller
  // must have deleted the old manikin or kept its id, as probeGains does.
  long generate() {
    working_ = 0;
    long id = 0;
    const long code = ANTHROADJUST_GenerateManikin(gender_, MODEL_M0597, NATION_GERMANY, AGE_ALL,
                                                   p_.accelerationYear, TH_MEDIUM_BODY_HEIGHT,
                                                   TC_MEDIUM_WAIST, TP_MEDIUM_TORSO, &id);
    if (code == ANTHROADJUST_OK) working_ = id;
    return code;
  }
  long setMeasures(MeasureList* list) {
    return ANTHROADJUST_AdjustManikin(working_, NATION_GERMANY, AGE_ALL, p_.accelerationYear,
                                      gender_, list->view());
  }
  // Returns true when the progress function asks to cancel.
  bool advance() {
    percent_ += step_;
    return Progress(percent_) != 0;
  }
  long probeGains(double gains[6]);
  long keepUndeterminedMeasures(const MeasureList& start, const bool unreached[6],
                                const bool insensitive[6], MeasureList* accepted,
                                bool* measuresFailed);
  long finish(bool measuresFailed, bool notConverged, bool notReached);

  long person_;
  double bodyHeight_;
  long gender_;
  const char* file_;
  long working_ = 0;
  tAdjustDefaults p_;
  long percent_ = 10;
  long step_ = 0;
};

// Builds a manikin from the body height alone, then repeats measure, compare, scale and rebuild.
// Afterwards it tests which distances really determine their measures, puts the others back to
// statistical values and hands over to finish().
long AdjustmentRun::run() {
  if (anthroadjust::readAdjustDefaults(&p_) != ANTHROADJUST_OK) return ANTHROADJUST_KERNEL_FAILED;
  // Four steps come before the loop and at most one in each scaling pass. With 10 passes the step
  // is 90 / 14 = 6, so the display reaches at most 10 + 14 * 6 = 94.
  step_ = 90 / (p_.maxPasses + 4);
  long code = generate();
  if (code != ANTHROADJUST_OK) return code;
  if (advance()) return ANTHROADJUST_CANCELLED;
  code = anthroadjust::initAnthroStatistics(NATION_GERMANY, AGE_ALL, p_.accelerationYear);
  if (code != ANTHROADJUST_OK) return code;
  if (advance()) return ANTHROADJUST_CANCELLED;
  MeasureList accepted;
  // `accepted` holds the last list the statistics took and is the way back when a later one is
  // refused. It begins with the body height only.
  accepted.ids.push_back(anthroadjust::findBodyMeasureId(working_, "KPH"));
  accepted.values.push_back(bodyHeight_);
  if (accepted.ids[0] < 0) return ANTHROADJUST_KERNEL_FAILED;
  code = setMeasures(&accepted);
  if (code != ANTHROADJUST_OK) return code;
  if (advance()) return ANTHROADJUST_CANCELLED;
  const bool trace = p_.trace == 1;
  if (trace) {
    std::printf("1. Korvel Maßanpassung erfolgreich (KPH)\n");
    SaveTraceMeasures(working_, "AnthroAdjust_0.rbm");
  }
  code = ANTHROADJUST_InitManikin(working_, file_);
  if (code != ANTHROADJUST_OK) return code;
  if (advance()) return ANTHROADJUST_CANCELLED;
  MeasureList current, wanted;
  if (FindIds(working_, &current) != ANTHROADJUST_OK) return ANTHROADJUST_KERNEL_FAILED;
  wanted = current;
  // The statistics' values for the body height alone.
  MeasureList start = current;
  // Must be read before any scaling; keepUndeterminedMeasures falls back on these values.
  code = RefreshMeasureValues(working_, &start);
  if (code != ANTHROADJUST_OK) return code;

  double tracker[6] = {}, reference[6] = {}, ratio[6] = {};
  // Damping starts at the full step limit and is kept per distance; a reduction stays in force for
  // the remaining passes.
  double previous[6] = {}, beforePrevious[6] = {}, damping[6] = {1, 1, 1, 1, 1, 1};
  bool measuresFailed = false, finished = false, notConverged = false;
  bool unreached[6] = {};
  for (long pass = 1;; ++pass) {
    if (pass >= 2)
      for (int k = 0; k < 6; ++k) {
        // The shift has to come before the new measurement, which overwrites `reference`.
        beforePrevious[k] = previous[k];
        previous[k] = reference[k];
      }
    for (int k = 0; k < 6; ++k)
      anthroadjust::calcDistanceMeasure(working_, k, p_.switches[k], tracker, reference, ratio);
    if (pass >= 2) {
      // Convergence compares the manikin with itself one pass earlier, not with the trackers. With
      // a tolerance of 0.001, a distance going from 400 to 400.2 changes by 0.0005 and counts as
      // settled.
      int converged = 0;
      for (int k = 0; k < 6; ++k)
        if (previous[k] != 0.0 && std::fabs(1.0 - reference[k] / previous[k]) < p_.tolerance)
          ++converged;
      // Pass maxPasses + 1 only measures the effect of the last scaling and does not scale again.
      // If all six have settled in that very pass, the run still counts as converged.
      if (converged == 6 || pass == p_.maxPasses + 1) {
        // Settled is not reached: a distance can stop changing far from the
        // trackers' when its measures cannot follow it.  (At the pass limit
        // a distance may still be on its way.)
        bool reached = true;
        // For a tracker distance of 400 the tolerance is 8: a reference of 393 is reached, one of
        // 390 is not. The negated comparison makes NaN count as not reached.
        for (int k = 0; converged == 6 && k < 6; ++k) {
          unreached[k] = !(std::fabs(reference[k] - tracker[k]) <= kReachTolerance * tracker[k]);
          reached = reached && !unreached[k];
        }
        if (trace)
          std::printf(converged != 6 ? "Die maximale Iterationsanzahl wurde erreicht.\n"
                      : reached      ? "Alle Abstände konnten erreicht werden.\n"
                                     : "Die Abstände ändern sich nicht mehr.\n");
        Progress(90);
        notConverged = converged != 6;
        break;
      }
    }
    // An oscillation shows only in three successive distances, which exist from the third pass on.
    if (pass >= 3)
      for (int k = 0; k < 6; ++k)
        if (anthroadjust::isOscillation(reference[k], previous[k], beforePrevious[k], p_.band))
          damping[k] *= p_.damping;
    for (int k = 0; k < 6; ++k)
      ratio[k] = anthroadjust::clampRatio(ratio[k], damping[k], p_.stepLimit);
    if (trace) {
      for (int k = 0; pass == 1 && k < 6; ++k)
        std::printf("Distanz Tracker %s: %lf Switch (x,y,z):  %ld %ld %ld\n", kDistances[k].label,
                    tracker[k], p_.switches[k].x, p_.switches[k].y, p_.switches[k].z);
      for (int k = 0; k < 6; ++k)
        std::printf("Distanz RefPunkte %s: %lf Switch (x,y,z):  %ld %ld %ld\n", kDistances[k].label,
                    reference[k], p_.switches[k].x, p_.switches[k].y, p_.switches[k].z);
      for (int k = 0; k < 6; ++k)
        std::printf("Skalierungsfaktor %s: %lf Dämpfung: %lf\n", kRatioLabels[k], ratio[k],
                    damping[k]);
    }
    // Scaling starts from the values the manikin really has now, not from those wanted last time,
    // because the statistics and the kernel may have realised them differently.
    code = RefreshMeasureValues(working_, &current);
    if (code != ANTHROADJUST_OK) return code;
    wanted.values = current.values;
    // These assignments and kScaledMeasures describe the same mapping and must be changed
    // together. Mind the order: LBEB belongs to distance 5, while LOAL and LSBD share distance 4.
    wanted.values[M_STL] *= ratio[0];
    wanted.values[M_LUALHD] *= ratio[1];
    wanted.values[M_LBEB] *= ratio[5];
    wanted.values[M_LKNGSL] *= ratio[2];
    wanted.values[M_LKNHS] *= ratio[3];
    wanted.values[M_LOAL] *= ratio[4];
    wanted.values[M_LSBD] *= ratio[4];
    // The given body height is put back in every pass, whatever value the kernel reports.
    wanted.values[M_KPH] = bodyHeight_;
    if (trace)
      for (int m = 0; m < M_COUNT; ++m)
        std::printf("Neues Körpermaß %s: %lf\n", kMeasureLabels[m], wanted.values[m]);
    // Every pass sets its measures on a newly created medium manikin instead of altering the old
    // one further.
    if (KVS_DeleteManikin(working_) != KVSERR_OK) return ANTHROADJUST_KERNEL_FAILED;
    code = generate();
    if (code != ANTHROADJUST_OK) return code;
    // The ids of the new manikin are those of the old one.
    if (FindIds(working_, &current) != ANTHROADJUST_OK) return ANTHROADJUST_KERNEL_FAILED;
    wanted.ids = current.ids;
    // The list still has its single KPH entry until a first scaled list has been accepted; from
    // then on it has all eight.
    if (accepted.ids.size() == 1)
      accepted.ids[0] = current.ids[M_KPH];
    else
      accepted.ids = current.ids;

    double r = -1.0;
    // The ratio of sitting height to body height is brought within limits before the list is set.
    // Only the sitting height gives way, as the body height is given.
    if (Check_Ratio(&r, &wanted.values[M_KPH], &wanted.values[M_STL]) != 0) {
      tModelDefaults* model = nullptr;
      if (KAE_GetModellDataAdress(&model) != 0 || !model) return ANTHROADJUST_KERNEL_FAILED;
      if (trace) std::printf("Ratio Fehler erkannt (%lf). Clippen der STL.\n", r);
      wanted.values[M_STL] = anthroadjust::clipSittingHeight(
          wanted.values[M_STL], wanted.values[M_KPH], model->ratioLow, model->ratioHigh);
      if (trace) std::printf("STL geclippt. Neuer Wert: %lf\n", wanted.values[M_STL]);
    }
    if (setMeasures(&wanted) == ANTHROADJUST_OK) {
      accepted = wanted;
    } else {
      // After a refusal the last accepted list goes onto the manikin and the loop ends. The run
      // still finishes and transfers that result, but reports ANTHROADJUST_MEASURES_NOT_SET.
      measuresFailed = true;
      if (trace) std::printf("Korvel Maßanpassung NICHT erfolgreich\nSetze letzte bekannte Maße\n");
      code = setMeasures(&accepted);
      if (code != ANTHROADJUST_OK) return code;
      Progress(90);
      finished = true;
    }
    if (trace) {
      std::printf("Korvel Maßanpassung erfolgreich\n");
      SaveTraceMeasures(working_, "AnthroAdjust_" + std::to_string(pass) + ".rbm");
    }
    // The manikin is a new one, so it needs the zero posture and the reference points before its
    // distances can be measured in the next pass or in finish().
    code = ANTHROADJUST_InitManikin(working_, file_);
    if (code != ANTHROADJUST_OK) return code;
    if (!finished && advance()) return ANTHROADJUST_CANCELLED;
    if (finished) break;
  }
  bool notReached = false, undetermined = false;
  for (bool u : unreached) notReached = notReached || u;
  bool insensitive[6] = {};
  // Gains are probed only for a run that has settled. After a refusal or at the pass limit both
  // flag arrays stay false, so no measure goes back to the statistics.
  if (!measuresFailed && !notConverged) {
    double gains[6] = {};
    code = probeGains(gains);
    if (code != ANTHROADJUST_OK) return code;
    for (int k = 0; k < 6; ++k) {
      if (trace)
        std::printf("Abstand %s folgt %s zu %.0lf %%\n", kDistances[k].label, kScaledNames[k],
                    100.0 * gains[k]);
      // A gain of 0.05 puts the measure back to its statistical value. A gain of 0.2 keeps the
      // adjusted value, but the trace warns that 1 % of error in the distance becomes 5 % in the
      // measure. Unreached distances are left out here because they are reset anyway.
      insensitive[k] = !unreached[k] && std::fabs(gains[k]) < kLeastGain;
      undetermined = undetermined || insensitive[k];
      if (trace && !unreached[k] && !insensitive[k] && std::fabs(gains[k]) < kFaithfulGain)
        std::printf(
            "Abstand %s folgt %s nur zu %.0lf %%: Die Tracker bestimmen %s nur ungefähr; ein "
            "Fehler von 1 %% im Abstand wird einer von %.0lf %% im Maß.\n",
            kDistances[k].label, kScaledNames[k], 100.0 * gains[k], kScaledNames[k],
            1.0 / std::fabs(gains[k]));
    }
  }
  if (notReached || undetermined) {
    code = keepUndeterminedMeasures(start, unreached, insensitive, &accepted, &measuresFailed);
    if (code != ANTHROADJUST_OK) return code;
  }
  if (trace && !unreached[4] && !insensitive[4])
    std::printf(
        "LOAL und LSBD folgen gemeinsam dem Abstand OASB (Ellenbogen-Ellenbogen): er bestimmt "
        "die Spanne aus Schulterbreite und Oberarmen, nicht jedes der beiden Maße für sich.\n");
  std::fflush(stdout);
  return finish(measuresFailed, notConverged, notReached);
}

// How much each distance of the working manikin follows its measures: the
// relative change of the distance on a manikin of the same measures with
// those of the distance changed by the probe step, divided by the step.  A
// probe the statistics refuse counts as following (nothing is known).
long AdjustmentRun::probeGains(double gains[6]) {
  MeasureList measures;
  if (FindIds(working_, &measures) != ANTHROADJUST_OK) return ANTHROADJUST_KERNEL_FAILED;
  long code = RefreshMeasureValues(working_, &measures);
  if (code != ANTHROADJUST_OK) return code;
  // The probes start from the working manikin's own values with the given height, so that only the
  // probed measures differ.
  measures.values[M_KPH] = bodyHeight_;
  double tracker[6] = {}, reference[6] = {}, ratio[6] = {};
  for (int k = 0; k < 6; ++k)
    anthroadjust::calcDistanceMeasure(working_, k, p_.switches[k], tracker, reference, ratio);
  // generate() overwrites working_, so the id is kept here and put back on every path; otherwise
  // the adjusted manikin would be lost to finish() and to the destructor.
  const long working = working_;
  for (int k = 0; k < 6; ++k) {
    // Stays at 1, meaning fully following, when the probe is refused or the reference distance is
    // 0.
    gains[k] = 1.0;
    MeasureList probe = measures;
    for (const int* m = kScaledMeasures[k]; *m != M_COUNT; ++m)
      probe.values[*m] *= 1.0 + kProbeStep;
    code = generate();
    if (code != ANTHROADJUST_OK) {
      working_ = working;
      return code;
    }
    const long probing = working_;
    double changed[6] = {};
    if (setMeasures(&probe) == ANTHROADJUST_OK &&
        ANTHROADJUST_InitManikin(probing, file_) == ANTHROADJUST_OK && reference[k] > 0.0) {
      anthroadjust::calcDistanceMeasure(probing, k, p_.switches[k], tracker, changed, ratio);
      // A distance growing from 500 to 509 under the 2 % step gives 0.018 / 0.02 = 0.9; growing to
      // 500.5 it gives 0.05, below the least gain.
      gains[k] = (changed[k] / reference[k] - 1.0) / kProbeStep;
    }
    // Restored before the delete, so that a failed delete still leaves the destructor the right
    // manikin.
    working_ = working;
    if (KVS_DeleteManikin(probing) != KVSERR_OK) return ANTHROADJUST_KERNEL_FAILED;
  }
  return ANTHROADJUST_OK;
}

// The trackers say nothing about the measures of a distance those measures
// cannot reach (the person stood in another posture than the zero posture,
// or the statistics bound the measures; scaling them on would only drive
// them to a bound), nor about measures the distance does not follow.  They
// go back to the statistics' values for the body height; the other
// measures keep their adjusted values.
long AdjustmentRun::keepUndeterminedMeasures(const MeasureList& start, const bool unreached[6],
                                             const bool insensitive[6], MeasureList* accepted,
                                             bool* measuresFailed) {
  const bool trace = p_.trace == 1;
  // Measured before the manikin is replaced below, because the trace quotes these distances.
  double tracker[6] = {}, reference[6] = {}, ratio[6] = {};
  for (int k = 0; k < 6; ++k)
    anthroadjust::calcDistanceMeasure(working_, k, p_.switches[k], tracker, reference, ratio);
  MeasureList wanted;
  // Starts from the current values of all eight measures; the loop then overwrites only those of
  // the flagged distances.
  if (FindIds(working_, &wanted) != ANTHROADJUST_OK) return ANTHROADJUST_KERNEL_FAILED;
  long code = RefreshMeasureValues(working_, &wanted);
  if (code != ANTHROADJUST_OK) return code;
  for (int k = 0; k < 6; ++k) {
    if (!unreached[k] && !insensitive[k]) continue;
    // The list ends at M_COUNT, so for distance 4 both LOAL and LSBD go back together.
    for (const int* m = kScaledMeasures[k]; *m != M_COUNT; ++m)
      wanted.values[*m] = start.values[*m];
    if (!trace) continue;
    if (unreached[k])
      std::printf(
          "Abstand %s nicht erreicht: Tracker %lf, RefPunkte %lf. Die Tracker bestimmen %s "
          "nicht; es gilt der Wert der Statistik.\n",
          kDistances[k].label, tracker[k], reference[k], kScaledNames[k]);
    else
      std::printf(
          "Abstand %s folgt %s nicht (unter %.0lf %% der Änderung). Die Tracker bestimmen %s "
          "nicht; es gilt der Wert der Statistik.\n",
          kDistances[k].label, kScaledNames[k], 100.0 * kLeastGain, kScaledNames[k]);
  }
  wanted.values[M_KPH] = bodyHeight_;
  // The mixed list also goes onto a new manikin. The ids looked up above stay usable, since a new
  // manikin has the same ones.
  if (KVS_DeleteManikin(working_) != KVSERR_OK) return ANTHROADJUST_KERNEL_FAILED;
  code = generate();
  if (code != ANTHROADJUST_OK) return code;
  if (setMeasures(&wanted) == ANTHROADJUST_OK) {
    *accepted = wanted;
  } else {
    *measuresFailed = true;
    if (trace) std::printf("Korvel Maßanpassung NICHT erfolgreich\nSetze letzte bekannte Maße\n");
    // If the mixed list is refused, the adjusted measures accepted earlier stay in force, and
    // finish() reports it through the flag.
    code = setMeasures(accepted);
    if (code != ANTHROADJUST_OK) return code;
  }
  return ANTHROADJUST_InitManikin(working_, file_);
}

// Turns the working manikin to the direction of the hands, moves it onto the trackers and
// transfers it. The turn comes first because it shifts the body points from which the offset is
// calculated.
long AdjustmentRun::finish(bool measuresFailed, bool notConverged, bool notReached) {
  const TrackerInfo* right = findTrackerByBodyPart(AABP_RIGHT_HAND);
  const TrackerInfo* left = findTrackerByBodyPart(AABP_LEFT_HAND);
  if (!right || !left) return ANTHROADJUST_NO_SUCH_TRACKER;
  const double angle = anthroadjust::turnAngle(right->getAverageValue(), left->getAverageValue());
  if (KVS_RotateManikin(working_, angle, AOR_LOCAL_LONGITUDINAL) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  // The offset is the mean difference between trackers and body points: with two trackers that are
  // 10 and 14 ahead in x, the manikin moves by 12.
  t3DPoint offset{0.0, 0.0, 0.0};
  const std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  for (const TrackerInfo& t : set) {
    t3DPoint p{};
    if (anthroadjust::getBodyPointPosition(t.getName(), working_, &p) != ANTHROADJUST_OK)
      return ANTHROADJUST_KERNEL_FAILED;
    const t3DPoint a = t.getAverageValue();
    offset.x += a.x - p.x;
    offset.y += a.y - p.y;
    offset.z += a.z - p.z;
  }
  if (!set.empty()) {
    const double n = static_cast<double>(set.size());
    offset = {offset.x / n, offset.y / n, offset.z / n};
  }
  if (KVS_TranslateManikin(working_, AM_INCREMENTAL, &offset, -1) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  // From here on the person's manikin carries the result. The codes returned after this call tell
  // how good the fit is, not that the transfer failed.
  const long code = anthroadjust::transferToManikin(person_, working_);
  if (code != ANTHROADJUST_OK) return code;
  // The id is cleared only after a successful delete; otherwise the destructor tries once more.
  if (KVS_DeleteManikin(working_) == KVSERR_OK) working_ = 0;
  // The most serious outcome goes first: refused measures hide a run that did not converge, and
  // that hides a distance that was not reached.
  if (measuresFailed) return ANTHROADJUST_MEASURES_NOT_SET;
  if (notConverged) return ANTHROADJUST_NOT_CONVERGED;
  return notReached ? ANTHROADJUST_DISTANCE_NOT_REACHED : ANTHROADJUST_OK;
}

}  // namespace

// Uses the averaged trackers already in the shared set. The run object is local, so its destructor
// removes a remaining working manikin before this function returns.
extern "C" long ANTHROADJUST_AdjustmentProcess(long manikinId, double bodyHeight, long gender,
                                               const char* refPointFile) {
  AdjustmentRun run(manikinId, bodyHeight, gender, refPointFile);
  const long code = run.run();
  std::fflush(stdout);
  return code;
}

// Runs the whole chain from raw tracker data. The order is fixed: assigning needs converted
// trackers, and averaging needs to know which of them are the hands. The person's own manikin is
// put into the zero posture at the start, before the tracker data is looked at.
extern "C" long ANTHROADJUST_AdjustManikinToRealPerson(long manikinId, const tTrackerData* trackers,
                                                       long assign, double bodyHeight,
                                                       const char* refPointFile) {
  long code = ANTHROADJUST_InitManikin(manikinId, refPointFile);
  if (code == ANTHROADJUST_OK) code = ANTHROADJUST_ConvertInputData(trackers);
  long flags[ANTHROADJUST_BODY_PARTS] = {};
  if (code == ANTHROADJUST_OK)
    code = ANTHROADJUST_AssignRefpointsToTrackers(manikinId, flags, assign);
  if (code == ANTHROADJUST_OK) code = ANTHROADJUST_CalcAverageAndDispersion();
  if (code != ANTHROADJUST_OK) return code;
  // Only the gender is needed, but the state also carries a text for the shoe model, which is
  // freed on both paths.
  tManState state{};
  if (KVS_GetManState(manikinId, &state) != KVSERR_OK) {
    kvsFreeString(&state.shoeModel);
    return ANTHROADJUST_KERNEL_FAILED;
  }
  kvsFreeString(&state.shoeModel);
  return ANTHROADJUST_AdjustmentProcess(manikinId, bodyHeight, state.gender, refPointFile);
}
