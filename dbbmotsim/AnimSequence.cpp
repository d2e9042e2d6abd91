#include "dbbmotsim/AnimSequence.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/baseutils.h"
#include "base/host.h"
#include "base/memory.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/FixationRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/LimitRestriction.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/PelvisRestriction.h"
#include "dbbmotsim/TargetRestriction.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

using NSAnimCore::Restriction;
using NSAnimCore::tRestrictionRefs;
using NSAnimCore::tTrajectoryList;
using Triple = tTrajectory::Triple;

namespace {

const char kSource[] = "AnimSequence";

struct SequenceState {
  tACProgressCallback callback = nullptr;
  std::array<int, 5> shares{20, 20, 20, 20, 15};
  bool saveRestrictions = false;
  bool savePostures = false;
  int restrictionDumps = 1;    // key postures
  int postureDumpsBefore = 1;  // key postures, before the calculation
  int postureDumps = 1;        // key postures, after it
  int ikRestrictionDumps = 1;  // inverse kinematics
  int ikPostureDumps = 1;
};

SequenceState& State() {
  static SequenceState state;
  return state;
}

// The switches stay set once their variable was seen.
bool SaveRestrictions() {
  if (std::getenv("KORVEL_DBBMS_SAVE_RESTRICTIONS")) State().saveRestrictions = true;
  return State().saveRestrictions;
}
bool SavePostures() {
  if (std::getenv("KORVEL_DBBMS_SAVE_POSTURES")) State().savePostures = true;
  return State().savePostures;
}

// A running percentage: each report first advances by one step.
class Progress {
 public:
  Progress(double start, double step) : p_(start), step_(step) {}
  // Advances, reports p + 0.5 truncated and throws 55 on an abort request.
  void advance(const char* function, int line) {
    p_ += step_;
    check(function, line);
  }
  void check(const char* function, int line) const {
    tACProgressCallback callback = State().callback;
    if (callback && callback(static_cast<int>(p_ + 0.5)) != 0)
      throw NSAnimCore::BaseException(kSource, line, 55,
                                      std::string("user abort in ") + function + "()");
  }
  double value() const { return p_; }
  double step() const { return step_; }

 private:
  double p_;
  double step_;
};

// A kernel joint list of n entries (tracked allocations), released with the
// holder.
struct JointList {
  tListObject object{};
  explicit JointList(int n) {
    if (n <= 0) return;
    object.joints.count = n;
    object.joints.ids = static_cast<long*>(MemAllocF2(sizeof(long) * n, __FILE__, __LINE__));
    object.joints.angles =
        static_cast<t3DAngle*>(MemAllocF2(sizeof(t3DAngle) * n, __FILE__, __LINE__));
    if (!object.joints.ids || !object.joints.angles) release();
  }
  JointList() = default;
  ~JointList() { release(); }
  JointList(const JointList&) = delete;
  JointList& operator=(const JointList&) = delete;
  void release() { DestroyListObjectCont(&object, LT_JOINTS); }
  tJointAngleList& list() { return object.joints; }
};

tAnimParam Options(long step, long preposition) {
  tAnimParam options{};
  options.animType = AT_LINK_CHAIN;
  options.animState = step;
  options.comfortOpt = COMFORT_OPT_ON;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_DISABLED;
  options.logMode = LOG_OFF;
  options.prepositionMode = preposition;
  options.startPointMode = SPF_GRID_SEARCH;
  return options;
}

std::string PostureModelName(int model) {
  const char* text = KV_MapPostureModel(model);
  return text ? text : "";
}

void SaveDataSet(long manikin, const std::string& pattern, const std::string& name, int& counter,
                 long kind) {
  KVS_SaveDataSet(manikin, AC_DumpFilePath(pattern, name, counter).c_str(), kind);
  ++counter;
}

long MapPoint(long manikin, const std::string& name) {
  long id = 0;
  return KVS_MapPointName2Id(manikin, name.c_str(), &id) == KVSERR_OK ? id : -1;
}

bool BodyPointCoords(long manikin, long id, Triple& out) {
  t3DPoint p{};
  if (KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK) return false;
  out = {p.x, p.y, p.z};
  return true;
}

bool JointAngles(long manikin, long id, Triple& out) {
  t3DAngle a = {0, 0, 0};
  if (KVS_GetJointAngles(manikin, id, &a) != KVSERR_OK) return false;
  out = {a[0], a[1], a[2]};
  return true;
}

const tTrajectory* Find(const tTrajectoryList& list, const std::string& name) {
  for (const tTrajectory& t : list)
    if (t.getName() == name) return &t;
  return nullptr;
}

// The body point a restriction of a key posture acts on (empty for kinds
// without one).
bool SelectedForKeyPosture(const Restriction* r, const NSAnimCore::tKeyPostureParameters& kp) {
  using namespace NSAnimCore;
  if (auto* t = dynamic_cast<const TargetRestriction*>(r))
    return kp.bodyPoints.count(t->getBodyPointName()) > 0;
  if (auto* f = dynamic_cast<const FixationRestriction*>(r))
    return kp.bodyPoints.count(f->getBodyPointName()) > 0;
  if (auto* l = dynamic_cast<const LimitRestriction*>(r))
    return kp.bodyPoints.count(l->getBodyPointName()) > 0;
  if (auto* j = dynamic_cast<const JointAngleRestriction*>(r))
    return kp.joints.count(j->getJointName()) > 0;
  if (dynamic_cast<const PelvisRestriction*>(r))
    return kp.bodyPoints.count("GHZ") > 0 && kp.joints.count("GHZ") > 0;
  return false;
}

bool DefinableKind(const Restriction* r) {
  using namespace NSAnimCore;
  return dynamic_cast<const TargetRestriction*>(r) || dynamic_cast<const FixationRestriction*>(r) ||
         dynamic_cast<const LimitRestriction*>(r) ||
         dynamic_cast<const JointAngleRestriction*>(r) || dynamic_cast<const PelvisRestriction*>(r);
}

}  // namespace

