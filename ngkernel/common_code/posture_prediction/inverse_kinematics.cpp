#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace ublas = boost::numeric::ublas;
using NSModelFoundation::NumericalParamFile;
using Method = InverseKinematics::Method;

namespace {

bool IsPeriodic(const std::string& name) { return name == "GHZ-x" || name == "GHZ-z"; }

// A coupled limit's residual per radian beyond its bounds: a degree weighs
// as 175 mm of a point's distance, so that the solver gives up reach before
// it passes the limit.
constexpr double kCoupledWeight = 1e4;

// How far the limit's sum lies beyond its bounds, signed (0 inside).
double Beyond(const NSModelFoundation::BoundCoupledLimit& b) {
  const double v = b.value();
  return v < b.limit->lower ? v - b.limit->lower : v > b.limit->upper ? v - b.limit->upper : 0.0;
}

// Within this much (radians, 1 degree) of a bound, or beyond it, a coupled
// limit is a one-sided row of the solver's: a step that would cross the
// bound stops on it.  Farther inside, its row is 0 and the line search
// cuts a step that passes the bound, as it cuts any step that does not
// pay.
constexpr double kCoupledMargin = 3.14159265358979323846 / 180.0;

// The limit's sum less the bound it lies beyond or, inside, the nearer one;
// upper: that bound is the upper one.
double FromBound(const NSModelFoundation::BoundCoupledLimit& b, bool& upper) {
  const double v = b.value();
  const double lower = b.limit->lower, top = b.limit->upper;
  upper = v > top || (!(v < lower) && top - v <= v - lower);
  return upper ? v - top : v - lower;
}

// A reference residual per unit of a normalised variable (half its
// measuring range, about 1.5 radians for a shoulder's angle): a degree of
// it weighs as about a tenth of a restriction's scale, 0.01 mm at a drag's
// 0.1 mm tolerance.  At the best posture the task then gives up less than
// a micrometre to the pull where the chain is not stretched, while the
// pull stays well above the rank tolerance of the least squares.
constexpr double kReferenceWeight = 10.0;

// Settled: the steps move no variable by more than this (normalised; about
// 0.001 degree of a shoulder's angle).
constexpr double kSettled = 1e-5;

double Span(const DegreeOfFreedom& dof, double& lower) {
  double upper;
  dof.getLimits(lower, upper);
  return upper - lower;
}

}  // namespace

// ---------------------------------------------------------------------------
// The problem.

InverseKinematics::CGQNMInverseKinematics::CGQNMInverseKinematics(
    Restrictions restrictions, DOFsByName dofs,
    std::vector<NSModelFoundation::BoundCoupledLimit> coupled)
    : restrictions_(std::move(restrictions)),
      dofs_(dofs.begin(), dofs.end()),
      coupled_(std::move(coupled)) {
  dofSet_.insert(dofs_.begin(), dofs_.end());
  // The range that measures a variable gives the solver's -1 and 1 (its
  // limits then bound it inside, DegreeOfFreedom::getScaledLimits).
  for (const DegreeOfFreedom& dof : dofs_) {
    double lower, upper;
    dof.getMeasuringRange(lower, upper);
    lower_.push_back(lower);
    span_.push_back(upper - lower);
  }
  for (const Restriction* r : restrictions_) residualCount_ += r->getNumOfValues();
  residualCount_ += static_cast<int>(coupled_.size());
  cachedPoint_.resize(dofs_.size());
  derivatives_ = ublas::zero_matrix<double>(residualCount_, dofs_.size());
}

void InverseKinematics::CGQNMInverseKinematics::setPosture(const Method::Vector& x) {
  for (std::size_t j = 0; j < dofs_.size(); ++j) {
    double t = x(j);
    if (IsPeriodic(dofs_[j].getName())) {
      if (t > 1.0) {
        t -= 2.0;
      } else if (t < -1.0) {
        t += 2.0;
      }
    }
    const double value = lower_[j] + span_[j] * (t + 1.0) / 2.0;
    if (value != dofs_[j].getCurrentValue()) dofs_[j].setCurrentValue(value);
  }
}

