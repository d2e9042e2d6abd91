/*
 * Rates how far the active manikin's joints are from a preferred posture and shows the result as a
 * table, bar charts, manikin colours and a CSV file. Ratings are built upwards: degrees of freedom
 * give a joint total, joints a region, regions the body, each step with its own aggregation
 * method. pprRefresh is the hub: it reads the settings from the windows, computes the three levels
 * and distributes them. Relative ratings subtract a stored reference, whose totals updateReference
 * must first bring to the current methods. Rating errors are thrown as ErrorCode and caught by the
 * window functions and the export.
 */
#include "app/analysis/posturepreferencerating.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/prefman.h"
#include "app/posture/posturevalues.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/report/report_text.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

using Error = PosturePreferenceRating::ErrorCode;

// Suffixes of the keys in a PostureSnapshot: the generic joint name plus the axis, such as
// "GHZ-x". Index k means the same axis here, in kDof and in the angle and limit arrays.
const char* const kAxis[3] = {"-x", "-y", "-z"};
const long kDof[3] = {DOF_X, DOF_Y, DOF_Z};

// 0 stands for no active manikin, so callers can test the result directly; ids that are not
// positive are treated the same.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Copies the kernel's string and frees it here, so callers own nothing. The result is empty when
// the id has no name in this form.
std::string Name(long man, long id, long form) {
  char* name = nullptr;
  std::string result;
  if (KVS_MapId2Name(man, MPM_JOINT, id, form, &name) == KVSERR_OK && name) result = name;
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return result;
}

std::string Dialog(const char* name) {
  const char* t = KV_GetString(name);
  return t ? t : "";
}

// The UTF-8 text in the Windows-1252 code page (unchanged when it cannot be
// converted).
std::string Cp1252(const std::string& utf8) {
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  // The target code page has one byte per character, so the buffer cannot run out. iconv lowers
  // room by what it wrote, and the resize cuts the rest: a two-byte letter gets 8 bytes, leaves 7
  // free, and 8 - 7 = 1 byte remains.
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
  char* src = &in[0];
  char* dst = &out[0];
  std::size_t left = in.size(), room = out.size();
  const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return utf8;
  out.resize(out.size() - room);
  return out;
}

// Frees the kernel's list when it goes out of scope, also when aggregate throws in the middle of
// computeJointRatings.
struct JointList {
  tJointAngleList list{};
  ~JointList() { DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS); }
};

}  // namespace

// Fills the region tables and reads the zero gravity posture by loading it into a temporary
// manikin. Throws ERR_METHOD_OR_DATA when that manikin or the posture file is not available, so an
// object that exists has had its posture file loaded.
PosturePreferenceRating::PosturePreferenceRating() {
  bodyRegions = {"HeadNeck", "Torso", "LeftArm", "RightArm", "LeftLeg", "RightLeg"};
  regionJoints["HeadNeck"] = {"GHH", "GKH"};
  regionJoints["Torso"] = {"GHZ", "GLK", "GLL", "GBL", "GBB", "GHB"};
  regionJoints["LeftArm"] = {"GSBL", "GSL", "GELL", "GHAL"};
  regionJoints["LeftLeg"] = {"GHUL", "GKNL", "GSPL", "GFBL"};
  for (const char* side : {"Arm", "Leg"}) {
    std::vector<std::string> right = regionJoints[std::string("Left") + side];
    // The right side is derived from the left by its last letter, for example GSBL to GSBR and
    // GHUL to GHUR. A joint added to a left list must therefore end in L.
    for (std::string& j : right) j.back() = 'R';
    regionJoints[std::string("Right") + side] = right;
  }
  // storePosture reads the active manikin, so the code relies on the temporary one being active
  // after its creation. The former manikin is remembered here and made active again after the
  // temporary one is deleted; only then is a failed load thrown, so nothing is left behind.
  const long before = ActiveManikin();
  const long temporary = KV_CallHook(KV_GetManikinDataOps()->createTemporaryManikin, "TMP-Manikin");
  if (!temporary) throw ERR_METHOD_OR_DATA;
  char path[256] = "%KORVEL_RT%/palomir/0g.pos";
  const bool loaded = FlnEvaluatePath(path, sizeof path) == 0 &&
                      KVS_LoadDataSet(temporary, path, DST_POSTURE) == KVSERR_OK;
  if (loaded) storePosture(zeroGravityPosture);
  KVS_DeleteManikin(temporary);
  if (before > 0) KVS_SetActiveManikin(before);
  if (!loaded) throw ERR_METHOD_OR_DATA;
}

bool PosturePreferenceRating::storePosture(PostureSnapshot& snapshot) const {
  const long man = ActiveManikin();
  return man && KV_CapturePostureValues(man, &snapshot);
}

// The result tells whether there was an active manikin to apply the values to. Redrawing and undo
// are left to the caller.
bool PosturePreferenceRating::applyPosture(const PostureSnapshot& snapshot) const {
  const long man = ActiveManikin();
  if (!man) return false;
  KV_ApplyPostureValues(man, snapshot);
  return true;
}

// Mode 2, the zero gravity posture, leaves out GHZ, so the torso then has five joints instead of
// six. An unknown region gives an empty list.
std::vector<std::string> PosturePreferenceRating::getRegionJoints(const std::string& region,
                                                                  int mode) const {
  auto it = regionJoints.find(region);
  if (it == regionJoints.end()) return {};
  std::vector<std::string> joints;
  for (const std::string& j : it->second)
    if (mode != 2 || j != "GHZ") joints.push_back(j);
  return joints;
}

// The order is that of bodyRegions and, within a region, of its joint list; the sorting of the
// joints table follows it.
std::vector<std::string> PosturePreferenceRating::getAllRegionJoints(int mode) const {
  std::vector<std::string> all;
  for (const std::string& r : bodyRegions) {
    const std::vector<std::string> j = getRegionJoints(r, mode);
    all.insert(all.end(), j.begin(), j.end());
  }
  return all;
}