// ---- Progress

void AC_SetAnimSequenceProgressCallback(tACProgressCallback callback) {
  State().callback = callback;
}

void AC_SetAnimSequenceProgressShares(int reference, int joints, int bodyPoints, int adaption,
                                      int inverseKinematics) {
  const std::array<int, 5> in{reference, joints, bodyPoints, adaption, inverseKinematics};
  long long sum = 0;
  for (int v : in) sum += v;
  for (std::size_t i = 0; i < in.size(); ++i)
    State().shares[i] = sum > 0 ? static_cast<int>(static_cast<long long>(in[i]) * 98 / sum) : 19;
}

std::array<int, 5> AC_GetAnimSequenceProgressShares() { return State().shares; }

// ---- Small kernel operations

std::string AC_DumpFilePath(const std::string& pattern, const std::string& name, int counter) {
  std::string safe;
  for (unsigned char c : name)
    safe += (std::isalnum(c) && c < 128) || c == '_' || c == '-' ? static_cast<char>(c) : '_';
  char number[16];
  std::snprintf(number, sizeof number, "%03d", counter);
  std::string file = pattern;
  std::size_t at = file.find("%s");
  if (at != std::string::npos) file.replace(at, 2, safe);
  at = file.find("%03d");
  if (at != std::string::npos) file.replace(at, 4, number);
  char dir[1024] = "";
  BaseGetTmpDir(dir, sizeof dir);
  return std::string(dir) + file;
}

void AC_PrintManikinRestrictions(std::ostream& report, long manikin) {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  const long rc =
      KVS_GetRestrictions(manikin, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                          &targets.restrictions, &limits.restrictions);
  if (rc == KVSERR_OK) {
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    if (fixes.restrictions.count > 0) {
      report << "\tFixation Restrictions:\n";
      auto* e = static_cast<tFixRestri*>(fixes.restrictions.entries);
      for (int i = 0; i < fixes.restrictions.count; ++i) {
        report << "\t\t'" << text(e[i].bodyPointName) << "' -> (";
        AC_PrintVector3(report, {e[i].point.x, e[i].point.y, e[i].point.z}) << ")\n";
      }
    }
    if (targets.restrictions.count > 0) {
      report << "\tTarget Restrictions:\n";
      auto* e = static_cast<tTargetRestri*>(targets.restrictions.entries);
      for (int i = 0; i < targets.restrictions.count; ++i)
        report << "\t\t'" << text(e[i].bodyObjectName) << "' -> '" << text(e[i].geomObjName)
               << "'\n";
    }
    if (limits.restrictions.count > 0) {
      report << "\tLimit Surface Restrictions:\n";
      auto* e = static_cast<tOrDistRestri*>(limits.restrictions.entries);
      for (int i = 0; i < limits.restrictions.count; ++i) {
        const long axis = e[i].orientationType;
        const char* name = axis == EA_TANGENT    ? "Tangent"
                           : axis == EA_NORMAL   ? "Normal"
                           : axis == EA_BINORMAL ? "Binormal"
                                                 : "[unknown]";
        report << "\t\t'" << text(e[i].bodyObjectName) << "' (" << name << ") -> (";
        AC_PrintVector3(report, {e[i].direction.x, e[i].direction.y, e[i].direction.z}) << ")\n";
      }
    }
  }
  for (tListObject* list : {&joints, &fixes, &targets, &limits})
    DestroyListObjectCont(list, LT_RESTRICTIONS);
}

