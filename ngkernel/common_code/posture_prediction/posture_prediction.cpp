#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_users.h"
#include "ngkernel/common_code/posture_prediction/restrictions/balance_restriction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ngkernel/common_code/collision/cd_approx_factory.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/misc/h_point.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/posture_model_h30.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"
#include "ngkernel/common_code/posture_prediction/hand_closure.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arm_cone_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/coupled_limit_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/dof_replacement_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/equilibration_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/hand_separation_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/limit_surface_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_angle_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_lean_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/memory_only_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/pad_clearance_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/pelvis_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/sole_level_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/common_code/ref_point/man_surf_2_body_point_adapter.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DOFMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::SQPWrapper;

namespace {

// Makes `test` leave out the pairs of approximations that penetrate each
// other with every joint of `manikin` at zero; the posture stays as it was.
void IgnoreNeutralContacts(BasicManikin& manikin, CollisionTest& test) {
  using NSModelFoundation::DegreeOfFreedom;
  std::vector<std::pair<DegreeOfFreedom, double>> held;
  for (auto it = manikin.getInnerModel().begin<DegreeOfFreedom>(),
            end = manikin.getInnerModel().end<DegreeOfFreedom>();
       it != end; ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    held.emplace_back(*it, it->getCurrentValue());
    it->setCurrentValue(0.0);
  }
  const auto restore = [&held] {
    for (const auto& [dof, value] : held) dof.setCurrentValue(value);
  };
  try {
    test.ignorePairsPenetratingNow();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

constexpr const char* kSource = "PosturePrediction";
constexpr double kPi = 3.14159265358979323846;

// The kernel's own restriction of force and moment equilibrium over the
// force couplings among the calculation's restrictions.
Restriction* CreateEquilibration(const PosturePrediction::RestrictionList& restrictions) {
  return new EquilibrationRestriction(restrictions);
}

void ReadEquilibration(const Restriction& restriction, bool& fulfilled, Vector3d& force,
                       Vector3d& moment, PosturePrediction::CouplingLoads& couplings) {
  const auto& equilibration = static_cast<const EquilibrationRestriction&>(restriction);
  fulfilled = equilibration.isFulfilled();
  force = equilibration.getResultingForce();
  moment = equilibration.getResultingMoment();
  couplings.clear();
  for (const auto& entry : equilibration.getCouplingForcesAndMoments())
    couplings.push_back({entry.coupling, {entry.force, entry.moment}});
}

PosturePrediction::EquilibrationAccess& Access() {
  static PosturePrediction::EquilibrationAccess access =
      PosturePrediction::defaultEquilibrationAccess();
  return access;
}

// The stages' settings, each a cached parameter.
struct StageKeys {
  NumericalParamFile::Double infinity, tauF, eta, beta, dofTolerance, constraintTolerance;
  NumericalParamFile::Int meritFunction, maxIter, msgLevel;
  explicit StageKeys(const std::string& p)
      : infinity("bw:PosturePrediction." + p + "Infinity"),
        tauF("bw:PosturePrediction." + p + "TauF"),
        eta("bw:PosturePrediction." + p + "Eta"),
        beta("bw:PosturePrediction." + p + "Beta"),
        dofTolerance("bw:PosturePrediction." + p + "DOFTolerance"),
        constraintTolerance("bw:PosturePrediction." + p + "ConstraintTolerance"),
        meritFunction("bw:PosturePrediction." + p + "MeritFunc"),
        maxIter("bw:PosturePrediction." + p + "SQPMaxIter"),
        msgLevel("bw:PosturePrediction." + p + "MsgLevel") {}
};

enum Stage { kPositioning = 0, kPostureModel = 1, kSelfPenetration = 2 };

const StageKeys& Keys(int stage) {
  static const StageKeys positioning("Positioning");
  static const StageKeys model("PostureModel");
  static const StageKeys penetration("SelfPenetration");
  return stage == kPositioning ? positioning : stage == kPostureModel ? model : penetration;
}

std::string StringAttribute(const BasicManikin& manikin, const char* name) {
  NSModelFoundation::BaseAttr* attr = manikin.getAttrList().findAttribute(name);
  if (auto* s = dynamic_cast<NSModelFoundation::StringAttr*>(attr)) return s->get();
  if (auto* s = dynamic_cast<NSModelFoundation::AddStringInfoAttr*>(attr)) {
    return s->get() ? s->get()->getInfoString() : std::string();
  }
  return std::string();
}

void Append(PosturePrediction::RestrictionList& list, Restriction* r) {
  if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
}

// Where the task puts `point` before a computation: its fixation, else the
// middle of its target of the lowest dimension (a point ends the search;
// lines and planes have no middle, unbounded objects and groups give no
// position).  False when no active restriction gives one; the targets of
// the point that give none are named in `unusable`.
bool StartPosition(const PosturePrediction::RestrictionList& restrictions, BasicManikin* manikin,
                   const BodyPoint* point, Point3d* target, std::string* unusable) {
  bool found = false;
  int best = 3;
  for (Restriction* r : restrictions) {
    if (r->getStatus(manikin) != 0) continue;
    if (auto* fixed = dynamic_cast<FixedPointRestriction*>(r)) {
      if (fixed->getBodyObject() != point) continue;
      *target = fixed->getFixedPoint();
      return true;
    }
    auto* tr = dynamic_cast<TargetRestriction*>(r);
    if (tr == nullptr || tr->getBodyObject() != point) continue;
    GeometryObject* geometry = tr->getGeomObject();
    if (geometry == nullptr) throw PosturePredictionException(kSource, __LINE__, 2, "no target");
    auto note = [&] {
      if (unusable->find("\"" + geometry->getName() + "\"") != std::string::npos) return;
      *unusable += (unusable->empty() ? "\"" : ", \"") + geometry->getName() + "\"";
    };
    if (dynamic_cast<Group*>(geometry) != nullptr) {
      note();
      continue;
    }
    Point3d mid;
    int dimension = 3;
    try {
      mid = geometry->getMidPoint();
      dimension = geometry->getDimension();
    } catch (const PosturePredictionException&) {
      note();
      continue;
    }
    if (dimension >= 3) note();
    // Only bounded targets (dimension below 3) give a position; unbounded
    // ones count as no target.
    if (dimension == 0) {
      *target = mid;
      return true;
    }
    if (dimension < best) {
      best = dimension;
      *target = mid;
      found = true;
    }
  }
  return found;
}

// The standing posture models (a user-defined model by its base model).
bool IsStandingModel(const PostureModel* model) {
  if (model == nullptr) return false;
  std::string name = model->getName();
  if (const auto* user = dynamic_cast<const UserDefinedPostureModel*>(model))
    name = user->getBaseModelName();
  return name == "steh" || name == "stehsymm" || name == "sthre" || name == "sthli";
}

// The car driver's model ("auto") or one of the user's built on it.
bool IsDrivingModel(const PostureModel* model) {
  if (model == nullptr) return false;
  std::string name = model->getName();
  if (const auto* user = dynamic_cast<const UserDefinedPostureModel*>(model))
    name = user->getBaseModelName();
  return name == "auto";
}

// The pelvis's turn about the vertical and its sideways tilt.
constexpr const char* kPelvisSquareDOFs[] = {"GHZ-x", "GHZ-y"};

// Whether the task seats the manikin and leaves its pelvis's rotation to
// the computation: an active fixation or target of its H-point, a posture
// model that is not a standing one, and no pelvis rotation restriction.
bool SeatedWithFreePelvis(const PosturePrediction::RestrictionList& restrictions,
                          BasicManikin* manikin, const PostureModel* model) {
  if (IsStandingModel(model)) return false;
  bool seated = false;
  for (Restriction* r : restrictions) {
    if (!r->isActive() || r->getStatus(manikin) != 0) continue;
    if (dynamic_cast<PelvisRotationRestriction*>(r) != nullptr) return false;
    if (dynamic_cast<FixedPointRestriction*>(r) == nullptr &&
        dynamic_cast<TargetRestriction*>(r) == nullptr)
      continue;
    auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r);
    if (dep != nullptr && dynamic_cast<const HPoint*>(dep->getBodyObject()) != nullptr)
      seated = true;
  }
  return seated;
}

// Whether every degree of freedom stands within its limits.
bool withinLimits(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs) {
  for (const auto& dof : dofs) {
    double lo = 0.0, hi = 0.0;
    dof.getLimits(lo, hi);
    const double v = dof.getCurrentValue();
    if (lo < hi && (v < lo || v > hi)) return false;
  }
  return true;
}

// Whether a degree of freedom stands at an end of its range (within a
// millionth of the range).
bool atRangeEnd(const NSModelFoundation::DegreeOfFreedom& dof) {
  double lo = 0.0, hi = 0.0;
  dof.getLimits(lo, hi);
  const double v = dof.getCurrentValue();
  const double margin = (hi - lo) * 1e-6;
  return lo < hi && (v <= lo + margin || v >= hi - margin);
}

// Whether one of `dofs` is a joint angle of the shoulder of `side` ('R' or
// 'L'): "GSR-x" and the like.
bool MovesShoulder(const NSModelFoundation::DOFSet& dofs, char side) {
  const std::string joint = std::string("GS") + side + "-";
  return std::any_of(dofs.begin(), dofs.end(),
                     [&joint](const auto& dof) { return dof.getName().rfind(joint, 0) == 0; });
}

// How far (radians) outside an upper arm's cone the hand's target may lie
// for the cone to be held from the start of the first pass, and how far
// clear of the cone a pass so held may end before it is doubted
// (PosturePrediction::engageArmConesTowardTargets, heldConeSolveDoubtful).
constexpr double kConeForesight = 2.0 * ArmConeRestriction::kEngageMargin;

// The body's ranges that couple joints (a chain's total, a two-joint
// muscle) hold in every stage, as each joint's own range does: those that
// involve a degree of freedom the task moves.  The restriction is owned with
// the calculation's other restrictions of its own (`owned`, released with
// them).
void AddCoupledLimits(BasicManikin& manikin, PosturePrediction::RestrictionList& restrictions,
                      std::vector<std::unique_ptr<Restriction>>& owned) {
  const std::vector<NSModelFoundation::BoundCoupledLimit> limits =
      NSModelFoundation::CoupledLimits::bind(manikin);
  if (limits.empty()) return;
  DOFSet moved;
  for (const Restriction* r : restrictions) {
    const DOFSet dofs = r->getInfluencingDOFs();
    moved.insert(dofs.begin(), dofs.end());
  }
  for (const bool lowerHalf : {true, false}) {
    auto restriction = std::make_unique<CoupledLimitRestriction>(limits, moved, lowerHalf);
    if (restriction->empty()) continue;
    restrictions.push_back(restriction.get());
    owned.push_back(std::move(restriction));
  }
}

// The car driver's model takes the torso's recline from the seat-back
// angles that Porter & Gyi's drivers chose: its trunk leans on the back of a
// car seat.  A car seat holds the H-point 127 to 405 mm above the heels
// (SAE J1100's Class A seat heights, the limits of the "h30" model).  A
// seated task (the H-point held) that holds the heels at another height
// seats the body on no car seat, and unless the task gives the torso its
// angle nothing holds the trunk from behind: the trunk line (hip centre to
// C7/T1) then leans no further back than upright in every stage (owned
// in `owned` with the calculation's other restrictions of its own), ISO 11226's
// acceptable trunk inclination without full trunk support (0 to 20 degrees
// forward, any backward inclination outside the zone; Bijanzadeh et al.
// 2020, Table 2).  A task that places no heel says nothing of its seat and
// is computed as before.
void AddUnsupportedTrunkBound(BasicManikin& manikin, const PostureModel* model,
                              PosturePrediction::RestrictionList& restrictions,
                              std::vector<std::unique_ptr<Restriction>>& owned) {
  if (!IsDrivingModel(model)) return;
  const BodyPoint* hpoint = nullptr;
  for (Restriction* r : restrictions) {
    if (r->getStatus(&manikin) != 0) continue;
    if (dynamic_cast<TorsoAngleRestriction*>(r) != nullptr) return;
    if (dynamic_cast<FixedPointRestriction*>(r) == nullptr &&
        dynamic_cast<TargetRestriction*>(r) == nullptr)
      continue;
    auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r);
    if (dep != nullptr && dynamic_cast<const HPoint*>(dep->getBodyObject()) != nullptr)
      hpoint = dep->getBodyObject();
  }
  if (hpoint == nullptr) return;
  double lowest = 0.0, highest = 0.0;
  try {
    const auto* seats = dynamic_cast<const PostureModelH30*>(PostureModel::find("h30"));
    if (seats == nullptr) return;
    seats->getLimits(lowest, highest);
  } catch (const std::exception&) {
    return;  // an installation without the seat heights keeps the model's trunk
  }
  // Where the task puts H-point and heels (as pre-positioning takes them); a
  // target without a place leaves the seat unknown.
  std::string unusable;
  Point3d seat(0, 0, 0);
  const auto placeOf = [&](const BodyPoint* point, Point3d* at) {
    try {
      return StartPosition(restrictions, &manikin, point, at, &unusable);
    } catch (const PosturePredictionException&) {
      return false;
    }
  };
  if (!placeOf(hpoint, &seat)) return;
  // Each heel's place by the first of its skin points (FUR_…, FUL_…) that
  // the task places.
  double heels = 0.0;
  int placed = 0;
  for (const char* prefix : {"FUR_", "FUL_"}) {
    for (Restriction* r : restrictions) {
      if (r->getStatus(&manikin) != 0) continue;
      if (dynamic_cast<FixedPointRestriction*>(r) == nullptr &&
          dynamic_cast<TargetRestriction*>(r) == nullptr)
        continue;
      auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r);
      if (dep == nullptr || dep->getBodyObject() == nullptr ||
          dep->getBodyObjectName().rfind(prefix, 0) != 0)
        continue;
      Point3d at(0, 0, 0);
      if (!placeOf(dep->getBodyObject(), &at)) continue;
      heels += at.z();
      ++placed;
      break;
    }
  }
  if (placed == 0) return;
  const double h30 = seat.z() - heels / placed;
  if (h30 >= lowest && h30 <= highest) return;
  const auto* centre = manikin.find<BodyPoint>("GHZ");
  const auto* neck = manikin.find<BodyPoint>("GHB");
  if (centre == nullptr || neck == nullptr) return;
  // Inside the bound by its tolerance, as the side-lean caps are.
  const double tolerance = 1e-4;
  auto bound = std::make_unique<LineLeanRestriction>(
      *centre, *neck, ProbabilityBasedPostureModel::View::kSide, tolerance, kPi);
  bound->setTolerance(tolerance);
  restrictions.push_back(bound.get());
  owned.push_back(std::move(bound));
}

}  // namespace

// ====================================================================== driver

void PosturePrediction::setEquilibrationAccess(const EquilibrationAccess& access) {
  Access() = access;
}

const PosturePrediction::EquilibrationAccess& PosturePrediction::getEquilibrationAccess() {
  return Access();
}