double PosturePreferenceRating::aggregate(const std::vector<double>& values, int method) {
  switch (method) {
    case 0:
      return 0;
    case 1: {
      double m = 0;
      for (double v : values) m = v > m ? v : m;
      return m;
    }
    case 2: {
      if (values.empty()) return 0;  // the mean of nothing
      double sum = 0;
      for (double v : values) sum += v;
      return sum / static_cast<double>(values.size());
    }
    default:
      throw ERR_METHOD_OR_DATA;
  }
}

// The square of the share of the way from the preferred angle to the limit on that side: 0 at the
// preferred angle, 1 at the limit, more beyond it. With preferred 20 and upper limit 60, an angle
// of 40 gives d = 20, side = 40, r = 0.5 and a rating of 0.25. Below the preferred angle both d
// and side are negative, so r is positive again.
double PosturePreferenceRating::deviationRating(double angle, double preferred, double lower,
                                                double upper) {
  const double d = angle - preferred;
  if (std::fabs(d) < 0.00001) return 0;
  const double side = angle <= preferred ? lower - preferred : upper - preferred;
  const double r = d / side;
  return r * r;
}

std::string PosturePreferenceRating::formatPercent(double value, bool valid, bool percent) {
  if (!valid) return "-";
  // Values that round to nothing become a plain 0, so that a small negative difference such as
  // -0.3 cannot show a minus sign.
  if (std::fabs(value) < 0.5) value = 0;
  char text[20];
  if (StrFromDoubleDP(text, sizeof text, value, 0) != 0) return "[n/a]";
  std::string s = text;
  if (percent) {
    if (s.size() + 1 >= sizeof text) return "[n/a]";
    s += "%";
  }
  return s;
}

// Walks the kernel's joint list and keeps the joints that belong to a region in this mode. The
// result is keyed by generic name, which the region tables use, while name holds the form to
// display. Throws without an active manikin, and in mode 3 without a user posture; an unreadable
// joint list gives an empty result.
JointRatings PosturePreferenceRating::computeJointRatings(int method, int mode) const {
  const long man = ActiveManikin();
  if (!man) throw ERR_NO_MANIKIN;
  if (mode == 3 && userPreferencePosture.empty()) throw ERR_NO_USER_POSTURE;
  JointRatings ratings;
  JointList joints;
  if (KVS_GetJointAngleList(man, &joints.list) != KVSERR_OK) return ratings;
  const std::vector<std::string> rated = getAllRegionJoints(mode);
  for (int i = 0; i < joints.list.count; ++i) {
    const long id = joints.list.ids[i];
    const std::string generic = Name(man, id, OF_GENERIC);
    if (generic.empty()) continue;
    bool wanted = false;
    for (const std::string& r : rated) wanted = wanted || r == generic;
    if (!wanted) continue;
    t3DDof dof{};
    if (KVS_GetJointAngleLimits(man, id, &dof) != KVSERR_OK) continue;
    JointRating rating;
    std::vector<double> values;
    for (int k = 0; k < 3; ++k) {
      if (!dof.dofExists[k]) continue;
      // Negative means not rated. The value stays at -10 when the preferred posture has no entry
      // for this axis, and the test below then leaves the axis out of the total.
      double value = -10;
      if (mode == 1) {
        if (KVS_EvalPostureProbabilityFunction(man, id, kDof[k], &value) != KVSERR_OK) continue;
      } else if (mode == 2 || mode == 3) {
        const PostureSnapshot& preferred = mode == 2 ? zeroGravityPosture : userPreferencePosture;
        auto it = preferred.find(generic + kAxis[k]);
        if (it != preferred.end())
          value = deviationRating(joints.list.angles[i][k], it->second, dof.dofLimits[k][0],
                                  dof.dofLimits[k][1]);
      } else {
        continue;
      }
      if (value >= 0) {
        rating.dofRated[k] = true;
        rating.dofValue[k] = value;
        values.push_back(value);
      }
    }
    // A joint without any rated axis still gets an entry, with total 0; dofRated is what tells it
    // from a joint with a perfect rating.
    rating.total = aggregate(values, method);
    rating.name = Name(man, id, OF_INDIVIDUAL_PREFERED);
    ratings[generic] = rating;
  }
  return ratings;
}

// Rating mode 2 gives the difference to the reference, any other mode the absolute ratings. The
// reference decides which joints and axes appear. A joint at 0.36 now and 0.25 in the reference
// gives 0.11, so a positive number means further from the preferred posture. The reference totals
// must have been computed with the same method, see updateReference.
JointRatings PosturePreferenceRating::computeRatings(int method, int mode, int ratingMode) const {
  if (ratingMode != 2) return computeJointRatings(method, mode);
  if (!referenceDefined()) throw ERR_NO_REFERENCE;
  const JointRatings current = computeJointRatings(method, mode);
  JointRatings relative;
  for (const auto& [joint, ref] : referenceJointRatings) {
    // A joint the current ratings lack counts with values 0.
    auto it = current.find(joint);
    const JointRating now = it != current.end() ? it->second : JointRating{};
    JointRating r;
    for (int k = 0; k < 3; ++k) {
      r.dofValue[k] = now.dofValue[k] - ref.dofValue[k];
      r.dofRated[k] = ref.dofRated[k];
    }
    r.total = now.total - ref.total;
    r.name = ref.name;
    relative[joint] = r;
  }
  return relative;
}

// The values of the single axes are kept in the ratings, so a new method needs only this step and
// not the posture they came from.
void PosturePreferenceRating::recomputeTotals(JointRatings& ratings, int method) {
  for (auto& [joint, r] : ratings) {
    std::vector<double> values;
    for (int k = 0; k < 3; ++k)
      if (r.dofRated[k]) values.push_back(r.dofValue[k]);
    r.total = aggregate(values, method);
  }
}