void AC_SetOptimalJointAngles(long jointId, long manikin, const Triple& angles) {
  t3DDof limits{};
  if (KVS_GetJointAngleLimits(manikin, jointId, &limits) != KVSERR_OK) return;
  const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
  for (int i = 0; i < 3; ++i) {
    if (!limits.dofExists[i] || !limits.dofMovable[i]) continue;
    if (KVS_SetOptimalAngle(manikin, jointId, dofs[i], angles[i]) != KVSERR_OK) {
      const double clamped =
          std::min(std::max(angles[i], limits.dofLimits[i][0]), limits.dofLimits[i][1]);
      KVS_SetOptimalAngle(manikin, jointId, dofs[i], clamped);
    }
  }
}

void AC_SetOptimalPosture(long manikin) {
  JointList joints;
  if (KVS_GetJointAngleList(manikin, &joints.list()) != KVSERR_OK) return;
  tJointAngleList& list = joints.list();
  for (int i = 0; i < list.count; ++i) {
    t3DAngle optimal = {0, 0, 0}, base = {0, 0, 0};
    if (KVS_GetOptimalAngles(manikin, list.ids[i], &optimal, &base) == KVSERR_OK)
      for (int k = 0; k < 3; ++k) list.angles[i][k] = optimal[k];
  }
  KVS_SetJointAngles(manikin, &list, 0, nullptr);
}

void AC_EndAnimation(long manikin) {
  const tAnimParam options = Options(AS_END, PS_PREPOSITION_ON);
  long diagnostic = 0;
  KVS_Animate(manikin, &options, &diagnostic);
}

Triple AC_GetBodyPointPosition(long manikin, const std::string& bodyPointName) {
  long id = 0;
  if (KVS_MapPointName2Id(manikin, bodyPointName.c_str(), &id) != KVSERR_OK)
    throw NSAnimCore::BaseException(kSource, 3218, 70, "");
  Triple out{};
  if (!BodyPointCoords(manikin, id, out)) throw NSAnimCore::BaseException(kSource, 3231, 70, "");
  return out;
}

// ---- Stage 1: joint angle interpolation

tTrajectoryList AC_InterpolateJointAngles(const tRestrictionRefs& restrictions,
                                          const std::list<double>& timeStamps) {
  using NSAnimCore::JointAngleRestriction;
  std::set<std::string> names;
  for (const Restriction* r : restrictions)
    if (auto* j = dynamic_cast<const JointAngleRestriction*>(r)) names.insert(j->getJointName());
  const auto& shares = State().shares;
  Progress progress(shares[0], names.empty() ? 0.0 : double(shares[1]) / names.size());
  const int start = AC_GetKeyFrameNumber("START");
  tTrajectoryList out;
  for (const std::string& name : names) {
    progress.advance("AC_InterpolateJointAngles", 454);
    tTrajectory keys(name);
    // Of two restrictions of one key frame the later in the list wins.
    for (const Restriction* r : restrictions) {
      auto* j = dynamic_cast<const JointAngleRestriction*>(r);
      if (!j || j->getJointName() != name) continue;
      const auto& a = j->getJointAngles();
      keys.addSample(AC_GetKeyFrameNumber(j->getKeyFrameName()), {a[0], a[1], a[2]});
    }
    tTrajectory result(name);
    if (timeStamps.size() > 1) {
      int i = 0;
      for (double t : timeStamps) result.addSample(t, keys.getValue(start + i++));
    }
    out.push_back(result);
  }
  return out;
}

// ---- Stage 2: body point trajectories