void InverseKinematics::CGQNMInverseKinematics::setReference(const Method::Vector& x) {
  if (reference_.size() == 0) {
    referenceRow_ = static_cast<std::size_t>(residualCount_);
    residualCount_ += static_cast<int>(x.size());
    derivatives_ = ublas::zero_matrix<double>(residualCount_, dofs_.size());
    for (std::size_t j = 0; j < dofs_.size(); ++j)
      derivatives_(referenceRow_ + j, j) = kReferenceWeight;
    firstEvaluation_ = true;
  }
  reference_ = x;
  checked_ = false;
  residualKept_ = false;
}

Method::Vector InverseKinematics::CGQNMInverseKinematics::computeResiduum(const Method::Vector& x) {
  ++evaluations_;
  setPosture(x);
  if (reference_.size() != 0) lastPoint_ = x;
  // The restrictions' values follow from the posture alone while their
  // targets stay: the same point gives the same values.
  if (residualKept_ && x.size() == residualPoint_.size() &&
      std::equal(x.begin(), x.end(), residualPoint_.begin()))
    return residual_;
  Method::Vector r(residualCount_);
  std::size_t row = 0;
  for (const Restriction* restriction : restrictions_) {
    const double scale = restriction->getScale();
    for (double value : restriction->getValues()) {
      if (row < r.size()) r(row) = value / scale;
      ++row;
    }
  }
  for (const NSModelFoundation::BoundCoupledLimit& b : coupled_) {
    if (row < r.size()) r(row) = kCoupledWeight * Beyond(b);
    ++row;
  }
  for (std::size_t j = 0; j < reference_.size() && row < r.size(); ++j, ++row)
    r(row) = kReferenceWeight * (x(j) - reference_(j));
  residualPoint_ = x;
  residual_ = r;
  residualKept_ = true;
  return r;
}

Method::Matrix InverseKinematics::CGQNMInverseKinematics::computeResiduumDerivative(
    const Method::Vector& x) {
  if (!firstEvaluation_ && x.size() == cachedPoint_.size() &&
      std::equal(x.begin(), x.end(), cachedPoint_.begin())) {
    return derivatives_;
  }
  firstEvaluation_ = false;
  cachedPoint_ = x;
  setPosture(x);
  std::size_t row = 0;
  for (const Restriction* restriction : restrictions_) {
    const std::size_t count = static_cast<std::size_t>(restriction->getNumOfValues());
    // The whole block is written afresh: a degree of freedom that the
    // derivative map leaves out has derivative 0 here, not an old value.
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t j = 0; j < dofs_.size(); ++j) derivatives_(row + k, j) = 0.0;
    }
    const double scale = restriction->getScale();
    const DerivativeMap map = restriction->getDerivatives(dofSet_);
    for (std::size_t j = 0; j < dofs_.size(); ++j) {
      const auto found = map.find(dofs_[j]);
      if (found == map.end()) continue;
      const double factor = span_[j] * 0.5 / scale;
      for (std::size_t k = 0; k < count && k < found->second.size(); ++k) {
        derivatives_(row + k, j) = factor * found->second[k];
      }
    }
    row += count;
  }
  // A coupled limit near or beyond a bound: its row is the derivative of
  // its sum inside the bound too, so that the solver can stop a step on the
  // bound (boundRows) rather than let the steps cross it and be pulled
  // back in turn.
  boundRows_.clear();
  for (const NSModelFoundation::BoundCoupledLimit& b : coupled_) {
    for (std::size_t j = 0; j < dofs_.size(); ++j) derivatives_(row, j) = 0.0;
    Method::BoundRow bound;
    bound.row = row;
    const double from_bound = FromBound(b, bound.upper);
    if (Beyond(b) == 0.0 && std::fabs(from_bound) > kCoupledMargin) {
      ++row;
      continue;
    }
    bound.value = kCoupledWeight * from_bound;
    boundRows_.push_back(bound);
    std::vector<std::pair<DegreeOfFreedom, double>> gradient;
    b.gradient(gradient);
    for (const auto& [dof, d] : gradient) {
      const auto at = std::find(dofs_.begin(), dofs_.end(), dof);
      if (at == dofs_.end()) continue;
      const auto j = static_cast<std::size_t>(at - dofs_.begin());
      derivatives_(row, j) += kCoupledWeight * d * span_[j] * 0.5;
    }
    ++row;
  }
  return derivatives_;
}

