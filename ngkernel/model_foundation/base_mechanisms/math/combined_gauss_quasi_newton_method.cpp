#include "ngkernel/model_foundation/base_mechanisms/math/combined_gauss_quasi_newton_method.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include "base/ldlt_factor.h"
#include "base/qr_decomp.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"

namespace NSModelFoundation {

namespace ublas = boost::numeric::ublas;
using Vector = CombinedGaussQuasiNewtonMethod::Vector;
using Matrix = CombinedGaussQuasiNewtonMethod::Matrix;

namespace {

// The minimum-norm solution of min |A·s − b| with relative rank tolerance
// tol.  An empty system gives s = 0.
Vector MinimumNormSolution(const Matrix& A, const Vector& b, double tol) {
  Vector s(A.size2(), 0.0);
  if (A.size1() == 0 || A.size2() == 0) return s;
  Matrix work(A);
  Vector rhs(b);
  double residual = 0.0;
  MAT_MinimumNormLeastSquares(work, rhs, tol, s, &residual);
  return s;
}

double MaxAbs(const Vector& v) {
  double m = 0.0;
  for (double e : v) m = std::max(m, std::fabs(e));
  return m;
}

const char* ResultText(int result) {
  switch (result) {
    case 0:
      return "stop criteria 2 (extern) fulfilled";
    case 1:
      return "maximum iteration number reached";
    case 2:
      return "maximum evaluation number reached";
    case 3:
      return "stop criteria 1 (intern) fulfilled";
    default:
      return "";
  }
}

}  // namespace

CombinedGaussQuasiNewtonMethod::CombinedGaussQuasiNewtonMethod(
    const NumericalParameters& parameters, const Bounds& bounds)
    : parameters_(parameters), B_(ublas::identity_matrix<double>(bounds.size())), bounds_(bounds) {}

void CombinedGaussQuasiNewtonMethod::setReferenceInformationForModel1(
    const ReferenceInformations& info) {
  reference1_.referencePosture = info.referencePosture;
  reference1_.inverseDispersions = info.inverseDispersions;
  reference1_.weights = info.weights;
  reference1Set_ = true;
}

void CombinedGaussQuasiNewtonMethod::setReferenceInformationForModel2(
    const ReferenceInformations& info) {
  reference2_ = info;
  const std::size_t n = info.inverseDispersions.size();
  Lambda_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Lambda_(i) = info.lambda * info.inverseDispersions(i) * info.inverseDispersions(i);
  }
  reference2Set_ = true;
}

Vector CombinedGaussQuasiNewtonMethod::residualAt(const Vector& x) {
  ++evaluations_;
  return user_->computeResiduum(x);
}

std::string CombinedGaussQuasiNewtonMethod::traceLine(int model, int outer, int inner, int result) {
  std::ostringstream out;
  out << "last model: " << model << ", iterations: outer = " << std::setw(3) << outer
      << " , inner = " << std::setw(3) << inner << ", stop reason: " << ResultText(result) << "\n";
  return out.str();
}

bool CombinedGaussQuasiNewtonMethod::traceOn() {
  return NumericalParamFile::getIntParam("ik:InverseKinematics.PrintIterationResult") != 0;
}

CombinedGaussQuasiNewtonMethod::Result CombinedGaussQuasiNewtonMethod::startOptimization(
    Vector& x, CGQNMUser* user) {
  if (parameters_.MaxIterationOuterLoop == 0) {
    if (traceOn()) std::cout << traceLine(0, 0, 0, IterationNumberReached) << std::flush;
    return IterationNumberReached;
  }
  evaluations_ = 0;
  tModel model = Model1;
  int count = 0;
  Result result = IterationNumberReached;
  int i = 1;
  bool exhausted = false;
  for (;;) {
    result = startOptimizationInnerLoop(x, user, model, count);
    if (model == Model1 || result == ExternalCriterion || result == EvaluationLimitReached) break;
    if (i + 1 > parameters_.MaxIterationOuterLoop) {
      exhausted = true;
      break;
    }
    ++i;
  }
  int outer = i;
  int inner = count;
  if (exhausted) {
    result = IterationNumberReached;
    outer = parameters_.MaxIterationOuterLoop;
    inner = 0;
  }
  if (traceOn()) std::cout << traceLine(model, outer, inner, result) << std::flush;
  return result;
}