PosturePrediction::EquilibrationAccess PosturePrediction::defaultEquilibrationAccess() {
  EquilibrationAccess access;
  access.create = &CreateEquilibration;
  access.read = &ReadEquilibration;
  return access;
}

PosturePrediction::PosturePrediction(RestrSet* task_, PostureModel* model)
    : task(task_),
      postureModel(model),
      postureModelOptimizationEnabled(model != nullptr),
      maxIterations(NumericalParamFile::getIntParam("bw:PosturePrediction.MaxIter")),
      withoutEquilibrationRestriction(
          NumericalParamFile::getIntParam("bw:PosturePrediction.WithoutEquilibrationRestriction") !=
          0),
      forceUseEquilibrationRestriction(
          NumericalParamFile::getIntParam(
              "bw:PosturePrediction.ForceUseEquilibrationRestriction") != 0) {}

PosturePrediction::~PosturePrediction() = default;

int PosturePrediction::computeCompletePosture() { return computePosture(nullptr); }

int PosturePrediction::computePartialPosture(const DOFSet& dofs) { return computePosture(&dofs); }

std::vector<int> PosturePrediction::computeCompletePostures(
    const std::vector<PosturePrediction*>& predictions, int threads,
    std::vector<std::exception_ptr>* errors) {
  const std::size_t count = predictions.size();
  std::vector<int> results(count, -1);
  std::vector<std::exception_ptr> thrown(count);
  // Each worker takes the next prediction not yet taken; every result and
  // exception has its own slot.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) {
      try {
        results[k] = predictions[k]->computeCompletePosture();
      } catch (...) {
        thrown[k] = std::current_exception();
      }
    }
  };
  const std::size_t workers =
      threads > 1 ? std::min(count, static_cast<std::size_t>(threads)) : std::size_t{0};
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    try {
      for (std::size_t t = 1; t < workers; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: the ones there share the work.
    }
    work();
    for (std::thread& t : pool) t.join();
  }
  if (errors != nullptr) {
    *errors = std::move(thrown);
  } else {
    for (const std::exception_ptr& e : thrown) {
      if (e) std::rethrow_exception(e);
    }
  }
  return results;
}

void PosturePrediction::getEquilibrationInfo(bool& valid, bool& fulfilled, Vector3d& force,
                                             Vector3d& moment, CouplingLoads& couplings) const {
  valid = equilibrationInfo.valid;
  fulfilled = equilibrationInfo.fulfilled;
  force = equilibrationInfo.force;
  moment = equilibrationInfo.moment;
  couplings = equilibrationInfo.couplings;
}

void PosturePrediction::setProgress(int p) {
  progress = p;
  if (abortFunc && abortFunc()) throw PosturePredictionException(kSource, __LINE__, 57, "");
}

bool PosturePrediction::isForceModel() const {
  return postureModel != nullptr && postureModel->getName() == "kraft";
}

bool PosturePrediction::withEquilibration() const {
  return !withoutEquilibrationRestriction && (isForceModel() || forceUseEquilibrationRestriction);
}

bool PosturePrediction::modelStageOn() const {
  return postureModelOptimizationEnabled && postureModel != nullptr;
}

int PosturePrediction::computePosture(const DOFSet* dofs) {
  manikin = task->getManikin();
  if (manikin == nullptr) throw PosturePredictionException(kSource, __LINE__, 52, "");
  // Everything a calculation sets up is released on every way out; the
  // backup, declared first, restores the posture last on an exception.
  NSModelFoundation::Posture backup(*manikin, true);
  struct Cleanup {
    PosturePrediction& p;
    ~Cleanup() {
      p.releaseRestrictions();
      p.manikin = nullptr;
      p.equilibrationRestriction.reset();
      p.variables.clear();
      p.settleShortfall_ = true;
    }
  } cleanup{*this};

  setProgress(0);
  collectRestrictions();
  addArmCones();
  AddCoupledLimits(*manikin, calcRestrictions, soleLevels);
  AddUnsupportedTrunkBound(*manikin, postureModel, calcRestrictions, soleLevels);
  // Every computation starts with the balance's margins; one that ends on
  // the edge of the support leaves them off, so that its report says so.
  auto marginsOn = [](BalanceRestriction& balance, bool on) {
    balance.setRearMarginOn(on);
    balance.setSideMarginOn(on);
  };
  for (Restriction* r : calcRestrictions) {
    if (auto* balance = dynamic_cast<BalanceRestriction*>(r)) marginsOn(*balance, true);
  }
  if (dofs == nullptr) prepare();

  if (withEquilibration()) {
    NumericalParamFile::resetCache();
    const EquilibrationAccess& access = Access();
    if (access.create == nullptr) {
      throw PosturePredictionException(kSource, __LINE__, 2,
                                       "no equilibration restriction is available");
    }
    equilibrationRestriction.reset(access.create(calcRestrictions));
    equilibrationRestriction->setActive(false);
    equilibrationRestriction->updateManRef(manikin);
    calcRestrictions.push_back(equilibrationRestriction.get());
  }

  collectFixedDOFs();
  setProgress(5);
  NSModelFoundation::Posture entry(*manikin, false);
  int result = calculate(dofs);
  // The upper arms' cones join a computation only once an arm comes near
  // one (addArmCones).  A computation whose first pass went the
  // positioning's way (a standing task's balance) may by then have carried
  // the arm deep into the cone, and pushed back out from there the body
  // takes the last millimetres with the trunk (measured: a man's cross-body
  // reach at hip height bent 21 degrees sideways, his knees bent, where
  // with the cone held from the start he stands square, as the woman
  // does).  Such a computation is solved once more from where it started,
  // the engaged cones held from the beginning, and the posture with the
  // lower model value that meets the task is kept (the first where neither
  // or only the first meets it).  Where the posture model's first pass
  // ran it has already solved itself again with the cone where one engaged
  // on its way, and a pass that did not reach the task handed the
  // positioning its start with that cone held (reachWithModel).
  const bool coneEngaged = std::any_of(armCones_.begin(), armCones_.end(), [](const auto& cone) {
    return static_cast<const ArmConeRestriction&>(*cone).isEngaged();
  });
  if (coneEngaged && !modelPassSolved_) {
    NSModelFoundation::Posture first(*manikin, false);
    const double firstValue = modelStageOn() ? postureModel->evaluate(*manikin) : 0.0;
    entry.copyTo(*manikin);
    // Solved again with the cone held, the trunk still takes a side bend
    // that the task does not need (measured: the woman's and the man's
    // cross-body reach at hip height leaned the thorax 12.9 and 10.7
    // degrees; with the lean held in the model's neutral zone both met the
    // task at 48.4 against 49.4 and 45.30 against 45.23).  The rerun holds
    // the thorax's side lean in that zone (neutralSideLeanCaps); when so it
    // does not meet the task, it is solved without, and the lean is held in
    // the zone again from there: from the start, the held pass can end
    // short of the task where a posture near the free one meets it (the
    // medium woman's reach at hip height, once her ankle's plantarflexion
    // was priced by a smaller range, leaned 12.2 degrees where 10 met the
    // task at 56.5 against 54.1).
    int again = -1;
    {
      const std::vector<std::unique_ptr<LineLeanRestriction>> caps = neutralSideLeanCaps();
      const auto heldInZone = [&] {
        const std::size_t before = calcRestrictions.size();
        for (const auto& c : caps) calcRestrictions.push_back(c.get());
        const bool settle = settleShortfall_;
        settleShortfall_ = false;
        const int held = calculate(dofs);
        settleShortfall_ = settle;
        calcRestrictions.resize(before);
        return held;
      };
      if (!caps.empty()) {
        again = heldInZone();
        if (again != 0) entry.copyTo(*manikin);
      }
      if (again != 0) {
        again = calculate(dofs);
        if (again == 0 && !caps.empty()) {
          NSModelFoundation::Posture unheld(*manikin, false);
          if (heldInZone() != 0) unheld.copyTo(*manikin);
        }
      }
    }
    const bool better =
        again == 0 &&
        (result != 0 || (modelStageOn() && postureModel->evaluate(*manikin) < firstValue));
    if (better) {
      result = again;
    } else {
      first.copyTo(*manikin);
    }
  }
  // A standing task that cannot be met with the centre of gravity a margin
  // in front of the heels and inside the feet's sides may stand on the edge
  // of its support: it is computed again from where it ended, first with
  // the side margin off, then with both off, and keeps the first posture
  // that meets the task (otherwise the first one, the margins on).  The
  // pass with the side margin alone off is only run when a balance with a
  // side margin ended unmet or on the edge of its (narrowed) support: one
  // that the task left inside cannot have held it back, and a failing
  // reach is not computed three times for nothing.
  if (result != 0) {
    std::vector<BalanceRestriction*> margins;
    bool side = false;
    for (Restriction* r : calcRestrictions) {
      auto* balance = dynamic_cast<BalanceRestriction*>(r);
      if (balance != nullptr && takesPart(*balance) &&
          (balance->getRearMargin() > 0.0 || balance->getSideMargin() > 0.0)) {
        margins.push_back(balance);
        side = side || (balance->getSideMargin() > 0.0 && balance->isUnmetOrBinding());
      }
    }
    if (!margins.empty()) {
      NSModelFoundation::Posture first(*manikin, true);
      int edge = -1;
      // Either is kept only when it meets the task; one that falls short
      // gives way to the first, and settling its shortfall would be thrown
      // away.  (The first try's posture, settled, is where they start; the
      // last starts where the one before it ended.)
      settleShortfall_ = false;
      if (side) {
        for (BalanceRestriction* b : margins) b->setSideMarginOn(false);
        edge = calculate(dofs);
      }
      if (edge != 0) {
        for (BalanceRestriction* b : margins) marginsOn(*b, false);
        edge = calculate(dofs);
      }
      settleShortfall_ = true;
      if (edge == 0) {
        first.resetOnDestroy(false);
        result = 0;
      } else {
        for (BalanceRestriction* b : margins) marginsOn(*b, true);
      }
    }
  }

  // A hand held on a rim, a handle or a bar closes round it.
  if (dofs == nullptr && !withEquilibration()) CloseHandsRoundHeldObjects(*manikin, calcRestrictions);

  equilibrationInfo.valid = equilibrationRestriction != nullptr;
  if (equilibrationRestriction) {
    EquilibrationInfo info;
    info.valid = true;
    Access().read(*equilibrationRestriction, info.fulfilled, info.force, info.moment,
                  info.couplings);
    equilibrationInfo = info;
  }
  setProgress(100);
  backup.resetOnDestroy(false);
  return result;
}

void PosturePrediction::collectRestrictions() {
  releaseRestrictions();
  for (Restriction& r : *task) {
    if (r.getStatus(manikin) != 0) continue;
    Append(calcRestrictions, &r);
    for (Restriction* sub : r.getSubRestrictions()) Append(calcRestrictions, sub);
  }
  addStance();
  addSoleLevels();
  addPadClearances();
  // Two hands never take one place: a point of the right hand and one of
  // the left hand that the task places (grasp points on a wheel's rim, say)
  // keep at least the hands' own thickness apart, in task order, with the
  // self-penetration test as without.
  std::vector<const BodyPoint*> right, left;
  for (const Restriction* r : calcRestrictions) {
    const auto* dep = dynamic_cast<const BodyObjectDepRestriction<BodyPoint>*>(r);
    const BodyPoint* point = dep != nullptr ? dep->getBodyObject() : nullptr;
    if (point == nullptr) continue;
    for (auto [side, points] : {std::pair{'R', &right}, std::pair{'L', &left}})
      if (HandSeparationRestriction::onHand(*point, side) &&
          std::find(points->begin(), points->end(), point) == points->end())
        points->push_back(point);
  }
  if (right.empty() || left.empty()) return;
  const double least = (HandSeparationRestriction::handThickness(*manikin, 'R') +
                        HandSeparationRestriction::handThickness(*manikin, 'L')) /
                       2.0;
  if (!(least > 0.0)) return;
  // Two hands that the task puts on one object (both grasp points on the
  // whole rim of a wheel, a bar, a box's edge) hold it as people do, the
  // right hand on the right of the left one, the arms uncrossed: along the
  // pelvis's line from the right hip joint to the left, the left point lies
  // no nearer the right hip than the right point.  The distance alone is
  // met as well on the crossed side: the first pass over a driver's task
  // drew both hands to the bottom of the rim and past each other, the
  // right at 6 o'clock, the left at 5, a hand's thickness apart, and every
  // later stage kept that order.  The pelvis, not the shoulders, gives the
  // body's sides: a bound along the shoulder line is met by turning the
  // thorax.  Hands held apart (fixed points, different objects) keep the
  // order the task gives them.
  const auto onOneObject = [this](const BodyPoint* r, const BodyPoint* l) -> const GeometryObject* {
    const auto objects = [this](const BodyPoint* point) {
      std::vector<const GeometryObject*> held;
      for (const Restriction* c : calcRestrictions)
        if (const auto* target = dynamic_cast<const TargetRestriction*>(c);
            target != nullptr && target->getBodyObject() == point &&
            target->getGeomObject() != nullptr)
          held.push_back(target->getGeomObject());
      return held;
    };
    const std::vector<const GeometryObject*> a = objects(r), b = objects(l);
    for (const GeometryObject* o : a)
      if (std::find(b.begin(), b.end(), o) != b.end()) return o;
    return nullptr;
  };
  const auto* rightHip = manikin->find<BodyPoint>("GHUR");
  const auto* leftHip = manikin->find<BodyPoint>("GHUL");
  // Two hands on one object hold it a hand's breadth apart, the grasp
  // points in the middle of each hand's width (ANSUR II's narrowest men's
  // hand, the 5th percentile, is 81 mm broad; Gordon et al. 2014): both
  // hands on a whole rim once held it at its bottom, the grasp points 49 mm
  // apart and the skins touching.  An object with room for a hand on each
  // side (at least two hands' breadth across the body: a wheel, a bar) is
  // held on its sides, each grasp point no nearer the object's middle along
  // the pelvis's line than half a hand's breadth, nor than:
  // - for a bar, a handle, a face (the object passes through its middle):
  //   half the way to the object's edge, the outer half of its side;
  // - for a ring round its middle (a wheel's rim, the middle more than a
  //   hand's breadth from it): sin 60 degrees of the way to its outer
  //   edge, where drivers hold a wheel.  Every point of the rim that far
  //   out lies from 2 to 4 o'clock or from 8 to 10, the positions driving
  //   instruction teaches: "9 and 3" and "8 and 4" (Saskatchewan Driver's
  //   Handbook, SGI, "Steering: hand positions"), and the older "10 and 2"
  //   (ADTSEA, as examples/data/README.md cites it).  Held to the outer
  //   half alone, both hands on a whole rim went as low as the bound let
  //   them, at 5 and 7 o'clock.
  const double breadth = (HandSeparationRestriction::handBreadth(*manikin, 'R') +
                          HandSeparationRestriction::handBreadth(*manikin, 'L')) /
                         2.0;
  for (const BodyPoint* r : right)
    for (const BodyPoint* l : left) {
      const GeometryObject* object = onOneObject(r, l);
      const bool sides = rightHip != nullptr && leftHip != nullptr && object != nullptr;
      const auto box = sides ? HandSeparationRestriction::boxOf(*object) : std::nullopt;
      Vector3d across = sides ? leftHip->getWorldCoordinates() - rightHip->getWorldCoordinates()
                              : Vector3d(0.0, 0.0, 0.0);
      double halfWidth = 0.0;
      if (box && across.length() > 0.0) {
        across /= across.length();
        const Vector3d size = box->second - box->first;
        halfWidth = 0.5 * (std::fabs(across.x()) * size.x() + std::fabs(across.y()) * size.y() +
                           std::fabs(across.z()) * size.z());
      }
      const double apart = std::max(least, breadth);
      if (box && halfWidth >= apart) {
        const Point3d middle = 0.5 * (box->first + box->second);
        const bool ring = HandSeparationRestriction::sampledDistance(*object, middle) > apart;
        const double share = ring ? std::sin(kPi / 3.0) : 0.5;
        handSeparations_.push_back(std::make_unique<HandSeparationRestriction>(
            *r, *l, apart, *rightHip, *leftHip, middle, std::max(0.5 * apart, share * halfWidth)));
      } else if (sides)
        handSeparations_.push_back(
            std::make_unique<HandSeparationRestriction>(*r, *l, apart, *rightHip, *leftHip));
      else
        handSeparations_.push_back(std::make_unique<HandSeparationRestriction>(*r, *l, least));
      calcRestrictions.push_back(handSeparations_.back().get());
    }
}

