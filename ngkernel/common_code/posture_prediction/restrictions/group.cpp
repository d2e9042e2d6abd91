#include "ngkernel/common_code/posture_prediction/restrictions/group.h"

#include <algorithm>
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

ValueVector Group::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForGroup(*this);
}

DerivativeMap Group::dispatchDerivatives(const GeomDepRestriction& restriction,
                                         const DOFSet& dofs) const {
  return restriction.getDerivativesForGroup(*this, dofs);
}

namespace {

// The groups whose members are being looked up on this thread, innermost
// last: a member on this path is the start of a cycle and counts as not
// found.
std::vector<const Group*>& LookupPath() {
  thread_local std::vector<const Group*> path;
  return path;
}

class PathEntry {
 public:
  explicit PathEntry(const Group* group) { LookupPath().push_back(group); }
  ~PathEntry() { LookupPath().pop_back(); }
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;
};

bool OnPath(const GeometryObject* object) {
  const auto& path = LookupPath();
  return std::find(path.begin(), path.end(), object) != path.end();
}

}  // namespace

std::vector<GeometryObject*> Group::getSubObjects() const {
  PathEntry entry(this);
  std::vector<GeometryObject*> found;
  const GeometryArchive& archive = GeometryArchive::getInstance();
  for (const std::string& name : members_) {
    GeometryObject* member = archive.findGeometryObject(name);
    if (member && !OnPath(member)) found.push_back(member);
  }
  return found;
}

Point3d Group::getMidPoint() const {
  const std::vector<GeometryObject*> members = getSubObjects();
  if (members.empty()) return Point3d();
  PathEntry entry(this);
  return members.front()->getMidPoint();
}

void Group::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                               double& z_min, double& z_max) const {
  BoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
  const std::vector<GeometryObject*> members = getSubObjects();
  PathEntry entry(this);
  for (const GeometryObject* member : members) {
    const BoundingBox& box = member->getBoundingBox();
    x_min = std::min(x_min, box.xMin());
    x_max = std::max(x_max, box.xMax());
    y_min = std::min(y_min, box.yMin());
    y_max = std::max(y_max, box.yMax());
    z_min = std::min(z_min, box.zMin());
    z_max = std::max(z_max, box.zMax());
  }
}
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
