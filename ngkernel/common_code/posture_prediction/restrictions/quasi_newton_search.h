// A quasi-Newton search started from the middle of its variables' ranges,
// with its settings read from the numerical parameter file.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_QUASI_NEWTON_SEARCH_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_QUASI_NEWTON_SEARCH_H

#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

// The settings of one kind of quasi-Newton search, each under its own key of
// the numerical parameter file (read on first use, again after a reset).
class QuasiNewtonSettings {
 public:
  QuasiNewtonSettings(const char* max_iterations_key, const char* msg_level_key,
                      const char* epsilon_key, const char* line_search_epsilon_key,
                      const char* tolerance_key);
  QuasiNewtonSettings(const QuasiNewtonSettings&) = delete;
  QuasiNewtonSettings& operator=(const QuasiNewtonSettings&) = delete;

  // Minimises over n variables from the middle of every variable's range as
  // the user gives it; x gets the point reached.  Returns the wrapper's
  // result: 0 converged, 2 iteration limit, 1 failure.
  int minimizeFromMiddle(const NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser& user, int n,
                         std::vector<double>& x) const;
  // The same from the start x (one entry per variable), which gets the
  // point reached.
  int minimizeFrom(const NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser& user,
                   std::vector<double>& x) const;

 private:
  NSModelFoundation::NumericalParamFile::Int max_iterations_;
  NSModelFoundation::NumericalParamFile::Int msg_level_;
  NSModelFoundation::NumericalParamFile::Double epsilon_;
  NSModelFoundation::NumericalParamFile::Double line_search_epsilon_;
  NSModelFoundation::NumericalParamFile::Double tolerance_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_QUASI_NEWTON_SEARCH_H