tTrajectoryList AC_CreateBodyPointsTrajectories(
    long manikin, const std::map<std::string, std::string>& bodyPoints,
    const tTrajectory& reference, const tTrajectoryList& joints) {
  const long referenceId = MapPoint(manikin, reference.getName());
  if (referenceId < 0) return {};
  std::vector<std::pair<const tTrajectory*, long>> mapped;
  for (const tTrajectory& j : joints) {
    const long id = MapPoint(manikin, j.getName());
    if (id >= 0) mapped.emplace_back(&j, id);
  }
  JointList list(static_cast<int>(mapped.size()));
  tTrajectoryList out;
  std::vector<std::pair<tTrajectory*, long>> recorded;
  for (const auto& [name, text] : bodyPoints) {
    out.emplace_back(name);
    if (text.empty()) recorded.emplace_back(&out.back(), MapPoint(manikin, name));
  }
  const auto& shares = State().shares;
  Progress progress(shares[0] + shares[1],
                    reference.empty() ? 0.0 : double(shares[2]) / reference.size());
  for (const auto& [t, p] : reference.getSamples()) {
    progress.advance("AC_CreateBodyPointsTrajectories", 658);
    const t3DPoint at{p[0], p[1], p[2]};
    KVS_TranslateManikin(manikin, AM_ABSOLUTE, &at, referenceId);
    if (list.list().count > 0) {
      for (std::size_t k = 0; k < mapped.size(); ++k) {
        const Triple v = mapped[k].first->getValue(t);
        list.list().ids[k] = mapped[k].second;
        for (int c = 0; c < 3; ++c) list.list().angles[k][c] = v[c];
      }
      KVS_SetJointAngles(manikin, &list.list(), 0, nullptr);
    }
    for (auto& [trajectory, id] : recorded) {
      Triple c{};
      if (id >= 0 && BodyPointCoords(manikin, id, c)) trajectory->addSample(t, c);
    }
  }
  return out;
}

// ---- Stage 3: trajectory adaption

void AC_AdaptTrajectory(tTrajectory& q, const tTrajectory& r, int method) {
  if (method != 1 && method != 2) return;
  const tTrajectory keys = q;
  std::vector<double> times;
  for (const auto& s : keys.getSamples()) times.push_back(s.first);
  for (std::size_t k = 0; k + 1 < times.size(); ++k) {
    const double a = times[k], b = times[k + 1];
    if (r.size() < 3 || std::fabs(a - b) < 1e-5) continue;
    const Triple qa = keys.getValue(a), qb = keys.getValue(b);
    const Triple ra = r.getValue(a), rb = r.getValue(b);
    bool affine[3] = {false, false, false};
    double factor[3] = {0, 0, 0}, offset[3] = {0, 0, 0}, slope[3] = {0, 0, 0};
    bool fallback = method == 1;
    for (int i = 0; i < 3; ++i) {
      if (!fallback) {
        const double dr = ra[i] - rb[i];
        const double f = dr != 0.0 ? (qa[i] - qb[i]) / dr : 0.0;
        if (std::fabs(dr) > 1e-4 && dr != 0.0 && f > 0.0 && f < 10.0) {
          affine[i] = true;
          factor[i] = f;
          offset[i] = (qb[i] * ra[i] - qa[i] * rb[i]) / dr;
          continue;
        }
        fallback = true;
      }
      const double da = qa[i] - ra[i], db = qb[i] - rb[i];
      slope[i] = (db - da) / (b - a);
      offset[i] = (b * da - a * db) / (b - a);
    }
    for (const auto& [t, v] : r.getSamples()) {
      if (t < a - 1e-4 || t > b + 1e-4) continue;
      Triple c{};
      for (int i = 0; i < 3; ++i)
        c[i] = affine[i] ? offset[i] + factor[i] * v[i] : v[i] + offset[i] + slope[i] * t;
      q.addSample(t, c);
    }
  }
  q.setName(r.getName());
}

