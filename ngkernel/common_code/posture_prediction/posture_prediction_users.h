// The SQP users of the posture prediction's stages (see posture_prediction.h):
// positioning, posture model and self-penetration, each on top of the
// restriction interface.  Constraint values of several restrictions are
// concatenated in list order, each contributing getNumOfValues entries.
//
// A DOF-replacement restriction among a user's restrictions puts one
// variable (the replacement) in the place of the degrees of freedom it holds:
// derivatives are asked for the replaced ones and carried over to the
// replacement by the chain rule.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_USERS_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_USERS_H

#include <algorithm>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/dof_replacement_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace stage_detail {

using NSModelFoundation::DOFMap;
using NSModelFoundation::DOFSet;

// The DOF-replacement restrictions among the lists, once each.
inline std::vector<DOFReplacementRestriction*> Replacements(
    std::initializer_list<const PosturePrediction::RestrictionList*> lists) {
  std::vector<DOFReplacementRestriction*> out;
  for (const auto* list : lists) {
    for (Restriction* r : *list) {
      if (auto* d = dynamic_cast<DOFReplacementRestriction*>(r)) {
        if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
      }
    }
  }
  return out;
}

// The requested set with every replacement swapped for what it replaces.
inline DOFSet Expand(const DOFSet& dofs, const std::vector<DOFReplacementRestriction*>& reps) {
  DOFSet out = dofs;
  for (DOFReplacementRestriction* r : reps) {
    const DOFSet replaced = r->getReplacedDOFs();
    out.insert(replaced.begin(), replaced.end());
  }
  for (DOFReplacementRestriction* r : reps) out.erase(r->getReplacementDOF());
  return out;
}

// The chain rule from the replaced degrees of freedom to the replacement,
// entry by entry for vectors.
template <class V>
void Contract(DOFMap<V>& map, const std::vector<DOFReplacementRestriction*>& reps, const V& zero) {
  for (DOFReplacementRestriction* r : reps) {
    const GradientMap factors = r->getReplacedDOFDerivatives();
    V sum = zero;
    for (const auto& [dof, factor] : factors) {
      auto it = map.find(dof);
      if (it == map.end()) continue;
      if constexpr (std::is_same_v<V, double>) {
        sum += it->second * factor;
      } else {
        for (std::size_t j = 0; j < sum.size(); ++j) sum[j] += it->second[j] * factor;
      }
    }
    for (const auto& entry : factors) map.erase(entry.first);
    map[r->getReplacementDOF()] = sum;
  }
}

// Derivatives by the requested degrees of freedom: every replaced one is
// asked for in its replacement's place (each entry starts at zero and `fill`
// adds to it), then the chain rule carries them over to the replacement.
template <class V, class Fill>
DOFMap<V> ExpandedDerivatives(const DOFSet& dofs,
                              const std::vector<DOFReplacementRestriction*>& reps, const V& zero,
                              Fill fill) {
  const DOFSet expanded = Expand(dofs, reps);
  DOFMap<V> out;
  for (const auto& dof : expanded) out[dof] = zero;
  fill(expanded, out);
  Contract(out, reps, zero);
  return out;
}

inline int NumValuesOf(const PosturePrediction::RestrictionList& list) {
  int n = 0;
  for (Restriction* r : list) n += r->getNumOfValues();
  return n;
}

// Concatenated values, bounds and derivatives of a list of restrictions
// (room for one more value, which a stage may append).
inline std::vector<double> Values(const PosturePrediction::RestrictionList& list, bool scaled) {
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(NumValuesOf(list)) + 1);
  for (Restriction* r : list) {
    const double s = scaled ? r->getScale() : 1.0;
    for (double v : r->getValues()) out.push_back(v / s);
  }
  return out;
}

inline void AddDerivatives(const PosturePrediction::RestrictionList& list, const DOFSet& expanded,
                           bool scaled, DOFMap<std::vector<double>>& out) {
  std::size_t offset = 0;
  for (Restriction* r : list) {
    const std::size_t k = static_cast<std::size_t>(r->getNumOfValues());
    const double s = scaled ? r->getScale() : 1.0;
    const DerivativeMap d = r->getDerivatives(expanded);
    // Both maps are ordered by degree of freedom: one walk through both.
    auto it = out.begin();
    for (const auto& [dof, vec] : d) {
      while (it != out.end() && it->first < dof) ++it;
      if (it == out.end()) break;
      if (it->first != dof) continue;
      for (std::size_t j = 0; j < k && j < vec.size(); ++j) it->second[offset + j] += vec[j] / s;
    }
    offset += k;
  }
}

