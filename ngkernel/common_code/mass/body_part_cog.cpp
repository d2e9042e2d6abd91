#include "ngkernel/common_code/mass/body_part_cog.h"

#include <algorithm>

#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFMatrixMap;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::Posture;
using NSModelFoundation::SimpleBodyPart;

namespace {

// Clears the measure-posture-loaded flag when a mass query ends, however it
// ends: a flag left set by a failed query would make the next one compute
// in whatever posture the manikin is in.
struct ClearOnExit {
  bool& flag;
  ~ClearOnExit() { flag = false; }
};

}  // namespace

BodyPartCOG::BodyPartCOG(NSModelFoundation::BasicManikin& manikin, const BodyPartVolume& volume,
                         const std::string& name, const std::string& measure_posture_file)
    : CenterOfGravity(volume.getParent(), name),
      volume_(volume),
      posture_file_(measure_posture_file),
      manikin_(manikin) {
  volume.getParent().addListener(this, SimpleBodyPart::kCoordSysChanged);
}

BodyPartCOG::~BodyPartCOG() {
  if (SimpleBodyPart* parent = getParentPtr()) parent->removeListener(this);
}

void BodyPartCOG::receiveMsg(const NSModelFoundation::ChangeSender&,
                             const NSModelFoundation::Change& change) {
  if (change.getId() == SimpleBodyPart::kCoordSysChanged) invalidateCoords();
}

double BodyPartCOG::getMass() const {
  ClearOnExit clear{posture_loaded_};
  if (!mass_valid_) {
    if (posture_loaded_) {
      mass_ = volume_.getMass();
    } else {
      Posture guard(manikin_, true);
      loadMeasurePosture(manikin_, posture_file_);
      mass_ = volume_.getMass();
    }
    mass_valid_ = true;
  }
  return mass_;
}

void BodyPartCOG::setLocalCoordinates() const {
  Point3d local;
  {
    Posture guard(manikin_, true);
    loadMeasurePosture(manikin_, posture_file_);
    const Point3d centroid = volume_.getCenterOfGravity();
    local = getParent().getCoordSys().inverse() * centroid;
  }
  // The body point's local position; the object is never const itself.
  const_cast<BodyPartCOG*>(this)->BodyPoint::setLocalCoordinates(local);
  local_valid_ = true;
}

Point3d BodyPartCOG::getWorldCoordinates() const {
  if (!local_valid_) setLocalCoordinates();
  if (!coordsValid()) cacheWorldCoordinates(getParent().getCoordSys() * getLocalCoordinates());
  return cachedWorldCoordinates();
}

DOFSet BodyPartCOG::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (!local_valid_) setLocalCoordinates();
  return InfluencingDOFsOfPoint(getParent(), getLocalCoordinates(), type);
}

DOFPointMap BodyPartCOG::getDerivatives(const DOFSet& dofs) const {
  if (!local_valid_) setLocalCoordinates();
  const DOFMatrixMap& frame = getParent().getCoordSysDerivatives(dofs);
  const Point3d& p = getLocalCoordinates();
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    auto it = frame.find(dof);
    if (it == frame.end()) {
      result.emplace_hint(result.end(), dof, Point3d());
      continue;
    }
    const Matrix4d& d = it->second;
    // D · (p, 1): the upper three rows of the 4×4 derivative.
    auto row = [&d, &p](int r) {
      return d.getElem(r, 0) * p.x() + d.getElem(r, 1) * p.y() + d.getElem(r, 2) * p.z() +
             d.getElem(r, 3);
    };
    const Point3d v(row(0), row(1), row(2));
    result.emplace_hint(result.end(), dof, v);
  }
  return result;
}

void BodyPartCOG::getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                      Point3d* out) const {
  if (!local_valid_) setLocalCoordinates();
  const SimpleBodyPart& part = getParent();
  if (dofs.empty() || !part.getStartJoint() || part.asksAnthropometry(dofs)) {
    NSModelFoundation::DerivablePoint::getDenseDerivatives(dofs, set, out);
    return;
  }
  // getCoordSysDerivatives' rigid frame derivative D of each motion (columns
  // a x axis and a x (origin - o) for a turn, a alone in the last for a
  // shift), and D · (p, 1) as getDerivatives forms it.
  const NSModelFoundation::CoordSys& frame = part.getCoordSys();
  const Vector3d axes[3] = {frame.getCol(0), frame.getCol(1), frame.getCol(2)};
  const Point3d origin = frame.getOrigin();
  const Point3d& p = getLocalCoordinates();
  for (std::size_t i = 0; i < dofs.size(); ++i) out[i] = Point3d();
  // The motions of the part and of each part it hangs on, in that order,
  // read where each part keeps them (no copy).
  for (const SimpleBodyPart* holder = &part; holder; holder = holder->getHoldingPart()) {
    for (const SimpleBodyPart::RigidMotion& motion : holder->getOwnRigidMotions()) {
      if (motion.dof < dofs.front() || dofs.back() < motion.dof) continue;
      auto it = std::lower_bound(dofs.begin(), dofs.end(), motion.dof);
      if (it == dofs.end() || !(*it == motion.dof)) continue;
      Vector3d c0, c1, c2, c3;
      if (motion.turn) {
        c0 = motion.axis ^ axes[0];
        c1 = motion.axis ^ axes[1];
        c2 = motion.axis ^ axes[2];
        c3 = motion.axis ^ (origin - motion.origin);
      } else {
        c3 = motion.axis;
      }
      out[it - dofs.begin()] = Point3d(c0.x() * p.x() + c1.x() * p.y() + c2.x() * p.z() + c3.x(),
                                       c0.y() * p.x() + c1.y() * p.y() + c2.y() * p.z() + c3.y(),
                                       c0.z() * p.x() + c1.z() * p.y() + c2.z() * p.z() + c3.z());
    }
  }
}

}  // namespace NSCommonCode
