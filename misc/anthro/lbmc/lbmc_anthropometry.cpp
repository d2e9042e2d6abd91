// The initial manikin, the measured body measures and the skeleton scaled to
// the distances between the measured segments.
//
// The skeleton lengths are named by the original body model's degrees of
// freedom ("LOSLL", "LBEB" …, millimetres).  The standard bodies scale each
// part by a factor per axis instead: dofmap.csv of the run-time folder gives
// per length the scale degree of freedom and the length that the factor
// scales at 1.0 (per gender), so a length is read as factor × base length and
// set as length / base length.  A length without a row is asked of the
// kernel by its own name.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "base/CSVFileReader.h"
#include "base/memory.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_vec.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace lbmc;

namespace {

// Creates the start manikin, applies the measured body measures and fits the bone lengths to the
// distances between the segment frames. scaleSkeleton() first collects current and target lengths,
// then sets them, and last corrects one more length by the change in body height; a negative
// target means not measured and leaves that length alone. Its lengths pass through SkeletonDofs,
// which uses the rows from readDofMap() to turn millimetres into scale factors and back. The
// struct holds one such row: the kernel's degree of freedom and the length at factor 1.0.
struct tMappedDof {
  std::string dof;
  double base;
};

// The rows of dofmap.csv for the gender (columns: name, degree of freedom,
// base length of the Man, of the Woman).
std::map<std::string, tMappedDof> readDofMap(const std::string& directory, long gender) {
  std::map<std::string, tMappedDof> map;
  // With no directory the map stays empty, and each length is then asked of the kernel by its own
  // name.
  if (directory.empty()) return map;
  const CSVFileReader csv(directory + "dofmap.csv");
  // A gender other than woman, unknown included, takes the Man's column.
  const int column = gender == GENDER_WOMAN ? 3 : 2;
  for (int row = 0; row < csv.getNrRows(); ++row) {
    const std::string name = csv.getAsString(row, 0);
    if (name.empty() || name[0] == '#' || !csv.isANumber(row, column)) continue;
    const double base = csv.getAsDouble(row, column);
    // set() divides by the base, so a row with a base of zero or less is left out and its length
    // counts as unmapped. Of two usable rows with the same name the later one wins.
    if (base > 0.0) map[name] = {csv.getAsString(row, 1), base};
  }
  return map;
}

// Reads and writes skeleton lengths in millimetres, whether the kernel keeps them as lengths or as
// factors. With a base of 400, a factor of 1.05 is read as 420, and setting 440 writes 1.1. The
// map is held by reference and must outlive the object.
class SkeletonDofs {
 public:
  SkeletonDofs(long manikin, const std::map<std::string, tMappedDof>& map)
      : manikin_(manikin), map_(map) {}
  // The length's current value; 0 when the kernel cannot give it.
  double get(const std::string& name) const {
    double current = 0.0;
    const auto mapped = map_.find(name);
    if (mapped == map_.end()) {
      if (KVS_GetAnthroDOFData(manikin_, name.c_str(), &current, nullptr, nullptr) != KVSERR_OK) {
        return 0.0;
      }
      return current;
    }
    if (KVS_GetAnthroDOFData(manikin_, mapped->second.dof.c_str(), &current, nullptr, nullptr) !=
        KVSERR_OK) {
      return 0.0;
    }
    return current * mapped->second.base;
  }
  // Hands back the kernel's result code. scaleSkeleton() does not look at it and instead reads the
  // lengths again for the protocol.
  long set(const std::string& name, double value) const {
    const auto mapped = map_.find(name);
    if (mapped == map_.end()) return KVS_AdjustAnthroDOF(manikin_, name.c_str(), value);
    return KVS_AdjustAnthroDOF(manikin_, mapped->second.dof.c_str(), value / mapped->second.base);
  }

 private:
  long manikin_;
  const std::map<std::string, tMappedDof>& map_;
};

// Current coordinates of a body point; false when the manikin has none.
bool bodyPoint(long manikin, const char* name, t3DPoint* point) {
  long id = -1;
  return KVS_MapName2Id(manikin, MPM_BODYPOINT, name, &id) == KVSERR_OK &&
         KVS_GetBodyPointCoords(manikin, id, point) == KVSERR_OK;
}

// Both at least 0: their mean; one: that one; none: -1 (NaN is negative).
double pairRule(double left, double right) {
  // NaN fails both comparisons and so counts as not measured. Left 420 and right 430 give 425;
  // left 420 and right -1 give 420.
  const bool l = left >= 0.0;
  const bool r = right >= 0.0;
  if (l && r) return (left + right) * 0.5;
  if (l) return left;
  if (r) return right;
  return -1.0;
}

std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

std::string fixed(double value, int width) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.1f", width, value);
  return buffer;
}