// AddDerivatives into a dense column-major block with `ld` rows (the
// same numbers, without maps).
inline void AddDenseDerivatives(const PosturePrediction::RestrictionList& list,
                                const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                                const DOFSet& set, bool scaled, double* out, std::size_t ld) {
  std::size_t offset = 0;
  for (Restriction* r : list) {
    const double s = scaled ? r->getScale() : 1.0;
    r->addDenseDerivatives(dofs, set, s, out + offset, ld);
    offset += static_cast<std::size_t>(r->getNumOfValues());
  }
}

// Adds v to out[i] for dofs[i] = dof; nothing for a degree of freedom not
// in `dofs` (ascending).
inline void AddAt(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                  const NSModelFoundation::DegreeOfFreedom& dof, double v, double* out) {
  auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
  if (it != dofs.end() && *it == dof) out[it - dofs.begin()] += v;
}

inline int NumValues(const PosturePrediction::RestrictionList& list) { return NumValuesOf(list); }

}  // namespace stage_detail

using NSModelFoundation::BasicManikin;
using NSModelFoundation::DOFMap;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::SQPWrapper;
using stage_detail::AddAt;
using stage_detail::AddDenseDerivatives;
using stage_detail::AddDerivatives;
using stage_detail::Contract;
using stage_detail::Expand;
using stage_detail::ExpandedDerivatives;
using stage_detail::NumValues;
using stage_detail::Replacements;
using stage_detail::Values;

class PosturePrediction::SimplePositioning : public SQPWrapper::SQPUser {
 public:
  SimplePositioning(const RestrictionList& constraints, const RestrictionList& objective)
      : constraints(constraints),
        objective(objective),
        numConstraintValues(NumValues(constraints)),
        reps(Replacements({&constraints, &objective})) {
    for (Restriction* r : objective) {
      const double d = r->getDispersion();
      weights.push_back(d > 0.0 ? d : std::max(r->getSqrError(), 1.0));
    }
    normaliser = 1.0;
    normaliser = std::max(1.0, getObjectiveValue());
  }
  double getObjectiveValue() override {
    double sum = 0.0;
    for (std::size_t i = 0; i < objective.size(); ++i) {
      sum += objective[i]->getSqrError() / weights[i];
    }
    return sum / normaliser;
  }
  DOFMap<double> getObjectiveDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(dofs, reps, 0.0,
                               [this](const DOFSet& expanded, DOFMap<double>& out) {
                                 for (std::size_t i = 0; i < objective.size(); ++i) {
                                   const GradientMap g = objective[i]->getSqrErrorDer(expanded);
                                   for (const auto& [dof, v] : g) {
                                     auto it = out.find(dof);
                                     if (it != out.end())
                                       it->second += v / (normaliser * weights[i]);
                                   }
                                 }
                               });
  }
  bool getObjectiveGradient(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                            const DOFSet& set, double* gradient) override {
    if (!reps.empty()) return false;
    std::fill(gradient, gradient + dofs.size(), 0.0);
    dense.resize(dofs.size());
    for (std::size_t i = 0; i < objective.size(); ++i) {
      if (objective[i]->getDenseSqrErrorDer(dofs, set, dense.data())) {
        for (std::size_t k = 0; k < dofs.size(); ++k) {
          gradient[k] += dense[k] / (normaliser * weights[i]);
        }
        continue;
      }
      for (const auto& [dof, v] : objective[i]->getSqrErrorDer(set)) {
        AddAt(dofs, dof, v / (normaliser * weights[i]), gradient);
      }
    }
    return true;
  }
  std::vector<double> getConstraintValues() override { return Values(constraints, false); }
  DOFMap<std::vector<double>> getConstraintDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(dofs, reps, std::vector<double>(numConstraintValues, 0.0),
                               [this](const DOFSet& expanded, DOFMap<std::vector<double>>& out) {
                                 AddDerivatives(constraints, expanded, false, out);
                               });
  }
  // Dense only without replacements (their chain rule works on maps).
  bool getConstraintJacobian(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                             const DOFSet& set, double* jacobian) override {
    if (!reps.empty()) return false;
    const std::size_t m = static_cast<std::size_t>(numConstraintValues);
    std::fill(jacobian, jacobian + m * dofs.size(), 0.0);
    AddDenseDerivatives(constraints, dofs, set, false, jacobian, m);
    return true;
  }
  int getNumOfConstraints() override { return numConstraintValues; }
  std::vector<std::pair<double, double>> getConstraintBounds() override {
    std::vector<std::pair<double, double>> out;
    for (Restriction* r : constraints) {
      for (const auto& b : r->getBounds()) out.push_back(b);
    }
    return out;
  }
  double getWeight(std::size_t i) const { return weights[i]; }
  double getNormaliser() const { return normaliser; }

 private:
  // The whole body's centre, asked for at each point by the balance and
  // the objective, gives its derivatives there once.
  NSCommonCode::MainBodyCOG::ReuseScope reuse;
  RestrictionList constraints;
  RestrictionList objective;
  int numConstraintValues;
  std::vector<double> weights;
  double normaliser = 1.0;
  std::vector<DOFReplacementRestriction*> reps;
  // getObjectiveGradient's room for one restriction's dense gradient.
  std::vector<double> dense;
};

