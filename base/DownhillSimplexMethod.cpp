/*
 * Minimises a function of several variables without derivatives, by moving a simplex of n + 1
 * points downhill, and offers the same search to C callers through one process-wide object. A run
 * checks its arguments, builds the simplex around the start point and then loops: rank the
 * vertices, test the tolerances, try to replace the worst vertex. Every function value passes
 * through evaluatePoint, which also feeds the CSV file and the console trace. The loop keeps a
 * running sum of the vertices that has to match the simplex whenever a trial point is computed. C
 * callers initialise first and set the dimension before passing arrays.
 */
#include "base/DownhillSimplexMethod.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Elements separated by ", " in the stream's default notation.
std::string PointText(const std::vector<double>& x) {
  std::ostringstream s;
  for (size_t i = 0; i < x.size(); ++i) s << (i ? ", " : "") << x[i];
  return s.str();
}

std::string ValueText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

const char kIterationRule[] = "----------------------";

}  // namespace

namespace dsm_detail {

// Ranks a plain list of values with the same routine that findExtrema applies to the vertices;
// only the accessor differs.
void FindExtrema(const std::vector<double>& y, int& ihi, int& inhi, int& ilo) {
  FindExtremaBy(
      static_cast<int>(y.size()), [&y](int i) { return y[i]; }, ihi, inhi, ilo);
}

}  // namespace dsm_detail

// The exits of a run close the file themselves, so this matters when the evaluation function threw
// out of a run.
DownhillSimplexMethod::~DownhillSimplexMethod() { closeCSV(); }

DownhillSimplexMethod::Result DownhillSimplexMethod::setMaxIterations(int max_iterations) {
  if (max_iterations < 1) return DSM_RESULT_INVALID_ARGUMENT;
  max_iterations_ = max_iterations;
  return DSM_RESULT_OK;
}

// An empty vector is accepted and switches the x test off. The length is compared with the
// dimension only when a run starts, so the order of the setter calls is free.
DownhillSimplexMethod::Result DownhillSimplexMethod::setEpsilonX(
    const std::vector<double>& epsilon_x) {
  for (double e : epsilon_x)
    if (e < 0.0) return DSM_RESULT_INVALID_ARGUMENT;
  epsilon_x_ = epsilon_x;
  return DSM_RESULT_OK;
}

// Any value is accepted: a negative one switches the y test off, and because the test is a strict
// less-than, 0 never ends a run either.
DownhillSimplexMethod::Result DownhillSimplexMethod::setEpsilonY(double epsilon_y) {
  epsilon_y_ = epsilon_y;
  return DSM_RESULT_OK;
}

// Empty vectors are refused, so limits once set can be replaced but not removed here. On refusal
// the former limits stay in force.
DownhillSimplexMethod::Result DownhillSimplexMethod::setLimits(const std::vector<double>& lower,
                                                               const std::vector<double>& upper) {
  if (lower.empty() || upper.empty() || lower.size() != upper.size())
    return DSM_RESULT_INVALID_ARGUMENT;
  lower_ = lower;
  upper_ = upper;
  return DSM_RESULT_OK;
}

void DownhillSimplexMethod::getLimits(std::vector<double>& lower,
                                      std::vector<double>& upper) const {
  lower = lower_;
  upper = upper_;
}

DownhillSimplexMethod::Result DownhillSimplexMethod::setDebugLevel(int level) {
  if (level < 0) return DSM_RESULT_INVALID_ARGUMENT;
  debug_level_ = level;
  return DSM_RESULT_OK;
}

bool DownhillSimplexMethod::limitsExist() const { return !lower_.empty() && !upper_.empty(); }

// The bounds themselves are allowed: with limits 0 and 1, x = 1 passes and x = 1.01 does not. Only
// the common length is compared, which is why startOptimization checks the dimension first.
bool DownhillSimplexMethod::limitsExceeded(const std::vector<double>& x) const {
  if (!limitsExist()) return false;
  for (size_t i = 0; i < x.size() && i < lower_.size(); ++i)
    if (x[i] < lower_[i] || x[i] > upper_[i]) return true;
  return false;
}