// Takes the place of a missing number at the width used for fixed(): dash(7) is six blanks and the
// sign. The width must be at least 1.
std::string dash(int width) { return std::string(width - 1, ' ') + "-"; }

}  // namespace

// Returns 0 on failure, which the constructor turns into EC_CREATE_MANIKIN. Height, corpulence and
// proportion start at medium values; setMeasures() and scaleSkeleton() bring in the measured
// person.
long LandmarksBasedManikinCreation::createInitialManikin(long sex, int flexibility) const {
  // The measurement's reference year; a year the installed nation does not
  // offer becomes the nation's reference year.
  long year = 2009;
  long start = 0, end = 0, reference = 0;
  // If the range cannot be asked, the condition is false and 2009 stays. With a range of 2010 to
  // 2030, for instance, 2009 lies outside and the reference year is taken.
  if (KVS_GetAccelerationRangeForNation(NATION_GERMANY, &start, &end, &reference) == KVSERR_OK &&
      (year < start || year > end) && year != reference) {
    year = reference;
  }
  tManDefinition definition{sex, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_GERMANY;
  params.childAge = -1;
  params.accelerationYear = year;
  long id = 0;
  if (KVS_CreateManikin("LBM", &definition, &params, &id) != KVSERR_OK) return 0;
  KVS_SetFlexibilityPercentile(id, flexibility);
  return id;
}

void LandmarksBasedManikinCreation::setMeasures(long manikin,
                                                const std::map<std::string, double>& measures) {
  // Measures the kernel does not know are left out: one unknown identifier
  // would make the kernel refuse the whole list.
  std::vector<long> ids;
  std::vector<double> values;
  for (const auto& [name, value] : measures) {
    long id = -1;
    if (KVS_MapName2Id(manikin, MPM_BODYMEAS, name.c_str(), &id) != KVSERR_OK || id < 0) continue;
    ids.push_back(id);
    values.push_back(value);
  }
  if (!ids.empty()) {
    tAnthroIDList list{};
    list.count = static_cast<int>(ids.size());
    // The kernel's list takes plain arrays that DestroyListObjectCont() releases, so the vectors
    // are copied into memory from MemAllocF2(). If either allocation fails nothing is set, but the
    // list is still handed over for release.
    list.ids = static_cast<long*>(MemAllocF2(sizeof(long) * ids.size(), __FILE__, __LINE__));
    list.values =
        static_cast<double*>(MemAllocF2(sizeof(double) * values.size(), __FILE__, __LINE__));
    if (list.ids != nullptr && list.values != nullptr) {
      std::copy(ids.begin(), ids.end(), list.ids);
      std::copy(values.begin(), values.end(), list.values);
      KVS_SetMeasures(manikin, &list);
    }
    tListObject object{};
    object.bodyMeasIds = list;
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
  }
  // The rest only writes the protocol. It lists the measures the kernel now computes for the body,
  // not the values that were requested.
  if (!protocolGood()) return;
  protocol << "\nKORVEL Body Dimensions of initial Manikin [mm]:\n"
           << "-----------------------------------------------\n\n";
  tListObject list{};
  if (KVS_CalcBodyMeasures(manikin, BMD_SYSTEM, &list.bodyMeasIds) != KVSERR_OK) {
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return;
  }
  for (int i = 0; i < list.bodyMeasIds.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikin, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_INDIVIDUAL_PREFERED,
                       &name) == KVSERR_OK &&
        name != nullptr) {
      protocol << padded(std::string(name) + ": ", 27) << fixed(list.bodyMeasIds.values[i], 7)
               << '\n';
    }
    // Called in each round, also when the lookup failed or gave no name.
    kvsFreeString(&name);
  }
  protocol << '\n';
  DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
}