double CombinedGaussQuasiNewtonMethod::evaluateObjective(const Vector& x) {
  return user_->computeObjectiveFunc(residualAt(x));
}

Vector CombinedGaussQuasiNewtonMethod::gradientAt(const Vector& x) {
  const Vector r = residualAt(x);
  const Matrix J = user_->computeResiduumDerivative(x);
  return user_->computeObjectiveDerivative(r, J);
}

CombinedGaussQuasiNewtonMethod::Result CombinedGaussQuasiNewtonMethod::startOptimizationInnerLoop(
    Vector& x, CGQNMUser* user, tModel& model, int& count) {
  user_ = user;
  x_start_ = x;
  const std::size_t n = x.size();
  B_ = ublas::identity_matrix<double>(n);
  damping_ = 0.0;
  count = 0;
  double tau;
  int limit;
  if (parameters_.MaxIterationNumberModel1 != 0) {
    model = Model1;
    tau = parameters_.TauModel1;
    limit = parameters_.MaxIterationNumberModel1;
  } else {
    model = Model2;
    tau = parameters_.TauModel2;
    limit = parameters_.MaxIterationNumberModel2maxIterat;
  }
  if (limit <= 0) return IterationNumberReached;

  Vector r = residualAt(x);
  if (user->stopCriteriaFullfilled()) return ExternalCriterion;
  Matrix J = user->computeResiduumDerivative(x);
  user->computeObjectiveFunc(r);
  Vector g_old = user->computeObjectiveDerivative(r, J);

  count = 1;
  Vector p = model == Model1 ? gaussNewtonDirection(x) : quasiNewtonDirection(x);
  double beta = limitStepToBounds(x, p);
  double t = lineSearch(x, p);
  if (model == Model1) adaptDamping(t);
  Vector x_old = x;
  x += p;
  r = residualAt(x);
  if (user->stopCriteriaFullfilled()) return ExternalCriterion;
  if (limit == 1) return IterationNumberReached;
  double f_new = user->computeObjectiveFunc(r);
  Vector g_new = gradientAt(x);
  if (model == Model2) updateQuasiNewtonMatrix(B_, x, x_old, g_new, g_old, t * beta);
  ++count;

  for (;;) {
    const double f_old = f_new;
    x_old = x;
    g_old = g_new;
    p = model == Model1 ? gaussNewtonDirection(x) : quasiNewtonDirection(x);
    beta = limitStepToBounds(x, p);
    t = lineSearch(x, p);
    if (model == Model1) adaptDamping(t);
    x += p;
    r = residualAt(x);
    f_new = user->computeObjectiveFunc(r);

    if (f_old - f_new < tau * (1.0 + std::fabs(f_new)) &&
        ublas::norm_2(x_old - x) < std::sqrt(tau) * (1.0 + ublas::norm_2(x))) {
      if (model == Model1 && parameters_.MaxIterationNumberModel2Switch != 0) {
        model = Model2;
        tau = parameters_.TauModel2;
        count = 0;
        limit = parameters_.MaxIterationNumberModel2Switch;
      } else {
        return InternalCriterion;
      }
    }
    if (count >= limit) {
      if (model == Model1 && parameters_.MaxIterationNumberModel2maxIterat != 0) {
        model = Model2;
        count = 0;
        limit = parameters_.MaxIterationNumberModel2maxIterat;
      } else {
        return IterationNumberReached;
      }
    }
    if (user->stopCriteriaFullfilled()) return ExternalCriterion;
    g_new = gradientAt(x);
    // After a switch this already runs in model 2, with model 1's step.
    if (model == Model2) updateQuasiNewtonMatrix(B_, x, x_old, g_new, g_old, t * beta);
    ++count;
    if (parameters_.MaxEvaluations != 0 && evaluations_ >= parameters_.MaxEvaluations) {
      return EvaluationLimitReached;
    }
  }
}