void AC_CalculateKeyPosture(const std::string& keyPostureName, std::ostream& report, long manikin,
                            const tRestrictionRefs& restrictions, bool prepositionAllowed,
                            int postureModel, const std::string& preAdjustmentPoint,
                            const std::map<std::string, Triple>& preferredAngles) {
  using NSAnimCore::TargetRestriction;
  long preposition = PS_PREPOSITION_OFF;
  KVS_SetPostureModel(manikin, postureModel);
  if (!preAdjustmentPoint.empty() &&
      KVS_SetPreAdjustmentPoint(manikin, preAdjustmentPoint.c_str()) == KVSERR_OK)
    preposition = PS_PREPOSITION_ON;
  for (const auto& [joint, angles] : preferredAngles) {
    const long id = MapPoint(manikin, joint);
    if (id >= 0) AC_SetOptimalJointAngles(id, manikin, angles);
  }
  AC_SetOptimalPosture(manikin);

  bool pointTarget = false;
  for (const Restriction* r : restrictions) {
    if (!DefinableKind(r) || !r->isActive()) continue;
    if (r->getKeyFrameName() != keyPostureName && AC_GetKeyFrameNumber(r->getKeyFrameName()) != -1)
      continue;
    if (r->applyToManikin(static_cast<int>(manikin)) != 0)
      throw NSAnimCore::BaseException(kSource, 2511, 59, "");
    auto* t = dynamic_cast<const TargetRestriction*>(r);
    if (prepositionAllowed && t && t->getBodyPointName() == preAdjustmentPoint) {
      kvs_geometry_object object{};
      long global = 0, local = 0, kind = 0;
      if (AC_GetGeoObjectByName(t->getTargetName(), object, global, local, kind) != 0)
        throw NSAnimCore::BaseException(kSource, 2615, 35, t->getTargetName());
      DestroyGeoObjCont(&object);
      if (kind == GT_POINT) pointTarget = true;
    }
  }
  if (!prepositionAllowed || !pointTarget) preposition = PS_PREPOSITION_OFF;

  SequenceState& s = State();
  if (SaveRestrictions())
    SaveDataSet(manikin, "Restr_MA_%s_%03d.res", keyPostureName, s.restrictionDumps, DST_TASK);
  if (SavePostures())
    SaveDataSet(manikin, "Posture_MA_%s_%03d_Before.pos", keyPostureName, s.postureDumpsBefore,
                DST_POSTURE);
  AC_PrintManikinRestrictions(report, manikin);

  // The run's own progress callback is the only abort path.
  KVS_SetAnimateCheckAbortFunc(nullptr);
  tAnimParam options = Options(AS_START, preposition);
  long diagnostic = 0;
  if (KVS_Animate(manikin, &options, &diagnostic) == KVSERR_PREPOSITION_IMPOSSIBLE) {
    options.prepositionMode = PS_PREPOSITION_OFF;
    KVS_Animate(manikin, &options, &diagnostic);
  }
  report << "\tResult: " << (diagnostic == MD_OK ? "successfull" : "failed") << "\n";
  options.animState = AS_END;
  long ignored = 0;
  KVS_Animate(manikin, &options, &ignored);
  KVS_DelAllRestrictions(manikin);
  KVS_DelAllTargetRestriObject();
  if (SavePostures())
    SaveDataSet(manikin, "Posture_MA_%s_%03d.pos", keyPostureName, s.postureDumps, DST_POSTURE);
}