// Moves each component to the nearest bound on its own, so a cut point may leave the line along
// which it was computed. With limits 0 and 1, (1.5, 0.3) becomes (1, 0.3).
void DownhillSimplexMethod::cutToLimits(std::vector<double>& x) const {
  if (!limitsExist()) return;
  for (size_t i = 0; i < x.size() && i < lower_.size(); ++i) {
    const double old = x[i];
    if (x[i] < lower_[i]) x[i] = lower_[i];
    if (x[i] > upper_[i]) x[i] = upper_[i];
    if (x[i] != old && debug_level_ >= 2)
      std::cout << "* Warning: x-vector has been cut (" << old << " -> " << x[i] << ")\n";
  }
}

void DownhillSimplexMethod::findExtrema(int& ihi, int& inhi, int& ilo) const {
  dsm_detail::FindExtremaBy(
      static_cast<int>(simplex_.size()), [this](int i) { return simplex_[i].y; }, ihi, inhi, ilo);
}

// Sums the vertices per coordinate. amoTry derives the centroid from this sum, so it must be
// rebuilt after any change to simplex_ that amoTry did not make.
void DownhillSimplexMethod::computePSum(std::vector<double>& psum) const {
  const size_t n = simplex_.empty() ? 0 : simplex_[0].point.size();
  psum.assign(n, 0.0);
  for (const Vertex& v : simplex_)
    for (size_t j = 0; j < n; ++j) psum[j] += v.point[j];
}

// The header waits for the first row because only then is the number of columns known. For x =
// (1.5, 2) and y = 3 the first row reads "1 ; ; 1.5 ; 2.0 ; ; 3.000000". Points are rounded to one
// decimal, so close points can look alike in the file.
void DownhillSimplexMethod::writeCSVRow(const std::vector<double>& x, double y) {
  if (!csv_) return;
  if (csv_header_pending_) {
    std::fprintf(csv_, "Downhill-Simplex Debug Output\nnr ;");
    for (size_t i = 1; i <= x.size(); ++i) std::fprintf(csv_, " ; x[%zu]", i);
    std::fprintf(csv_, " ; ; y\n");
    csv_header_pending_ = false;
    csv_row_ = 1;
  }
  std::fprintf(csv_, "%d ; ; ", csv_row_);
  for (size_t i = 0; i < x.size(); ++i) std::fprintf(csv_, "%s%.1f", i ? " ; " : "", x[i]);
  std::fprintf(csv_, " ; ; %.6f\n", y);
  ++csv_row_;
}

// Clearing the pointer makes repeated calls harmless and turns writeCSVRow into a no-op.
void DownhillSimplexMethod::closeCSV() {
  if (csv_) std::fclose(csv_);
  csv_ = nullptr;
}

// The value is logged even when the function asks to stop; acting on the request is left to the
// caller.
double DownhillSimplexMethod::evaluatePoint(EvalFct& f, const std::vector<double>& x, bool& stop) {
  const double y = f.evaluate(x, stop);
  writeCSVRow(x, y);
  if (debug_level_ >= 1) std::cout << "y(" << PointText(x) << ") = " << y << "\n";
  return y;
}

// Tries the point c + fac * (hi - c), where c is the centroid of all vertices but hi, and keeps it
// if it is lower than hi. A negative fac lands beyond c, one between 0 and 1 between c and hi.
// Returns the trial's value whether or not it was kept.
double DownhillSimplexMethod::amoTry(EvalFct& f, int ihi, double fac, std::vector<double>& psum,
                                     bool& stop) {
  const size_t n = psum.size();
  // These factors yield that point from the full sum, without computing c. For n = 2 and fac = -1
  // they are 1 and 2: with vertices (0, 0), (1, 0), (0, 1) and hi = (1, 0), psum is (1, 1) and the
  // trial is (1, 1) - (2, 0) = (-1, 1).
  const double fac1 = (1.0 - fac) / static_cast<double>(n);
  const double fac2 = fac1 - fac;
  Vertex& hi = simplex_[ihi];
  std::vector<double>& trial = trial_;
  trial.resize(n);
  for (size_t j = 0; j < n; ++j) trial[j] = psum[j] * fac1 - hi.point[j] * fac2;
  cutToLimits(trial);
  const double ytry = evaluatePoint(f, trial, stop);
  // The vertex is replaced even when the function asked to stop.
  if (ytry < hi.y) {
    // Must run before hi.point is overwritten, since the sum changes by new minus old.
    for (size_t j = 0; j < n; ++j) psum[j] += trial[j] - hi.point[j];
    hi.point = trial;
    hi.y = ytry;
  }
  return ytry;
}