std::vector<int> CombinedGaussQuasiNewtonMethod::findBlockingVariables(
    const Vector& x, const Vector& p, const std::vector<bool>& frozen) const {
  std::vector<int> blocking;
  const double eps = parameters_.EpsBounds;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (frozen[i]) continue;
    const double lower = bounds_[i].first;
    const double upper = bounds_[i].second;
    int a = 0;
    if (x(i) - eps <= lower) {
      a = 1;
    } else if (x(i) + eps >= upper) {
      a = 2;
    }
    int b = 0;
    if (lower >= x(i) + p(i) - eps) {
      b = 1;
    } else if (upper <= x(i) + p(i) + eps) {
      b = 2;
    }
    if (a == b && a != 0) blocking.push_back(static_cast<int>(i));
  }
  return blocking;
}

int CombinedGaussQuasiNewtonMethod::selectVariableToFix(const Vector& g, const Vector& p,
                                                        const std::vector<int>& blocking) {
  const double S = ublas::inner_prod(g, p);
  double best = DBL_MAX;
  int chosen = blocking.empty() ? -1 : blocking.front();
  for (int k : blocking) {
    const double value = S - g(k) * p(k);
    if (value < best) {
      best = value;
      chosen = k;
    }
  }
  return chosen;
}

Vector CombinedGaussQuasiNewtonMethod::gaussNewtonDirection(const Vector& x) {
  const std::size_t n = x.size();
  const Vector r = residualAt(x);
  const Matrix J = user_->computeResiduumDerivative(x);
  const Vector g = user_->computeObjectiveDerivative(r, J);

  Matrix A = J;
  Vector b = -r;
  // The one-sided rows that lie inside their bounds stay out of the system
  // until a step would cross them.
  std::vector<BoundRow> waiting;
  user_->boundRows(waiting);
  waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                               [&A](const BoundRow& bound) {
                                 return bound.row >= A.size1() ||
                                        (bound.upper ? bound.value > 0.0 : bound.value < 0.0);
                               }),
                waiting.end());
  for (const BoundRow& bound : waiting) {
    ublas::row(A, bound.row) = ublas::zero_vector<double>(n);
    b(bound.row) = 0.0;
  }
  Vector u, d;
  // With a reference the columns are scaled by 1/d and the right-hand side
  // shifted, so that the minimum-norm step minimises
  // Σ d_j²·(s_j + w_j·(x_j − x_ref_j))² among the least-squares steps.
  if (reference1Set_) {
    u.resize(n);
    d = reference1_.inverseDispersions;
    for (std::size_t j = 0; j < n; ++j) {
      ublas::column(A, j) /= d(j);
      u(j) = reference1_.weights(j) * d(j) * (x(j) - reference1_.referencePosture(j));
    }
    b += ublas::prod(A, u);
  }
  std::vector<int> free(n);
  for (std::size_t j = 0; j < n; ++j) free[j] = static_cast<int>(j);
  std::vector<bool> frozen(n, false);
  Vector p(n, 0.0);
  for (;;) {
    Vector s;
    if (damping_ > 0.0) {
      // Levenberg-Marquardt: μ·|step|² joins the least squares, μ relative
      // to the largest column of the system.
      const std::size_t m = A.size1(), k_free = A.size2();
      double largest = 0.0;
      for (std::size_t k = 0; k < k_free; ++k) {
        double c = 0.0;
        for (std::size_t i = 0; i < m; ++i) c += A(i, k) * A(i, k);
        largest = std::max(largest, c);
      }
      const double root = std::sqrt(damping_ * largest);
      Matrix D(m + k_free, k_free, 0.0);
      Vector e(m + k_free, 0.0);
      ublas::subrange(D, 0, m, 0, k_free) = A;
      for (std::size_t i = 0; i < m; ++i) e(i) = b(i);
      for (std::size_t k = 0; k < k_free; ++k) {
        // The step of variable k is (s_k − u_k)/d_k with a reference.
        const double scale = reference1Set_ ? root / d(k) : root;
        D(m + k, k) = scale;
        e(m + k) = reference1Set_ ? scale * u(k) : 0.0;
      }
      s = MinimumNormSolution(D, e, parameters_.EpsRankQR);
    } else {
      s = MinimumNormSolution(A, b, parameters_.EpsRankQR);
    }
    if (reference1Set_) s = ublas::element_div(s - u, d);
    p = ublas::zero_vector<double>(n);
    for (std::size_t k = 0; k < free.size(); ++k) p(free[k]) = s(k);
    // A one-sided row that the step would carry across its bound joins the
    // system, aimed at the bound: its linear prediction there is 0.
    bool joined = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      const double predicted = it->value + ublas::inner_prod(ublas::row(J, it->row), p);
      if (!(it->upper ? predicted > 0.0 : predicted < 0.0)) {
        ++it;
        continue;
      }
      b(it->row) = -it->value;
      for (std::size_t k = 0; k < free.size(); ++k) {
        A(it->row, k) = J(it->row, static_cast<std::size_t>(free[k]));
        if (reference1Set_) {
          A(it->row, k) /= d(k);
          b(it->row) += A(it->row, k) * u(k);
        }
      }
      joined = true;
      it = waiting.erase(it);
    }
    if (joined) continue;
    if (free.size() <= 1) break;
    const std::vector<int> blocking = findBlockingVariables(x, p, frozen);
    if (blocking.empty()) break;
    const int fix = selectVariableToFix(g, p, blocking);
    frozen[fix] = true;
    const std::size_t q = std::find(free.begin(), free.end(), fix) - free.begin();
    const std::size_t last = free.size() - 1;
    if (reference1Set_) {
      b -= ublas::column(A, q) * u(q);
      u(q) = u(last);
      d(q) = d(last);
      u.resize(last, true);
      d.resize(last, true);
    }
    ublas::column(A, q) = ublas::column(A, last);
    A.resize(A.size1(), last, true);
    free[q] = free[last];
    free.pop_back();
  }
  return p;
}