// A standing manikin stands on his feet.  A task that places no point of a
// leg from the knee down (a heel or ball fixed, a sole on a floor, an ankle,
// a knee) leaves the whole body free to move in space, and the standing
// model, which prices the joints alone, then carries the body to wherever
// the reach costs least: a hand's target at shoulder height in front of a
// medium man lifted him 563 mm off the floor, his arm hanging straight down
// onto the point.  Such a task keeps the feet where they stand: the heel
// and the ball of each foot the balance stands on (both feet, when the task
// holds no balance) are held where they are, as the standing tasks that fix
// them do, and the sole levels below keep them flat.  They do not place the
// manikin for the pre-positioning, which still asks the task for its point
// (the heel, for a standing manikin); where it moves him they stand where
// it puts them.  A task held in the equilibrium of forces leaves the feet
// to its force couplings.
void PosturePrediction::addStance() {
  if (!IsStandingModel(postureModel) || withEquilibration()) return;
  // Whether a name is of a point or a part of the leg from the knee down
  // on `side`: the knee joint, the lower leg and its ankle joint, the foot
  // and the toes with their skin points.
  const auto ofLowerLeg = [](const std::string& name, char side) {
    for (const char* prefix : {"GKN", "GSP", "GFB", "PFS", "US", "FU", "FB"}) {
      const std::string stem = std::string(prefix) + side;
      if (name == stem || name.rfind(stem + "_", 0) == 0) return true;
    }
    return false;
  };
  bool legPlaced = false;
  int feet = BalanceRestriction::kBothFeet;
  for (const Restriction* r : calcRestrictions) {
    if (!r->isActive() || r->getStatus(manikin) != 0) continue;
    if (const auto* balance = dynamic_cast<const BalanceRestriction*>(r)) {
      feet = balance->getFootType();
      continue;
    }
    std::vector<std::string> names;
    if (const auto* point = dynamic_cast<const BodyObjectDepRestriction<BodyPoint>*>(r)) {
      names.push_back(point->getBodyObjectName());
      if (const BodyPoint* bound = point->getBodyObject();
          bound != nullptr && bound->getParentPtr() != nullptr)
        names.push_back(bound->getParentPtr()->getName());
    } else if (const auto* part = dynamic_cast<
                   const BodyObjectDepRestriction<NSModelFoundation::AbstractBodyPart>*>(r)) {
      names.push_back(part->getBodyObjectName());
    }
    for (const std::string& name : names)
      legPlaced = legPlaced || ofLowerLeg(name, 'R') || ofLowerLeg(name, 'L');
  }
  if (legPlaced) return;
  for (const char side : {'R', 'L'}) {
    if ((side == 'R' && feet == BalanceRestriction::kLeftFoot) ||
        (side == 'L' && feet == BalanceRestriction::kRightFoot))
      continue;
    std::vector<std::unique_ptr<Restriction>> foot;
    for (const std::string& name :
         {std::string("FU") + side + "_3_6", std::string("FB") + side + "_0_9"}) {
      const auto* point = manikin->find<BodyPoint>(name);
      if (point == nullptr) break;
      auto held = std::make_unique<FixedPointRestriction>(name, point->getWorldCoordinates());
      held->updateManRef(manikin);
      if (held->getStatus(manikin) != 0) break;
      foot.push_back(std::move(held));
    }
    if (foot.size() != 2) continue;
    for (std::unique_ptr<Restriction>& held : foot) {
      calcRestrictions.push_back(held.get());
      stance_.push_back(std::move(held));
    }
  }
}

// A foot that the task holds by a point of its heel (FU?_...) and a point of
// its ball (FB?_...) at one height stands on a level floor.  Held by those
// two points alone it could still roll about the line between them, and the
// posture model turns it until one edge of the sole lies 15 to 21 mm under
// the floor: the ball's outer and inner sole edges (FB?_0_5, FB?_0_13) are
// kept at one height, which holds the sole flat.  A foot held at different
// heights (on a pedal, a step) keeps its freedom.  A task held in the
// equilibrium of forces leaves the feet as they were: its passes do not
// settle with the levels held (the standard Man's reach with his feet's
// force couplings needs more than ten).
void PosturePrediction::addSoleLevels() {
  if (withEquilibration()) return;
  // Two held points farther apart in height than this (mm) do not stand on
  // one level floor.
  constexpr double kLevelFloor = 5.0;
  for (const char side : {'R', 'L'}) {
    const std::string heel = std::string("FU") + side + "_", ball = std::string("FB") + side + "_";
    bool heelHeld = false, ballHeld = false;
    double heelZ = 0.0, ballZ = 0.0;
    for (Restriction* r : calcRestrictions) {
      const auto* fixed = dynamic_cast<const FixedPointRestriction*>(r);
      if (fixed == nullptr) continue;
      const std::string& name = fixed->getBodyObjectName();
      if (name.rfind(heel, 0) == 0 && !heelHeld) {
        heelHeld = true;
        heelZ = fixed->getFixedPoint().z();
      } else if (name.rfind(ball, 0) == 0 && !ballHeld) {
        ballHeld = true;
        ballZ = fixed->getFixedPoint().z();
      }
    }
    if (!heelHeld || !ballHeld || std::fabs(heelZ - ballZ) > kLevelFloor) continue;
    auto level = std::make_unique<SoleLevelRestriction>(ball + "0_5", ball + "0_13");
    level->updateManRef(manikin);
    if (level->getStatus(manikin) != 0) continue;
    calcRestrictions.push_back(level.get());
    soleLevels.push_back(std::move(level));
  }
}

// A foot whose ball (FB?_...) the task puts on a flat face or a plane, a
// pedal's pad, rests its toes on it.  Held by the ball alone the toes turn
// freely about their joint and the foot rolls about the ball: the drivers
// of the example cockpit put the toes' tip 5 to 8 mm and the edges of the
// sole up to 16 mm through the pad, and the tall ones stretched their toes
// by up to 99 degrees, which moves the ball point back under the foot and
// puts the foot's own ring at the ball up to 40 mm through the pad.  The
// outer and inner sole edges of the toes' ring at the ball and of their tip
// (FB?_0_5, FB?_0_13, FB?_1_5, FB?_1_13; between them the sole is straight)
// and of the foot's ring at the ball (FU?_0_5, FU?_0_13, which follows half
// the toes' turn) keep on the ankle's side of the pad's plane through the
// ball.  A foot whose heel the task holds on the pad's plane as well lies
// flat on it with its toes straight, where the foot's ring and the toes'
// tip would both be held at zero by opposite turns of the toes: there the
// toes' rings alone are kept.  A curved pad, or a group of faces, keeps the
// foot as before.
void PosturePrediction::addPadClearances() {
  // A heel held this near the pad's plane (mm) stands on it.
  constexpr double kOnPad = 5.0;
  std::vector<std::unique_ptr<Restriction>> found;
  for (const char side : {'R', 'L'}) {
    const std::string heel = std::string("FU") + side + "_", ball = std::string("FB") + side + "_";
    for (const Restriction* r : calcRestrictions) {
      const auto* target = dynamic_cast<const TargetRestriction*>(r);
      if (target == nullptr || target->getBodyObject() == nullptr ||
          target->getGeomObject() == nullptr || target->getBodyObjectName().rfind(ball, 0) != 0)
        continue;
      const std::optional<PadClearanceRestriction::Flat> pad =
          PadClearanceRestriction::flatPlane(*target->getGeomObject());
      if (!pad) continue;
      bool heelOnPad = false;
      for (const Restriction* h : calcRestrictions) {
        const auto* held = dynamic_cast<const BodyObjectDepRestriction<BodyPoint>*>(h);
        if (held == nullptr || held->getBodyObjectName().rfind(heel, 0) != 0) continue;
        if (const auto* fixed = dynamic_cast<const FixedPointRestriction*>(h))
          heelOnPad = heelOnPad ||
                      std::fabs(pad->normal * (fixed->getFixedPoint() - pad->origin)) <= kOnPad;
        if (const auto* on = dynamic_cast<const TargetRestriction*>(h))
          heelOnPad = heelOnPad || on->getGeomObject() == target->getGeomObject();
      }
      std::vector<std::string> edges{ball + "0_5", ball + "0_13", ball + "1_5", ball + "1_13"};
      if (!heelOnPad) edges.insert(edges.end(), {heel + "0_5", heel + "0_13"});
      const auto* ankle = manikin->find<BodyPoint>(std::string("GSP") + side);
      std::vector<const BodyPoint*> sole;
      for (const std::string& edge : edges)
        if (const auto* point = manikin->find<BodyPoint>(edge)) sole.push_back(point);
      if (ankle == nullptr || sole.size() != edges.size()) break;
      found.push_back(std::make_unique<PadClearanceRestriction>(*target->getBodyObject(), *ankle,
                                                                sole, pad->normal));
      break;
    }
    // A heel held by one point of its sole on a flat face or a plane (a
    // floor) rolls about that point: the drivers of the example cockpit put
    // the left heel's inner sole edge 5 to 6 mm under the floor, and the
    // right one, whose ball rests on the pedal, up to 12.6 mm, the foot
    // turned inwards so that the ball's sole lies flat on the slanted pad
    // and the heel's sole slopes across the floor.  The heel's outer and
    // inner sole edges (FU?_3_5, FU?_3_13) keep on the ankle's side of the
    // plane through the held point.  A foot whose ball the task holds on the
    // same plane stands flat on it and keeps the restrictions above.
    for (const Restriction* r : calcRestrictions) {
      const auto* target = dynamic_cast<const TargetRestriction*>(r);
      if (target == nullptr || target->getBodyObject() == nullptr ||
          target->getGeomObject() == nullptr || target->getBodyObjectName().rfind(heel, 0) != 0)
        continue;
      const std::optional<PadClearanceRestriction::Flat> floor =
          PadClearanceRestriction::flatPlane(*target->getGeomObject());
      if (!floor) continue;
      bool ballOnFloor = false;
      for (const Restriction* b : calcRestrictions) {
        const auto* held = dynamic_cast<const BodyObjectDepRestriction<BodyPoint>*>(b);
        if (held == nullptr || held->getBodyObjectName().rfind(ball, 0) != 0) continue;
        if (const auto* fixed = dynamic_cast<const FixedPointRestriction*>(b))
          ballOnFloor = ballOnFloor || std::fabs(floor->normal * (fixed->getFixedPoint() -
                                                                  floor->origin)) <= kOnPad;
        else if (const auto* on = dynamic_cast<const TargetRestriction*>(b))
          ballOnFloor = ballOnFloor || on->getGeomObject() == target->getGeomObject();
        else
          ballOnFloor = true;
      }
      if (ballOnFloor) break;
      const auto* ankle = manikin->find<BodyPoint>(std::string("GSP") + side);
      std::vector<const BodyPoint*> edges;
      for (const std::string& edge : {heel + "3_5", heel + "3_13"})
        if (const auto* point = manikin->find<BodyPoint>(edge)) edges.push_back(point);
      if (ankle == nullptr || edges.size() != 2) break;
      found.push_back(std::make_unique<PadClearanceRestriction>(*target->getBodyObject(), *ankle,
                                                                edges, floor->normal));
      break;
    }
  }
  for (std::unique_ptr<Restriction>& clearance : found) {
    calcRestrictions.push_back(clearance.get());
    padClearances_.push_back(std::move(clearance));
  }
}

void PosturePrediction::releaseRestrictions() {
  if (task != nullptr) {
    for (Restriction& r : *task) r.deleteSubRestrictions();
  }
  calcRestrictions.clear();
  stance_.clear();
  soleLevels.clear();
  padClearances_.clear();
  handSeparations_.clear();
  armCones_.clear();
}

// Each upper arm keeps out of the directions that a person's shoulder does
// not reach (through the trunk, across and behind the back), given for the
// manikin's gender in its model definition; a body without the file or
// without the points keeps the shoulder's own limits alone.
void PosturePrediction::addArmCones() {
  const std::optional<ArmConeRestriction::Cone> cone = ArmConeRestriction::ofManikin(*manikin);
  if (!cone) return;
  const auto* lower = manikin->find<BodyPoint>("GBB");
  const auto* upper = manikin->find<BodyPoint>("GHB");
  const auto* right = manikin->find<BodyPoint>("GSBR");
  const auto* left = manikin->find<BodyPoint>("GSBL");
  if (lower == nullptr || upper == nullptr || right == nullptr || left == nullptr) return;
  // Only an arm that the task already moves: the cone would otherwise free
  // an arm that stays where it is.
  DOFSet moved;
  for (const Restriction* r : calcRestrictions) {
    const DOFSet dofs = r->getInfluencingDOFs();
    moved.insert(dofs.begin(), dofs.end());
  }
  for (const char side : {'R', 'L'}) {
    const auto* shoulder = manikin->find<BodyPoint>(std::string("GS") + side);
    const auto* elbow = manikin->find<BodyPoint>(std::string("GEL") + side);
    if (shoulder == nullptr || elbow == nullptr) continue;
    if (!MovesShoulder(moved, side)) continue;
    armCones_.push_back(std::make_unique<ArmConeRestriction>(*shoulder, *elbow, *lower, *upper,
                                                             *right, *left, side, *cone));
    calcRestrictions.push_back(armCones_.back().get());
  }
}