// jointRatings must be absolute in both rating modes: for mode 2 the function calls itself with
// mode 1 and subtracts the reference of each region. Passing relative ratings would subtract the
// reference twice.
RegionRatings PosturePreferenceRating::computeRegionRatings(const JointRatings& jointRatings,
                                                            int method, int mode,
                                                            int ratingMode) const {
  if (ratingMode == 2) {
    if (!referenceDefined()) throw ERR_NO_REFERENCE;
    const RegionRatings absolute = computeRegionRatings(jointRatings, method, mode, 1);
    RegionRatings relative;
    for (const auto& [region, ref] : referenceRegionRatings) {
      auto it = absolute.find(region);
      relative[region] = (it != absolute.end() ? it->second : 0.0) - ref;
    }
    return relative;
  }
  RegionRatings regions;
  for (const std::string& region : bodyRegions) {
    std::vector<double> values;
    for (const std::string& j : getRegionJoints(region, mode)) {
      auto it = jointRatings.find(j);
      // A joint without an entry is left out rather than counted as 0: with totals 0.2 and 0.4 and
      // a third joint missing, the mean is 0.3 and not 0.2.
      if (it != jointRatings.end()) values.push_back(it->second.total);
    }
    regions[region] = aggregate(values, method);
  }
  return regions;
}

// As with the regions, regionRatings must be absolute; the reference is subtracted here for rating
// mode 2.
double PosturePreferenceRating::computeBodyRating(const RegionRatings& regionRatings, int method,
                                                  int mode, int ratingMode) const {
  if (ratingMode == 2) {
    if (!referenceDefined()) throw ERR_NO_REFERENCE;
    return computeBodyRating(regionRatings, method, mode, 1) - referenceBodyRating;
  }
  std::vector<double> values;
  for (const auto& [region, v] : regionRatings) values.push_back(v);
  return aggregate(values, method);
}

bool PosturePreferenceRating::setReferencePosture(int mode) {
  const bool stored = storePosture(referencePosture);
  // Method 0 leaves all totals at 0; only the axis values matter here. updateReference must run
  // before the totals, the regions or the body of the reference are used. This call can throw
  // after the posture has already been stored.
  referenceJointRatings = computeJointRatings(0, mode);
  return stored;
}

// The three steps depend on each other in this order, since each level is built from the one
// before. Rating mode 1 keeps them absolute, so that the reference is not compared with itself.
void PosturePreferenceRating::updateReference(int jointsMethod, int regionsMethod, int bodyMethod,
                                              int mode) {
  recomputeTotals(referenceJointRatings, jointsMethod);
  referenceRegionRatings = computeRegionRatings(referenceJointRatings, regionsMethod, mode, 1);
  referenceBodyRating = computeBodyRating(referenceRegionRatings, bodyMethod, mode, 1);
}

void PosturePreferenceRating::showPreferencePosture(int mode) const {
  if (mode == 1) {
    if (const long man = ActiveManikin())
      KV_CallHook(KV_GetPostureComputation()->setNeutralPosture, man);
  } else if (mode == 2) {
    applyPosture(zeroGravityPosture);
  } else if (mode == 3) {
    applyPosture(userPreferencePosture);
  }
}

std::string PosturePreferenceRating::methodText(int method) {
  switch (method) {
    case 0:
      return "[NONE]";
    case 1:
      return Dialog("TX_KV_Maximum");
    case 2:
      return Dialog("TX_KV_Mean");
    default:
      return "-";
  }
}

// For mode 1 the text also names the posture model of the active manikin in brackets, with "-"
// when there is none or it has no name.
std::string PosturePreferenceRating::modeText(int mode) {
  switch (mode) {
    case 1: {
      std::string model = "-";
      long code = 0;
      const long man = ActiveManikin();
      if (man && KVS_GetPostureModel(man, &code) == KVSERR_OK) {
        const char* t = KV_MapPostureModel(static_cast<int>(code));
        if (t) model = t;
      }
      return Dialog("TX_KV_PostureModel") + " (" + model + ")";
    }
    case 2:
      return Dialog("TX_KV_0gPosture");
    case 3:
      return Dialog("TX_KV_Generic");
    default:
      return "-";
  }
}