Vector CombinedGaussQuasiNewtonMethod::quasiNewtonDirection(const Vector& x) {
  const std::size_t n = x.size();
  const Vector r = residualAt(x);
  const Matrix J = user_->computeResiduumDerivative(x);
  const Vector g = user_->computeObjectiveDerivative(r, J);

  Matrix F = B_;
  Vector b = -g;
  std::vector<double> a(g.begin(), g.end());
  if (reference2Set_) {
    for (std::size_t i = 0; i < n; ++i) {
      b(i) -= reference2_.postureWeight * Lambda_(i) * reference2_.weights(i) *
              (x(i) - reference2_.referencePosture(i));
    }
    addToDiagonal(F, Lambda_);
  }
  std::vector<int> free(n);
  for (std::size_t j = 0; j < n; ++j) free[j] = static_cast<int>(j);
  std::vector<bool> frozen(n, false);
  Vector p(n, 0.0);
  for (;;) {
    Vector av(a.size());
    std::copy(a.begin(), a.end(), av.begin());
    Vector s = solveFactored(F, b);
    // Not a descent direction: take the plain quasi-Newton step of −g.
    if (ublas::inner_prod(av, s) >= 0.0) s = solveFactored(F, -av);
    p = ublas::zero_vector<double>(n);
    for (std::size_t k = 0; k < free.size(); ++k) p(free[k]) = s(k);
    if (free.size() <= 1) break;
    const std::vector<int> blocking = findBlockingVariables(x, p, frozen);
    if (blocking.empty()) break;
    const int fix = selectVariableToFix(g, p, blocking);
    frozen[fix] = true;
    const std::size_t q = std::find(free.begin(), free.end(), fix) - free.begin();
    removeMatrixRowColumn(F, static_cast<int>(q), parameters_.EpsZero);
    Vector shorter(b.size() - 1);
    for (std::size_t i = 0, k = 0; i < b.size(); ++i) {
      if (i != q) shorter(k++) = b(i);
    }
    b.swap(shorter);
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(q));
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(q));
  }
  return p;
}

void CombinedGaussQuasiNewtonMethod::adaptDamping(double t) {
  if (t < 0.5) {
    damping_ = damping_ > 0.0 ? std::min(damping_ * 10.0, 1e4) : 1e-4;
  } else if (t >= 1.0 && damping_ > 0.0) {
    damping_ *= 0.1;
    if (damping_ < 1e-8) damping_ = 0.0;
  }
}

double CombinedGaussQuasiNewtonMethod::limitStepToBounds(const Vector& x, Vector& p) const {
  double beta = 1.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (p(i) < 0.0 && x(i) + p(i) < bounds_[i].first) {
      beta = std::min(beta, (bounds_[i].first - x(i)) / p(i));
    } else if (p(i) > 0.0 && x(i) + p(i) > bounds_[i].second) {
      beta = std::min(beta, (bounds_[i].second - x(i)) / p(i));
    }
  }
  p *= beta;
  return beta;
}

