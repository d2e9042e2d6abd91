// A point of the manikin's Tamber point set: a named body point on a simple
// body part that follows the part's anthropometric scaling (its position is
// taken in the part's scaled coordinate system).  It keeps no valid copy of
// its world position: every request computes it anew.  The Tamber point
// container owns the points; a Tamber point is not one of its part's points.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TAMBER_POINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TAMBER_POINT_H

#include <string>

#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSKorvel {

class TamberPoint : public NSModelFoundation::BodyPoint {
 public:
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using DOFSet = NSModelFoundation::DOFSet;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  TamberPoint(NSModelFoundation::SimpleBodyPart& holder, const std::string& name);
  // From the "TamberPoint" element: its base-class node "BodyPoint".  The
  // prefix is not used.
  TamberPoint(const IModelNode& node, const std::string& prefix);

  TamberPoint* clone() const override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "TamberPoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  // The holder's scaled coordinate system applied to the local position.
  ::Point3d getWorldCoordinates() const override;
  // Posture: the holder's set.  Other types: the holder's set without those
  // of its own degrees of freedom that do not move the point (all but the
  // scalings of the axes along which the point lies off the origin).
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  // The holder's scaled coordinate-system derivatives applied to the local
  // position.
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;

 protected:
  TamberPoint(const TamberPoint& other) = default;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_TAMBER_POINT_H
