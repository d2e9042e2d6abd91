// Downhill simplex minimiser (Nelder and Mead) without derivatives.
//
// A simplex of n + 1 vertices moves by reflection, expansion, one-dimensional
// contraction and contraction around its best vertex.  Optional per-variable
// limits keep every trial point inside the box (a trial outside is cut onto
// the nearest limit before it is evaluated).  A run stops on the spread of x
// (per variable), the spread of y, the step limit, or when the evaluated
// function sets its stop flag.  Progress goes to standard output at debug
// level 1, the full trace at level 2; every evaluated point can be appended
// to a CSV file.
//
// The flat DSM_ interface keeps one process-wide instance and dimension for
// callers that work with plain arrays and a plain callback:
//   DSM_init, DSM_setDimension, the setters, DSM_startOptimization, DSM_deinit.
// One thread; nothing here is reentrant.
#ifndef KORVEL_BASE_DOWNHILLSIMPLEXMETHOD_H
#define KORVEL_BASE_DOWNHILLSIMPLEXMETHOD_H

#include <cstdio>
#include <string>
#include <vector>

class DownhillSimplexMethod {
 public:
  // Shared with DSMErrorcode: equal values mean the same.
  enum Result {
    DSM_RESULT_OK = 0,
    DSM_RESULT_NOT_USED = 1,
    DSM_RESULT_OUTSIDE_LIMITS = 2,   // start point outside the limits
    DSM_RESULT_MAX_ITERATIONS = 3,   // step counter passed the maximum
    DSM_RESULT_EPSILON_X = 4,        // spread in x below epsilon x
    DSM_RESULT_EPSILON_Y = 5,        // spread in y below epsilon y
    DSM_RESULT_USER_ABORT = 6,       // the evaluated function set its stop flag
    DSM_RESULT_WRONG_DIMENSION = 7,  // vector lengths differ, or empty start point
    DSM_RESULT_INVALID_ARGUMENT = 8,
    DSM_RESULT_UNKNOWN = 9,
  };

  // The function to minimise.  Setting `stop` asks the minimiser to stop.
  class EvalFct {
   public:
    virtual ~EvalFct() = default;
    virtual double evaluate(const std::vector<double>& x, bool& stop) = 0;
  };

  DownhillSimplexMethod() = default;
  ~DownhillSimplexMethod();
  DownhillSimplexMethod(const DownhillSimplexMethod&) = delete;
  DownhillSimplexMethod& operator=(const DownhillSimplexMethod&) = delete;

  // 8 when below 1 (the old value stays).
  Result setMaxIterations(int max_iterations);
  int getMaxIterations() const { return max_iterations_; }
  // 8 when an element is negative (the old vector stays); empty switches the
  // x criterion off.
  Result setEpsilonX(const std::vector<double>& epsilon_x);
  std::vector<double> getEpsilonX() const { return epsilon_x_; }
  // A negative value switches the y criterion off.
  Result setEpsilonY(double epsilon_y);
  double getEpsilonY() const { return epsilon_y_; }
  // 8 when either is empty or their lengths differ (nothing stored).
  Result setLimits(const std::vector<double>& lower, const std::vector<double>& upper);
  void getLimits(std::vector<double>& lower, std::vector<double>& upper) const;
  // 8 when negative.
  Result setDebugLevel(int level);
  int getDebugLevel() const { return debug_level_; }
  // Empty switches the CSV output off.
  void setCSVFilename(const std::string& name) { csv_name_ = name; }

  // Minimises f from x with the initial step per variable.  On 3 to 6 x and
  // y hold the lowest vertex found at the start of the last step (6 during
  // the first n + 1 evaluations: x untouched, y unset); on 2 and 7 nothing is
  // evaluated and x and y are untouched.
  Result startOptimization(std::vector<double>& x, double& y, EvalFct& f,
                           const std::vector<double>& steps);

 private:
  struct Vertex {
    std::vector<double> point;
    double y = 0.0;
  };

  bool limitsExist() const;
  bool limitsExceeded(const std::vector<double>& x) const;
  void cutToLimits(std::vector<double>& x) const;
  void findExtrema(int& ihi, int& inhi, int& ilo) const;
  void computePSum(std::vector<double>& psum) const;
  double amoTry(EvalFct& f, int ihi, double fac, std::vector<double>& psum, bool& stop);
  // False when the evaluated function asked to stop.
  bool initializeSimplex(const std::vector<double>& x0, const std::vector<double>& steps,
                         EvalFct& f);
  // Evaluates one point, writes its CSV row and its level-1 trace line.
  double evaluatePoint(EvalFct& f, const std::vector<double>& x, bool& stop);
  void writeCSVRow(const std::vector<double>& x, double y);
  void closeCSV();