void PosturePrediction::collectFixedDOFs() {
  // Collected afresh in every run: a restriction removed or switched off
  // since the last run holds nothing any more.
  fixedDOFs.clear();
  for (Restriction* r : calcRestrictions) {
    if (r->getStatus(manikin) != 0) continue;
    const DOFSet held = r->getFixedDOFs();
    fixedDOFs.insert(held.begin(), held.end());
  }
  for (Restriction* r : calcRestrictions) {
    if (r->getStatus(manikin) == 0) r->applyFixedDOFs();
  }
  // A manikin seated by its H-point keeps its pelvis square to the seat
  // unless the task says otherwise: the pelvis's turn and sideways tilt stay
  // as the computation finds them (the pre-adjustment posture's with
  // pre-positioning, the manikin's placement without).  Left free, they cost
  // the posture model almost nothing, and the body turns and leans on the
  // seat towards whatever the hands reach.
  if (SeatedWithFreePelvis(calcRestrictions, manikin, postureModel)) {
    for (const char* name : kPelvisSquareDOFs) {
      if (const auto* dof = manikin->getInnerModel().find<NSModelFoundation::DegreeOfFreedom>(name))
        fixedDOFs.insert(*dof);
    }
  }
}

void PosturePrediction::prepare() {
  if (!preadjustmentEnabled) return;
  const std::string pointName =
      StringAttribute(*manikin, NSModelFoundation::kAttrPreadjustmentPoint);
  // The additional text of code 54 says which of its causes it is, in words
  // a user can act on; callers show it.
  if (pointName.empty())
    throw PosturePredictionException(kSource, __LINE__, 54, "no pre-adjustment point is set");
  BodyPoint* point = manikin->find<BodyPoint>(pointName);
  if (point == nullptr)
    throw PosturePredictionException(
        kSource, __LINE__, 54,
        "the pre-adjustment point \"" + pointName + "\" is not a body point of the manikin");

  // The task's own restrictions place the manikin: the feet held where
  // they stand (addStance) follow where the pre-positioning puts them.
  RestrictionList placing;
  for (Restriction* r : calcRestrictions)
    if (std::none_of(stance_.begin(), stance_.end(),
                     [r](const std::unique_ptr<Restriction>& held) { return held.get() == r; }))
      placing.push_back(r);
  Point3d target(0, 0, 0);
  std::string unusable;  // the targets of the point that give no position
  if (!StartPosition(placing, manikin, point, &target, &unusable)) {
    if (!unusable.empty())
      throw PosturePredictionException(kSource, __LINE__, 54,
                                       "no target of the pre-adjustment point \"" + pointName +
                                           "\" gives a start position (" + unusable +
                                           ": a group or an unbounded object)");
    // The points the task does place, any of which would serve instead,
    // and those it aims at targets that give no position.
    std::vector<std::string> placed, seen;
    std::string aimless;
    for (Restriction* r : placing) {
      auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r);
      if (dep == nullptr || r->getStatus(manikin) != 0 || dep->getBodyObject() == nullptr) continue;
      if (dynamic_cast<FixedPointRestriction*>(r) == nullptr &&
          dynamic_cast<TargetRestriction*>(r) == nullptr)
        continue;
      const std::string name = dep->getBodyObject()->getName();
      if (std::find(seen.begin(), seen.end(), name) != seen.end() ||
          manikin->find<BodyPoint>(name) != dep->getBodyObject())
        continue;
      seen.push_back(name);
      Point3d unused;
      std::string aims;
      if (StartPosition(placing, manikin, dep->getBodyObject(), &unused, &aims))
        placed.push_back(name);
      else if (!aims.empty())
        aimless += (aimless.empty() ? "\"" : "; \"") + name + "\" aims at " + aims;
    }
    std::string why = "the task neither fixes the pre-adjustment point \"" + pointName +
                      "\" nor gives it a target";
    if (!placed.empty()) {
      why += "; the task places ";
      for (std::size_t k = 0; k < placed.size(); ++k)
        why += (k == 0 ? "\"" : ", \"") + placed[k] + "\"";
    } else if (!aimless.empty()) {
      why += "; no other point of the task gives a start position (" + aimless +
             ": a group or an unbounded object)";
    } else {
      why += ", and it places no other body point either";
    }
    throw PosturePredictionException(kSource, __LINE__, 54, why);
  }

  NSModelFoundation::Modifiable& root = manikin->getRootModifiable();
  for (int i = 0; i < 3; ++i) root.setCurrentValue(i, 0.0);
  applyPreadjustmentPosture();
  const Point3d at = point->getWorldCoordinates();
  root.setCurrentValue(0, target.x() - at.x());
  root.setCurrentValue(1, target.y() - at.y());
  root.setCurrentValue(2, target.z() - at.z());

  for (Restriction* r : calcRestrictions) {
    if (!r->isActive()) continue;
    for (const auto& dof : r->getInfluencingDOFs()) {
      if (dof.getType() != NSModelFoundation::DegreeOfFreedom::kGeometry) continue;
      double lo = 0.0, hi = 0.0;
      dof.getLimits(lo, hi);
      dof.setCurrentValue((lo + hi) / 2.0);
    }
  }
  for (Restriction* r : calcRestrictions) {
    if (!r->isActive()) continue;
    if (auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r)) {
      BodyPoint* p = dep->getBodyObject();
      if (auto* a = dynamic_cast<ManSurf2BodyPointAdapter*>(p)) a->setNeutral();
      if (auto* a = dynamic_cast<BodyPart2BodyPointAdapter*>(p)) a->setNeutral();
    }
    if (auto* coupling = dynamic_cast<ForceCouplingRestriction*>(r)) coupling->resetForceValues();
  }
  for (const std::unique_ptr<Restriction>& r : stance_) {
    auto& held = static_cast<FixedPointRestriction&>(*r);
    if (const BodyPoint* foot = held.getBodyObject())
      held.updateSpacePoint(foot->getWorldCoordinates());
  }
}

void PosturePrediction::applyPreadjustmentPosture() {
  const std::string name = StringAttribute(*manikin, NSModelFoundation::kAttrPreadjustmentPosture);
  if (!name.empty()) {
    NSModelFoundation::Posture* posture = PostureModel::findPreAdjustmentPosture(name);
    if (posture == nullptr) throw PosturePredictionException(kSource, __LINE__, 2, name);
    posture->reset(*manikin);
  } else if (postureModel != nullptr) {
    postureModel->setNeutralPosture(*manikin);
  } else {
    return;
  }
  if (const auto* lfix =
          manikin->getInnerModel().find<NSModelFoundation::DegreeOfFreedom>("LFIX")) {
    lfix->setCurrentValue(PostureModel::getDefaultLengthLFIX());
  }
}

bool PosturePrediction::takesPart(const Restriction& r) const {
  return r.getStatus(manikin) == 0 && (allRestrictionsPhase != 0 || r.isRelevantForLowerHalf());
}

void PosturePrediction::collectInfluencingDOFs(const DOFSet* dofs) {
  DOFSet wanted;
  std::vector<NSModelFoundation::DegreeOfFreedom> others;
  auto add = [&](const NSModelFoundation::DegreeOfFreedom& dof) {
    if (dofs != nullptr && dofs->count(dof) == 0) return;
    if (fixedDOFs.count(dof) != 0) return;
    if (wanted.insert(dof).second) others.push_back(dof);
  };
  for (Restriction* r : calcRestrictions) {
    if (!takesPart(*r)) continue;
    for (const auto& dof : r->getInfluencingDOFs()) add(dof);
    if (auto* rep = dynamic_cast<DOFReplacementRestriction*>(r)) {
      const auto& dof = rep->getReplacementDOF();
      if (fixedDOFs.count(dof) == 0 && wanted.insert(dof).second) others.push_back(dof);
    }
  }
  // The manikin's own degrees of freedom in its iteration order, then the
  // restrictions' in the order they came.
  variables.clear();
  DOFSet taken;
  for (auto it = manikin->begin<NSModelFoundation::DegreeOfFreedom>();
       it != manikin->end<NSModelFoundation::DegreeOfFreedom>(); ++it) {
    if (wanted.count(*it) != 0 && taken.insert(*it).second) variables.push_back(*it);
  }
  for (const auto& dof : others) {
    if (taken.insert(dof).second) variables.push_back(dof);
  }
}

void PosturePrediction::initFreeDOFsFromModel(const DOFSet* dofs) {
  allRestrictionsPhase = 1;
  collectInfluencingDOFs(dofs);
  DOFSet free;
  if (dofs != nullptr) {
    free = *dofs;
  } else {
    for (auto it = manikin->begin<NSModelFoundation::DegreeOfFreedom>();
         it != manikin->end<NSModelFoundation::DegreeOfFreedom>(); ++it) {
      if (it->getType() == NSModelFoundation::DegreeOfFreedom::kPosture) free.insert(*it);
    }
  }
  for (const auto& dof : variables) free.erase(dof);
  for (const auto& dof : fixedDOFs) free.erase(dof);
  postureModel->setNeutralPosture(*manikin, free);
}

void PosturePrediction::partitionRestrictions(RestrictionList& constraints,
                                              RestrictionList& objective, int mode,
                                              double previousMeasure, double* measureOut) {
  static const double epsError =
      NumericalParamFile::getDoubleParam("bw:PosturePrediction.DispersionEpsError");
  constraints.clear();
  objective.clear();
  // Restrictions with a dispersion, highest first (stable for equal ones).
  RestrictionList soft;
  for (Restriction* r : calcRestrictions) {
    if (r->getDispersion() > 0.0) soft.push_back(r);
  }
  std::stable_sort(soft.begin(), soft.end(), [](const Restriction* a, const Restriction* b) {
    return a->getDispersion() > b->getDispersion();
  });
  bool hard = true;
  double measure = 0.0;
  for (Restriction* r : soft) {
    if (hard && !r->isFulfilled()) hard = false;
    const double e = r->getSqrError();
    measure += e * e;
  }
  if (measureOut != nullptr) *measureOut = measure;
  if (std::fabs(previousMeasure - measure) <= previousMeasure * epsError) hard = true;
  if (mode == 1) hard = true;
  if (mode == 2) hard = false;
  for (Restriction* r : calcRestrictions) {
    if (!takesPart(*r)) continue;
    const bool constraint = r->getDispersion() > 0.0 ? hard : r->isFulfilled();
    (constraint ? constraints : objective).push_back(r);
  }
}

int PosturePrediction::calculate(const DOFSet* dofs) {
  const int phases = modelStageOn() ? (selfPenetrationTestEnabled ? 3 : 2) : 1;
  modelStageRan_ = false;
  modelPassSolved_ = false;
  if (modelStageOn()) initFreeDOFsFromModel(dofs);
  allRestrictionsPhase = maxIterations > 1 ? 0 : 1;

  std::unique_ptr<CollisionTest> collisionTest;
  std::vector<std::unique_ptr<CollisionDetectApproximation>> approximations;
  if (selfPenetrationTestEnabled) {
    auto* attr = dynamic_cast<CDApproxFactoryAttr*>(
        manikin->getAttrList().findAttribute(NSModelFoundation::kAttrCDApproxFactory));
    if (attr == nullptr || attr->get() == nullptr) {
      throw PosturePredictionException(kSource, __LINE__, 59, "");
    }
    CollisionTest::ApproxList list;
    for (CollisionDetectApproximation* a : attr->get()->createApproximations(*manikin, true)) {
      approximations.emplace_back(a);
      list.push_back(a);
    }
    collisionTest = std::make_unique<CollisionTest>();
    collisionTest->addCollisionObjects(list, true, true);
    // The palm and fingers of one hand lie against each other in every grip
    // (their approximations overlap where the hand's tissues are joined or
    // pressed together), and no variable of the task parts them: within a
    // hand nothing counts.  A hand against the rest of the body or against
    // the other hand still does.
    for (const char* hand : {"HAR", "HAL"}) {
      if (const auto* part = manikin->getInnerModel().find<NSModelFoundation::SimpleBodyPart>(hand))
        collisionTest->ignoreWithin(*part);
    }
    // Nor does the body's own contact where its tissues join: the thighs'
    // skin rings at the hip joints meet across the crotch in every posture
    // (3 mm deep for the tall woman, standing upright too), and to part
    // them the stage once put a driver's left knee 100 mm lower, beside her
    // right thigh, and her C7/T1 17 mm forward.  What penetrates in the
    // neutral posture never counts; the same parts further along still do.
    IgnoreNeutralContacts(*manikin, *collisionTest);
  }

  RestrictionList constraints, objective;
  double previousMeasure = 0.0;
  int result = 0;
  DOFValues start;
  for (const auto& dof : variables) start.emplace_back(dof, dof.getCurrentValue());
  // A task the stages cannot fulfil (a target out of reach, or one the
  // positioning cannot get nearer to from where it stands) would otherwise
  // repeat the same stages from the same posture until maxIterations: when
  // kStalledPasses full passes in a row leave the same restrictions
  // unfulfilled and their squared error no smaller by more than the
  // driver's relative epsilon, later passes cannot fulfil them either.
  static const double epsError =
      NumericalParamFile::getDoubleParam("bw:PosturePrediction.DispersionEpsError");
  constexpr int kStalledPasses = 3;
  int stalled = 0;
  RestrictionList lastUnfulfilled;
  double lastError = 0.0;
  // Likewise a task met with a collision that the self-penetration stage
  // gets no smaller (the fingers of a gripping hand lie against each
  // other): later passes leave it as it is.
  int collisionStalled = 0;
  double lastPenetration = std::numeric_limits<double>::infinity();
  bool reachTried = false;
  for (int h = 0; h < maxIterations; ++h) {
    if (h == 2 && equilibrationRestriction && equilibrationRestriction->getStatus(manikin) == 1) {
      equilibrationRestriction->setActive(true);
    }
    collectInfluencingDOFs(dofs);
    if (allRestrictionsPhase == 1 && !reachTried) {
      reachTried = true;
      if (!equilibrationRestriction && modelStageOn() && !isForceModel() && reachWithModel()) {
        result = 0;
        modelStageRan_ = true;
        setProgress((200 / phases + 100 * h) / maxIterations);
        continue;
      }
    }
    partitionRestrictions(constraints, objective, h <= 1 ? 2 : 0, previousMeasure,
                          &previousMeasure);
    if (objective.empty()) {
      if (allRestrictionsPhase == 0) {
        allRestrictionsPhase = 1;
        continue;
      }
      if ((h >= 3 || !equilibrationRestriction) && (result == 0 || result == 2) &&
          (!collisionTest || !collisionTest->collidesAny()) &&
          (!postureModelOptimizationEnabled || modelStageRan_)) {
        break;
      }
    }
    result = runPositioning(constraints, objective);
    partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
    setProgress((100 / phases + 100 * h) / maxIterations);

    if (modelStageOn()) {
      if (!(allRestrictionsPhase == 0 && isForceModel())) {
        RestrictionList all = constraints;
        all.insert(all.end(), objective.begin(), objective.end());
        result = runPostureModelOptimization(all);
        modelStageRan_ = true;
        partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
      }
      setProgress((200 / phases + 100 * h) / maxIterations);
    }

    // The self-penetration test waits for the whole task: a pass over part
    // of it leaves the hands where no grip holds them yet (the very tall
    // man's left hand inside his left thigh), and pushing the body apart
    // there lifted his left thigh off the hand, his left trunk-thigh
    // angle 85 degrees and his left grasp point 27 mm round the rim from
    // where the task without the test holds it.
    if (collisionTest && allRestrictionsPhase == 1) {
      RestrictionList all = constraints;
      all.insert(all.end(), objective.begin(), objective.end());
      result = runSelfPenetrationCheck(all, *collisionTest);
      if (result == 0 || result == 4) {
        partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
        setProgress((100 * h + 100) / maxIterations);
      } else if (result == 2) {
        return 2;
      } else {
        return result;
      }
    }
    const bool wholeTask = allRestrictionsPhase == 1;
    allRestrictionsPhase = 1;
    if (wholeTask && objective.empty() && collisionTest && !(h < 3 && equilibrationRestriction)) {
      const double penetration = collisionTest->getPenetration();
      collisionStalled =
          penetration >= lastPenetration * (1.0 - epsError) ? collisionStalled + 1 : 0;
      lastPenetration = penetration;
      if (collisionStalled >= kStalledPasses) break;
    } else {
      collisionStalled = 0;
      lastPenetration = std::numeric_limits<double>::infinity();
    }
    if (!wholeTask || objective.empty() || (h < 3 && equilibrationRestriction)) {
      stalled = 0;
      lastUnfulfilled.clear();
      continue;
    }
    double error = 0.0;
    for (Restriction* r : objective) error += r->getSqrError();
    const bool same = objective == lastUnfulfilled;
    stalled = same && error >= lastError * (1.0 - epsError) ? stalled + 1 : 0;
    lastUnfulfilled = objective;
    lastError = error;
    if (stalled >= kStalledPasses) break;
  }

  if (collisionTest && collisionTest->collidesAny()) return 4;
  partitionRestrictions(constraints, objective, 1, 0.0, nullptr);
  if (!objective.empty()) {
    if (settleShortfall_ && modelStageOn() && !isForceModel() && !collisionTest)
      settleShortOfReach(start);
    return 3;
  }
  if (modelStageOn()) {
    static const NumericalParamFile::Int post("bw:PosturePrediction.PostureModelPostIterations");
    // The last solves of the posture model do not see the self-penetration
    // test: from a posture without collision they drew a driver's two hands
    // on the whole rim into one another (the palms crossed, the grasp points
    // held only a palm's thickness apart), and the collision was never
    // checked again.  A posture they leave colliding gives way to the one
    // they started from.
    DOFValues settled;
    if (collisionTest) {
      for (const auto& dof : variables) settled.emplace_back(dof, dof.getCurrentValue());
    }
    const int settledResult = result;
    if (!collisionTest && !isForceModel() && IsStandingModel(postureModel)) tryBentKnees();
    for (int i = 0; i < post; ++i) result = runPostureModelOptimization(calcRestrictions);
    if (collisionTest && collisionTest->collidesAny()) {
      for (const auto& [dof, v] : settled) dof.setCurrentValue(v);
      result = settledResult;
    }
  }
  return result;
}

