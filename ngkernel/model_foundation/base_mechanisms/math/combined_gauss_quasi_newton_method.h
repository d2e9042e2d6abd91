// Bounded nonlinear least squares: minimises f(x) = 0.5·|r(x)|² over a box.
//
// Two local models take turns inside an inner loop.  Model 1 (Gauss-Newton)
// steps by the minimum-norm least-squares solution of J·s = −r; a reference
// posture steers that choice within the null space of J.  Where the line
// search cut model 1's last step below half, its next steps are damped
// (Levenberg-Marquardt: μ·|s|² joins the least squares, μ tenfold on each
// such cut and a tenth on each full step), so that a step of a system near
// rank deficiency does not overshoot time after time.  Model 2
// (quasi-Newton) steps by B·s = −g with a BFGS matrix B held as an LDLᵀ
// factor, optionally pulled towards the reference.  The inner loop starts
// in model 1 and switches to model 2 when model 1 has converged or used up
// its steps; the outer loop restarts an inner loop that ended in model 2.
//
// Bounds: a variable lying on a bound whose step leaves the box over that
// bound is frozen while the direction is computed (one variable always
// stays free), and every step is shortened to stay inside the box.  A
// residual may be a one-sided bound of the user's (a penalty on how far a
// quantity lies beyond it, 0 inside): model 1 leaves its row out while the
// quantity lies inside and the step's linear prediction keeps it there,
// and holds the step on the bound (the row's linear prediction at the
// bound) where the step would cross it, so that the steps neither ignore a
// bound nor jump back and forth across it.  A
// backtracking line search with cubic interpolation picks the step length
// and takes the best trial seen.
//
// The user sees every evaluated point, line-search trials included; the
// last evaluation of a run is at the final x.  Nothing throws here; the
// user's and the parameter file's exceptions pass through.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COMBINED_GAUSS_QUASI_NEWTON_METHOD_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COMBINED_GAUSS_QUASI_NEWTON_METHOD_H

#include <string>
#include <utility>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace NSModelFoundation {

class CombinedGaussQuasiNewtonMethod {
 public:
  using Vector = boost::numeric::ublas::vector<double>;
  // Row-major.
  using Matrix = boost::numeric::ublas::matrix<double>;
  using Bounds = std::vector<std::pair<double, double>>;

  struct NumericalParameters {
    // Steps of model 1 per inner loop; 0 starts in model 2.
    int MaxIterationNumberModel1 = 0;
    // Steps of model 2 after model 1 met the internal criterion; 0: none.
    int MaxIterationNumberModel2Switch = 0;
    // Steps of model 2 after model 1 used up its steps, and of an inner loop
    // that starts in model 2; 0: none.
    int MaxIterationNumberModel2maxIterat = 0;
    // Inner loops per run; 0: nothing is done.
    int MaxIterationOuterLoop = 0;
    // Residual evaluations per run (all inner loops, line-search trials
    // included); 0: no limit.  Checked after each step, so that a run ends
    // after the step that reached it.  A count, not a time, so that a run
    // ends at the same point however fast the machine is.
    int MaxEvaluations = 0;
    double TauModel1 = 0.0;
    double TauModel2 = 0.0;
    // Threshold of the quasi-Newton update and of the factor changes.
    double EpsZero = 0.0;
    // A variable within this distance of a bound lies on it.
    double EpsBounds = 0.0;
    // Relative rank tolerance of the Gauss-Newton least-squares solve.
    double EpsRankQR = 0.0;
    // Line search: smallest step relative to the variables, sufficient-
    // decrease factor, trial steps, and the smallest and largest fraction
    // of the last trial that the next one may take.
    double CSL_Tolerance_dX = 0.0;
    double CSL_Alpha = 0.0;
    int CSL_MaxIteration = 0;
    double CSL_SafeGuardBoundaryMin = 0.0;
    double CSL_SafeGuardBoundaryMax = 0.0;
  };

  // The reference posture x_ref, inverse dispersions d and weights w, one
  // entry per variable; lambda and postureWeight are read by model 2 only.
  struct ReferenceInformations {
    double lambda = 0.0;
    double postureWeight = 0.0;
    Vector referencePosture;
    Vector inverseDispersions;
    Vector weights;
  };

  // A residual that bounds a quantity from one side: its residual is
  // `value` where that lies beyond the bound (above it for an upper bound,
  // below it for a lower one) and 0 inside, and its row of J the
  // derivative of `value` everywhere, inside too.  The bound lies where
  // `value` is 0.
  struct BoundRow {
    std::size_t row = 0;
    double value = 0.0;
    bool upper = true;
  };

