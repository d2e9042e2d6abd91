// Six-value samples of body point trajectories (the first three a
// position) and the joint group queries that never throw.
#ifndef KORVEL_DBBMOTSIM_TRAJECTORYSAMPLE_H
#define KORVEL_DBBMOTSIM_TRAJECTORYSAMPLE_H

#include <array>
#include <set>
#include <string>

namespace NSAnimCore {
using TrajectorySample = std::array<double, 6>;
}

// Component-wise; the output may be one of the inputs.
NSAnimCore::TrajectorySample& AC_AddTrajectorySamples(NSAnimCore::TrajectorySample& out,
                                                      const NSAnimCore::TrajectorySample& a,
                                                      const NSAnimCore::TrajectorySample& b);
NSAnimCore::TrajectorySample& AC_SubtractTrajectorySamples(NSAnimCore::TrajectorySample& out,
                                                           const NSAnimCore::TrajectorySample& a,
                                                           const NSAnimCore::TrajectorySample& b);
NSAnimCore::TrajectorySample& AC_ScaleTrajectorySample(NSAnimCore::TrajectorySample& out, double s,
                                                       const NSAnimCore::TrajectorySample& a);

// The group's joints; empty on any failure.
std::set<std::string> AC_GetJointsOfGroup(const std::string& group);
// Groups replaced by their joints, joints of the manikin kept; empty on any
// failure (an invalid manikin, an unreadable group file).
std::set<std::string> AC_ExpandJointGroups(int manikin, const std::set<std::string>& names);

#endif  // KORVEL_DBBMOTSIM_TRAJECTORYSAMPLE_H
