// Inverse kinematics: moves a manikin into a posture that fulfils the few
// restrictions of its task that can be dragged (fixed points, directions,
// held degrees of freedom, targets at points).
//
// The task becomes a nonlinear least-squares problem over the degrees of
// freedom that the restrictions move, each normalised to −1 … 1 by its
// limits ("GHZ-x" and "GHZ-z" go round: −1.5 … 1.5, wrapped when applied),
// solved by the combined Gauss quasi-Newton method.  The residuals are the
// restrictions' values divided by their scales; the solver stops as soon as
// every restriction is fulfilled.  With a probability-based posture model
// the model's optimal angles become a reference posture: among the postures
// that fulfil the restrictions the solver prefers the one nearest to it,
// weighted per degree of freedom by inverse dispersion and weight.
//
// Without a model the posture the manikin holds at construction may be the
// reference instead: each variable's distance from it becomes a residual
// of its own, weighted so lightly that a degree of it weighs as a tenth of
// a restriction's scale, and a run goes on past the first posture that
// fulfils the task until its steps have settled.  A chain with more
// degrees of freedom than its task fixes then ends at the fulfilling
// posture nearest the reference, so that starts a rounding apart end
// alike, not wherever the first fulfilling step left each.
//
// The restrictions, the variables, the parameters and the reference are
// fixed at construction; between two calls of computeCompletePosture only
// the data inside the restrictions (targets, directions) and the manikin's
// posture may change.  Each call starts from the current posture and leaves
// the final iterate in the manikin.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_INVERSE_KINEMATICS_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_INVERSE_KINEMATICS_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/inverse_kinematics_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/math/combined_gauss_quasi_newton_method.h"
#include "ngkernel/model_foundation/manikin/coupled_limits.h"

namespace NSCommonCode {
class ProbabilityBasedPostureModel;

namespace NSPosturePrediction {

class InverseKinematics {
 public:
  using Method = NSModelFoundation::CombinedGaussQuasiNewtonMethod;
  using DOFValues = NSModelFoundation::DOFMap<double>;
  using DOFsByName = std::set<DegreeOfFreedom, DegreeOfFreedom::LessByName>;
  // Restrictions in the order of their creation serial.
  using Restrictions = std::vector<Restriction*>;

  enum Result { Fulfilled = 0, IterationLimitReached = 1, NotFulfilled = 2 };

  // The problem as the solver sees it.
  class CGQNMInverseKinematics : public Method::CGQNMUser {
   public:
    // `coupled`: the body's coupled limits over the variables, each a
    // residual of its excess beyond its bounds (0 inside), and near or
    // beyond a bound a one-sided row of the solver's (boundRows).
    CGQNMInverseKinematics(Restrictions restrictions, DOFsByName dofs,
                           std::vector<NSModelFoundation::BoundCoupledLimit> coupled = {});

    // Sets the posture of x (n entries); unchanged values are not set, so
    // that they send no change.
    void setPosture(const Method::Vector& x);
    // The restrictions' values divided by their scales.  Asked again at the
    // point of its last evaluation within a run (the solver asks for the
    // residual, the gradient and the objective there), it sets the posture
    // and hands back the values it computed there, without computing them
    // again; each request still counts as an evaluation.
    Method::Vector computeResiduum(const Method::Vector& x) override;
    // m × n; an entry is (hi − lo)/2 · derivative / scale, lo and hi the
    // degree of freedom's measuring range.  Kept for the last point until
    // forgetDerivatives.  A coupled limit's row is its sum's derivative
    // beyond its bounds and within a degree inside them, where its
    // residual is 0; 0 farther inside.
    Method::Matrix computeResiduumDerivative(const Method::Vector& x) override;
    // The coupled limits near or beyond a bound at the last derivative
    // point, each against the bound it lies beyond or, inside, the nearer
    // one.
    void boundRows(std::vector<Method::BoundRow>& rows) override;
    double computeObjectiveFunc(const Method::Vector& r) override;
    Method::Vector computeObjectiveDerivative(const Method::Vector& r,
                                              const Method::Matrix& J) override;
    // Every restriction fulfilled, every coupled limit kept; with a
    // reference also the point no farther than kSettled from the point of
    // the last check in every variable.
    bool stopCriteriaFullfilled() override;
    // Drops the kept derivatives (and the last checked point), so that the
    // next request computes them.
    void forgetDerivatives() {
      firstEvaluation_ = true;
      checked_ = false;
      residualKept_ = false;
    }
    // One residual per variable more: its distance from `x` (normalised
    // variables) times kReferenceWeight; the settling starts afresh.
    void setReference(const Method::Vector& x);
    // Residual evaluations since construction (line-search trials
    // included), for benchmarks.
    long getEvaluationCount() const { return evaluations_; }
    // The solver's variable of degree of freedom `j` at `value`: -1 and 1
    // at the ends of its measuring range.
    double toVariable(std::size_t j, double value) const {
      return 2.0 * (value - lower_[j]) / span_[j] - 1.0;
    }

