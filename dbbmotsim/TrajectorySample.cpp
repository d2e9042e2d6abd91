/*
 * Does component-wise arithmetic on six-value samples and wraps the joint group queries of the
 * shared JointGroupHandler so that failures become empty sets.
 */
#include "dbbmotsim/TrajectorySample.h"

#include "dbbmotsim/JointGroupHandler.h"

using NSAnimCore::TrajectorySample;

// Index i of both inputs is read before index i of the output is written, which is why the output
// may alias an input.
TrajectorySample& AC_AddTrajectorySamples(TrajectorySample& out, const TrajectorySample& a,
                                          const TrajectorySample& b) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] + b[i];
  return out;
}

TrajectorySample& AC_SubtractTrajectorySamples(TrajectorySample& out, const TrajectorySample& a,
                                               const TrajectorySample& b) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] - b[i];
  return out;
}

TrajectorySample& AC_ScaleTrajectorySample(TrajectorySample& out, double s,
                                           const TrajectorySample& a) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = s * a[i];
  return out;
}

// Fetching the handler instance is inside the try as well. An empty result therefore does not tell
// a failure from a group without joints.
std::set<std::string> AC_GetJointsOfGroup(const std::string& group) {
  try {
    return NSAnimCore::JointGroupHandler::getInstance().getJointsOfGroup(group);
  } catch (...) {
    return {};
  }
}

std::set<std::string> AC_ExpandJointGroups(int manikin, const std::set<std::string>& names) {
  try {
    return NSAnimCore::JointGroupHandler::getInstance().expandJointGroups(manikin, names);
  } catch (...) {
    return {};
  }
}