// The first pass over the whole task.  The positioning minds only the
// restrictions' errors: from the start it may carry the body into a far
// branch of the joints' ranges (a shoulder turned through its whole range,
// held at its limits) that reaches the target as well, and from there no
// way back to a comfortable posture descends, so the posture model stays
// in a poor optimum.  The posture model is therefore first minimised from
// the start itself, with the whole task held as hard constraints: the
// routine reaches the task along a path the model steers.  True when that
// fulfils every restriction within the joints' limits (those the pass over
// the lower half could not fulfil: no worse than it left them); otherwise the
// variables are put back and the positioning goes first, as it does for a
// task with soft (dispersed) restrictions or a balance.  With the
// self-penetration test as without: from the driver's pre-adjustment
// posture the positioning, minding only the errors, folded the pelvis
// forward before the hands came to the rim, and the later passes left the
// hands at its bottom; the self-penetration stage follows the reach in the
// next pass.
bool PosturePrediction::reachWithModel() {
  if (variables.empty() || postureModel == nullptr) return false;
  RestrictionList all;
  for (Restriction* r : calcRestrictions) {
    if (!takesPart(*r)) continue;
    if (r->getDispersion() > 0.0) return false;
    // A standing task's balance held hard from the start bends the trunk far
    // over (measured: the trunk 86 degrees forward in a reach at shoulder
    // height): balanced tasks go the positioning's way.
    if (dynamic_cast<const BalanceRestriction*>(r) != nullptr) return false;
    all.push_back(r);
  }
  // What the pass over the lower half could not fulfil (feet held where
  // the legs cannot put them) it brought as near as the body allows: the
  // whole task holds it there, no worse, and reaches the rest.  Demanded
  // in full, it leaves the problem without a feasible step.
  RestrictionList held;
  std::vector<double> heldErrors;
  if (maxIterations > 1) {
    for (Restriction* r : all) {
      if (!r->isRelevantForLowerHalf() || r->isFulfilled()) continue;
      held.push_back(r);
      heldErrors.push_back(r->getSqrError());
    }
  }
  modelPassSolved_ = true;
  const std::vector<ArmAim> aims = aimHangingArms(all);
  DOFValues start;
  for (const auto& dof : variables) start.emplace_back(dof, dof.getCurrentValue());
  // Every restriction fulfilled (those held no worse than they were) and
  // every variable within its limits.
  const auto reachedHere = [&](int result) {
    bool reached = result == 0;
    for (Restriction* r : all) {
      const auto it = std::find(held.begin(), held.end(), r);
      if (it == held.end()) {
        if (reached && !r->isFulfilled()) reached = false;
        continue;
      }
      const double before = heldErrors[static_cast<std::size_t>(it - held.begin())];
      if (r->getSqrError() > before * (1.0 + 1e-6) + 1e-9) reached = false;
    }
    if (!withinLimits(variables)) reached = false;
    return reached;
  };
  // The upper arms' cones (addArmCones) stay out of a solve until an arm
  // comes near one.  A pass that ends with an arm near or inside its cone
  // has steered it there with the cone left out, and its steps may have
  // swung the arm through the trunk on the way: the pass is then solved
  // once more from its start, with that cone held from the beginning.  Of
  // the two, the one with the lower model value that reaches the task is
  // kept: a cone that engaged late in the first solve may have left it in
  // a better branch than the one that the held cone steers the second
  // into (measured: a seated reach at 152 against 474).  A cone that the
  // pass would engage on its way, judged by where the hand's target lies,
  // is held from the start instead (engageArmConesTowardTargets), so that
  // the pass is solved once; where that solve ends doubtful
  // (heldConeSolveDoubtful), the pass without the held cone is solved as
  // well and the two compared as above.
  const auto engagedCones = [this] {
    std::vector<bool> engaged;
    for (const auto& cone : armCones_)
      engaged.push_back(static_cast<const ArmConeRestriction&>(*cone).isEngaged());
    return engaged;
  };
  const std::vector<bool> enteredEngaged = engagedCones();
  const double startValue = postureModel->evaluate(*manikin);
  const std::vector<double> towards = engageArmConesTowardTargets(all);
  const std::vector<bool> heldFromStart = engagedCones();
  bool reached = solveReach(all, held, start, reachedHere, aims);
  if (heldFromStart != enteredEngaged &&
      heldConeSolveDoubtful(enteredEngaged, towards, reached, startValue)) {
    DOFValues heldSolve;
    double heldValue = 0.0;
    if (reached) {
      for (const auto& dof : variables) heldSolve.emplace_back(dof, dof.getCurrentValue());
      heldValue = postureModel->evaluate(*manikin);
    }
    const std::vector<bool> heldEngaged = engagedCones();
    for (std::size_t i = 0; i < armCones_.size(); ++i)
      static_cast<ArmConeRestriction&>(*armCones_[i]).setEngaged(enteredEngaged[i]);
    for (const auto& [dof, v] : start) dof.setCurrentValue(v);
    const bool free = solveReach(all, held, start, reachedHere, aims);
    if (reached && (!free || postureModel->evaluate(*manikin) >= heldValue)) {
      for (const auto& [dof, v] : heldSolve) dof.setCurrentValue(v);
    } else {
      reached = free;
    }
    // A cone engaged once stays engaged for the rest of the computation.
    for (std::size_t i = 0; i < armCones_.size(); ++i) {
      if (heldEngaged[i]) static_cast<ArmConeRestriction&>(*armCones_[i]).setEngaged(true);
    }
  } else if (engagedCones() != heldFromStart) {
    DOFValues first;
    double firstValue = 0.0;
    if (reached) {
      for (const auto& dof : variables) first.emplace_back(dof, dof.getCurrentValue());
      firstValue = postureModel->evaluate(*manikin);
    }
    for (const auto& [dof, v] : start) dof.setCurrentValue(v);
    const bool again = solveReach(all, held, start, reachedHere, aims);
    if (reached && (!again || postureModel->evaluate(*manikin) > firstValue)) {
      for (const auto& [dof, v] : first) dof.setCurrentValue(v);
    } else {
      reached = again;
    }
  }
  if (!reached) {
    for (const auto& [dof, v] : start) dof.setCurrentValue(v);
  }
  return reached;
}

// The arms' cones that the first pass would engage on its way, engaged
// before it starts.  An arm whose hand the task holds at a point it would
// point at with the humerus near or inside its cone mostly ends its first
// pass near the cone, and is then solved again with the cone held
// (reachWithModel): engaged from the start, that second solve is the only
// one.  Over the thousand seated reaches of the benchmark (the standard Man,
// targets from seeded arm postures), 404 first passes engaged the cone and
// were solved again; 398 of them had the hand's target within
// kConeForesight of the cone, and 122 more with such a target never came
// near it, where the held cone changes nothing or little (no posture ended
// worse by a ten-thousandth).  For each cone, the angle by which the
// direction from its shoulder to its hand's target lies outside it
// (radians; infinite where the task holds no point of that arm at a place,
// or the cone was engaged already).
std::vector<double> PosturePrediction::engageArmConesTowardTargets(const RestrictionList& all) {
  std::vector<double> towards;
  for (const auto& c : armCones_) {
    auto& cone = static_cast<ArmConeRestriction&>(*c);
    double nearest = std::numeric_limits<double>::infinity();
    if (!cone.isEngaged()) {
      for (const Restriction* r : all) {
        const auto* point = dynamic_cast<const FixedPointRestriction*>(r);
        if (point == nullptr || !MovesShoulder(point->getInfluencingDOFs(), cone.getSide()))
          continue;
        nearest = std::min(nearest, cone.shortfallTowards(point->getPointAndTarget().second));
      }
      if (nearest < kConeForesight) cone.setEngaged(true);
    }
    towards.push_back(nearest);
  }
  return towards;
}

// Whether a first pass solved with cones held from its start
// (engageArmConesTowardTargets) is to be compared with the pass without
// them.  Held from the start, a cone can steer the arm round the trunk into
// another branch than the one a pass that meets the cone late takes
// (measured: seated reaches at 662, 474 and 480 against 471, 152 and 295).
// Such a pass is recognised by where it ends: without the task met, at
// more than twice the model value it started from, or with the arm of a
// hand whose target lay deeper inside the cone than the margin at which it
// engages more than kConeForesight clear of it (the cone turned the arm
// away from where it pointed; measured: 96.20 against 95.85).  Over the
// benchmark's thousand reaches these flag 14 passes, among them every one
// that the pass without the held cone bettered by more than a
// ten-thousandth.  A posture model whose value starts at or below zero has
// every such pass compared.
bool PosturePrediction::heldConeSolveDoubtful(const std::vector<bool>& entered,
                                              const std::vector<double>& towards, bool reached,
                                              double startValue) const {
  if (!reached || !(startValue > 0.0) || postureModel->evaluate(*manikin) > 2.0 * startValue)
    return true;
  for (std::size_t i = 0; i < armCones_.size(); ++i) {
    if (entered[i] || !(towards[i] < -ArmConeRestriction::kEngageMargin)) continue;
    if (armCones_[i]->getValues()[0] > kConeForesight) return true;
  }
  return false;
}