void InverseKinematics::CGQNMInverseKinematics::boundRows(std::vector<Method::BoundRow>& rows) {
  rows = boundRows_;
}

double InverseKinematics::CGQNMInverseKinematics::computeObjectiveFunc(const Method::Vector& r) {
  return 0.5 * ublas::inner_prod(r, r);
}

Method::Vector InverseKinematics::CGQNMInverseKinematics::computeObjectiveDerivative(
    const Method::Vector& r, const Method::Matrix& J) {
  return ublas::prod(ublas::trans(J), r);
}

bool InverseKinematics::CGQNMInverseKinematics::stopCriteriaFullfilled() {
  const bool fulfilled = std::all_of(restrictions_.begin(), restrictions_.end(),
                                     [](const Restriction* r) { return r->isFulfilled(); }) &&
                         std::all_of(coupled_.begin(), coupled_.end(),
                                     [](const auto& b) { return b.excess() <= 1e-3; });
  if (reference_.size() == 0) return fulfilled;
  // The first check of a run has nothing to compare with: a run that
  // starts on a fulfilling posture still settles towards the reference.
  bool settled = checked_ && lastPoint_.size() == checkedPoint_.size();
  for (std::size_t j = 0; settled && j < lastPoint_.size(); ++j)
    settled = std::fabs(lastPoint_(j) - checkedPoint_(j)) <= kSettled;
  checkedPoint_ = lastPoint_;
  checked_ = true;
  return fulfilled && settled;
}

// ---------------------------------------------------------------------------
// Inverse kinematics.

InverseKinematics::InverseKinematics(RestrSet& task, const DOFValues& weights,
                                     const DOFValues& dispersions,
                                     const ProbabilityBasedPostureModel* model, bool useModel2,
                                     bool interactive, bool referToCurrent)
    : useModel2_(useModel2), referToCurrent_(model == nullptr && referToCurrent) {
  NumericalParamFile::resetCache();
  readNumericalParameters(parameters_, useModel2_,
                          interactive ? "ik:InverseKinematics." : "ik:InverseKinematics.NonIA");
  Restrictions restrictions = getRelevantRestrictions(task);
  if (restrictions.empty()) {
    throw InverseKinematicsException("InverseKinematics", __LINE__,
                                     InverseKinematicsException::NoRelevantRestriction, "");
  }
  dofs_ = collectInfluencingDOFs(task.getManikin(), restrictions);
  if (dofs_.empty()) {
    throw InverseKinematicsException("InverseKinematics", __LINE__,
                                     InverseKinematicsException::NoInfluencingDOF, "");
  }
  // A held degree of freedom only stays out of the variables.
  restrictions.erase(std::remove_if(restrictions.begin(), restrictions.end(),
                                    [](const Restriction* r) {
                                      return dynamic_cast<const StiffDOFRestriction*>(r) != nullptr;
                                    }),
                     restrictions.end());
  Method::Bounds bounds;
  for (const DegreeOfFreedom& dof : dofs_) {
    bounds.push_back(IsPeriodic(dof.getName()) ? std::make_pair(-1.5, 1.5) : dof.getScaledLimits());
  }
  method_ = std::make_unique<Method>(parameters_, bounds);
  // The body's coupled limits that involve a variable.
  std::vector<NSModelFoundation::BoundCoupledLimit> coupled;
  if (task.getManikin() != nullptr) {
    for (NSModelFoundation::BoundCoupledLimit& b :
         NSModelFoundation::CoupledLimits::bind(*task.getManikin())) {
      if (std::any_of(dofs_.begin(), dofs_.end(), [&b](const auto& d) { return b.involves(d); }))
        coupled.push_back(std::move(b));
    }
  }
  user_ =
      std::make_unique<CGQNMInverseKinematics>(std::move(restrictions), dofs_, std::move(coupled));
  if (referToCurrent_) user_->setReference(currentPoint());
  if (model != nullptr) {
    buildReference(*model, weights, dispersions);
    method_->setReferenceInformationForModel1(*reference_);
    method_->setReferenceInformationForModel2(*reference_);
  }
}

