// Root finding.
#include "base/rootfind.h"

#include <cmath>

namespace {
constexpr int kMaxIterations = 100;
constexpr int kMaxExpansions = 50;
constexpr double kGrowth = 1.6;

// |a| with the sign of b (b = 0 counts as positive).
double WithSignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace

int Bracketing(tRootFunction f, double* x1, double* x2) {
  if (*x1 == *x2) return -2;
  double f1 = f(*x1);
  double f2 = f(*x2);
  for (int j = 1; j <= kMaxExpansions; ++j) {
    if (f1 * f2 < 0.0) return j;
    if (std::fabs(f1) < std::fabs(f2)) {
      *x1 += kGrowth * (*x1 - *x2);
      f1 = f(*x1);
    } else {
      *x2 += kGrowth * (*x2 - *x1);
      f2 = f(*x2);
    }
  }
  return -1;
}

double Bisection(tRootFunction f, double x1, double x2, double accuracy) {
  const double f1 = f(x1);
  const double f2 = f(x2);
  if (f1 * f2 >= 0.0) return kRootNotFound;
  double r, dx;
  if (f1 < 0.0) {
    r = x1;
    dx = x2 - x1;
  } else {
    r = x2;
    dx = x1 - x2;
  }
  for (int j = 0; j < kMaxIterations; ++j) {
    dx *= 0.5;
    const double mid = r + dx;
    const double fm = f(mid);
    if (fm <= 0.0) r = mid;
    if (std::fabs(dx) < accuracy || fm == 0.0) return r;
  }
  return kRootNotFound;
}

double Regula_falsi(tRootFunction f, double x1, double x2, double accuracy) {
  double fl = f(x1);
  double fh = f(x2);
  if (fl * fh > 0.0) return kRootNotFound;
  double xl, xh;
  if (fl < 0.0) {
    xl = x1;
    xh = x2;
  } else {
    xl = x2;
    xh = x1;
    const double t = fl;
    fl = fh;
    fh = t;
  }
  double dx = xh - xl;
  for (int j = 0; j < kMaxIterations; ++j) {
    const double r = xl + dx * fl / (fl - fh);
    const double fr = f(r);
    double delta;
    if (fr < 0.0) {
      delta = xl - r;
      xl = r;
      fl = fr;
    } else {
      delta = xh - r;
      xh = r;
      fh = fr;
    }
    dx = xh - xl;
    if (std::fabs(delta) < accuracy || fr == 0.0) return r;
  }
  return kRootNotFound;
}

double Ritter_Method(tRootFunction f, double x1, double x2, double accuracy) {
  double fl = f(x1);
  double fh = f(x2);
  if (!((fl > 0.0 && fh < 0.0) || (fl < 0.0 && fh > 0.0))) {
    if (fl == 0.0) return x1;
    if (fh == 0.0) return x2;
    return kRootNotFound;
  }
  double xl = x1, xh = x2;
  double answer = kRootNotFound;
  for (int j = 0; j < kMaxIterations; ++j) {
    const double xm = 0.5 * (xl + xh);
    const double fm = f(xm);
    const double s = std::sqrt(fm * fm - fl * fh);
    if (s == 0.0) return answer;
    const double xn = xm + (xm - xl) * ((fl >= fh ? 1.0 : -1.0) * fm / s);
    if (std::fabs(xn - answer) <= accuracy) return answer;
    answer = xn;
    const double fn = f(answer);
    if (fn == 0.0) return answer;
    if (WithSignOf(fm, fn) != fm) {
      xl = xm;
      fl = fm;
      xh = answer;
      fh = fn;
    } else if (WithSignOf(fl, fn) != fl) {
      xh = answer;
      fh = fn;
    } else if (WithSignOf(fh, fn) != fh) {
      xl = answer;
      fl = fn;
    } else {
      return kRootNotFound;
    }
    if (std::fabs(xh - xl) <= accuracy) return answer;
  }
  return kRootNotFound;
}