double CombinedGaussQuasiNewtonMethod::lineSearch(const Vector& x, Vector& p) {
  if (MaxAbs(p) <= 0.0) return 0.0;
  const double slope = ublas::inner_prod(gradientAt(x), p);
  double test = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    test = std::max(test, std::fabs(p(i)) / std::max(std::fabs(x(i)), 1.0));
  }
  const double lambda_low = parameters_.CSL_Tolerance_dX / test;
  const double f0 = evaluateObjective(x);
  const double norm = ublas::norm_2(p);
  double best = 0.0;
  double f_best = f0;
  double lambda = 1.0;
  double lambda2 = 0.0;
  double f2 = 0.0;
  for (int it = 0; it < parameters_.CSL_MaxIteration; ++it) {
    const Vector trial = x + lambda * p;
    const double f = evaluateObjective(trial);
    if (f < f_best) {
      f_best = f;
      best = lambda;
    }
    // The sufficient-decrease bound carries the step's length.
    if (lambda < lambda_low || f <= f0 + parameters_.CSL_Alpha * lambda * slope * norm) break;
    double lambda_new;
    if (lambda == 1.0) {
      const double e = f - f0 - slope;
      if (e < 0.0) {
        if (f < f0) return 1.0;
        p = ublas::zero_vector<double>(p.size());
        return 0.0;
      }
      lambda_new = std::min(-slope / (2.0 * e), 1.0);
    } else {
      const double rhs1 = f - f0 - lambda * slope;
      const double rhs2 = f2 - f0 - lambda2 * slope;
      const double a = (rhs1 / (lambda * lambda) - rhs2 / (lambda2 * lambda2)) / (lambda - lambda2);
      const double b = (lambda * rhs2 / (lambda2 * lambda2) - lambda2 * rhs1 / (lambda * lambda)) /
                       (lambda - lambda2);
      if (a == 0.0) {
        lambda_new = -slope / (2.0 * b);
      } else {
        const double disc = b * b - 3.0 * a * slope;
        if (disc < 0.0) {
          lambda_new = parameters_.CSL_SafeGuardBoundaryMax * lambda;
        } else if (b <= 0.0) {
          lambda_new = (std::sqrt(disc) - b) / (3.0 * a);
        } else {
          lambda_new = -slope / (b + std::sqrt(disc));
        }
      }
      lambda_new = std::min(lambda_new, parameters_.CSL_SafeGuardBoundaryMax * lambda);
    }
    lambda2 = lambda;
    f2 = f;
    lambda = std::max(lambda_new, parameters_.CSL_SafeGuardBoundaryMin * lambda);
  }
  p *= best;
  return best;
}

void CombinedGaussQuasiNewtonMethod::updateQuasiNewtonMatrix(Matrix& B, const Vector& x,
                                                             const Vector& x_old,
                                                             const Vector& g_new,
                                                             const Vector& g_old, double t) const {
  if (t < 1e-10) return;
  const Vector s = x - x_old;
  const Vector y = g_new - g_old;
  Vector v = t * g_old;
  if (reference2Set_) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      v(i) += t * Lambda_(i) * reference2_.weights(i) * (x(i) - x_start_(i)) + Lambda_(i) * s(i);
    }
  }
  const double c = ublas::inner_prod(v, s);
  if (std::fabs(c) < parameters_.EpsZero) return;
  const double e = ublas::inner_prod(y, s);
  if (std::fabs(e) < parameters_.EpsZero || 1.0 / e < 0.0) return;
  // B + y·yᵀ/(yᵀs) − (B·s)(B·s)ᵀ/(sᵀB·s).  The update by y goes first: B
  // less its own (B·s) term is singular, so a downdate first would leave a
  // diagonal below EpsZero, and the update by y would then be refused.
  rankOneUpdate(B, std::sqrt(1.0 / e) * y, parameters_.EpsZero);
  if (1.0 / c > 0.0) {
    rankOneUpdate(B, std::sqrt(1.0 / c) * v, parameters_.EpsZero);
  } else {
    rankOneDowndate(B, std::sqrt(-1.0 / c) * v, parameters_.EpsZero);
  }
}

}  // namespace NSModelFoundation