InverseKinematics::~InverseKinematics() = default;

void InverseKinematics::readNumericalParameters(Method::NumericalParameters& p, bool withModel2,
                                                std::string prefix) {
  auto i = [&prefix](const char* name) { return NumericalParamFile::getIntParam(prefix + name); };
  auto d = [&prefix](const char* name) {
    return NumericalParamFile::getDoubleParam(prefix + name);
  };
  p.MaxIterationNumberModel1 = i("MaxIterationNumberModel1");
  p.MaxIterationNumberModel2Switch = withModel2 ? i("MaxIterationNumberModel2Switch") : 0;
  p.MaxIterationNumberModel2maxIterat = withModel2 ? i("MaxIterationNumberModel2maxIterat") : 0;
  p.MaxEvaluations = evaluationBudget(prefix);
  p.MaxIterationOuterLoop = i("MaxIterationOuterLoop");
  p.TauModel1 = d("TauModel1");
  p.TauModel2 = d("TauModel2");
  p.EpsZero = d("EpsZero");
  p.EpsBounds = d("EpsBounds");
  p.EpsRankQR = d("EpsRankQR");
  p.CSL_Tolerance_dX = d("CSL_Tolerance_dX");
  p.CSL_Alpha = d("CSL_Alpha");
  p.CSL_MaxIteration = i("CSL_MaxIteration");
  p.CSL_SafeGuardBoundaryMin = d("CSL_SafeGuardBoundaryMin");
  p.CSL_SafeGuardBoundaryMax = d("CSL_SafeGuardBoundaryMax");
}

int InverseKinematics::evaluationBudget(const std::string& prefix) {
  try {
    return NumericalParamFile::getIntParam(prefix + "MaxEvaluations");
  } catch (const NSModelFoundation::ModelBaseException& e) {
    double time_limit = 0.0;
    if (e.getErrorNum() != 40 ||
        !NumericalParamFile::findDoubleParam(prefix + "MaxIterationTime", time_limit))
      throw;
  }
  // An ik.par from before the budget counted evaluations (a folder of the
  // installation's own): its time limit no longer applies, and the run gets
  // the budget that ik.par ships with.
  const bool batch = prefix.size() >= 5 && prefix.compare(prefix.size() - 5, 5, "NonIA") == 0;
  const int budget = batch ? 4000 : 1200;
  NSModelFoundation::logMessage("Errors", "InverseKinematics: ik.par gives ", prefix,
                                "MaxIterationTime, which is now ", prefix, "MaxEvaluations; using ",
                                budget, " evaluations");
  return budget;
}

InverseKinematics::Restrictions InverseKinematics::getRelevantRestrictions(RestrSet& task) const {
  Restrictions relevant;
  for (Restriction& r : task) {
    if (r.getStatus(task.getManikin()) != 0) continue;
    bool usable = dynamic_cast<const FixedPointRestriction*>(&r) != nullptr ||
                  dynamic_cast<const DirectionRestriction*>(&r) != nullptr ||
                  !r.getFixedDOFs().empty();
    if (!usable) {
      const auto* target = dynamic_cast<const TargetRestriction*>(&r);
      usable = target != nullptr && dynamic_cast<const Point*>(target->getGeomObject()) != nullptr;
    }
    if (usable) relevant.push_back(&r);
  }
  // Creation order, so that the residuals come in the same order on every
  // run.
  std::sort(relevant.begin(), relevant.end(), [](const Restriction* a, const Restriction* b) {
    return a->getSerial() < b->getSerial();
  });
  return relevant;
}