// The arms that hang at the start of the first pass (the shoulder's second
// angle at 90 degrees, where its first and third turn the arm about one
// axis) and whose hand the task holds at a point, aimed at that point.
// From the hanging arm the routine's first linearised step can swing it
// only in the plane its first angle gives, forwards or backwards, and which
// of the two it takes decides the branch the whole solve ends in: a swing
// to the side of the second angle above 90 degrees can raise the arm no
// higher than the horizontal (the angle's end at 180), so that a hand
// reaching above the shoulder gets the rest from the shoulder girdle and
// the trunk at the ends of their ranges.  Measured over the benchmark's
// thousand seated reaches of the standard Man: targets whose best posture
// holds the arm above the shoulder (second angle -61 to -90 degrees) ended
// so with the first angle at its end (-70) and the second at 120 to 180,
// at 1.2 to 3.1 times the model value that the seeded arm reaches.
//
// Each side of the hanging arm is sampled on a grid of the first two
// angles over their ranges (kAimSteps, both ends included; the third kept):
// the hand's direction from the shoulder against the target's.  On each
// side, of the samples whose direction lies within kAimSlack of that
// side's best, the one the posture model rates lowest is taken: how well
// the hand points matters only as far as the grid resolves it, and the
// model decides the rest (taken by direction alone, 43 of the thousand
// ended more than 5 % above another start's optimum).  The arm starts on
// the side below 90 degrees, from which the shoulder reaches every
// elevation; the other side's sample is kept for solveReach.  Nothing
// changes for an arm that does not hang, a hand held at no point, or a
// shoulder whose first two angles are not both variables.
std::vector<PosturePrediction::ArmAim> PosturePrediction::aimHangingArms(
    const RestrictionList& all) {
  // The grid's intervals over the first and the second angle's range.
  constexpr int kAimSteps[2] = {8, 12};
  constexpr double kAimSlack = 15.0 * kPi / 180.0;
  std::vector<ArmAim> aims;
  if (postureModel == nullptr) return aims;
  for (const char side : {'R', 'L'}) {
    const std::string joint = std::string("GS") + side + "-";
    const NSModelFoundation::DegreeOfFreedom* first = nullptr;
    const NSModelFoundation::DegreeOfFreedom* second = nullptr;
    for (const auto& dof : variables) {
      if (dof.getName() == joint + "x") first = &dof;
      if (dof.getName() == joint + "y") second = &dof;
    }
    if (first == nullptr || second == nullptr) continue;
    const double hanging = kPi / 2.0;
    if (std::fabs(second->getCurrentValue() - hanging) > 1e-9) continue;
    const auto* shoulder = manikin->find<BodyPoint>(std::string("GS") + side);
    if (shoulder == nullptr) continue;
    const FixedPointRestriction* hand = nullptr;
    for (const Restriction* r : all) {
      const auto* point = dynamic_cast<const FixedPointRestriction*>(r);
      if (point != nullptr && MovesShoulder(point->getInfluencingDOFs(), side)) {
        hand = point;
        break;
      }
    }
    if (hand == nullptr) continue;
    const Point3d centre = shoulder->getWorldCoordinates();
    Vector3d towards = hand->getPointAndTarget().second - centre;
    if (!(towards.length() > 0.0)) continue;
    towards = towards / towards.length();
    double lo[2], hi[2];
    first->getLimits(lo[0], hi[0]);
    second->getLimits(lo[1], hi[1]);
    if (!(lo[0] < hi[0]) || !(lo[1] < hanging) || !(hanging < hi[1])) continue;
    const double was[2] = {first->getCurrentValue(), second->getCurrentValue()};
    struct Sample {
      double angle[2];
      double off;  // radians between the hand's direction and the target's
      int side;    // 0 below the hanging arm's second angle, 1 above
    };
    std::vector<Sample> samples;
    for (int i = 0; i <= kAimSteps[0]; ++i) {
      for (int j = 0; j <= kAimSteps[1]; ++j) {
        const double a = lo[0] + (hi[0] - lo[0]) * i / kAimSteps[0];
        const double b = lo[1] + (hi[1] - lo[1]) * j / kAimSteps[1];
        if (std::fabs(b - hanging) <= 1e-9) continue;
        first->setCurrentValue(a);
        second->setCurrentValue(b);
        const Vector3d d = hand->getPointAndTarget().first - centre;
        if (!(d.length() > 0.0)) continue;
        const double c = std::clamp((d / d.length()) * towards, -1.0, 1.0);
        samples.push_back({{a, b}, std::acos(c), b < hanging ? 0 : 1});
      }
    }
    double pick[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    bool found[2] = {false, false};
    for (int s = 0; s < 2; ++s) {
      double best = std::numeric_limits<double>::infinity();
      for (const Sample& x : samples)
        if (x.side == s) best = std::min(best, x.off);
      double lowest = std::numeric_limits<double>::infinity();
      for (const Sample& x : samples) {
        if (x.side != s || x.off > best + kAimSlack) continue;
        first->setCurrentValue(x.angle[0]);
        second->setCurrentValue(x.angle[1]);
        const double value = postureModel->evaluate(*manikin);
        if (value < lowest) {
          lowest = value;
          pick[s][0] = x.angle[0];
          pick[s][1] = x.angle[1];
          found[s] = true;
        }
      }
    }
    const int start = found[0] ? 0 : 1;
    if (!found[start]) {
      first->setCurrentValue(was[0]);
      second->setCurrentValue(was[1]);
      continue;
    }
    first->setCurrentValue(pick[start][0]);
    second->setCurrentValue(pick[start][1]);
    const int other = 1 - start;
    aims.push_back({*first, *second, pick[other][0], pick[other][1], found[other]});
  }
  return aims;
}

// One solve of the first pass (reachWithModel) from the posture it starts
// from, with the mirror image of the shoulders' result where that result is
// doubtful.  True when the kept posture reaches the task.
bool PosturePrediction::solveReach(const RestrictionList& all, const RestrictionList& held,
                                   const DOFValues& start,
                                   const std::function<bool(int)>& reachedHere,
                                   const std::vector<ArmAim>& aims) {
  bool reached = reachedHere(solvePostureModel(all, true, held, true));
  // A shoulder that starts with the arm hanging (its second angle at 90
  // degrees) starts where its first and third angles turn the arm about one
  // axis and the direction of the swing is undefined: the reach may raise
  // the arm to the front with it swung a little outwards or a little
  // inwards of the hanging arm, two postures each side of the start, and
  // the routine's first steps pick one by differences too small to mean
  // anything.  Drivers of neighbouring statures can take one or the other
  // (with the girdle's protraction bounded to a living range, the third
  // angle came out 120 degrees apart and the trunk 8 degrees further
  // forward).  The mirror image of the shoulders' result is therefore
  // solved as well (the same flexion, the swing to the other side of the
  // hanging arm, the upper arm's turn reversed: second angle 180 degrees
  // less itself, the others negated), and the posture with the lower model
  // value that reaches the task is kept.
  //
  // That second solve costs as much as the first, and it is needed only
  // where the first result is doubtful.  A swing to the wrong side carries
  // the arm round through the shoulder's range until one of its ends stops
  // it (the upper arm's turn, the abduction or the extension held at its
  // limit), and the reach is made from there at a higher model value; a
  // result with every shoulder angle inside its range is where the model
  // itself led, and the later passes bring the two sides to one posture.
  // Over a thousand seated reaches of the standard Man from the neutral
  // posture, every first result that the mirror image bettered by more than
  // a hundredth had a shoulder angle at an end of its range or had not
  // reached the task.  The mirror image is therefore solved only for such a
  // result (there, about one reach in four); every final posture of the
  // thousand came out within three degrees of the one with the mirror image
  // solved for all.
  //
  // An arm aimed at its hand's point (aimHangingArms) no longer hangs; its
  // second start is the same doubt's answer from the other side of the
  // hanging arm: the pass's start with the arm aimed there instead of the
  // mirror image of the first result.  Mirrored, a result held at the
  // ends of the shoulder's range comes back at the ends of the other side
  // (the seated reach above the shoulder that ends at 296 from the mirror
  // image of a first result at 476 reaches 96 from the arm aimed up in
  // front).
  std::vector<NSModelFoundation::DegreeOfFreedom> shoulders;
  bool hanging = false;
  for (const auto& [dof, v] : start) {
    const std::string& name = dof.getName();
    if (name.size() != 5 || name[3] != '-' ||
        (name.compare(0, 3, "GSR") != 0 && name.compare(0, 3, "GSL") != 0))
      continue;
    shoulders.push_back(dof);
    if (name[4] == 'y' && std::fabs(v - kPi / 2.0) <= 1e-9) hanging = true;
  }
  bool doubtful = !reached;
  for (const auto& dof : shoulders) doubtful = doubtful || atRangeEnd(dof);
  // An arm that hung at the start has been aimed at its hand's target on
  // one side of the hanging arm (aimHangingArms); the other side is then
  // the second start: the posture the pass started from with the arm aimed
  // there instead.
  const bool otherSide =
      std::any_of(aims.begin(), aims.end(), [](const ArmAim& a) { return a.hasOther; });
  if (otherSide && doubtful) {
    DOFValues first;
    for (const auto& dof : variables) first.emplace_back(dof, dof.getCurrentValue());
    const double firstValue = postureModel->evaluate(*manikin);
    for (const auto& [dof, v] : start) dof.setCurrentValue(v);
    for (const ArmAim& a : aims) {
      if (!a.hasOther) continue;
      a.first.setCurrentValue(a.otherFirst);
      a.second.setCurrentValue(a.otherSecond);
    }
    const bool otherReached = reachedHere(solvePostureModel(all, true, held, true));
    const bool otherKept =
        otherReached && (!reached || postureModel->evaluate(*manikin) < firstValue);
    if (otherKept) {
      reached = true;
    } else {
      for (const auto& [dof, v] : first) dof.setCurrentValue(v);
    }
  } else if (hanging && doubtful) {
    DOFValues first;
    for (const auto& dof : variables) first.emplace_back(dof, dof.getCurrentValue());
    const double firstValue = postureModel->evaluate(*manikin);
    bool moved = false;
    for (const auto& dof : shoulders) {
      const double v = dof.getCurrentValue();
      const double mirrored = dof.getName()[4] == 'y' ? kPi - v : -v;
      if (mirrored != v) moved = true;
      dof.setCurrentValue(mirrored);
    }
    bool mirrorKept = false;
    if (moved) {
      const bool mirrorReached = reachedHere(solvePostureModel(all, true, held, true));
      mirrorKept = mirrorReached && (!reached || postureModel->evaluate(*manikin) < firstValue);
      if (mirrorKept) reached = true;
    }
    if (!mirrorKept) {
      for (const auto& [dof, v] : first) dof.setCurrentValue(v);
    }
  }
  return reached;
}

// A standing task met with a knee straight.  Straight, the leg is at its
// singular posture: the hip's height does not change to first order with
// the knee's angle, so a descent of the posture model that arrives there
// (the positioning leaves the knees at the end of their hyperextension,
// the model's first steps straighten them) finds no slope towards bending
// them, although a bent-knee posture may meet the task at a much lower
// value.  The woman's pick 300 mm above the floor ended so on straight
// knees, trunk and pelvis folded 60 degrees forward, at a model value of
// 98.9; from knees bent the task is met at 87.8, the knees at 120 and 126
// degrees.  The task is therefore positioned and the model minimised once
// more from the straight (or overstretched) knees bent by `kBentKneeStart`,
// and that posture is kept when it meets every restriction within the
// joints' limits at a lower value of the model with a knee that was
// straight bent.
void PosturePrediction::tryBentKnees() {
  if (variables.empty() || postureModel == nullptr) return;
  // A knee bent no more than this (radians) counts as straight.
  constexpr double kStraight = 1.0 * kPi / 180.0;
  // The start's knee flexion (radians).
  constexpr double kBentKneeStart = 30.0 * kPi / 180.0;
  std::vector<NSModelFoundation::DegreeOfFreedom> straight;
  for (const auto& dof : variables) {
    const std::string& name = dof.getName();
    if ((name == "GKNR-y" || name == "GKNL-y") && dof.getCurrentValue() <= kStraight)
      straight.push_back(dof);
  }
  if (straight.empty()) return;
  DOFValues here;
  for (const auto& dof : variables) here.emplace_back(dof, dof.getCurrentValue());
  const double value = postureModel->evaluate(*manikin);
  for (const auto& dof : straight) {
    double lo = 0.0, hi = 0.0;
    dof.getLimits(lo, hi);
    dof.setCurrentValue(std::min(hi, kBentKneeStart));
  }
  RestrictionList constraints, objective;
  partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
  bool kept = runPositioning(constraints, objective) == 0;
  for (int i = 0; kept && i < 2; ++i) kept = runPostureModelOptimization(calcRestrictions) == 0;
  if (kept) {
    // A solve that straightens them again has come back to the optimum it
    // started from, by another path: the first posture stays.
    const bool bent = std::any_of(straight.begin(), straight.end(), [&](const auto& dof) {
      return dof.getCurrentValue() > kStraight;
    });
    partitionRestrictions(constraints, objective, 1, 0.0, nullptr);
    kept = bent && objective.empty() && withinLimits(variables) &&
           postureModel->evaluate(*manikin) < value;
  }
  if (!kept) {
    for (const auto& [dof, v] : here) dof.setCurrentValue(v);
  }
}

namespace {

// The distance of an unfulfilled point restriction from its target (the
// length of its values: the point's offset from the target, or from the
// nearest point of the target's geometry), one value held at most `limit`
// from it.  What the settle below holds of a target out of reach: how near
// the point came, not where it came, so that the body may take the point
// anywhere on the sphere of that radius round the target.  The squared
// error is the excess over the limit.  The point restriction must outlive
// it.
class HeldDistance : public MemoryOnlyRestriction {
 public:
  HeldDistance(const Restriction& point, double limit)
      : MemoryOnlyRestriction("HeldDistance", "", ""), point_(point), limit_(limit) {
    setTolerance(point.getTolerance());
    setScale(point.getScale());
  }

  std::string getClassNameForObject() const override { return "HeldDistance"; }
  ValueVector getValues() const override { return {distance()}; }
  double getSqrError() const override {
    const double excess = std::max(0.0, distance() - limit_);
    return excess * excess;
  }
  GradientMap getSqrErrorDer(const DOFSet& dofs) const override {
    GradientMap out;
    const double d = distance();
    const double excess = std::max(0.0, d - limit_);
    for (const auto& [dof, v] : getDerivatives(dofs))
      out.emplace_hint(out.end(), dof, 2.0 * excess * v[0]);
    return out;
  }
  // d|v|/dq = (v / |v|) . dv/dq; nothing where the point lies on its
  // target (out of reach it never does).
  DerivativeMap getDerivatives(const DOFSet& dofs) const override {
    const ValueVector v = point_.getValues();
    const double d = Length(v);
    DerivativeMap out;
    for (const auto& [dof, dv] : point_.getDerivatives(dofs)) {
      double sum = 0.0;
      if (d > 0.0) {
        for (std::size_t j = 0; j < v.size() && j < dv.size(); ++j) sum += v[j] * dv[j];
        sum /= d;
      }
      out.emplace_hint(out.end(), dof, DerivativeVector{sum});
    }
    return out;
  }
  // The point restriction's own dense block, one column at a time.
  void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double divisor, double* out, std::size_t ld) const override {
    const ValueVector v = point_.getValues();
    const double d = Length(v);
    if (!(d > 0.0)) return;
    const std::size_t k = v.size();
    block_.assign(k * dofs.size(), 0.0);
    point_.addDenseDerivatives(dofs, set, 1.0, block_.data(), k);
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < k; ++j) sum += v[j] * block_[j + k * i];
      out[ld * i] += sum / d / divisor;
    }
  }
  BoundVector getBounds() const override { return {{0.0, limit_}}; }
  int getNumOfValues() const override { return 1; }
  DOFSet getInfluencingDOFs() const override { return point_.getInfluencingDOFs(); }
  bool lessThan(const Restriction& other) const override {
    if (dynamic_cast<const HeldDistance*>(&other) == nullptr)
      return lessRestrOfDifferentTypes(other);
    return lessBySerial(other);
  }
  bool isRelevantForLowerHalf() const override { return point_.isRelevantForLowerHalf(); }

 private:
  static double Length(const ValueVector& v) {
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return std::sqrt(sum);
  }
  double distance() const { return Length(point_.getValues()); }

  const Restriction& point_;
  double limit_;
  mutable std::vector<double> block_;
};

}  // namespace

// A task left unfulfilled (a target out of reach).  The passes end on the
// positioning's answer to "as near as possible", which minds only the
// errors: every joint that brings the hand a fraction of a millimetre
// nearer, or shifts the centre of gravity so that the body may lean a
// little farther, goes to the end of its range (the head thrown back onto
// the upper thorax, the neck and the thorax at their side limits, the
// knees overstretched).  People do not reach so.  The nearest distance
// found is therefore kept, and the posture model decides the rest: from
// the posture the calculation started with, the model is minimised with
// each unfulfilled point restriction of the upper body (a hand's) held no
// farther from its target than the passes left it plus `OutOfReachSlack`
// mm, a foot's within that of where they left it, the other unfulfilled
// ones no worse, and the fulfilled ones met.  Of a hand only the distance
// is held, not the point the passes reached: held within a box round that
// point, the hand could move a few millimetres at most, where as near it
// may lie anywhere on the part of the sphere round the target that the
// body reaches, and the model chooses where.  That posture is kept when it keeps to all of
// that and to the joints' limits at a lower value of the model than the
// passes' posture; otherwise the passes' posture stays.  Where the model
// prices a line's side lean and the passes left it beyond its neutral zone,
// the distances held are those that the body reaches with the lean held in
// that zone, plus `OutOfReachLeanSlack` mm, and the lean is held there in
// the settle too; when no posture comes of that, the settle goes as above.
// A seated driver's trunk against the thighs is held so, where the passes
// left it more bent than Porter & Gyi's drivers sit (seatedTrunkThighCaps).
namespace {

// The neutral bounds (radians) of a line lean's zone: where its function
// rises to 0.9 on either side of the optimum, the price that the standing
// models give a published zone's bound (its 1.645 sigma).  False when a side
// never rises so far.
bool NeutralBounds(const ProbabilityBasedPostureModel::LineLean& lean, double* lower,
                   double* upper) {
  const double o = lean.function.optAngle;
  double bound[2] = {0.0, 0.0};
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? -1.0 : 1.0;
    double p = 0.0, dp = 0.0;
    ProbabilityBasedPostureModel::interpolate(lean.function, sign, &p, &dp);
    if (!(p >= 0.9)) return false;
    double a = 0.0, b = 1.0;
    for (int i = 0; i < 60; ++i) {
      const double m = 0.5 * (a + b);
      ProbabilityBasedPostureModel::interpolate(lean.function, sign * m, &p, &dp);
      (p < 0.9 ? a : b) = m;
    }
    bound[side] = o + sign * b * (side == 0 ? o - lean.lower : lean.upper - o);
  }
  *lower = bound[0];
  *upper = bound[1];
  return true;
}

}  // namespace

