// The force-analysis facade: construction from a manikin, receding
// moments, maximum moments over a grid of directions and the maximum force
// at a body point.  (The weight and maximum moments are in analyses.cpp.)
#include <list>

#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

const NSModelFoundation::Joint& kernelJoint(const IJoint& joint) {
  if (joint.getObject() == nullptr) {
    throw InterfaceException(InterfaceException::INVALID_JOINT_ID, "invalid joint");
  }
  return *joint.getObject();
}

const NSModelFoundation::BodyPoint& kernelPoint(const IBodyPoint& point) {
  if (point.getObject() == nullptr) {
    throw InterfaceException(InterfaceException::INVALID_BODYPOINT, "invalid body point");
  }
  return *point.getObject();
}

NSKorvel::ForceAnalysis* newAnalysis(const Manikin& manikin, int debug_level) {
  KorvelManikin* kernel = manikin.getObject();
  if (kernel == nullptr) {
    throw InterfaceException(InterfaceException::INVALID_MANIKIN_ID, "invalid manikin");
  }
  return guarded([&] { return new NSKorvel::ForceAnalysis(*kernel, debug_level); });
}

}  // namespace

IForceAnalysis::IForceAnalysis(const Manikin& manikin, int debug_level)
    : analysis_(newAnalysis(manikin, debug_level), true) {}

Vector3d IForceAnalysis::getRecedingMoment(const IJoint& joint, bool maximal) const {
  const NSModelFoundation::Joint& kernel_joint = kernelJoint(joint);
  return guarded([&] { return analysis_.get()->getRecedingMoment(kernel_joint, maximal); });
}

void IForceAnalysis::getMaxMomentsOverGrid(const IJoint& joint, int rows, int columns,
                                           std::vector<std::vector<double>>& grid) const {
  const NSModelFoundation::Joint& kernel_joint = kernelJoint(joint);
  std::vector<std::vector<double>> table;
  guarded([&] { analysis_.get()->getMaxMomentsOverGrid(kernel_joint, rows, columns, table); });
  grid.swap(table);
}

void IForceAnalysis::computeMaxForce(const IJoint& joint, const IBodyPoint& point,
                                     const Vector3d& direction, double& passive, double& active,
                                     Vector3d& difference,
                                     std::vector<PerJointMoments>& moments) const {
  const NSModelFoundation::Joint& kernel_joint = kernelJoint(joint);
  const NSModelFoundation::BodyPoint& kernel_point = kernelPoint(point);
  double passive_force = 0.0;
  double active_force = 0.0;
  Vector3d vector;
  std::list<NSKorvel::ForceAnalysis::PerJointMoments> rows;
  guarded([&] {
    analysis_.get()->computeMaxForce(kernel_joint, kernel_point, direction, passive_force,
                                     active_force, vector, rows);
  });
  // The kernel's rows are already in N·m: they are taken as they stand.
  std::vector<PerJointMoments> records;
  records.reserve(rows.size());
  for (const NSKorvel::ForceAnalysis::PerJointMoments& row : rows) {
    records.emplace_back(IJoint(const_cast<NSModelFoundation::Joint*>(row.joint), false),
                         row.moment, row.maxMoment);
  }
  passive = passive_force;
  active = active_force;
  difference = vector;
  moments.swap(records);
}

}  // namespace NSInterface
}  // namespace NSKorvel