class PosturePrediction::PostureModelling : public SQPWrapper::SQPUser {
 public:
  PostureModelling(PostureModel& model, BasicManikin& manikin, const RestrictionList& constraints,
                   const std::vector<NSModelFoundation::DegreeOfFreedom>& variables,
                   CollisionTest* collisionTest, bool reach = false,
                   const RestrictionList& held = {}, bool holdMet = false,
                   double penetrationHeld = 0.0, const GivenBounds& given = {})
      : reach(reach),
        penetrationHeld(penetrationHeld),
        held(held),
        holdMet(holdMet),
        given(given),
        computation(model, manikin),
        constraints(constraints),
        postureModel(model),
        manikin(manikin),
        numConstraints(NumValues(constraints) + (collisionTest ? 1 : 0)),
        collisionTest(collisionTest),
        reps(Replacements({&constraints})) {
    if (model.getName() == "kraft") {
      objectiveOffset = 0.0;
    } else {
      // The neutral posture of the variables sets those alone: they are put
      // back, on every way out, without a backup of the whole body (whose
      // restoring moved every joint and left each point to be computed
      // afresh).
      struct Restore {
        std::vector<std::pair<NSModelFoundation::DegreeOfFreedom, double>> values;
        ~Restore() {
          for (const auto& [dof, v] : values) {
            if (dof.getCurrentValue() != v) dof.setCurrentValue(v);
          }
        }
      } restore;
      restore.values.reserve(variables.size());
      for (const auto& dof : variables) restore.values.emplace_back(dof, dof.getCurrentValue());
      model.setNeutralPosture(manikin, DOFSet(variables.begin(), variables.end()));
      objectiveOffset = model.evaluate(manikin);
    }
  }
  double getObjectiveValue() override { return postureModel.evaluate(manikin) - objectiveOffset; }
  DOFMap<double> getObjectiveDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(
        dofs, reps, 0.0, [this](const DOFSet& expanded, DOFMap<double>& out) {
          for (const auto& [dof, v] : postureModel.evaluateGradient(manikin, expanded)) {
            auto it = out.find(dof);
            if (it != out.end()) it->second += v;
          }
        });
  }
  bool getObjectiveGradient(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                            const DOFSet& set, double* gradient) override {
    if (!reps.empty()) return false;
    std::fill(gradient, gradient + dofs.size(), 0.0);
    postureModel.addDenseGradient(manikin, dofs, set, gradient);
    return true;
  }
  std::vector<double> getConstraintValues() override {
    std::vector<double> out = Values(constraints, true);
    if (collisionTest) out.push_back(collisionTest->getPenetration());
    return out;
  }
  DOFMap<std::vector<double>> getConstraintDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(
        dofs, reps, std::vector<double>(numConstraints, 0.0),
        [this](const DOFSet& expanded, DOFMap<std::vector<double>>& out) {
          AddDerivatives(constraints, expanded, true, out);
          if (!collisionTest) return;
          for (const auto& [dof, v] : collisionTest->getPenetrationDerivatives(expanded)) {
            auto it = out.find(dof);
            if (it != out.end()) it->second[numConstraints - 1] = v;
          }
        });
  }
  bool getConstraintJacobian(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                             const DOFSet& set, double* jacobian) override {
    if (!reps.empty()) return false;
    const std::size_t m = static_cast<std::size_t>(numConstraints);
    std::fill(jacobian, jacobian + m * dofs.size(), 0.0);
    AddDenseDerivatives(constraints, dofs, set, true, jacobian, m);
    if (!collisionTest) return true;
    for (const auto& [dof, v] : collisionTest->getPenetrationDerivatives(set)) {
      auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
      if (it != dofs.end() && *it == dof) jacobian[(m - 1) + m * (it - dofs.begin())] = v;
    }
    return true;
  }
  int getNumOfConstraints() override { return numConstraints; }
  std::vector<std::pair<double, double>> getConstraintBounds() override {
    std::vector<std::pair<double, double>> out;
    for (Restriction* r : constraints) {
      const auto it =
          std::find_if(given.begin(), given.end(), [r](const auto& g) { return g.first == r; });
      if (it != given.end()) {
        const double s = r->getScale();
        for (const auto& b : it->second) out.push_back({b.first / s, b.second / s});
        continue;
      }
      BoundVector bounds = r->getBounds();
      const bool met = r->isFulfilled();
      if ((!reach && !met) || (holdMet && met) ||
          std::find(held.begin(), held.end(), r) != held.end()) {
        const ValueVector values = r->getValues();
        for (std::size_t j = 0; j < bounds.size() && j < values.size(); ++j) {
          bounds[j].first = std::min(bounds[j].first, values[j]);
          bounds[j].second = std::max(bounds[j].second, values[j]);
        }
      }
      const double s = r->getScale();
      for (const auto& b : bounds) out.push_back({b.first / s, b.second / s});
    }
    if (collisionTest) {
      // The penetration depth (never negative) held at the tolerance, or
      // at no more than `penetrationHeld` where the body could not get it
      // lower while keeping to the restrictions.
      static const NumericalParamFile::Double tol(
          "bw:PosturePrediction.SelfPenetrationConstraintTolerance");
      out.push_back({tol, std::max(static_cast<double>(tol), penetrationHeld)});
    }
    return out;
  }
  double getObjectiveOffset() const { return objectiveOffset; }

 private:
  // The whole body's centre, asked for at each point by the balance and
  // the posture model's leans, gives its derivatives there once.
  NSCommonCode::MainBodyCOG::ReuseScope reuse;
  // Unfulfilled restrictions are held to their own bounds (the task is to
  // be reached from here) instead of to no worse than where they stand.
  // Those of `held` are held to no worse than where they stand in either
  // case, and so are fulfilled ones with `holdMet` (instead of to their own
  // bounds: met within their tolerance, they may not be met exactly).
  bool reach;
  // The penetration the stage may keep: what the self-penetration solve
  // before it left (0: none).
  double penetrationHeld;
  RestrictionList held;
  bool holdMet;
  // Restrictions held to these bounds (in the restriction's own units)
  // whether met or not, instead of any of the above.
  GivenBounds given;
  // A force-based model shares one analysis over the computation.
  ForceBasedPostureModel::ComputationScope computation;
  RestrictionList constraints;
  PostureModel& postureModel;
  BasicManikin& manikin;
  int numConstraints;
  double objectiveOffset = 0.0;
  CollisionTest* collisionTest;
  std::vector<DOFReplacementRestriction*> reps;
};

