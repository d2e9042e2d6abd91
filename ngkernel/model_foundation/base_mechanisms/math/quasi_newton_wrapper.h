// Bounded quasi-Newton minimisation of a smooth function of a few variables
// for the kernel's small searches (closest points on curves and surfaces,
// limit-surface distances, belt courses).
//
// The problem is described by a QuasiNewtonUser; minimize runs the base
// library's qnalg (base/quasinewton.h) on it.  The routine's callbacks carry
// no user data, so they reach the running wrapper through one process-wide
// pointer: one minimisation at a time.  A minimize started while another runs
// (from inside a user's computeFunc, say) is refused with result 1 and leaves
// the running one alone.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_QUASI_NEWTON_WRAPPER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_QUASI_NEWTON_WRAPPER_H

#include <utility>
#include <vector>

namespace NSModelFoundation {

class QuasiNewtonWrapper {
 public:
  // The function to minimise, its gradient and the bounds of its variables.
  class QuasiNewtonUser {
   public:
    virtual ~QuasiNewtonUser() = default;
    virtual double computeFunc(const std::vector<double>& x) const = 0;
    // One entry per variable.
    virtual std::vector<double> computeDerivative(const std::vector<double>& x) const = 0;
    virtual void getLimits(int i, double& lower, double& upper) const = 0;
  };

  // 50 iterations, epsilon 1e-6, line-search epsilon 1e-4, bound tolerance
  // 1e-6, message level -1 (the routine writes only its error lines).
  QuasiNewtonWrapper() = default;
  ~QuasiNewtonWrapper() = default;
  QuasiNewtonWrapper(const QuasiNewtonWrapper&) = delete;
  QuasiNewtonWrapper& operator=(const QuasiNewtonWrapper&) = delete;

  void setMaxIterations(int n) { maxIterations = n; }
  void setMsgLevel(int level) { msgLevel = level; }
  void setEpsilons(double epsilon, double lineSearchEpsilon, double tolerance) {
    this->epsilon = epsilon;
    this->lineSearchEpsilon = lineSearchEpsilon;
    this->tolerance = tolerance;
  }

  // Minimises from x (its size is the number of variables) within the
  // user's limits.  Every point handed to the user is clamped into the
  // limits.  On return x holds the optimum clamped into the limits and
  // minimum the routine's value.  Result: 0 converged (routine codes 0, 1
  // and 6), 2 iteration limit, 1 anything else: another failure of the
  // routine, an exception of the user (caught; the routine then sees value 0
  // or an unchanged gradient), a gradient of the wrong size, or a
  // minimisation already running (x and minimum untouched).
  int minimize(std::vector<double>& x, const QuasiNewtonUser& user, double& minimum);

 private:
  static void valueCallback(const int* n, const double* point, double* value);
  static void gradientCallback(const int* zero, const int* n, const double* point,
                               double* gradient);
  std::vector<double> clamped(int n, const double* point) const;

  int maxIterations = 50;
  int msgLevel = -1;
  double epsilon = 1e-6;
  double lineSearchEpsilon = 1e-4;
  double tolerance = 1e-6;
  const QuasiNewtonUser* user = nullptr;
  std::vector<std::pair<double, double>> bounds;
  bool userFailed = false;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_QUASI_NEWTON_WRAPPER_H
