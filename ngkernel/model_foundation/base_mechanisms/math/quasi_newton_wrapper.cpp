#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "base/c4tran.h"
#include "base/quasinewton.h"
#include "base/wrunit.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

namespace NSModelFoundation {

namespace {

// The wrapper whose minimisation is running on this thread; the callbacks
// (called on the thread that minimises) reach it here.
thread_local QuasiNewtonWrapper* g_active = nullptr;

void logNestedCall() {
  Log* log = Log::tryInstance();
  if (!log || !log->isEnabled(kLogPosturePrediction.getId())) return;
  log->getStream() << "QuasiNewtonWrapper::minimize: another minimisation is running; "
                      "the nested call is refused"
                   << std::endl;
}

}  // namespace

std::vector<double> QuasiNewtonWrapper::clamped(int n, const double* point) const {
  std::vector<double> x(point, point + n);
  for (int i = 0; i < n && i < static_cast<int>(bounds.size()); ++i) {
    if (x[i] < bounds[i].first) x[i] = bounds[i].first;
    if (x[i] > bounds[i].second) x[i] = bounds[i].second;
  }
  return x;
}

void QuasiNewtonWrapper::valueCallback(const int* n, const double* point, double* value) {
  QuasiNewtonWrapper* self = g_active;
  try {
    *value = self->user->computeFunc(self->clamped(*n, point));
  } catch (...) {
    self->userFailed = true;
    *value = 0.0;
  }
}

void QuasiNewtonWrapper::gradientCallback(const int*, const int* n, const double* point,
                                          double* gradient) {
  QuasiNewtonWrapper* self = g_active;
  try {
    const std::vector<double> g = self->user->computeDerivative(self->clamped(*n, point));
    // A gradient of another size would be read or written past its end.
    if (static_cast<int>(g.size()) != *n) {
      self->userFailed = true;
      return;
    }
    std::copy(g.begin(), g.end(), gradient);
  } catch (...) {
    self->userFailed = true;
  }
}

int QuasiNewtonWrapper::minimize(std::vector<double>& x, const QuasiNewtonUser& user,
                                 double& minimum) {
  if (g_active) {
    logNestedCall();
    return 1;
  }
  WRUNIT_SetMessageLevel(msgLevel);

  const int n = static_cast<int>(x.size());
  // At least one entry each, so that no array is null when n is 0 (the
  // routine refuses that size itself).
  const size_t sz = std::max(n, 1);
  std::vector<double> lower(sz), upper(sz), xw(sz), g(sz), gfr(sz), h(sz * sz), p(sz);
  std::vector<std::int32_t> ifrei(sz), iakut(sz), iakob(sz);
  bounds.resize(n);
  for (int i = 0; i < n; ++i) {
    user.getLimits(i, lower[i], upper[i]);
    bounds[i] = {lower[i], upper[i]};
    xw[i] = x[i];
  }

  userFailed = false;
  this->user = &user;
  g_active = this;
  std::int32_t ndim = n, nvar = n, maxit = maxIterations, mode = 1;
  std::int32_t nfrei = 0, nakut = 0, nakob = 0, ifail = 0;
  double value = 0.0;
  auto func = &QuasiNewtonWrapper::valueCallback;
  auto grad = &QuasiNewtonWrapper::gradientCallback;
  CallFortran(reinterpret_cast<void*>(&qnalg), CTOF_INT, &ndim, CTOF_INT, &nvar, CTOF_INT, &maxit,
              CTOF_INT, &mode, CTOF_INT, reinterpret_cast<void*>(func), CTOF_INT,
              reinterpret_cast<void*>(grad), CTOF_DOUBLE, lower.data(), CTOF_DOUBLE, upper.data(),
              CTOF_DOUBLE, &tolerance, CTOF_DOUBLE, xw.data(), CTOF_DOUBLE, &value, CTOF_DOUBLE,
              g.data(), CTOF_DOUBLE, gfr.data(), CTOF_DOUBLE, h.data(), CTOF_DOUBLE, p.data(),
              CTOF_INT, &nfrei, CTOF_INT, ifrei.data(), CTOF_INT, &nakut, CTOF_INT, iakut.data(),
              CTOF_INT, &nakob, CTOF_INT, iakob.data(), CTOF_DOUBLE, &epsilon, CTOF_DOUBLE,
              &lineSearchEpsilon, CTOF_INT, &ifail, CTOF_END);

  minimum = value;
  for (int i = 0; i < n; ++i) {
    double v = xw[i];
    if (v < lower[i]) v = lower[i];
    if (v > upper[i]) v = upper[i];
    x[i] = v;
  }
  g_active = nullptr;
  this->user = nullptr;
  if (userFailed) return 1;
  if (ifail == 0 || ifail == 1 || ifail == 6) return 0;
  if (ifail == 2) return 2;
  return 1;
}

}  // namespace NSModelFoundation