NSAnimCore::tMovementTrajectories AC_DoMovementAdjustmentWithAutomaticMovement(
    long manikin, const tRestrictionRefs& restrictions, const tTrajectoryList& joints,
    const tTrajectoryList& bodyPoints, const NSAnimCore::tKeyPostures& keyPostures,
    const NSAnimCore::tControlPointValues& controlPoints,
    const NSAnimCore::tNameSet& keyPostureBodyPoints,
    const NSAnimCore::tNameSet& controlPointBodyPoints, bool forward, int method,
    bool jointAngleAdaption, std::ostream& report) {
  using NSAnimCore::FixationRestriction;
  using NSAnimCore::TargetRestriction;
  NSAnimCore::tMovementTrajectories result;
  if (method != 1 && method != 2) return result;
  if (!joints.empty() && joints.front().size() <= 2) return result;
  if (!bodyPoints.empty() && bodyPoints.front().size() <= 2) return result;
  if (bodyPoints.empty() && !jointAngleAdaption) return result;

  long savedModel = PM_UNKNOWN;
  KVS_GetPostureModel(manikin, &savedModel);
  std::map<std::string, long> jointIds, pointIds;
  for (const tTrajectory& j : joints) {
    const long id = MapPoint(manikin, j.getName());
    if (id >= 0) jointIds[j.getName()] = id;
  }
  for (const tTrajectory& b : bodyPoints) {
    const long id = MapPoint(manikin, b.getName());
    if (id >= 0) pointIds[b.getName()] = id;
  }

  // Key postures by key-frame number; a later name of the same number wins.
  std::map<int, const std::pair<const std::string, NSAnimCore::tKeyPostureParameters>*> ordered;
  for (const auto& entry : keyPostures) {
    const int n = AC_GetKeyFrameNumber(entry.first);
    if (n < 0) return result;
    ordered[n] = &entry;
  }

  report << "\n3.) Keyframe Postures\n======================\n\n";
  const int start = AC_GetKeyFrameNumber("START");
  const auto& shares = State().shares;
  Progress progress(shares[0] + shares[1] + shares[2],
                    shares[3] / static_cast<int>(ordered.size() + 1));
  std::map<std::string, Triple> stored;
  std::map<int, std::map<std::string, Triple>> jointKeys, pointKeys;
  const tTrajectory* ghz = Find(bodyPoints, "GHZ");
  int previous = -1;
  std::vector<int> order;
  for (const auto& entry : ordered) order.push_back(entry.first);
  if (!forward) std::reverse(order.begin(), order.end());

  auto restore = [&] {
    KVS_SetPostureModel(manikin, savedModel);
    AC_EndAnimation(manikin);
  };
  try {
    int c = 0;
    for (int n : order) {
      const std::string& name = ordered[n]->first;
      const NSAnimCore::tKeyPostureParameters& kp = ordered[n]->second;
      const int d = n - start;
      std::string heading = std::string(1, static_cast<char>('a' + c)) + ".) Key Posture '" + name +
                            "' (#" + std::to_string(n) + ")";
      report << "\n" << heading << "\n" << std::string(heading.size() + 1, '-') << "\n\n";

      std::map<std::string, Triple> preferred;
      for (const tTrajectory& j : joints) preferred[j.getName()] = j.getSample(d);

      report << "\tBase Posture Model:  " << PostureModelName(kp.postureModel) << "\n"
             << "\tPreadjustment Point: " << kp.preAdjustmentPoint << "\n";
      std::vector<std::unique_ptr<Restriction>> owned;
      tRestrictionRefs selected;
      for (const Restriction* r : restrictions) {
        if (!SelectedForKeyPosture(r, kp)) continue;
        auto* t = dynamic_cast<const TargetRestriction*>(r);
        if (t && kp.continueBodyPoints.count(t->getBodyPointName()) &&
            stored.count(t->getBodyPointName())) {
          const Triple& at = stored[t->getBodyPointName()];
          owned.emplace_back(new FixationRestriction(t->getBodyPointName(), {at[0], at[1], at[2]},
                                                     t->getKeyFrameName(), true));
          selected.push_back(owned.back().get());
        } else {
          selected.push_back(r);
        }
      }
      if (previous >= 0 && ghz) {
        const Triple a = ghz->getSample(d), b = ghz->getSample(previous);
        const t3DPoint delta{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        long ghzId = -1;
        if (pointIds.count("GHZ")) ghzId = pointIds["GHZ"];
        KVS_TranslateManikin(manikin, AM_INCREMENTAL, &delta, ghzId);
      }
      AC_CalculateKeyPosture(name, report, manikin, selected, c == 0, kp.postureModel,
                             kp.preAdjustmentPoint, preferred);
      for (const std::string& p : kp.continueBodyPoints)
        if (!stored.count(p)) stored[p] = AC_GetBodyPointPosition(manikin, p);
      for (auto it = stored.begin(); it != stored.end();)
        it = kp.continueBodyPoints.count(it->first) ? std::next(it) : stored.erase(it);
      if (jointAngleAdaption)
        for (const auto& [joint, id] : jointIds) {
          Triple v{};
          if (JointAngles(manikin, id, v)) jointKeys[n][joint] = v;
        }
      for (const auto& [point, id] : pointIds) {
        Triple v{};
        if (BodyPointCoords(manikin, id, v)) pointKeys[n][point] = v;
      }
      progress.advance("AC_DoMovementAdjustmentWithAutomaticMovement", 1108);
      report << "\n";
      previous = d;
      ++c;
    }
  } catch (const NSAnimCore::BaseException& e) {
    if (e.getErrorCode() == 55) restore();
    throw;
  }
  report << "\n\n";

  const tTrajectory& first = joints.front();
  const double dt = first.size() > 1
                        ? (first.getTime(static_cast<int>(first.size()) - 1) - first.getTime(0)) /
                              (first.size() - 1)
                        : 0.0;
  auto keyTrajectory = [&](const std::map<int, std::map<std::string, Triple>>& keys,
                           const std::string& name) {
    tTrajectory q(name);
    for (const auto& [n, values] : keys) {
      auto it = values.find(name);
      if (it != values.end()) q.addSample(n * dt, it->second);
    }
    return q;
  };
  if (jointAngleAdaption)
    for (const tTrajectory& r : joints) {
      tTrajectory q = keyTrajectory(jointKeys, r.getName());
      AC_AdaptTrajectory(q, r, method);
      q.setName(r.getName());
      result.jointTrajectories.push_back(q);
    }
  try {
    Progress(progress.value(), progress.step())
        .advance("AC_DoMovementAdjustmentWithAutomaticMovement", 1183);
  } catch (...) {
    restore();
    throw;
  }
  for (const tTrajectory& r : bodyPoints) {
    const std::string& name = r.getName();
    tTrajectory q = keyTrajectory(pointKeys, name);
    auto cp = controlPoints.find(name);
    if (controlPointBodyPoints.count(name)) {
      tTrajectory w(name);
      if (keyPostureBodyPoints.count(name)) {
        w = q;
        AC_AdaptTrajectory(w, r, method);
      } else {
        q.clear();
      }
      std::vector<double> times;
      if (cp != controlPoints.end())
        for (const NSAnimCore::tControlPointValue& v : cp->second) {
          const int k = AC_GetKeyFrameNumber(v.keyFrameName);
          if (k == -1 || v.coordinate < 0 || v.coordinate > 2) continue;
          const double t = r.getTime(k);
          Triple value = w.hasSample(t) ? w.getValue(t) : r.getValue(t);
          value[v.coordinate] = v.value;
          w.addSample(t, value);
          times.push_back(t);
        }
      for (double t : times) q.addSample(t, w.getValue(t));
    }
    AC_AdaptTrajectory(q, r, method);
    q.setName(name);
    result.bodyPointTrajectories.push_back(q);
  }
  restore();
  return result;
}

// ---- Stage 4: inverse-kinematic adaption

NSAnimCore::tMovementTrajectories AC_InverseKinematicAdaption(
    long manikin, const tTrajectoryList& bodyPoints, const tTrajectoryList& joints,
    int postureModel, const std::string& preAdjustmentPoint,
    const NSAnimCore::tNameSet& jointsToFix, const tRestrictionRefs& restrictions,
    int frameFilterRate, std::ostream& report) {
  using NSAnimCore::TargetRestriction;
  NSAnimCore::tMovementTrajectories result;
  tTrajectory ghzOut("GHZ");
  // A rate below 1 would be a divisor of zero or less: every frame is taken.
  const int rate = frameFilterRate < 1 ? 1 : frameFilterRate;

  report << "4.) Inverse Kinematic\n======================\n\n\n"
         << "\tBase Posture Model:  " << PostureModelName(postureModel) << "\n"
         << "\tPreadjustment Point: " << (preAdjustmentPoint.empty() ? "-" : preAdjustmentPoint)
         << "\n"
         << "\tFrame Filter Rate:   " << rate << "\n"
         << "\tTarget Restrictions:\n";
  for (const Restriction* r : restrictions)
    if (auto* t = dynamic_cast<const TargetRestriction*>(r))
      report << "\t\t'" << t->getBodyPointName() << "' -> '" << t->getTargetName() << "' ("
             << t->getKeyFrameName() << ", #" << AC_GetKeyFrameNumber(t->getKeyFrameName())
             << ")\n";
  auto names = [&](const char* heading, const auto& list, auto name) {
    report << heading;
    if (list.empty()) report << " none.";
    report << "\n";
    for (const auto& e : list) report << "\t\t" << name(e) << "\n";
  };
  names("\tBody Point Trajectory Restrictions:", bodyPoints,
        [](const tTrajectory& t) { return t.getName(); });
  names("\tJoint Trajectory Restrictions:", joints,
        [](const tTrajectory& t) { return t.getName(); });
  names("\tJoint Fixations:", jointsToFix, [](const std::string& s) { return s; });

  if (!Find(bodyPoints, preAdjustmentPoint)) return result;

  std::vector<std::pair<int, double>> frames;
  if (!bodyPoints.empty()) {
    const auto& samples = bodyPoints.front().getSamples();
    int i = 0;
    const int last = static_cast<int>(samples.size()) - 1;
    for (const auto& s : samples) {
      if (i == 0 || i == last || i % rate == 0) frames.emplace_back(i, s.first);
      ++i;
    }
  }

  std::vector<std::pair<const tTrajectory*, long>> mapped;
  std::list<tTrajectory> outputs;
  std::vector<tTrajectory*> outputOf;
  int fixedCount = 0;
  for (const tTrajectory& j : joints) {
    const long id = MapPoint(manikin, j.getName());
    if (id < 0) continue;
    mapped.emplace_back(&j, id);
    outputs.emplace_back(j.getName());
    outputOf.push_back(&outputs.back());
    if (j.getName() != "GHZ" && jointsToFix.count(j.getName())) ++fixedCount;
  }
  JointList list(fixedCount);

  long savedModel = PM_UNKNOWN;
  KVS_GetPostureModel(manikin, &savedModel);
  KVS_SetPostureModel(manikin, postureModel);
  long preposition = PS_PREPOSITION_OFF;
  if (!preAdjustmentPoint.empty() &&
      KVS_SetPreAdjustmentPoint(manikin, preAdjustmentPoint.c_str()) == KVSERR_OK)
    preposition = PS_PREPOSITION_ON;
  long ghzId = 0;
  if (KVS_MapPointName2Id(manikin, "GHZ", &ghzId) != KVSERR_OK) {
    KVS_SetPostureModel(manikin, savedModel);
    return result;
  }
  const tAnimParam options = Options(AS_START, preposition);

  const auto& shares = State().shares;
  Progress progress(shares[0] + shares[1] + shares[2] + shares[3],
                    frames.empty() ? 0.0 : double(shares[4]) / frames.size());
  std::map<int, double> failed;
  SequenceState& s = State();
  for (const auto& [i, t] : frames) {
    try {
      progress.advance("AC_InverseKinematicAdaption", 1634);
    } catch (...) {
      KVS_SetPostureModel(manikin, savedModel);
      AC_EndAnimation(manikin);
      throw;
    }
    long id = 0;
    for (const tTrajectory& b : bodyPoints) {
      const Triple v = b.getValue(t);
      KVS_DefineFixRestri(manikin, b.getName().c_str(), v[0], v[1], v[2], 0, "", 0, &id);
    }
    bool rotate = false;
    t3DVector rotation{0, 0, 0};
    int entry = 0;
    for (const auto& [trajectory, jointId] : mapped) {
      const Triple v = trajectory->getValue(t);
      if (!jointsToFix.count(trajectory->getName())) {
        AC_SetOptimalJointAngles(jointId, manikin, v);
      } else if (trajectory->getName() == "GHZ") {
        rotate = true;
        rotation = {v[0], v[1], v[2]};
      } else {
        list.list().ids[entry] = jointId;
        for (int c = 0; c < 3; ++c) list.list().angles[entry][c] = v[c];
        ++entry;
      }
    }
    if (fixedCount > 0) KVS_SetJointAngles(manikin, &list.list(), 0, nullptr);
    if (rotate) {
      t3DPoint position{};
      t3DVector angles{};
      if (AC_GetStartElementCoordSys(manikin, position, angles) == 0)
        AC_SetStartElementCoordSys(manikin, position, rotation);
    }
    for (const std::string& name : jointsToFix) {
      if (name == "GHZ") {
        tPelvisDOFs dofs{{JF_FIXED, JF_FIXED, JF_FIXED}, {JF_FREE, JF_FREE, JF_FREE}};
        long ids[2] = {0, 0};
        KVS_SetPelvisDOFs(manikin, &dofs, "", ids);
      } else {
        const long jointId = MapPoint(manikin, name);
        if (jointId >= 0) KVS_DefineJointFixRestri(manikin, jointId, RESTR_ACTIVE, "", &id);
      }
    }
    for (const Restriction* r : restrictions) {
      if (!r->isActive()) continue;
      const int k = AC_GetKeyFrameNumber(r->getKeyFrameName());
      if (k == i || k == -1) r->applyToManikin(static_cast<int>(manikin));
    }
    if (SaveRestrictions())
      SaveDataSet(manikin, "Restr_IK_%03d.res", "", s.ikRestrictionDumps, DST_TASK);
    KVS_SetAnimateCheckAbortFunc(nullptr);
    long diagnostic = 0;
    if (KVS_Animate(manikin, &options, &diagnostic) == KVSERR_OK && diagnostic != MD_OK)
      failed[i + 1] = t;
    if (SavePostures())
      SaveDataSet(manikin, "Posture_IK_%03d.pos", "", s.ikPostureDumps, DST_POSTURE);
    for (std::size_t k = 0; k < mapped.size(); ++k) {
      Triple v{};
      if (JointAngles(manikin, mapped[k].second, v)) outputOf[k]->addSample(t, v);
    }
    Triple g{};
    if (BodyPointCoords(manikin, ghzId, g)) ghzOut.addSample(t, g);
    KVS_DelAllRestrictions(manikin);
  }
  KVS_SetPostureModel(manikin, savedModel);
  AC_EndAnimation(manikin);
  list.release();

  result.jointTrajectories.assign(outputs.begin(), outputs.end());
  result.bodyPointTrajectories.push_back(ghzOut);
  report << "\tFailed Frames: " << (failed.empty() ? "none." : "") << "\n";
  for (const auto& [number, time] : failed) {
    report.precision(1);
    report << "      #" << number << "( " << time << ")\n";
  }
  return result;
}