   private:
    Restrictions restrictions_;
    std::vector<DegreeOfFreedom> dofs_;
    std::vector<NSModelFoundation::BoundCoupledLimit> coupled_;
    // Per variable the lower end and the span of its measuring range.
    std::vector<double> lower_, span_;
    DOFSet dofSet_;
    int residualCount_ = 0;
    bool firstEvaluation_ = true;
    Method::Vector cachedPoint_;
    Method::Matrix derivatives_;
    std::vector<Method::BoundRow> boundRows_;
    long evaluations_ = 0;
    // The reference's residuals follow the coupled limits' (empty: none).
    Method::Vector reference_;
    std::size_t referenceRow_ = 0;
    Method::Vector lastPoint_, checkedPoint_;
    bool checked_ = false;
    // The last evaluated point and its residual, until forgetDerivatives.
    Method::Vector residualPoint_, residual_;
    bool residualKept_ = false;
  };

  // `model` may be null (no reference; with `referToCurrent` the current
  // posture is the reference of the residuals above).  `interactive` chooses the
  // keys "ik:InverseKinematics.<name>" or "ik:InverseKinematics.NonIA<name>".
  // InverseKinematicsException 1 (no usable restriction) or 2 (no movable
  // degree of freedom); the parameter file's error for a missing key.
  InverseKinematics(RestrSet& task, const DOFValues& weights, const DOFValues& dispersions,
                    const ProbabilityBasedPostureModel* model, bool useModel2, bool interactive,
                    bool referToCurrent = false);
  ~InverseKinematics();
  InverseKinematics(const InverseKinematics&) = delete;
  InverseKinematics& operator=(const InverseKinematics&) = delete;

  // Runs the solver from the current posture.
  Result computeCompletePosture();

  // The variables in name order, the parameters read, the reference
  // handed to the solver (null without a model) and the problem.
  const DOFsByName& getDOFs() const { return dofs_; }
  const Method::NumericalParameters& getNumericalParameters() const { return parameters_; }
  const Method::ReferenceInformations* getReferenceInformations() const { return reference_.get(); }
  CGQNMInverseKinematics& getUser() { return *user_; }
  // The normalised variables of the current posture.
  Method::Vector currentPoint() const;

 private:
  static void readNumericalParameters(Method::NumericalParameters& parameters, bool withModel2,
                                      std::string prefix);
  // `prefix`MaxEvaluations; for an ik.par that still gives the former
  // `prefix`MaxIterationTime instead, the budget shipped in its place.
  static int evaluationBudget(const std::string& prefix);
  Restrictions getRelevantRestrictions(RestrSet& task) const;
  DOFsByName collectInfluencingDOFs(NSModelFoundation::BasicManikin* manikin,
                                    const Restrictions& restrictions) const;
  void buildReference(const ProbabilityBasedPostureModel& model, const DOFValues& weights,
                      const DOFValues& dispersions);

  std::unique_ptr<Method> method_;
  std::unique_ptr<CGQNMInverseKinematics> user_;
  bool useModel2_;
  bool referToCurrent_;
  DOFsByName dofs_;
  Method::NumericalParameters parameters_;
  std::unique_ptr<Method::ReferenceInformations> reference_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_INVERSE_KINEMATICS_H