// Works in three passes: targets are worked out on the unscaled body, then set, then compared with
// the lengths read back. The spine and scapula targets are ratios applied to current lengths, so
// reading those after the first set would mix scaled and unscaled values. Only targets above 0 are
// set, which also keeps NaN out.
void LandmarksBasedManikinCreation::scaleSkeleton(long manikin) {
  const std::map<std::string, tMappedDof> map = readDofMap(getRuntimePath(), gender);
  const SkeletonDofs dofs(manikin, map);

  // Left and right are averaged, so both legs, and below both arms, get one common length.
  const double thigh = pairRule(calcSegmentDistance("LeftThigh", "LeftShank"),
                                calcSegmentDistance("RightThigh", "RightShank"));
  const double shank = pairRule(calcSegmentDistance("LeftShank", "LeftFoot"),
                                calcSegmentDistance("RightShank", "RightFoot"));
  double pelvisWidth = 2.0 * calcSegmentDistance("Pelvis", "RightThigh");
  // One side gives half the width. A missing distance of -1 becomes -2, which fails the test and
  // brings in the left side; if that is missing too, -2 stays and the width is not set.
  if (!(pelvisWidth >= 0.0)) pelvisWidth = 2.0 * calcSegmentDistance("Pelvis", "LeftThigh");
  const double upperArm = pairRule(calcSegmentDistance("LeftHumerus", "LeftForearm"),
                                   calcSegmentDistance("RightHumerus", "RightForearm"));
  const double lowerArm = pairRule(calcSegmentDistance("LeftForearm", "LeftHand"),
                                   calcSegmentDistance("RightForearm", "RightHand"));

  tManState state{};
  double heightBefore = 0.0;
  // Taken before any length changes, since the LOHWL step compares the height before and after the
  // scaling. It stays 0 when the kernel gives no state.
  if (KVS_GetManState(manikin, &state) == KVSERR_OK) heightBefore = state.leadMeasures[0];
  kvsFreeString(&state.shoeModel);

  // Torso height of the manikin and of the measurement along the vertical.
  auto manikinTorso = [&]() {
    t3DPoint pobe{}, ghz{};
    bodyPoint(manikin, "POBE", &pobe);
    bodyPoint(manikin, "GHZ", &ghz);
    // Called again after the scaling, this gives the torso reached, for the protocol. A body point
    // whose name the kernel does not know stays at the zero point.
    return dot(sub(pobe, ghz), verticalAxis);
  };
  static const char* const kSpine[] = {"LBEH", "LULWL", "LOLWL", "LUBWL", "LOBWL", "LUHWL"};
  std::map<std::string, double> spine;
  for (const char* name : kSpine) spine[name] = dofs.get(name);
  const double m = manikinTorso();
  double t = -1.0;
  bool haveThorax = false;
  tCoordSys thorax{};
  try {
    thorax = getBCS("Thorax");
    // Set before the pelvis is looked up, so that a missing pelvis gives up only the torso height
    // and the thorax origin still serves for the thorax width.
    haveThorax = true;
    t = dot(sub(thorax.origin, getBCS("Pelvis").origin), verticalAxis);
  } catch (ExceptionCode) {
    t = -1.0;
  }
  // Every spine length is scaled by the same ratio: a measured torso of 520 against 500 on the
  // manikin turns a length of 100 into 104. Without a measured torso t is -1, and with a positive
  // m the lengths become -1 and are not set.
  for (auto& [name, value] : spine) value = t / m > 0.0 ? value * t / m : -1.0;

  // getBCS() throws for a segment it cannot place. Here that only means that the other side is
  // used or the target is left out, so the exception is turned into false.
  auto origin = [&](const char* segment, t3DPoint* point) {
    try {
      *point = getBCS(segment).origin;
      return true;
    } catch (ExceptionCode) {
      return false;
    }
  };
  t3DPoint leftClavicle{}, rightClavicle{}, leftHumerus{}, rightHumerus{};
  const bool hasLC = origin("LeftClavicle", &leftClavicle);
  const bool hasRC = origin("RightClavicle", &rightClavicle);
  const bool hasLH = origin("LeftHumerus", &leftHumerus);
  const bool hasRH = origin("RightHumerus", &rightHumerus);
  // The distance between the clavicles is the full width. One clavicle alone gives half of it from
  // the thorax origin, so it is doubled. If neither case holds, the negative start value keeps the
  // width from being set.
  double thoraxWidth = -2.0;
  if (hasLC && hasRC) {
    thoraxWidth = distance(leftClavicle, rightClavicle);
  } else if (hasLC && haveThorax) {
    thoraxWidth = 2.0 * distance(thorax.origin, leftClavicle);
  } else if (hasRC && haveThorax) {
    thoraxWidth = 2.0 * distance(thorax.origin, rightClavicle);
  }

  static const char* const kScapula[] = {"LSBLL", "LSBLR", "LSBTL", "LSBTR"};
  std::map<std::string, double> scapula;
  for (const char* name : kScapula) scapula[name] = dofs.get(name);
  // The scapula's size is the diagonal of its length and depth, averaged over both sides. With
  // length 120 and depth 50 on both sides it is 130; a measured 143 then scales them by 1.1 to 132
  // and 55, which keeps their proportion.
  const double s =
      (std::sqrt(scapula["LSBTL"] * scapula["LSBTL"] + scapula["LSBLL"] * scapula["LSBLL"]) +
       std::sqrt(scapula["LSBTR"] * scapula["LSBTR"] + scapula["LSBLR"] * scapula["LSBLR"])) /
      2.0;
  const bool leftSide = hasLC && hasLH;
  const bool rightSide = hasRC && hasRH;
  double measuredScapula = -1.0;
  if (leftSide && rightSide) {
    measuredScapula =
        (distance(leftClavicle, leftHumerus) + distance(rightClavicle, rightHumerus)) / 2.0;
  } else if (leftSide) {
    measuredScapula = distance(leftClavicle, leftHumerus);
  } else if (rightSide) {
    measuredScapula = distance(rightClavicle, rightHumerus);
  }
  for (auto& [name, value] : scapula) {
    value = measuredScapula / s > 0.0 ? value * measuredScapula / s : -1.0;
  }

  // The map sorts by display name, so the lengths are set and later printed in alphabetical order,
  // not in the order written here.
  const std::map<std::string, std::pair<std::string, double>> table = {
      {"Pelvis Width", {"LBEB", pelvisWidth}},
      {"Left Thigh Length", {"LOSLL", thigh}},
      {"Right Thigh Length", {"LOSLR", thigh}},
      {"Left Shank Length", {"LUSLL", shank}},
      {"Right Shank Length", {"LUSLR", shank}},
      {"Left Upper Arm Length", {"LOALL", upperArm}},
      {"Right Upper Arm Length", {"LOALR", upperArm}},
      {"Left Lower Arm Length", {"LUALL", lowerArm}},
      {"Right Lower Arm Length", {"LUALR", lowerArm}},
      {"Pelvis Height", {"LBEH", spine["LBEH"]}},
      {"Lower Lumbar Vertebra Length", {"LULWL", spine["LULWL"]}},
      {"Upper Lumbar Vertebra Length", {"LOLWL", spine["LOLWL"]}},
      {"Lower Thoracic Vertebra Length", {"LUBWL", spine["LUBWL"]}},
      {"Upper Thoracic Vertebra Length", {"LOBWL", spine["LOBWL"]}},
      {"Lower Cervical Vertebra Length", {"LUHWL", spine["LUHWL"]}},
      {"Thorax Width", {"LBBB", thoraxWidth}},
      {"Left Scapula Length", {"LSBLL", scapula["LSBLL"]}},
      {"Right Scapula Length", {"LSBLR", scapula["LSBLR"]}},
      {"Left Scapula Depth", {"LSBTL", scapula["LSBTL"]}},
      {"Right Scapula Depth", {"LSBTR", scapula["LSBTR"]}}};
  for (const auto& [display, entry] : table) {
    if (entry.second > 0.0) dofs.set(entry.first, entry.second);
  }
  // Runs after the other lengths are set, because it needs the height they lead to. Points 100
  // apart in z and a height that fell from 1750 to 1730 give 120 for LOHWL, so this length takes
  // up the change. Without a measured torso it is left alone.
  if (t > 0.0) {
    t3DPoint ghh{}, gkh{};
    bodyPoint(manikin, "GHH", &ghh);
    bodyPoint(manikin, "GKH", &gkh);
    tManState now{};
    double heightNow = 0.0;
    if (KVS_GetManState(manikin, &now) == KVSERR_OK) heightNow = now.leadMeasures[0];
    kvsFreeString(&now.shoeModel);
    dofs.set("LOHWL", std::fabs(ghh.z - gkh.z) + (heightBefore - heightNow));
  }

  if (!protocolGood()) return;
  protocol << "\nBone Lengths (Manikin -> Measurement) [mm]:\n"
           << "-------------------------------------------\n\n";
  for (const auto& [display, entry] : table) {
    // Read from the kernel after setting, so the difference shows how far the body still is from
    // the measurement.
    const double current = dofs.get(entry.first);
    const double target = entry.second;
    protocol << "  " << padded(display + ":  ", 33) << fixed(current, 7) << " -> "
             << (target < 0.0 ? dash(7) : fixed(target, 7)) << ", difference = "
             << (target < 0.0 ? dash(6) : fixed(std::fabs(current - target), 6)) << '\n';
  }
  const double torso = manikinTorso();
  protocol << "  " << padded("Torso Length:  ", 33) << fixed(torso, 7) << " -> "
           << (t < 0.0 ? dash(7) : fixed(t, 7))
           << ", difference = " << (t < 0.0 ? dash(6) : fixed(std::fabs(torso - t), 6)) << "\n\n";
}

void LandmarksBasedManikinCreation::saveBodyDimensions(long manikin,
                                                       const std::string& fileName) const {
  // The directory is set only along with a protocol file, so without a protocol nothing is saved
  // even when the flag is on. A failed save is printed and the creation goes on.
  if (!doSaveBodyDimensions || protocolDirectory.empty()) return;
  const std::string path = protocolDirectory + fileName;
  const long code = KVS_SaveDataSet(manikin, path.c_str(), DST_BODYMEAS);
  if (code != KVSERR_OK) {
    std::cout << "*** KVS-Error " << code << " in KVS_SaveDataSet(Body Dimensions) to '" << path
              << "': " << kvsErrorString(code) << std::endl;
  } else {
    std::cout << "Body Dimensions saved to '" << path << "'" << std::endl;
  }
}