bool PosturePreferenceRating::exportCsv(const std::string& path, int jointsMethod,
                                        int regionsMethod, int bodyMethod, int mode,
                                        int ratingMode) const {
  // Written beside, then renamed over the target.
  const std::string temporary = path + ".part";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // The German word is split into two literals because a hex escape takes all hex digits that
  // follow: joined, the "fe" after \xA4 would become part of the number.
  out << (ratingMode == 1 ? "Absolute" : "Relative")
      << (KV_IsLanguageGerman() ? Cp1252(" Pr\xC3\xA4"
                                         "ferenzbewertung")
                                : " preference ratings")
      << "\n\n\n";
  out << Dialog("TX_KV_Mode") << ',' << modeText(mode) << "\n\n";
  out << Dialog("TX_KV_RatingMode") << '\n';
  out << Dialog("TX_KV_Joints") << ',' << methodText(jointsMethod) << '\n';
  out << Dialog("TX_KV_BodyParts") << ',' << methodText(regionsMethod) << '\n';
  out << Dialog("TX_KV_Body") << ',' << methodText(bodyMethod) << "\n\n";
  out << Dialog("TX_KV_Joints") << ',' << Dialog("TX_KV_Total") << ",x,y,z\n";
  // A rating error ends only this section: its headings are already written, and the file goes on
  // with the body parts.
  try {
    const JointRatings ratings = computeRatings(jointsMethod, mode, ratingMode);
    for (const std::string& region : bodyRegions)
      for (const std::string& j : getRegionJoints(region, mode)) {
        auto it = ratings.find(j);
        if (it == ratings.end()) continue;
        const JointRating& r = it->second;
        out << r.name << ',' << formatPercent(r.total * 100, true, true);
        for (int k = 0; k < 3; ++k)
          out << ',' << formatPercent(r.dofValue[k] * 100, r.dofRated[k], true);
        out << '\n';
      }
  } catch (Error) {
  }
  out << '\n' << Dialog("TX_KV_BodyParts") << '\n';
  RegionRatings absoluteRegions;
  bool haveRegions = false;
  try {
    const JointRatings absolute = computeRatings(jointsMethod, mode, 1);
    // The regions are computed from absolute joint ratings in both modes, because
    // computeRegionRatings subtracts the reference itself. The absolute regions are computed again
    // below for the body, which works the same way.
    const RegionRatings regions = computeRegionRatings(absolute, regionsMethod, mode, ratingMode);
    for (const std::string& region : bodyRegions) {
      auto it = regions.find(region);
      if (it == regions.end()) continue;
      out << Dialog(("TX_KV_" + region).c_str()) << ','
          << formatPercent(it->second * 100, true, true) << '\n';
    }
    absoluteRegions = computeRegionRatings(absolute, regionsMethod, mode, 1);
    haveRegions = true;
  } catch (Error) {
  }
  out << '\n';
  if (haveRegions) {
    try {
      const double body = computeBodyRating(absoluteRegions, bodyMethod, mode, ratingMode);
      out << Dialog("TX_KV_Body") << ',' << formatPercent(body * 100, true, true) << '\n';
    } catch (Error) {
    }
  }
  // Closing flushes the buffer, so a write that fails only now still shows in the stream state.
  // The test must therefore follow the close and come before the rename.
  out.close();
  if (!out) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

// ---- The windows ------------------------------------------------------------

namespace {

constexpr const char* kRating = "W_KV_PosturePreferenceRating";
constexpr const char* kConfig = "W_KV_PPRConfiguration";

// rating is null until the first opening and stays so when its construction failed, so users of it
// have to test it. directory is the buffer the file selection works with.
struct WindowState {
  std::unique_ptr<PosturePreferenceRating> rating;
  bool registered = false;
  char directory[256] = "%USERPROFILE%/";
};
// A static inside the function is built at the first call, so the state does not depend on the
// order in which globals are initialised.
WindowState& W() {
  static WindowState w;
  return w;
}

DM_ID Obj(const std::string& path) { return KV_FindObject(path.c_str()); }
// A missing object gives 0, the same as no active item; the settings then carry 0 as their mode or
// method.
int Item(const std::string& path) {
  const DM_ID o = Obj(path);
  return o ? static_cast<int>(BdmGetInteger(o, DMA_activeitem, 0)) : 0;
}
int SliderValue(const std::string& path) {
  const DM_ID o = Obj(path);
  const DM_Attribute a = KV_GetUserAttribute(".curvalue");
  return o && a ? static_cast<int>(BdmGetInteger(o, a, 0)) : 0;
}
// A null parent gives 0, so lookups can be nested without testing each level.
DM_ID Child(DM_ID parent, const char* name) { return parent ? DM_PathToID(parent, name) : 0; }
void Visible(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_visible, 0, on ? 1 : 0);
}

// The materials of the body regions.
const std::map<std::string, std::vector<std::string>>& Segments() {
  // Built once, at the first call. The left arm and leg are derived from the right by the last
  // letter, for example OAR to OAL, so a material added to a right list must end in R.
  static const std::map<std::string, std::vector<std::string>> table = [] {
    std::map<std::string, std::vector<std::string>> t;
    t["HeadNeck"] = {"KO", "OHW"};
    t["Torso"] = {"BEC", "ULW", "OLW", "UBW", "OBW", "SBRK", "SBL", "SBR", "UHW"};
    t["RightArm"] = {"OAR", "UAR", "HAR"};
    t["RightLeg"] = {"OSR", "USR", "FUR", "FBR"};
    for (const char* side : {"Arm", "Leg"}) {
      std::vector<std::string> left = t[std::string("Right") + side];
      for (std::string& m : left) m.back() = 'L';
      t[std::string("Left") + side] = left;
    }
    return t;
  }();
  return table;
}

void RestoreColours() { KV_PrefmanUpdateFromConfig(1); }

// When colouring by ranges the percentage is first reduced to 0, 50 or 100, so the ramp yields
// just three colours.
double ColourPercent(double percent, const PprSettings& s) {
  return s.colourByRanges ? pprClassValue(percent, s.acceptableLimit, s.nonAcceptableLimit)
                          : percent;
}

// name can be "Body", a region or the name of a single material, which is what ColourJoints
// passes. With colourBec false the material BEC is left out of the colouring and put back to its
// default.
void ColourManikinRegion(const std::string& name, int graph, double percent, bool colourBec) {
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record) return;
  std::vector<std::string> set;
  if (name == "Body") {
    for (const auto& [region, materials] : Segments())
      set.insert(set.end(), materials.begin(), materials.end());
  } else if (Segments().count(name)) {
    set = Segments().at(name);
  }
  std::vector<int> selected;
  int bec = -1;
  // The record offers no count here: the indices are walked until a name is null.
  for (int index = 0;; ++index) {
    const char* material = KDS_Manikin_GetMaterialName(record, index);
    if (!material) break;
    const std::string m = material;
    if (m == "BEC") bec = index;
    if (m == name || std::find(set.begin(), set.end(), m) != set.end()) selected.push_back(index);
  }
  double rgb[3];
  pprColourRamp(percent, rgb);
  ColorMaterial* colour = nullptr;
  if (CM_CreateFromRGB(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                       static_cast<float>(rgb[2]), &colour) == 0) {
    for (int index : selected)
      if (colourBec || index != bec) KDS_Manikin_SetIndexColorMaterial(record, index, colour);
    CM_Destroy(&colour);
  }
  // Skipping BEC above is not enough, since it may still have the colour of an earlier refresh; it
  // gets the default material back.
  if (!colourBec && bec >= 0 && (name == "Body" || name == "Torso" || name == "BEC")) {
    const ColorMaterial* fallback = nullptr;
    if (KV_GetDefaultManikinMaterial("BEC", &fallback) == 0 && fallback)
      KDS_Manikin_SetIndexColorMaterial(record, bec, fallback);
  }
}

void ColourJoints(const JointRatings& ratings, long man, int graph, const PprSettings& s) {
  if (ratings.empty()) {
    RestoreColours();
    return;
  }
  // Each joint colours the body element that leaves it, not a whole region. An element name the
  // record does not have simply selects nothing.
  for (const auto& [joint, r] : ratings) {
    long id = 0;
    char* element = nullptr;
    if (KVS_MapName2Id(man, MPM_JOINT, joint.c_str(), &id) == KVSERR_OK &&
        KVS_GetOutgoingElement(man, id, &element) == KVSERR_OK && element)
      ColourManikinRegion(element, graph, ColourPercent(r.total * 100, s), true);
    if (element) StrFreeF2(&element, __FILE__, __LINE__);
  }
  // GHZ is missing in mode 2. With colourBec false the call paints nothing and only resets BEC, so
  // the percentage 0 has no effect.
  if (!ratings.count("GHZ")) ColourManikinRegion("BEC", graph, 0, false);
}