  // The problem: residuals r(x) (m entries), their derivatives J (m × n),
  // the objective and its gradient, and an outside stop test.
  class CGQNMUser {
   public:
    virtual ~CGQNMUser() = default;
    virtual Vector computeResiduum(const Vector& x) = 0;
    virtual Matrix computeResiduumDerivative(const Vector& x) = 0;
    virtual double computeObjectiveFunc(const Vector& r) = 0;
    virtual Vector computeObjectiveDerivative(const Vector& r, const Matrix& J) = 0;
    virtual bool stopCriteriaFullfilled() = 0;
    // The one-sided rows at the point of the last computeResiduumDerivative
    // (into `rows`, emptied first); none unless the user says so.
    virtual void boundRows(std::vector<BoundRow>& rows) { rows.clear(); }
  };

  enum Result {
    ExternalCriterion = 0,
    IterationNumberReached = 1,
    EvaluationLimitReached = 2,
    InternalCriterion = 3
  };
  enum tModel { Model1 = 1, Model2 = 2 };

  // One (lower, upper) pair per variable.
  CombinedGaussQuasiNewtonMethod(const NumericalParameters& parameters, const Bounds& bounds);
  virtual ~CombinedGaussQuasiNewtonMethod() = default;
  CombinedGaussQuasiNewtonMethod(const CombinedGaussQuasiNewtonMethod&) = delete;
  CombinedGaussQuasiNewtonMethod& operator=(const CombinedGaussQuasiNewtonMethod&) = delete;

  // Model 1 uses the posture, inverse dispersions and weights.
  void setReferenceInformationForModel1(const ReferenceInformations& info);
  // Model 2 uses all five fields; Lambda_i = lambda·d_i².
  void setReferenceInformationForModel2(const ReferenceInformations& info);

  // One run from x (n entries) to the final point in x.  When the integer
  // parameter "ik:InverseKinematics.PrintIterationResult" is not 0, writes
  // one trace line to standard output (the key must exist).
  Result startOptimization(Vector& x, CGQNMUser* user);

  // The trace line of a run: "last model: 2, iterations: outer =   1 ,
  // inner =  12, stop reason: ..." with its line end.
  static std::string traceLine(int model, int outer, int inner, int result);
  // Residual evaluations of the last run.
  long evaluations() const { return evaluations_; }

 protected:
  // The pieces of an inner loop, open to tests.  All need setUser first.
  void setUser(CGQNMUser* user) { user_ = user; }
  // Gauss-Newton and quasi-Newton directions at x, the frozen entries 0.
  Vector gaussNewtonDirection(const Vector& x);
  Vector quasiNewtonDirection(const Vector& x);
  // Scales p so that x + p stays in the box; returns the factor.
  double limitStepToBounds(const Vector& x, Vector& p) const;
  // Backtracking search along p from x; scales p by the length taken and
  // returns it (0: no trial lowered f).
  double lineSearch(const Vector& x, Vector& p);
  // The BFGS update of B for the step x_old → x of length factor t.
  void updateQuasiNewtonMatrix(Matrix& B, const Vector& x, const Vector& x_old, const Vector& g_new,
                               const Vector& g_old, double t) const;
  // Free variables that lie on a bound which p pushes further over.
  std::vector<int> findBlockingVariables(const Vector& x, const Vector& p,
                                         const std::vector<bool>& frozen) const;
  // The blocking variable whose removal from g·p leaves the least.
  static int selectVariableToFix(const Vector& g, const Vector& p,
                                 const std::vector<int>& blocking);

  Matrix& quasiNewtonMatrix() { return B_; }
  void setStart(const Vector& x) { x_start_ = x; }

 private:
  Result startOptimizationInnerLoop(Vector& x, CGQNMUser* user, tModel& model, int& count);
  double evaluateObjective(const Vector& x);
  // The user's residual at x, counted.
  Vector residualAt(const Vector& x);
  Vector gradientAt(const Vector& x);
  static bool traceOn();

  NumericalParameters parameters_;
  ReferenceInformations reference1_;
  ReferenceInformations reference2_;
  long evaluations_ = 0;
  Vector Lambda_;
  Vector x_start_;
  Matrix B_;
  Bounds bounds_;
  bool reference1Set_ = false;
  bool reference2Set_ = false;
  CGQNMUser* user_ = nullptr;
  // Model 1's Levenberg-Marquardt factor (0: plain Gauss-Newton).
  double damping_ = 0.0;
  void adaptDamping(double t);
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COMBINED_GAUSS_QUASI_NEWTON_METHOD_H
