// The centre of gravity of one body part, computed from its body-part
// volume.  Its local position is the volume's centroid in the measure
// posture expressed in the body part's own frame, so it follows every later
// movement of the part; derivatives are those of the part's frame applied
// to that local position (the local position itself is recomputed after an
// anthropometry change, not differentiated).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_COG_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_COG_H

#include <string>
#include <vector>

#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {

class BodyPartVolume;

class BodyPartCOG : public CenterOfGravity, public NSModelFoundation::ChangeListener {
 public:
  // On the volume's body part; listens to it for "The coordinate system of
  // a body part has changed".
  BodyPartCOG(NSModelFoundation::BasicManikin& manikin, const BodyPartVolume& volume,
              const std::string& name, const std::string& measure_posture_file);
  ~BodyPartCOG() override;
  BodyPartCOG(const BodyPartCOG&) = delete;
  BodyPartCOG& operator=(const BodyPartCOG&) = delete;

  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  // The volume's mass in the measure posture (cached).
  double getMass() const override;
  void invalidateLocalCoords() override { local_valid_ = false; }

  Point3d getWorldCoordinates() const override;
  // Posture: the part's set.  Others: the part's set without those of its
  // own degrees of freedom that do not scale an axis on which the centre is
  // off the origin.
  NSModelFoundation::DOFSet getInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;
  NSModelFoundation::DOFPointMap getDerivatives(
      const NSModelFoundation::DOFSet& dofs) const override;
  // The same numbers without maps while the part turns rigidly by the
  // degrees of freedom asked: each motion's frame derivative applied to the
  // local position, from the part's cached motions.
  void getDenseDerivatives(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                           const NSModelFoundation::DOFSet& set, Point3d* out) const override;

  const BodyPartVolume& getVolume() const { return volume_; }

 private:
  void setLocalCoordinates() const;

  const BodyPartVolume& volume_;
  mutable bool local_valid_ = false;
  std::string posture_file_;
  NSModelFoundation::BasicManikin& manikin_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_BODY_PART_COG_H