std::string TableNumber(double value, bool valid) {
  return PosturePreferenceRating::formatPercent(value * 100, valid, false);
}

void ShowPostureModelName() {
  std::string name = "-";
  long man = 0, model = 0;
  if (KVS_GetActiveManikin(&man) == KVSERR_OK && man > 0 &&
      KVS_GetPostureModel(man, &model) == KVSERR_OK) {
    const char* t = KV_MapPostureModel(static_cast<int>(model));
    if (t) name = t;
  }
  if (DM_ID o = Obj(std::string(kConfig) + ".GB_Preferences.ET_PreferencePosture"))
    BdmSetString(o, DMA_content, 0, name.c_str());
}

void FullRefresh(int) { pprRefresh(false); }
// Without an active manikin there is nothing to rate, so both windows are hidden instead of
// refreshed.
void CheckManikin(int) {
  long man = 0;
  if (KVS_GetActiveManikin(&man) == KVSERR_OK && man > 0) {
    pprRefresh(false);
    return;
  }
  for (const char* w : {kRating, kConfig}) Visible(Obj(w), false);
}
void PostureModelName(int) { ShowPostureModelName(); }

// Applies the reference or the preferred posture as one undo step. Every way out has to switch the
// wait cursor off again. 10 means no active manikin, 23 no rating object or no usable display
// record.
int ShowPosture(bool reference) {
  KV_SetGUIWaitCursor(1);
  const long man = ActiveManikin();
  PosturePreferenceRating* ppr = W().rating.get();
  if (!man || !ppr) {
    KV_SetGUIWaitCursor(0);
    return man ? 23 : 10;
  }
  // The posture has to be saved before a new one is applied. When memory runs out the function
  // goes on without an undo step.
  auto* state = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (state) {
    *state = tKvManState{};
    KV_SaveManState(state, KV_MS_POSTURE);
  }
  // Frees the saved state on the ways out that do not hand it to the undo list. state is captured
  // by reference, so the lambda sees and clears the caller's pointer.
  auto drop = [&] {
    if (!state) return;
    KV_FreeManState(state);
    MemFreeF2(reinterpret_cast<void**>(&state), __FILE__, __LINE__);
  };
  if (reference)
    ppr->applyPosture(ppr->referencePosture);
  else
    ppr->showPreferencePosture(pprReadSettings().preferencesMode);
  int graph = 0;
  if (const int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph)) {
    drop();
    KV_SetGUIWaitCursor(0);
    return rc;
  }
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) {
    drop();
    KV_SetGUIWaitCursor(0);
    return 23;
  }
  if (state) KV_UseManStateForUndo(state, "TX_KV_ShowPosture");
  KV_SetGUIWaitCursor(0);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  return 0;
}

// The text follows the language; the 1 or 0 in userdata says the same independently of it. The
// button to show a posture can be used only when there is one.
void ShowDefined(const std::string& field, const std::string& button, bool defined,
                 const char* yes) {
  if (DM_ID o = Obj(field)) {
    BdmSetString(o, DMA_content, 0, Dialog(defined ? yes : "TX_KV_NotDefined").c_str());
    BdmSetInteger(o, DMA_userdata, 0, defined ? 1 : 0);
  }
  if (DM_ID b = Obj(button)) BdmSetBoolean(b, DMA_sensitive, 0, defined ? 1 : 0);
}

}  // namespace

PosturePreferenceRating* pprObject() { return W().rating.get(); }
// registered is cleared as well, because KV_PPRInit builds a new rating object only while it is
// false.
void pprResetState() {
  W().rating.reset();
  W().registered = false;
}

PprSettings pprReadSettings() {
  PprSettings s;
  const std::string r = kRating, c = kConfig;
  s.ratingMode = Item(r + ".GB_RatingMode.MT_Rating");
  const std::string am = c + ".GB_AssessmentMethod.";
  s.jointsMethod = Item(am + "GB_AM_Joints.MT_AssessmentMethod");
  s.regionsMethod = Item(am + "GB_AM_BodyParts.MT_AssessmentMethod");
  s.bodyMethod = Item(am + "GB_AM_Body.MT_AssessmentMethod");
  s.preferencesMode = Item(c + ".GB_Preferences.MT_Mode");
  const std::string v = c + ".GB_Visualization.GB_ColoringMode.";
  // Every item other than 1 counts as colouring by ranges, also the 0 of a missing list. The two
  // limits are read only in that case and otherwise keep their initial values.
  s.colourByRanges = Item(v + "MT_ColoringMode") != 1;
  if (s.colourByRanges) {
    s.acceptableLimit = SliderValue(v + "GB_AcceptableRange.SB_Range");
    s.nonAcceptableLimit = SliderValue(v + "GB_NonAcceptableRange.SB_Range");
  }
  return s;
}

// Rounds first, then compares: with limits 30 and 70, 30.4 becomes 30 and gives 0, 50 gives 50,
// and 69.5 becomes 70 and gives 100. When the limits overlap, the second test wins and the result
// is 100.
int pprClassValue(double percent, int acceptable, int nonAcceptable) {
  const int k = static_cast<int>(percent + 0.5);
  int value = 50;
  if (k <= acceptable) value = 0;
  if (k >= nonAcceptable) value = 100;
  return value;
}

// Runs from green at 0 over yellow at 50 to red at 100, with blue at 0 throughout: 25 gives (0.5,
// 1, 0) and 75 gives (1, 0.5, 0). Values outside keep the colour of the nearer end, so negative
// relative ratings are green.
void pprColourRamp(double percent, double rgb[3]) {
  rgb[2] = 0;
  if (percent < 0) {
    rgb[0] = 0;
    rgb[1] = 1;
  } else if (percent <= 50) {
    rgb[0] = percent / 50;
    rgb[1] = 1;
  } else if (percent <= 100) {
    rgb[0] = 1;
    rgb[1] = 2 - percent / 50;
  } else {
    rgb[0] = 1;
    rgb[1] = 0;
  }
}

