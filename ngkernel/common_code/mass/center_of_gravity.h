// Centres of gravity: body points whose position is a mass-weighted centroid
// and which also know a mass.  Masses and the local position of a
// body-part centre are computed lazily from the body-part volumes in the
// measure posture (a posture read from a file, put on the manikin for the
// computation and taken off again) and cached until the anthropometry
// changes.  Every query leaves the manikin in the posture it had, also when
// it fails.  Created and owned by the centre-of-gravity container; never
// saved, restored or copied.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_CENTER_OF_GRAVITY_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_CENTER_OF_GRAVITY_H

#include <string>

#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {

class CenterOfGravity : public NSModelFoundation::BodyPoint {
 public:
  virtual double getMass() const = 0;
  virtual void invalidateLocalCoords() = 0;

  void invalidateMass() { mass_valid_ = false; }
  // The next mass query assumes that the caller has put the manikin into
  // the measure posture already.
  void setMeasurePostureLoaded() { posture_loaded_ = true; }

  bool isMassValid() const { return mass_valid_; }

  // Centres of gravity are never written.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool full_name) const override;
  // Not supported: MassCalculationException 2.
  void restore(const NSModelFoundation::IModelNode& node) override;
  // Centres of gravity are not copied: null.
  NSModelFoundation::BodyPoint* clone() const override { return nullptr; }

  // Reads the measure posture file `file_name` (directory of the path key
  // "MEASURE_POSTURE_PATH") and applies it to `manikin` by name;
  // MassCalculationException 25 when the file holds no posture.  The
  // caller keeps a posture guard around it.
  static void loadMeasurePosture(NSModelFoundation::BasicManikin& manikin,
                                 const std::string& file_name);

 protected:
  CenterOfGravity(NSModelFoundation::SimpleBodyPart& parent, const std::string& name);

  mutable double mass_ = 0.0;
  mutable bool mass_valid_ = false;
  mutable bool posture_loaded_ = false;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_CENTER_OF_GRAVITY_H