InverseKinematics::DOFsByName InverseKinematics::collectInfluencingDOFs(
    NSModelFoundation::BasicManikin* manikin, const Restrictions& restrictions) const {
  DOFsByName influencing;
  DOFsByName fixed;
  for (const Restriction* r : restrictions) {
    if (r->getStatus(manikin) != 0) continue;
    for (const DegreeOfFreedom& dof : r->getInfluencingDOFs()) {
      double lower;
      if (std::fabs(Span(dof, lower)) > 1e-10) influencing.insert(dof);
    }
    for (const DegreeOfFreedom& dof : r->getFixedDOFs()) fixed.insert(dof);
  }
  DOFsByName result;
  for (const DegreeOfFreedom& dof : influencing) {
    if (fixed.count(dof) == 0) result.insert(dof);
  }
  return result;
}

void InverseKinematics::buildReference(const ProbabilityBasedPostureModel& model,
                                       const DOFValues& weights, const DOFValues& dispersions) {
  const std::string prefix = "ik:InverseKinematics.";
  reference_ = std::make_unique<Method::ReferenceInformations>();
  reference_->lambda = NumericalParamFile::getDoubleParam(prefix + "LambdaReferenceModel2");
  reference_->postureWeight = NumericalParamFile::getDoubleParam(prefix + "PostureWeightModel2");
  const double D = NumericalParamFile::getDoubleParam(prefix + "Dispersion-Default");
  const double W = NumericalParamFile::getDoubleParam(prefix + "Weight-Default");
  const std::size_t n = dofs_.size();
  Method::Vector reference(n, 0.0), inverse_dispersion(n, 1.0 / D), weight(n, 0.0);
  std::size_t j = 0;
  for (const DegreeOfFreedom& dof : dofs_) {
    bool answered = false;
    try {
      const double v = model.getOptimalAngle(dof.getName());
      reference(j) = user_->toVariable(j, v);
      answered = true;
    } catch (const PostureModelException&) {
      // The model does not know the degree of freedom: no pull on it.
    }
    const auto given_d = dispersions.find(dof);
    if (given_d != dispersions.end()) {
      inverse_dispersion(j) = given_d->second;
    } else {
      try {
        inverse_dispersion(j) =
            1.0 / NumericalParamFile::getDoubleParam(prefix + "Dispersion-" + dof.getName());
      } catch (const NSModelFoundation::ModelBaseException&) {
        // No key of its own: the default stays.
      }
    }
    if (answered) {
      weight(j) = W;
      const auto given_w = weights.find(dof);
      if (given_w != weights.end()) {
        weight(j) = given_w->second;
      } else {
        try {
          weight(j) = NumericalParamFile::getDoubleParam(prefix + "Weight-" + dof.getName());
        } catch (const NSModelFoundation::ModelBaseException&) {
          // No key of its own: the default stays.
        }
      }
    }
    ++j;
  }
  reference_->referencePosture = reference;
  reference_->inverseDispersions = inverse_dispersion;
  reference_->weights = weight;
}

Method::Vector InverseKinematics::currentPoint() const {
  Method::Vector x(dofs_.size());
  std::size_t j = 0;
  for (const DegreeOfFreedom& dof : dofs_) {
    x(j) = user_->toVariable(j, dof.getCurrentValue());
    ++j;
  }
  return x;
}

InverseKinematics::Result InverseKinematics::computeCompletePosture() {
  // Targets and directions may have changed since the last call, and with
  // them the derivatives at the same point: never step with old ones.
  user_->forgetDerivatives();
  Method::Vector x = currentPoint();
  switch (method_->startOptimization(x, user_.get())) {
    case Method::ExternalCriterion:
      return Fulfilled;
    case Method::IterationNumberReached:
    case Method::EvaluationLimitReached:
      return IterationLimitReached;
    default:
      return NotFulfilled;
  }
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
