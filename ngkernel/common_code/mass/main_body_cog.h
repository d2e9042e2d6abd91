// The centre of gravity of the whole body: the mass-weighted mean of every
// body-part centre of the manikin (found through the manikin's iteration
// over BodyPartCOG).  Its mass is the sum of the body-part masses, computed
// with one reading of the measure posture for all parts.
//
// A whole-body mass of 0 leaves position and derivatives undefined: they
// raise MassCalculationException 31 instead of dividing by it.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_MAIN_BODY_COG_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_MAIN_BODY_COG_H

#include <string>
#include <vector>

#include "ngkernel/common_code/mass/center_of_gravity.h"

namespace NSCommonCode {

class BodyPartCOG;

class MainBodyCOG : public CenterOfGravity {
 public:
  MainBodyCOG(NSModelFoundation::BasicManikin& manikin, NSModelFoundation::SimpleBodyPart& root,
              const std::string& name, const std::string& measure_posture_file);

  double getMass() const override;
  void invalidateLocalCoords() override {}

  // Always recomputed from the body-part centres.
  Point3d getWorldCoordinates() const override;
  // The union of the body-part centres' sets.
  NSModelFoundation::DOFSet getInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;
  NSModelFoundation::DOFPointMap getDerivatives(
      const NSModelFoundation::DOFSet& dofs) const override;
  // The same sums over the body-part centres' dense derivatives.
  void getDenseDerivatives(const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                           const NSModelFoundation::DOFSet& set, Point3d* out) const override;

 private:
  // The whole-body mass; error 31 when it is 0.
  double getDivisor() const;
  // The manikin's body-part centres in its iteration order, gathered again
  // when what the manikin holds has changed since (a posture solve asks
  // for the position and derivatives many times over the same body, and
  // the manikin's iteration looks at every one of its body points).
  const std::vector<const BodyPartCOG*>& parts() const;

  NSModelFoundation::BasicManikin& manikin_;
  std::string posture_file_;
  // Scratch of getDenseDerivatives, kept to spare an allocation per call.
  mutable std::vector<Point3d> sums_;
  mutable std::vector<Point3d> part_;
  mutable std::vector<const BodyPartCOG*> parts_;
  mutable unsigned long parts_generation_ = 0;
  mutable bool parts_valid_ = false;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_MAIN_BODY_COG_H