// Builds n + 1 vertices: x0 and one point shifted along each axis. For x0 = (1, 2) and steps (0.5,
// 1) they are (1, 2), (1.5, 2) and (1, 3). A step of 0 yields a copy of x0 and leaves the simplex
// flat along that axis. Returns false as soon as the function asks to stop.
bool DownhillSimplexMethod::initializeSimplex(const std::vector<double>& x0,
                                              const std::vector<double>& steps, EvalFct& f) {
  const size_t n = x0.size();
  if (debug_level_ >= 1)
    std::cout << kIterationRule << " initializing simplex with dimension " << n << " "
              << kIterationRule << "\n";
  simplex_.clear();
  bool stop = false;
  // x0 needs no cut, as startOptimization has already refused a start outside the limits.
  const double y0 = evaluatePoint(f, x0, stop);
  if (stop) return false;
  simplex_.push_back({x0, y0});
  for (size_t i = 0; i < n; ++i) {
    std::vector<double> p = x0;
    p[i] += steps[i];
    cutToLimits(p);
    const double y = evaluatePoint(f, p, stop);
    if (stop) return false;
    simplex_.push_back({p, y});
  }
  return true;
}

// x and y stay untouched when an argument is refused or the function stops the run while the
// simplex is being built. After that they receive the lowest vertex found at the start of each
// pass.
DownhillSimplexMethod::Result DownhillSimplexMethod::startOptimization(
    std::vector<double>& x, double& y, EvalFct& f, const std::vector<double>& steps) {
  const size_t n = x.size();
  if (limitsExist() && n != lower_.size()) return DSM_RESULT_WRONG_DIMENSION;
  if (n == 0 || steps.size() != n) return DSM_RESULT_WRONG_DIMENSION;
  if (!epsilon_x_.empty() && epsilon_x_.size() != n) return DSM_RESULT_WRONG_DIMENSION;
  if (limitsExceeded(x)) return DSM_RESULT_OUTSIDE_LIMITS;

  closeCSV();
  if (!csv_name_.empty()) {
    // Append mode keeps earlier runs; each run adds its own header and counts its rows from 1
    // again. If opening fails, the run goes on without a file.
    csv_ = std::fopen(csv_name_.c_str(), "a+");
    if (!csv_) std::cout << "*** error creating/opening '" << csv_name_ << "' for writing!\n";
    csv_header_pending_ = true;
  }
  const auto finish = [this](Result r, const char* why) {
    if (debug_level_ >= 1) std::cout << "dsm finished (" << why << ")\n";
    closeCSV();
    std::cout.flush();
    return r;
  };

  if (!initializeSimplex(x, steps, f)) return finish(DSM_RESULT_USER_ABORT, "user abort");

  std::vector<double> psum;
  computePSum(psum);
  long long counter = 1;  // wide, so a maximum near INT_MAX cannot overflow it
  const bool full = debug_level_ >= 2;
  std::vector<double> dx(n);
  for (;;) {
    int ihi = 0, inhi = 0, ilo = 0;
    findExtrema(ihi, inhi, ilo);
    if (full) {
      std::cout << "highest value      y(" << PointText(simplex_[ihi].point)
                << ") = " << simplex_[ihi].y << "\n";
      std::cout << "next highest value y(" << PointText(simplex_[inhi].point)
                << ") = " << simplex_[inhi].y << "\n";
      std::cout << "lowest value       y(" << PointText(simplex_[ilo].point)
                << ") = " << simplex_[ilo].y << "\n";
    }
    // Later exits in this pass return these values, except a stop during the shrink, which ranks
    // the vertices again.
    x = simplex_[ilo].point;
    y = simplex_[ilo].y;

    // The distance per axis between the worst and the best vertex only; the others do not enter
    // the x test.
    for (size_t j = 0; j < n; ++j)
      dx[j] = std::fabs(simplex_[ihi].point[j] - simplex_[ilo].point[j]);
    if (full) std::cout << "epsilonX = (" << PointText(dx) << ")\n";
    if (!epsilon_x_.empty()) {
      bool below = true;
      // All axes must be below their tolerance at once, and strictly, so a single tolerance of 0
      // keeps this test from ever ending the run.
      for (size_t j = 0; j < n; ++j) below = below && dx[j] < epsilon_x_[j];
      if (below) {
        if (debug_level_ >= 1) std::cout << "dsm finished (stop criteria x fulfilled)\n";
        if (full) {
          std::cout << "   highest x = " << PointText(simplex_[ihi].point) << "\n";
          std::cout << "   lowest  x = " << PointText(simplex_[ilo].point) << "\n";
          std::cout << "   epsilon x = " << PointText(dx) << "\n";
        }
        closeCSV();
        std::cout.flush();
        return DSM_RESULT_EPSILON_X;
      }
    }
    const double dy = std::fabs(simplex_[ihi].y - simplex_[ilo].y);
    if (full) std::cout << "epsilonY = " << ValueText(dy) << "\n";
    if (epsilon_y_ >= 0.0 && dy < epsilon_y_)
      return finish(DSM_RESULT_EPSILON_Y, "stop criteria y fulfilled");

    if (debug_level_ >= 1)
      std::cout << "\n"
                << kIterationRule << " iteration " << counter << " / " << max_iterations_ << " "
                << kIterationRule << "\n";
    // The counter is a budget rather than a number of passes: it grows by 2 per pass and by n more
    // when a contraction is tried. With n = 2 and a maximum of 10, passes without contraction take
    // it from 1 to 11 and end the run after five.
    counter += 2;

    bool stop = false;
    if (full) std::cout << "making an reflection\n";
    double ytry = amoTry(f, ihi, reflection_, psum, stop);
    if (stop) return finish(DSM_RESULT_USER_ABORT, "user abort");
    // With vertex values 1, 4 and 9, a reflected value of 0.5 is a new best and the move is tried
    // further, 3 is simply kept, and 6 would still be the worst, so a contraction follows.
    if (ytry < simplex_[ilo].y) {
      if (full) std::cout << "making a additional extrapolation\n";
      // ihi now holds the reflected point, so this starts from there and replaces it only if the
      // new point is lower still.
      amoTry(f, ihi, expansion_, psum, stop);
      if (stop) return finish(DSM_RESULT_USER_ABORT, "user abort");
    } else if (ytry >= simplex_[inhi].y) {
      if (full) std::cout << "making a one-dimensional contraction\n";
      // Read after the reflection, which may already have lowered this vertex: in the example
      // above it is 6, not 9.
      const double ysave = simplex_[ihi].y;
      ytry = amoTry(f, ihi, contraction_, psum, stop);
      if (stop) return finish(DSM_RESULT_USER_ABORT, "user abort");
      if (ytry >= ysave) {
        if (full) std::cout << "making a contraction around the lowest point\n";
        // Must be a copy, because the loop below also rewrites the lowest vertex while the others
        // still need its old position.
        const std::vector<double> best = simplex_[ilo].point;
        bool shrink_stop = false;
        for (Vertex& v : simplex_) {
          // With a factor of 0.5 this is the midpoint between the vertex and the best one; the
          // best vertex then stays in place but is evaluated again.
          for (size_t j = 0; j < n; ++j) v.point[j] = contraction_ * (v.point[j] + best[j]);
          cutToLimits(v.point);
          bool s = false;
          v.y = evaluatePoint(f, v.point, s);
          shrink_stop = shrink_stop || s;
        }
        // A stop asked for during the shrink ends the run once the simplex
        // is whole again, with its best vertex.
        if (shrink_stop) {
          findExtrema(ihi, inhi, ilo);
          x = simplex_[ilo].point;
          y = simplex_[ilo].y;
          return finish(DSM_RESULT_USER_ABORT, "user abort");
        }
      }
      counter += static_cast<long long>(n);
      // Required after a shrink, which moves vertices without updating the sum; after a plain
      // contraction it just clears accumulated rounding.
      computePSum(psum);
    }
    if (counter > max_iterations_) {
      if (debug_level_ >= 1)
        std::cout << "dsm finished (max iteration number of " << max_iterations_ << " reached)\n";
      closeCSV();
      std::cout.flush();
      return DSM_RESULT_MAX_ITERATIONS;
    }
  }
}