class PosturePrediction::SelfPenetrationCheckWithRestr : public SQPWrapper::SQPUser {
 public:
  SelfPenetrationCheckWithRestr(const RestrictionList& constraints, CollisionTest& collisionTest)
      : constraints(constraints),
        collisionTest(collisionTest),
        numConstraints(NumValues(constraints)),
        reps(Replacements({&constraints})) {}
  double getObjectiveValue() override { return collisionTest.getPenetration(); }
  DOFMap<double> getObjectiveDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(
        dofs, reps, 0.0, [this](const DOFSet& expanded, DOFMap<double>& out) {
          for (const auto& [dof, v] : collisionTest.getPenetrationDerivatives(expanded)) {
            auto it = out.find(dof);
            if (it != out.end()) it->second = v;
          }
        });
  }
  std::vector<double> getConstraintValues() override { return Values(constraints, false); }
  DOFMap<std::vector<double>> getConstraintDerivatives(const DOFSet& dofs) override {
    return ExpandedDerivatives(dofs, reps, std::vector<double>(numConstraints, 0.0),
                               [this](const DOFSet& expanded, DOFMap<std::vector<double>>& out) {
                                 AddDerivatives(constraints, expanded, false, out);
                               });
  }
  bool getConstraintJacobian(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                             const DOFSet& set, double* jacobian) override {
    if (!reps.empty()) return false;
    const std::size_t m = static_cast<std::size_t>(numConstraints);
    std::fill(jacobian, jacobian + m * dofs.size(), 0.0);
    AddDenseDerivatives(constraints, dofs, set, false, jacobian, m);
    return true;
  }
  int getNumOfConstraints() override { return numConstraints; }
  std::vector<std::pair<double, double>> getConstraintBounds() override {
    std::vector<std::pair<double, double>> out;
    for (Restriction* r : constraints) {
      const BoundVector bounds = r->getBounds();
      const ValueVector values = r->getValues();
      for (std::size_t j = 0; j < bounds.size(); ++j) {
        double upper = bounds[j].second;
        if (j < values.size() && values[j] > upper) upper = values[j];
        out.push_back({bounds[j].first, upper});
      }
    }
    return out;
  }

 private:
  NSCommonCode::MainBodyCOG::ReuseScope reuse;
  RestrictionList constraints;
  CollisionTest& collisionTest;
  int numConstraints;
  std::vector<DOFReplacementRestriction*> reps;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_USERS_H