void pprSetColourResource(DM_ID resource, double percent) {
  if (!resource) return;
  double rgb[3];
  pprColourRamp(percent, rgb);
  for (int k = 0; k < 3; ++k) {
    DM_Value index{}, value{};
    // The components are addressed from 1, red first. The conversion cuts off decimals: 0.5 gives
    // 127.5 and is stored as 127.
    index.type = DT_integer;
    index.value.integer = k + 1;
    value.type = DT_integer;
    value.value.integer = static_cast<DM_Int>(255 * rgb[k]);
    DM_SetValueIndex(resource, DMA_rgb, &index, &value, 0);
  }
}

// Shows one of the two charts of the group. The relative one has its zero in the middle: with a
// width of 200, -25 percent gives length 25, start 75 and end 100, while +25 gives start 100 and
// end 125. The two background pieces fill the space on either side of the gauge.
void pprShowBarChart(DM_ID group, bool absolute, double percent) {
  const DM_ID abs = Child(group, "GB_BarChartAbs"), rel = Child(group, "GB_BarChartRel");
  Visible(abs, absolute);
  Visible(rel, !absolute);
  // floor rounds negative values correctly too: -25.3 + 0.5 = -24.8 becomes -25, where a plain
  // cast would give -24.
  const int c = static_cast<int>(std::floor(percent + 0.5));
  if (absolute) {
    if (abs) KV_UpdateProgressBar(abs, c);
    return;
  }
  if (!rel) return;
  const DM_ID gauge = Child(rel, "BI_Gauge"), left = Child(rel, "BI_BackgroundLeft"),
              right = Child(rel, "BI_BackgroundRight"), text = Child(rel, "ST_Percentage");
  Visible(gauge, true);
  const int w = static_cast<int>(BdmGetInteger(rel, DMA_width, 0));
  const int half = w / 2;
  const int length = static_cast<int>(std::abs(c) / 100.0 * (w * 0.5));
  const int start = percent > 0 ? half : half - length;
  const int end = start + length;
  if (left) BdmSetInteger(left, DMA_width, 0, start);
  if (gauge) {
    BdmSetInteger(gauge, DMA_xleft, 0, start);
    BdmSetInteger(gauge, DMA_width, 0, length);
  }
  if (right) BdmSetInteger(right, DMA_xleft, 0, end);
  BdmSetInteger(rel, DMA_userdata, 0, c);
  if (text) {
    char t[24];
    std::snprintf(t, sizeof t, "%d %%", c);
    BdmSetString(text, DMA_text, 0, t);
    BdmSetInteger(text, DMA_xleft, 0, half - 2);
  }
}

// The group's colour strip as long as the value's gauge (a full strip
// would read as a full bar); hidden at 0 and when nothing is rated.
void pprShowColourStrip(DM_ID group, bool rated, double percent) {
  const DM_ID strip = Child(group, "BI_Colour");
  if (!strip) return;
  const int full = 200;
  // The length follows the magnitude, so -30 and 30 look alike, and it stops at 200 from 100
  // percent on. 37.5 gives 75; 0.2 gives floor(0.9) = 0 and hides the strip.
  const int length =
      rated ? static_cast<int>(std::floor(std::min(100.0, std::fabs(percent)) / 100.0 * full + 0.5))
            : 0;
  BdmSetInteger(strip, DMA_width, 0, length > 0 ? length : 1);
  Visible(strip, length > 0);
}

// With blank false this must come after pprShowBarChart: it reads the gauge width set there and
// hides a gauge without length. With blank true the gauge and backgrounds disappear, the
// percentage becomes "-" and the colour strip goes too.
void pprResetBarChart(DM_ID group, bool blank) {
  for (const char* chart : {"GB_BarChartAbs", "GB_BarChartRel"}) {
    const DM_ID g = Child(group, chart);
    if (!g) continue;
    for (const char* back : {"BI_Background", "BI_BackgroundLeft", "BI_BackgroundRight"})
      Visible(Child(g, back), !blank);
    if (const DM_ID gauge = Child(g, "BI_Gauge"))
      Visible(gauge, !blank && BdmGetInteger(gauge, DMA_width, 0) >= 1);
    if (blank)
      if (const DM_ID text = Child(g, "ST_Percentage")) BdmSetString(text, DMA_text, 0, "-");
  }
  if (blank) pprShowColourStrip(group, false, 0);
}

// A region (or the body) nothing rates: blank, and "no data" where its
// percentage would be.
void pprNoDataBarChart(DM_ID group) {
  // The reset writes "-" into the percentage, so the text for no data has to be set after it.
  pprResetBarChart(group, true);
  const char* none = KV_GetStringFromISA("TX_KV_NoData");
  for (const char* chart : {"GB_BarChartAbs", "GB_BarChartRel"})
    if (const DM_ID text = Child(Child(group, chart), "ST_Percentage"))
      BdmSetString(text, DMA_text, 0, none && *none ? none : "no data");
}