// Held so are the model's own line and the thoracic spine as a whole,
// from T12/L1 to the line's upper point: turned sideways at the lower
// thorax, the whole thorax of the medium woman leaned 18 degrees while
// its upper line leaned 9.  Nothing for a model that prices no side lean.
std::vector<std::unique_ptr<LineLeanRestriction>> PosturePrediction::neutralSideLeanCaps() const {
  std::vector<std::unique_ptr<LineLeanRestriction>> caps;
  if (const auto* model = dynamic_cast<const ProbabilityBasedPostureModel*>(postureModel)) {
    for (const auto& lean : model->getLineLeans()) {
      if (lean.view != ProbabilityBasedPostureModel::View::kFront) continue;
      const auto* b = manikin->find<NSModelFoundation::BodyPoint>(lean.to);
      double lower = 0.0, upper = 0.0;
      if (b == nullptr || !NeutralBounds(lean, &lower, &upper)) continue;
      for (const std::string& base : {lean.from, std::string("GBL")}) {
        const auto* a = manikin->find<NSModelFoundation::BodyPoint>(base);
        if (a == nullptr || a == b) continue;
        // Inside the bounds by its tolerance, so that held within that the
        // lean never passes the zone's bound.
        const double tolerance = 1e-4;
        caps.push_back(std::make_unique<LineLeanRestriction>(*a, *b, lean.view, lower + tolerance,
                                                             upper - tolerance));
        caps.back()->setTolerance(tolerance);
      }
      break;
    }
  }
  return caps;
}

// For the car driver's model, whose optima are the preferred postures of
// Porter & Gyi's drivers, the trunk line (hip centre to C7/T1) against each
// thigh (hip joint to knee joint) is held no more bent than the least
// trunk-thigh angle of those drivers, `DrivingTrunkThighMin` degrees.  The
// model prices the hip's flexion and the spine's apart, and a driver who
// could not meet the task took the rim with the spine bent until the
// trunk-thigh angle was 89.4.  Only for a seated task (the H-point held).
std::vector<std::unique_ptr<LineAngleRestriction>> PosturePrediction::seatedTrunkThighCaps() const {
  std::vector<std::unique_ptr<LineAngleRestriction>> caps;
  if (!IsDrivingModel(postureModel)) return caps;
  static const NumericalParamFile::Double least("bw:PosturePrediction.DrivingTrunkThighMin");
  if (!(least > 0.0)) return caps;
  bool seated = false;
  for (Restriction* r : calcRestrictions) {
    if (!takesPart(*r)) continue;
    auto* dep = dynamic_cast<BodyObjectDepRestriction<BodyPoint>*>(r);
    if ((dynamic_cast<FixedPointRestriction*>(r) != nullptr ||
         dynamic_cast<TargetRestriction*>(r) != nullptr) &&
        dep != nullptr && dynamic_cast<const HPoint*>(dep->getBodyObject()) != nullptr)
      seated = true;
  }
  if (!seated) return caps;
  const auto* centre = manikin->find<BodyPoint>("GHZ");
  const auto* neck = manikin->find<BodyPoint>("GHB");
  if (centre == nullptr || neck == nullptr) return caps;
  for (const char* side : {"R", "L"}) {
    const auto* hip = manikin->find<BodyPoint>(std::string("GHU") + side);
    const auto* knee = manikin->find<BodyPoint>(std::string("GKN") + side);
    if (hip == nullptr || knee == nullptr) continue;
    // Inside the bound by its tolerance, as the side-lean caps are.
    const double tolerance = 1e-4;
    caps.push_back(std::make_unique<LineAngleRestriction>(
        *centre, *neck, *hip, *knee, static_cast<double>(least) * kPi / 180.0 + tolerance, kPi));
    caps.back()->setTolerance(tolerance);
  }
  return caps;
}

void PosturePrediction::settleShortOfReach(const DOFValues& from) {
  if (variables.empty() || postureModel == nullptr) return;
  static const NumericalParamFile::Double slack("bw:PosturePrediction.OutOfReachSlack");
  if (!(slack > 0.0)) return;
  static const NumericalParamFile::Double leanSlack("bw:PosturePrediction.OutOfReachLeanSlack");
  DOFValues passes;
  for (const auto& dof : variables) passes.emplace_back(dof, dof.getCurrentValue());
  // A model that prices a line's lean in the front view (the standing
  // thorax's side lean) holds it within its zone's neutral bounds while
  // the body settles short of a target: turned sideways, the trunk buys a
  // few centimetres of reach at a lean a person does not take
  // (neutralSideLeanCaps).
  const std::vector<std::unique_ptr<LineLeanRestriction>> leanCaps = neutralSideLeanCaps();
  // The car driver's model holds the trunk against the thighs so
  // (seatedTrunkThighCaps).
  const std::vector<std::unique_ptr<LineAngleRestriction>> seatCaps = seatedTrunkThighCaps();
  std::vector<Restriction*> caps;
  for (const auto& c : leanCaps) caps.push_back(c.get());
  for (const auto& c : seatCaps) caps.push_back(c.get());
  // The lean's slack is the one chosen for the standing head; a settle
  // capped for the seated trunk alone keeps the plain one.
  const bool leaning = std::any_of(leanCaps.begin(), leanCaps.end(),
                                   [](const auto& c) { return !c->isFulfilled(); });
  // With `capped` and a lean over its bounds, the held distances are the
  // nearest that one solve under the cap brings the points to; the settle
  // keeps only a posture within the cap.  True when a settled posture was
  // kept (false leaves the posture where it was found).
  const auto settle = [&](bool capped) {
    if (capped) {
      RestrictionList constraints, objective;
      for (Restriction* c : caps) constraints.push_back(c);
      std::vector<Restriction*> met;
      for (Restriction* r : calcRestrictions) {
        if (!takesPart(*r)) continue;
        (r->isFulfilled() ? constraints : objective).push_back(r);
        if (r->isFulfilled()) met.push_back(r);
      }
      bool ok = false;
      try {
        // The lean into its bounds first, then the points as near as they come
        // with the lean held: from a start outside the bounds the solve found
        // no step.
        RestrictionList held(constraints.begin() + static_cast<std::ptrdiff_t>(caps.size()),
                             constraints.end()),
            leans(constraints.begin(),
                  constraints.begin() + static_cast<std::ptrdiff_t>(caps.size()));
        int rc = runPositioning(held, leans);
        if (rc == 0) rc = runPositioning(constraints, objective);
        ok = rc == 0;
      } catch (const PosturePredictionException&) {
        ok = false;
      }
      ok = ok && withinLimits(variables) &&
           std::all_of(caps.begin(), caps.end(),
                       [](const Restriction* c) { return c->isFulfilled(); }) &&
           std::all_of(met.begin(), met.end(),
                       [](const Restriction* r) { return r->isFulfilled(); });
      if (!ok) return false;
    }
    RestrictionList all, solved;
    GivenBounds given;
    std::vector<std::unique_ptr<HeldDistance>> distances;
    bool loose = false;
    // The largest distance of each other unfulfilled one; a point's distance
    // is held when its HeldDistance is fulfilled, within the point's own
    // tolerance of the limit (the solve ends on the limit, a hair beyond).
    std::vector<std::pair<Restriction*, double>> limits;
    std::vector<std::pair<Restriction*, const HeldDistance*>> held;
    for (Restriction* r : calcRestrictions) {
      if (!takesPart(*r)) continue;
      all.push_back(r);
      if (r->isFulfilled()) {
        solved.push_back(r);
        continue;
      }
      const bool point = dynamic_cast<const FixedPointRestriction*>(r) != nullptr ||
                         dynamic_cast<const TargetRestriction*>(r) != nullptr;
      loose = loose || point;
      if (point && !r->isRelevantForLowerHalf()) {
        const double limit = std::sqrt(r->getSqrError()) +
                             static_cast<double>(capped && leaning ? leanSlack : slack);
        distances.push_back(std::make_unique<HeldDistance>(*r, limit));
        solved.push_back(distances.back().get());
        given.emplace_back(distances.back().get(), distances.back()->getBounds());
        held.emplace_back(r, distances.back().get());
        continue;
      }
      // A foot's point stays where the passes left it, each component within
      // the slack over root three (the distance within the slack at most):
      // let round its pedal, the ball of the woman of 1,586 mm slid beside it
      // and her shoulders took two different branches, 12 degrees apart at the
      // elbows.  Any other restriction no worse in each of its values.
      const double give = point ? slack / std::sqrt(3.0) : 0.0;
      BoundVector bounds = r->getBounds();
      const ValueVector values = r->getValues();
      for (std::size_t j = 0; j < bounds.size() && j < values.size(); ++j) {
        bounds[j].first = std::min(bounds[j].first, values[j]) - give;
        bounds[j].second = std::max(bounds[j].second, values[j]) + give;
      }
      solved.push_back(r);
      given.emplace_back(r, bounds);
      limits.emplace_back(r,
                          std::sqrt(r->getSqrError()) + (point ? static_cast<double>(slack) : 0.0));
    }
    if (!loose) return false;
    for (Restriction* c : caps) {
      if (!capped) break;
      all.push_back(c);
      solved.push_back(c);
      given.emplace_back(c, c->getBounds());
    }
    DOFValues reached;
    for (const auto& dof : variables) reached.emplace_back(dof, dof.getCurrentValue());
    // Under the cap the passes' posture, over it, is no rival.
    const double value =
        capped ? std::numeric_limits<double>::infinity() : postureModel->evaluate(*manikin);
    // True when the posture keeps to the restrictions as above and to the
    // joints' limits.
    const auto admissible = [&]() {
      bool kept = true;
      for (Restriction* r : all) {
        const auto d =
            std::find_if(held.begin(), held.end(), [r](const auto& h) { return h.first == r; });
        const auto it =
            std::find_if(limits.begin(), limits.end(), [r](const auto& l) { return l.first == r; });
        if (d != held.end()) {
          kept = kept && d->second->isFulfilled();
        } else if (it != limits.end()) {
          kept = kept && std::sqrt(r->getSqrError()) <= it->second * (1.0 + 1e-9) + 1e-6;
        } else {
          kept = kept && r->isFulfilled();
        }
      }
      return kept && withinLimits(variables);
    };
    // Of the solves below, the posture kept is the lowest-priced one that
    // keeps to all of that, whether or not its solve reported convergence, and
    // a solve that stops short of that goes on from where it stopped, up to
    // three times.  Solved once from the reached posture, the medium man's far
    // reach stopped at its iteration limit, every restriction held, the head
    // still thrown back 105 degrees against the thorax; solved on, it ended
    // with the head upright at a tenth of the passes' price.
    DOFValues best;
    double bestValue = value;
    const auto consider = [&]() {
      if (!admissible()) return false;
      const double v = postureModel->evaluate(*manikin);
      if (!(v < bestValue)) return true;
      bestValue = v;
      best.clear();
      for (const auto& dof : variables) best.emplace_back(dof, dof.getCurrentValue());
      return true;
    };
    // From the start the solve may stop with the balance or a foot a little
    // off; solved on from where it stopped it usually ends within them.  Where
    // it does not (the medium woman's, a fulfilled restriction far off, with a
    // slack of 6 mm and the neck priced to its limit; the man's, his feet 2 to
    // 3 mm off at each try), it is solved from the reached posture, which
    // holds them all.
    for (const auto& [dof, v] : from) dof.setCurrentValue(v);
    bool ended = solvePostureModel(solved, false, {}, false, given) == 0;
    bool kept = consider() && ended;
    for (int i = 0; i < 2 && !kept; ++i) {
      ended = solvePostureModel(solved, false, {}, false, given) == 0;
      kept = consider() && ended;
    }
    if (!kept) {
      for (const auto& [dof, v] : reached) dof.setCurrentValue(v);
      for (int i = 0; i < 3 && !kept; ++i) {
        ended = solvePostureModel(solved, false, {}, false, given) == 0;
        kept = consider() && ended;
      }
    }
    for (const auto& [dof, v] : best.empty() ? reached : best) dof.setCurrentValue(v);
    return !best.empty();
  };
  if (std::any_of(caps.begin(), caps.end(),
                  [](const Restriction* c) { return !c->isFulfilled(); }) &&
      settle(true))
    return;
  for (const auto& [dof, v] : passes) dof.setCurrentValue(v);
  settle(false);
}

// ====================================================================== stages

void PosturePrediction::configure(SQPWrapper& wrapper, int stage) const {
  const StageKeys& k = Keys(stage);
  double tauF = k.tauF, eta = k.eta;
  if (stage == kPostureModel && isForceModel()) {
    tauF = NumericalParamFile::getDoubleParam("bw:ForceBasedPosturePrediction.PostureModelTauF");
    eta = NumericalParamFile::getDoubleParam("bw:ForceBasedPosturePrediction.PostureModelEta");
  }
  wrapper.setMaxIterations(k.maxIter);
  wrapper.setParameters(k.infinity, tauF, eta, k.beta, k.dofTolerance, k.constraintTolerance,
                        k.meritFunction);
  wrapper.setMsgLevel(k.msgLevel);
  wrapper.setAbortFunc(abortFunc);
}

int PosturePrediction::stageResult(int solveResult) const {
  if (solveResult == 0) return 0;
  if (solveResult == 1) return 2;
  if (solveResult == 2) throw PosturePredictionException(kSource, __LINE__, 57, "");
  throw PosturePredictionException(kSource, __LINE__, 2, "optimiser result");
}

int PosturePrediction::runPositioning(const RestrictionList& constraints,
                                      const RestrictionList& objective) {
  if (variables.empty()) return 0;
  SimplePositioning user(constraints, objective);
  SQPWrapper wrapper;
  configure(wrapper, kPositioning);
  return stageResult(wrapper.solve(variables, user));
}

