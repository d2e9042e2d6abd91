#include "ngkernel/common_code/posture_prediction/restrictions/quasi_newton_search.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

QuasiNewtonSettings::QuasiNewtonSettings(const char* max_iterations_key, const char* msg_level_key,
                                         const char* epsilon_key,
                                         const char* line_search_epsilon_key,
                                         const char* tolerance_key)
    : max_iterations_(max_iterations_key),
      msg_level_(msg_level_key),
      epsilon_(epsilon_key),
      line_search_epsilon_(line_search_epsilon_key),
      tolerance_(tolerance_key) {}

int QuasiNewtonSettings::minimizeFromMiddle(
    const NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser& user, int n,
    std::vector<double>& x) const {
  x.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double lower = 0.0, upper = 0.0;
    user.getLimits(i, lower, upper);
    x[static_cast<std::size_t>(i)] = (lower + upper) * 0.5;
  }
  return minimizeFrom(user, x);
}

int QuasiNewtonSettings::minimizeFrom(
    const NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser& user,
    std::vector<double>& x) const {
  NSModelFoundation::QuasiNewtonWrapper wrapper;
  wrapper.setMaxIterations(max_iterations_);
  wrapper.setMsgLevel(msg_level_);
  wrapper.setEpsilons(epsilon_, line_search_epsilon_, tolerance_);
  double minimum = 0.0;
  return wrapper.minimize(x, user, minimum);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