// Updates the table in place: row 1 is left alone, and the rows from 2 on are recognised by the
// generic joint name in the userdata of column 1. Known joints are overwritten where they stand,
// so the current row order survives a refresh; new ones are appended and rows without a rating
// removed.
void pprFillJointsTable(const JointRatings& ratings) {
  const DM_ID table = Obj(std::string(kRating) + ".GB_JointsRating.TF_JointsRating");
  if (!table) return;
  int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  const bool wasEmpty = rows <= 1;
  // One element more than there are rows, so that both vectors are indexed by row number. With 4
  // rows the size is 5, and the push_back for a new row 5 creates exactly index 5.
  std::vector<bool> written(static_cast<std::size_t>(rows) + 1, false);
  auto write = [&](int row, const JointRating& r) {
    KV_SetStringIdxNoRule(table, DMA_content, row, 2, TableNumber(r.total, true).c_str());
    for (int k = 0; k < 3; ++k)
      KV_SetStringIdxNoRule(table, DMA_content, row, 3 + k,
                            TableNumber(r.dofValue[k], r.dofRated[k]).c_str());
  };
  std::vector<std::string> keys(static_cast<std::size_t>(rows) + 1);
  for (int row = 2; row <= rows; ++row) {
    const char* key = BdmGetStringIdx(table, DMA_userdata, row, 1);
    keys[row] = key ? key : "";
  }
  for (const auto& [joint, r] : ratings) {
    int found = 0;
    for (int row = 2; row <= rows && !found; ++row)
      if (keys[row] == joint) found = row;
    if (!found) {
      found = ++rows;
      BdmSetInteger(table, DMA_rowcount, 0, rows);
      keys.push_back(joint);
      written.push_back(false);
      KV_SetStringIdxNoRule(table, DMA_content, found, 1, r.name.c_str());
      BdmSetStringIdx(table, DMA_userdata, found, 1, joint.c_str());
    }
    write(found, r);
    written[found] = true;
  }
  // Deleting from the bottom up keeps the numbers of the rows still to be checked unchanged.
  if (!wasEmpty)
    for (int row = rows; row >= 2; --row)
      if (!written[row]) KV_DeleteTFRow(table, row);
  BdmSetInteger(table, DMA_rowcount, 0, static_cast<int>(ratings.size()) + 1);
  // Only the first filling is sorted; later ones leave the order as it is.
  if (wasEmpty) KV_PPRSortByBodyRegions();
}

// Recomputes and shows everything. coloursOnly leaves the bar charts as they are, while the joints
// table, the colour resources and the manikin are updated in both cases. Without a rating object
// nothing happens.
void pprRefresh(bool coloursOnly) {
  PosturePreferenceRating* ppr = W().rating.get();
  if (!ppr) return;
  const PprSettings s = pprReadSettings();
  const int elements = Item(std::string(kConfig) + ".GB_Visualization.MT_ManikinElements");
  // The item chooses what colours the manikin: 1 nothing, 2 the joints, 3 the regions, 4 the whole
  // body.
  if (elements == 1) RestoreColours();
  const long man = ActiveManikin();
  int graph = 0;
  if (!man || KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0) graph = 0;
  JointRatings ratings;
  try {
    // The aggregation methods may have changed since the reference was set, so its totals are
    // brought up to date before anything is subtracted from them.
    if (s.ratingMode == 2)
      ppr->updateReference(s.jointsMethod, s.regionsMethod, s.bodyMethod, s.preferencesMode);
    ratings = ppr->computeRatings(s.jointsMethod, s.preferencesMode, s.ratingMode);
  } catch (PosturePreferenceRating::ErrorCode) {
    ratings.clear();
  }
  pprFillJointsTable(ratings);
  if (elements == 2) ColourJoints(ratings, man, graph, s);
  const DM_ID charts = Obj(std::string(kRating) + ".GB_Ratings");
  RegionRatings regions;
  JointRatings absolute;
  try {
    // The region and body steps need absolute ratings; in relative mode these are computed once
    // more, otherwise the ratings at hand already are absolute.
    absolute =
        s.ratingMode == 2 ? ppr->computeRatings(s.jointsMethod, s.preferencesMode, 1) : ratings;
    regions = ppr->computeRegionRatings(absolute, s.regionsMethod, s.preferencesMode, s.ratingMode);
  } catch (PosturePreferenceRating::ErrorCode) {
    regions.clear();
  }
  // A region none of whose joints has a rated degree of freedom has no
  // rating: its 0 is the empty aggregate, not a value.
  auto rated = [&](const std::string& region) {
    for (const std::string& joint : ppr->getRegionJoints(region, s.preferencesMode)) {
      const auto it = absolute.find(joint);
      if (it == absolute.end()) continue;
      for (bool r : it->second.dofRated)
        if (r) return true;
    }
    return false;
  };
  // After a rating error in absolute mode the joints are empty, yet each region still has an entry
  // with 0. rated sorts these out, and anyRated then decides whether the body has a value.
  bool anyRated = false;
  for (const auto& [region, value] : regions) {
    const double percent = value * 100;
    const DM_ID group = Child(charts, ("GB_" + region).c_str());
    if (!rated(region)) {
      if (!coloursOnly) pprNoDataBarChart(group);
      continue;
    }
    anyRated = true;
    if (!coloursOnly) {
      // The chart has to be drawn first, since the reset reads the new width of its gauge.
      pprShowBarChart(group, s.ratingMode == 1, percent);
      pprResetBarChart(group, false);
      pprShowColourStrip(group, true, percent);
    }
    const double colour = ColourPercent(percent, s);
    pprSetColourResource(Obj("PPR_Color_" + region), colour);
    // GHZ is not rated in mode 2, so BEC then keeps its default material instead of the torso's
    // colour.
    if (elements == 3) ColourManikinRegion(region, graph, colour, s.preferencesMode != 2);
  }
  if (regions.empty()) {
    for (const std::string& region : ppr->regions())
      pprResetBarChart(Child(charts, ("GB_" + region).c_str()), true);
    RestoreColours();
  }
  // Regions there are, but none rated: the body has no rating either.
  if (!regions.empty() && !anyRated) {
    if (!coloursOnly) pprNoDataBarChart(Child(charts, "GB_Body"));
    RestoreColours();
  } else
    try {
      const RegionRatings absRegions =
          s.ratingMode == 2
              ? ppr->computeRegionRatings(absolute, s.regionsMethod, s.preferencesMode, 1)
              : regions;
      const double body =
          ppr->computeBodyRating(absRegions, s.bodyMethod, s.preferencesMode, s.ratingMode) * 100;
      const DM_ID group = Child(charts, "GB_Body");
      if (!coloursOnly) {
        pprShowBarChart(group, s.ratingMode == 1, body);
        pprResetBarChart(group, false);
        pprShowColourStrip(group, true, body);
      }
      const double colour = ColourPercent(body, s);
      pprSetColourResource(Obj("PPR_Color_Body"), colour);
      if (elements == 4) ColourManikinRegion("Body", graph, colour, s.preferencesMode != 2);
    } catch (PosturePreferenceRating::ErrorCode) {
      pprResetBarChart(Child(charts, "GB_Body"), true);
      RestoreColours();
    }
  // The record is updated once, after all colours have been set, and the workspaces are redrawn
  // after it.
  if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(4);
}