int PosturePrediction::runPostureModelOptimization(const RestrictionList& restrictions) {
  if (variables.empty() || postureModel == nullptr) return 0;
  return solvePostureModel(restrictions, false, {}, false);
}

// The posture model under the restrictions, the fulfilled ones held to
// their own bounds.  A restriction fulfilled within its tolerance may not
// be met exactly, and may not be able to be: a foot held by heel and ball
// with the ankle at its limit, the two points a little further apart than
// the foot's own length.  Linearised, such exact bounds contradict each
// other, the routine finds no step from the start and stops there with its
// emergency exit, which counts as converged: the posture model then does
// nothing, and the posture stays the positioning's.  When the first solve
// leaves every variable where it was although a fulfilled restriction is
// not met exactly, it is solved again with the fulfilled restrictions held
// no worse than where they stand; with `holdMet` they are held so from the
// start (the first pass over the whole task, whose later passes meet them
// exactly where the body can).
//
// The routine judges convergence by the reduced gradient against the whole
// gradient.  A joint that the task holds at the end of its range (the ankle
// of a foot held by heel and ball where the leg cannot put it), where the
// posture model rises steeply, has a derivative millions of times the rest
// of the body's, so the test passes long before the rest of the body has
// settled: the shoulder girdles of the driver task stopped anywhere between
// 36 and 48 degrees, unevenly left and right, at model values above those
// nearer the optimum.  When the variables at the ends of their ranges carry
// most of the model's derivative, the rest of the body is solved first with
// them held where they are, its convergence judged by its own derivative;
// that result is kept when every restriction ends fulfilled or no worse than
// before and, where the task was met from the start, the model's value is no
// higher.  The solve over all variables follows, from there.
int PosturePrediction::solvePostureModel(const RestrictionList& restrictions, bool reach,
                                         const RestrictionList& held, bool holdMet,
                                         const GivenBounds& given) {
  std::vector<NSModelFoundation::DegreeOfFreedom> free;
  if (!variables.empty()) {
    const PostureModel::Gradient gradient =
        postureModel->evaluateGradient(*manikin, DOFSet(variables.begin(), variables.end()));
    double atLimit = 0.0, inRange = 0.0;
    for (const auto& dof : variables) {
      const auto it = gradient.find(dof);
      const double g = it == gradient.end() ? 0.0 : it->second;
      double lo = 0.0, hi = 0.0;
      dof.getLimits(lo, hi);
      const double v = dof.getCurrentValue();
      const double margin = (hi - lo) * 1e-9;
      if (lo < hi && (v <= lo + margin || v >= hi - margin)) {
        atLimit += g * g;
      } else {
        inRange += g * g;
        free.push_back(dof);
      }
    }
    if (free.size() == variables.size() || atLimit <= inRange) free.clear();
  }
  if (!free.empty()) {
    // The rest of the body first, the joints at the ends of their ranges
    // held; kept when every restriction ends fulfilled or no worse than it
    // was, and, where the task was met from the start, the model's value is
    // no higher.
    DOFValues start;
    for (const auto& dof : variables) start.emplace_back(dof, dof.getCurrentValue());
    std::vector<double> errors;
    bool met = true;
    for (Restriction* r : restrictions) {
      errors.push_back(r->getSqrError());
      if (!r->isFulfilled()) met = false;
    }
    const double value = postureModel->evaluate(*manikin);
    bool kept = solvePostureModelOver(free, restrictions, reach, held, holdMet, given) == 0 &&
                (!met || postureModel->evaluate(*manikin) <= value);
    for (std::size_t k = 0; kept && k < restrictions.size(); ++k) {
      Restriction* r = restrictions[k];
      if (!r->isFulfilled() && r->getSqrError() > errors[k] * (1.0 + 1e-6) + 1e-9) kept = false;
    }
    if (!kept) {
      for (const auto& [dof, v] : start) dof.setCurrentValue(v);
    }
  }
  return solvePostureModelOver(variables, restrictions, reach, held, holdMet, given);
}

int PosturePrediction::solvePostureModelOver(
    const std::vector<NSModelFoundation::DegreeOfFreedom>& over,
    const RestrictionList& restrictions, bool reach, const RestrictionList& held, bool holdMet,
    const GivenBounds& given) {
  static const NumericalParamFile::Double constraintTolerance(
      "bw:PosturePrediction.PostureModelConstraintTolerance");
  std::vector<double> start;
  for (const auto& dof : over) start.push_back(dof.getCurrentValue());
  SQPWrapper wrapper;
  configure(wrapper, kPostureModel);
  int result = 0;
  {
    PostureModelling user(*postureModel, *manikin, restrictions, over, nullptr, reach, held,
                          holdMet, 0.0, given);
    result = stageResult(wrapper.solve(over, user));
  }
  if (holdMet) return result;
  for (std::size_t i = 0; i < over.size(); ++i) {
    if (over[i].getCurrentValue() != start[i]) return result;
  }
  const bool inexact = std::any_of(restrictions.begin(), restrictions.end(), [&](Restriction* r) {
    if (!r->isFulfilled()) return false;
    const ValueVector values = r->getValues();
    const BoundVector bounds = r->getBounds();
    const double scale = r->getScale();
    for (std::size_t j = 0; j < values.size() && j < bounds.size(); ++j) {
      if (values[j] / scale < bounds[j].first / scale - constraintTolerance ||
          values[j] / scale > bounds[j].second / scale + constraintTolerance)
        return true;
    }
    return false;
  });
  if (!inexact) return result;
  PostureModelling user(*postureModel, *manikin, restrictions, over, nullptr, reach, held, true,
                        0.0, given);
  return stageResult(wrapper.solve(over, user));
}

int PosturePrediction::runSelfPenetrationCheck(const RestrictionList& restrictions,
                                               CollisionTest& collisionTest) {
  if (variables.empty() || !collisionTest.collidesAny()) return 0;
  // Each solve keeps to the restrictions: one that ends with a restriction
  // unfulfilled that it started with fulfilled (it traded the task for less
  // penetration, both hands off the rim by 6 to 45 mm) gives the posture it
  // started from back, and the collision it could not remove within the
  // task remains.
  std::vector<bool> met;
  const auto keep = [&](const DOFValues& from) {
    for (std::size_t k = 0; k < restrictions.size(); ++k) {
      if (met[k] && !restrictions[k]->isFulfilled()) {
        for (const auto& [dof, v] : from) dof.setCurrentValue(v);
        return false;
      }
    }
    return true;
  };
  const auto here = [&] {
    DOFValues values;
    for (const auto& dof : variables) values.emplace_back(dof, dof.getCurrentValue());
    met.clear();
    for (Restriction* r : restrictions) met.push_back(r->isFulfilled());
    return values;
  };
  SelfPenetrationCheckWithRestr user(restrictions, collisionTest);
  SQPWrapper wrapper;
  configure(wrapper, kSelfPenetration);
  const DOFValues start = here();
  const int first = wrapper.solve(variables, user);
  if (first != 0 && first != 1) return stageResult(first);
  if (!keep(start)) return collisionTest.collidesAny() ? 4 : 0;
  if (first == 1) return 2;
  if (!modelStageOn()) return collisionTest.collidesAny() ? 4 : 0;
  // The posture model from there.  What the first solve could not remove
  // (the fingers of a gripping hand lie against each other) may stay: held
  // at the tolerance, the posture model would give up the task to reduce a
  // penetration that no posture within it removes (both hands off the rim by
  // 14 to 45 mm).  A solve that stops short of convergence gives the first
  // solve's posture back as well.
  const DOFValues reached = here();
  int second = 0;
  {
    PostureModelling modelling(*postureModel, *manikin, restrictions, variables, &collisionTest,
                               false, {}, false, collisionTest.getPenetration());
    second = wrapper.solve(variables, modelling);
  }
  if (second != 0 && second != 1) return stageResult(second);
  if (keep(reached) && second == 1) {
    for (const auto& [dof, v] : reached) dof.setCurrentValue(v);
  }
  return collisionTest.collidesAny() ? 4 : 0;
}

// ==================================================== single restrictions

void PosturePrediction::bindManikin() {
  manikin = task != nullptr ? task->getManikin() : nullptr;
  if (manikin == nullptr) throw PosturePredictionException(kSource, __LINE__, 52, "");
}

void PosturePrediction::initGeomDepRestriction(GeomDepRestriction& restriction, bool evaluate) {
  bindManikin();
  calcRestrictions.assign(1, &restriction);
  // The restriction's own parameters, those of an adapter body point, and
  // variables of other kinds: never the joints.
  const auto* adapter =
      dynamic_cast<const NSModelFoundation::Modifiable*>(restriction.getBodyObject());
  const bool ofAdapter = dynamic_cast<ManSurf2BodyPointAdapter*>(restriction.getBodyObject()) ||
                         dynamic_cast<BodyPart2BodyPointAdapter*>(restriction.getBodyObject());
  variables.clear();
  for (const auto& dof : restriction.getInfluencingDOFs()) {
    const auto type = dof.getType();
    const bool adapterDOF = type == NSModelFoundation::DegreeOfFreedom::kPosture && ofAdapter &&
                            dof.getOwner() == adapter;
    if (adapterDOF || (type != NSModelFoundation::DegreeOfFreedom::kPosture &&
                       type != NSModelFoundation::DegreeOfFreedom::kAnthropometry)) {
      variables.push_back(dof);
    }
  }
  RestrictionList constraints, objective;
  if (!variables.empty()) {
    allRestrictionsPhase = 1;
    double previous = std::numeric_limits<double>::max();
    for (int i = 0; i < 4; ++i) {
      partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
      runPositioning(constraints, objective);
      const auto points = restriction.getDistPoints();
      const double d = dist(points.first, points.second);
      if (std::fabs(previous - d) < 1.0 || restriction.isFulfilled()) break;
      previous = d;
    }
  }
  const std::list<Restriction*> subs = restriction.getSubRestrictions();
  if (subs.empty()) return;
  try {
    for (Restriction* sub : subs) calcRestrictions.push_back(sub);
    partitionRestrictions(constraints, objective, 0, 0.0, nullptr);
    const bool others = std::any_of(objective.begin(), objective.end(),
                                    [&](const Restriction* r) { return r != &restriction; });
    if (others) runPositioning(constraints, objective);
    if (evaluate) restriction.correctTargetParams();
  } catch (...) {
    calcRestrictions.assign(1, &restriction);
    restriction.deleteSubRestrictions();
    throw;
  }
  calcRestrictions.assign(1, &restriction);
  restriction.deleteSubRestrictions();
}

void PosturePrediction::sampleTargetParameters(GeomDepRestriction& restriction) {
  static const NumericalParamFile::Int samples("bw:PosturePrediction.TargetLineSamples");
  sampleTargetParameters(restriction, samples);
}

void PosturePrediction::sampleTargetParameters(GeomDepRestriction& restriction, int samples) {
  const std::vector<NSModelFoundation::DegreeOfFreedom>& params = restriction.getDOFs();
  const std::size_t n = params.size();
  if (n == 0 || samples <= 0) return;
  if (n > 2) throw PosturePredictionException(kSource, __LINE__, 2, "more than two parameters");
  std::vector<double> lo(n), hi(n), best(n);
  for (std::size_t i = 0; i < n; ++i) {
    params[i].getLimits(lo[i], hi[i]);
    best[i] = params[i].getCurrentValue();
  }
  const std::list<Restriction*> subs = restriction.getSubRestrictions();
  auto error = [&] {
    double e = restriction.getSqrError();
    for (const Restriction* sub : subs) e += sub->getSqrError();
    return e;
  };
  try {
    if (samples == 1) {
      for (std::size_t i = 0; i < n; ++i) best[i] = (lo[i] + hi[i]) / 2.0;
    } else {
      // Cell midpoints per parameter: `samples` along a curve, a k by k grid
      // on a surface, the first parameter in the outer loop.
      const int k = n == 1 ? samples : static_cast<int>(std::sqrt(samples) + 0.5);
      auto mid = [&](std::size_t i, int j) {
        const double step = (hi[i] - lo[i]) / k;
        return lo[i] + step / 2.0 + j * step;
      };
      double smallest = std::numeric_limits<double>::infinity();
      for (int a = 0; a < k; ++a) {
        for (int b = 0; b < (n == 2 ? k : 1); ++b) {
          params[0].setCurrentValue(mid(0, a));
          if (n == 2) params[1].setCurrentValue(mid(1, b));
          const double e = error();
          if (e < smallest) {
            smallest = e;
            best[0] = params[0].getCurrentValue();
            if (n == 2) best[1] = params[1].getCurrentValue();
          }
        }
      }
    }
  } catch (...) {
    restriction.deleteSubRestrictions();
    throw;
  }
  restriction.deleteSubRestrictions();
  for (std::size_t i = 0; i < n; ++i) params[i].setCurrentValue(best[i]);
}

void PosturePrediction::initTargetRestriction(TargetRestriction& restriction) {
  sampleTargetParameters(restriction);
  initGeomDepRestriction(restriction, false);
}

std::pair<Point3d, Point3d> PosturePrediction::getTargetDistPoints(TargetRestriction& restriction) {
  sampleTargetParameters(restriction);
  initGeomDepRestriction(restriction, true);
  return restriction.getDistPoints();
}

void PosturePrediction::initForceCouplingRestriction(ForceCouplingRestriction& restriction) {
  const std::list<Restriction*> subs = restriction.getSubRestrictions();
  if (subs.empty()) return;
  if (auto* dep = dynamic_cast<GeomDepRestriction*>(subs.front())) {
    sampleTargetParameters(*dep);
    initGeomDepRestriction(*dep, false);
  }
}

std::pair<Point3d, Point3d> PosturePrediction::getForceCouplingDistPoints(
    ForceCouplingRestriction& restriction) {
  const std::list<Restriction*> subs = restriction.getSubRestrictions();
  if (subs.size() == 1) {
    if (auto* target = dynamic_cast<TargetRestriction*>(subs.front())) {
      sampleTargetParameters(*target);
      initGeomDepRestriction(*target, false);
      return target->getDistPoints();
    }
  }
  return {Point3d(0, 0, 0), Point3d(0, 0, 0)};
}

std::pair<Point3d, Point3d> PosturePrediction::getLimitSurfaceDistPoints(
    LimitSurfaceRestriction& restriction) {
  return restriction.getDistPoints();
}

std::pair<Point3d, Point3d> PosturePrediction::getFixedPointDistPoints(
    FixedPointRestriction& restriction) {
  return restriction.getPointAndTarget();
}

std::map<std::string, double> PosturePrediction::getRelativeJointLoads() const {
  std::map<std::string, double> loads;
  auto* model = dynamic_cast<ForceBasedPostureModel*>(postureModel);
  if (model == nullptr || task == nullptr) return loads;
  NSModelFoundation::BasicManikin* m = task->getManikin();
  if (m == nullptr) throw PosturePredictionException(kSource, __LINE__, 52, "");
  for (const auto& [joint, value] : model->getRelativeJointLoads(*m))
    loads[joint->getName()] = value;
  return loads;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