// ---------------------------------------------------------------------------
// Flat interface.

DSMEvalFct::DSMEvalFct(DSMCallback callback, int n)
    : callback_(callback), scratch_(static_cast<size_t>(std::max(n, 0))) {}

// The callback gets a copy in scratch_, so writing to that array cannot move a vertex. A non-zero
// flag raises stop; a zero flag leaves it as it was.
double DSMEvalFct::evaluate(const std::vector<double>& x, bool& stop) {
  std::copy_n(x.begin(), std::min(x.size(), scratch_.size()), scratch_.begin());
  int flag = 0;
  const double y = callback_(scratch_.data(), &flag);
  if (flag != 0) stop = true;
  return y;
}

namespace {

std::unique_ptr<DownhillSimplexMethod> g_dsm;
// Length of every array crossing the C interface. It lives apart from the object, so it can be set
// before DSM_init and survives DSM_deinit.
int g_dimension = 0;

// Codes 0 to 9 pass through unchanged, so both enumerations must keep the same numbers in that
// range.
int Mapped(DownhillSimplexMethod::Result r) {
  const int v = static_cast<int>(r);
  return v >= 0 && v <= 9 ? v : DSM_UNKNOWN_RESULT;
}

// The caller's array must hold at least g_dimension values; for a dimension of 0 or less it is not
// read at all.
std::vector<double> FromArray(const double* a) {
  return g_dimension > 0 ? std::vector<double>(a, a + g_dimension) : std::vector<double>();
}

// Copies at most n values of v into the caller's array.
void ToArray(const std::vector<double>& v, double* a) {
  const size_t count = std::min(v.size(), static_cast<size_t>(std::max(g_dimension, 0)));
  std::copy_n(v.begin(), count, a);
}

}  // namespace