extern "C" {

int KV_PPRInit() {
  WindowState& w = W();
  if (!ActiveManikin()) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (!w.registered) {
    // Set before the construction, so the update functions are added once and a failed
    // construction is not repeated at the next opening. rating is then null and pprRefresh returns
    // at once.
    w.registered = true;
    KV_AddUpdateFunction(kRating, 0x40080121, FullRefresh);
    KV_AddUpdateFunction(kRating, 0x20, CheckManikin);
    KV_AddUpdateFunction(kRating, 0x80000, PostureModelName);
    ShowPostureModelName();
    try {
      w.rating.reset(new PosturePreferenceRating());
    } catch (...) {
      w.rating.reset();
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
                 "Init PosturePreferenceRating()", MSG_PAR_END);
    }
  }
  pprRefresh(false);
  return 0;
}

// Puts the configured manikin colours back, as RestoreColours does; the stored postures and the
// rating object stay for the next opening.
int KV_PPRClose() { return KV_PrefmanUpdateFromConfig(1); }

int KV_PPRSetReferencePosture() {
  KV_SetGUIWaitCursor(1);
  const PprSettings s = pprReadSettings();
  bool defined = false;
  if (PosturePreferenceRating* ppr = W().rating.get()) {
    // A rating error after the posture was stored leaves the reference
    // without joint ratings; the field tells whether the posture was stored.
    try {
      defined = ppr->setReferencePosture(s.preferencesMode);
    } catch (PosturePreferenceRating::ErrorCode) {
      ppr->referenceJointRatings.clear();
      defined = ppr->referenceDefined();
    }
  }
  const std::string g = std::string(kRating) + ".GB_RatingMode.GB_ReferencePosture.";
  ShowDefined(g + "ET_ReferencePosture", g + "PB_ShowReferencePosture", defined, "TX_KV_Defined");
  pprRefresh(false);
  KV_SetGUIWaitCursor(0);
  return defined ? 0 : 1;
}

int KV_PPRShowReferencePosture() { return ShowPosture(true); }

int KV_PPRSetPreferencePosture() {
  KV_SetGUIWaitCursor(1);
  bool stored = false;
  // The user posture is the preferred one of mode 3, so the refresh that follows already rates
  // against it.
  if (PosturePreferenceRating* ppr = W().rating.get())
    stored = ppr->storePosture(ppr->userPreferencePosture);
  const std::string g = std::string(kConfig) + ".GB_Preferences.";
  ShowDefined(g + "ET_PreferencePosture", g + "PB_ShowPreferencePosture", stored,
              "TX_KV_UserDefined");
  pprRefresh(false);
  KV_SetGUIWaitCursor(0);
  return stored ? 0 : 1;
}

int KV_PPRShowPreferencePosture() { return ShowPosture(false); }

int KV_PPRPreferencesModeChanged(int flag) {
  if (flag) ShowPostureModelName();
  pprRefresh(false);
  return 0;
}

int KV_PPRAssessmentMethodChanged() {
  pprRefresh(false);
  return 0;
}
int KV_PPRRatingModeChanged() { return KV_PPRAssessmentMethodChanged(); }
// The colouring mode changes no rating, so the bar charts need not be drawn again.
int KV_PPRColorModeChanged() {
  pprRefresh(true);
  return 0;
}
int KV_PPRManikinVisModeChanged() { return KV_PPRColorModeChanged(); }

// Places the joints one after another from row 2 on: the row whose userdata holds the joint's
// generic name is exchanged with row i. Rows before i are already in place and are not searched
// again. Matching by userdata keeps the order independent of the displayed names.
int KV_PPRSortByBodyRegions() {
  KV_SetGUIWaitCursor(1);
  const PprSettings s = pprReadSettings();
  const DM_ID table = Obj(std::string(kRating) + ".GB_JointsRating.TF_JointsRating");
  PosturePreferenceRating* ppr = W().rating.get();
  if (table && ppr) {
    int i = 2;
    for (const std::string& joint : ppr->getAllRegionJoints(s.preferencesMode)) {
      const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
      if (rows >= i) {
        for (int j = i; j <= rows; ++j) {
          const char* key = BdmGetStringIdx(table, DMA_userdata, j, 1);
          if (key && joint == key) {
            if (j != i) KV_ExchangeTFRows(table, i, j);
            break;
          }
        }
      }
      ++i;
    }
  }
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Only opens the file selection; the writing is done by KV_PPRExportFileChosen once a name is
// chosen.
int KV_PPRExport() {
  const char* button = KV_GetStringFromISA("TX_KV_ExportWord");
  const char* title = KV_GetStringFromISA("TX_KV_ExportRatingTitle");
  return KV_FileSelect(button ? button : "", title ? title : "", 0, 0, KV_PPRExportFileChosen,
                       W().directory, sizeof W().directory, "*.csv");
}

int KV_PPRExportFileChosen(const char* chosen) {
  if (!chosen) return 1;
  std::string path = std::string(chosen).substr(0, 256);
  // The extension is added before the file is looked for, so the question about overwriting
  // concerns the name really written. The comparison is exact: "a.CSV" becomes "a.CSV.csv".
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0) path += ".csv";
  if (FileExists(path.c_str()) == 1) {
    int answer = 0;
    KV_Message("W_OpenSaveDlg", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    // Declining to overwrite is no error: nothing is written and the result is 0.
    if (answer == KV_ANS_NO) return 0;
  }
  PosturePreferenceRating* ppr = W().rating.get();
  if (!ppr) return 1;
  KV_SetGUIWaitCursor(1);
  const PprSettings s = pprReadSettings();
  const bool ok = ppr->exportCsv(path, s.jointsMethod, s.regionsMethod, s.bodyMethod,
                                 s.preferencesMode, s.ratingMode);
  KV_SetGUIWaitCursor(0);
  return ok ? 0 : 1;
}

}  // extern "C"