  int max_iterations_ = 1000;
  std::vector<double> epsilon_x_;
  double epsilon_y_ = 0.1;
  double reflection_ = -1.0;
  double expansion_ = 2.0;
  double contraction_ = 0.5;
  std::vector<double> lower_;
  std::vector<double> upper_;
  std::vector<Vertex> simplex_;
  int debug_level_ = 0;
  std::string csv_name_;
  std::vector<double> trial_;  // scratch of amoTry
  std::FILE* csv_ = nullptr;
  int csv_row_ = 0;
  bool csv_header_pending_ = false;
};

namespace dsm_detail {
// The vertex choice of the minimiser over the values y(0) .. y(count - 1) in
// vertex order: highest (the first of the largest), next highest (the first
// of the largest among the others) and lowest (the first of the smallest).
template <class Y>
void FindExtremaBy(int count, Y y, int& ihi, int& inhi, int& ilo) {
  ihi = 0;
  ilo = 0;
  for (int i = 1; i < count; ++i) {
    if (y(i) > y(ihi)) ihi = i;
    if (y(i) < y(ilo)) ilo = i;
  }
  inhi = -1;
  for (int i = 0; i < count; ++i) {
    if (i != ihi && (inhi < 0 || y(i) > y(inhi))) inhi = i;
  }
  if (inhi < 0) inhi = ihi;
}
void FindExtrema(const std::vector<double>& y, int& ihi, int& inhi, int& ilo);
}  // namespace dsm_detail

// Result codes of the flat interface; 0 to 9 are those of
// DownhillSimplexMethod::Result.
enum DSMErrorcode {
  DSM_OK = 0,
  DSM_NOT_USED = 1,
  DSM_OUTSIDE_LIMITS = 2,
  DSM_MAX_ITERATIONS = 3,
  DSM_EPSILON_X = 4,
  DSM_EPSILON_Y = 5,
  DSM_USER_ABORT = 6,
  DSM_WRONG_DIMENSION = 7,
  DSM_INVALID_ARGUMENT = 8,
  DSM_UNKNOWN_RESULT = 9,
  DSM_ALREADY_INITIALIZED = 10,
  DSM_NOT_INITIALIZED = 11,
};

// Callback of DSM_startOptimization: the point (a scratch copy of n values)
// and a stop flag the callback sets on every call (0 to continue).
typedef double (*DSMCallback)(double* x, int* stop);

// Adapter of the flat interface: hands each point to the plain callback
// through a scratch array of n values and turns its integer flag into the
// stop flag.
class DSMEvalFct : public DownhillSimplexMethod::EvalFct {
 public:
  DSMEvalFct(DSMCallback callback, int n);
  double evaluate(const std::vector<double>& x, bool& stop) override;

 private:
  DSMCallback callback_;
  std::vector<double> scratch_;
};

extern "C" {

// 0; 10 when the instance exists.
int DSM_init(void);
// 0; 11 when there is none.
int DSM_deinit(void);
// Stores n (no instance needed); 0.
int DSM_setDimension(int n);
int DSM_setMaxIterations(int max_iterations);
// n values; 8 for a negative dimension.
int DSM_setEpsilonX(const double* epsilon_x);
int DSM_setEpsilonY(double epsilon_y);
// n values each; 8 for a negative dimension.
int DSM_setLimits(const double* lower, const double* upper);
int DSM_setDebugLevel(int level);
int DSM_setCSVFilename(const char* name);
// x (n values) receives the resulting point in every case; 7 without reading
// the arrays for a negative dimension.
int DSM_startOptimization(double* x, double* y, DSMCallback callback, const double* steps);
// The maximum; 0 when there is no instance.
int DSM_getMaxIterations(void);
// Copies at most n values; 11 when there is no instance.
int DSM_getEpsilonX(double* epsilon_x);
// Epsilon y; 0.0 when there is no instance.
double DSM_getEpsilonY(void);
// Copies at most n values of each; 11 when there is no instance.
int DSM_getLimits(double* lower, double* upper);
// The level; 0 when there is no instance.
int DSM_getDebugLevel(void);

}  // extern "C"

#endif  // KORVEL_BASE_DOWNHILLSIMPLEXMETHOD_H