extern "C" {

// A second call keeps the existing object together with its settings.
int DSM_init(void) {
  if (g_dsm) return DSM_ALREADY_INITIALIZED;
  g_dsm = std::make_unique<DownhillSimplexMethod>();
  return DSM_OK;
}

int DSM_deinit(void) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  g_dsm.reset();
  return DSM_OK;
}

// Accepts any number; negative ones are refused later by the calls that read arrays. Tolerances
// and limits already set keep their old length, and a mismatch shows up only when a run starts.
int DSM_setDimension(int n) {
  g_dimension = n;
  return DSM_OK;
}

int DSM_setMaxIterations(int max_iterations) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  return Mapped(g_dsm->setMaxIterations(max_iterations));
}

// With dimension 0 the vector is empty, which switches the x test off.
int DSM_setEpsilonX(const double* epsilon_x) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  if (g_dimension < 0) return DSM_INVALID_ARGUMENT;
  return Mapped(g_dsm->setEpsilonX(FromArray(epsilon_x)));
}

int DSM_setEpsilonY(double epsilon_y) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  return Mapped(g_dsm->setEpsilonY(epsilon_y));
}

int DSM_setLimits(const double* lower, const double* upper) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  if (g_dimension < 0) return DSM_INVALID_ARGUMENT;
  return Mapped(g_dsm->setLimits(FromArray(lower), FromArray(upper)));
}

int DSM_setDebugLevel(int level) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  return Mapped(g_dsm->setDebugLevel(level));
}

int DSM_setCSVFilename(const char* name) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  g_dsm->setCSVFilename(name ? name : "");
  return DSM_OK;
}

int DSM_startOptimization(double* x, double* y, DSMCallback callback, const double* steps) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  if (g_dimension < 0) return DSM_WRONG_DIMENSION;
  std::vector<double> point = FromArray(x);
  const std::vector<double> step = FromArray(steps);
  DSMEvalFct f(callback, g_dimension);
  // Preloaded because the result is written back on every outcome: if the run is refused, the
  // caller's y and x keep their values.
  double value = *y;
  const int r = Mapped(g_dsm->startOptimization(point, value, f, step));
  *y = value;
  ToArray(point, x);
  return r;
}

int DSM_getMaxIterations(void) { return g_dsm ? g_dsm->getMaxIterations() : 0; }

// Returns DSM_OK even when no tolerances are set; the caller's array is then left unwritten.
int DSM_getEpsilonX(double* epsilon_x) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  ToArray(g_dsm->getEpsilonX(), epsilon_x);
  return DSM_OK;
}

double DSM_getEpsilonY(void) { return g_dsm ? g_dsm->getEpsilonY() : 0.0; }

int DSM_getLimits(double* lower, double* upper) {
  if (!g_dsm) return DSM_NOT_INITIALIZED;
  std::vector<double> lo, up;
  g_dsm->getLimits(lo, up);
  ToArray(lo, lower);
  ToArray(up, upper);
  return DSM_OK;
}

// Without an object this gives 0, which is also a valid level, so the result does not show whether
// DSM_init was called.
int DSM_getDebugLevel(void) { return g_dsm ? g_dsm->getDebugLevel() : 0; }

}  // extern "C"
