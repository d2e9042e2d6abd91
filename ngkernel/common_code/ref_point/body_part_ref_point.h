// A reference point fixed in the scaled coordinate system of one simple body
// part: it moves with the part and follows its scaling.  Its local
// coordinates (those of the body-point part) are the point's coordinates in
// that system; the world position is cached until the part reports that its
// coordinate system changed.
//
// Model file: element "BodyPartRefPoint" holding the "RefPoint" part.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_REF_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_REF_POINT_H

#include <string>

#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"

namespace NSCommonCode {
namespace NSRefPoint {

class BodyPartRefPoint : public RefPoint, public NSModelFoundation::ChangeListener {
 public:
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;

  // A new point named `name` on `part` at the world position `world`; the
  // caller owns it (normally handing it to the reference-point container).
  static BodyPartRefPoint* create(SimpleBodyPart& part, const Point3d& world,
                                  const std::string& name);

  // From the "BodyPartRefPoint" element: the "RefPoint" part.
  // RefPointException 2 when its parent body part is not found.
  BodyPartRefPoint(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  ~BodyPartRefPoint() override;

  static std::string getClassName() { return "BodyPartRefPoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy on the part the registry knows under the parent's name.
  BodyPartRefPoint* clone() const override;

  // Moves the point within its body part to `world`.
  void updateConnection(const Point3d& world) override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Not provided: RefPointException 2.
  void restore(const IModelNode& node) override;

  // The scaled coordinate system of the part applied to the local
  // coordinates; cached.
  Point3d getWorldCoordinates() const override;
  // The part's set.  For types other than posture without those of the
  // part's own scale degrees of freedom whose axis coordinate is 0.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  // The part's scaled-frame derivatives applied to the local coordinates.
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;

 private:
  BodyPartRefPoint(SimpleBodyPart& part, const std::string& name, const Point3d& world);
  BodyPartRefPoint(const BodyPartRefPoint& other);

  // The local coordinates of `world` in the scaled frame of `part`.
  void updateLocalCoords(const SimpleBodyPart& part, const Point3d& world);
  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;
  void listenToParent();
};

}  // namespace NSRefPoint
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_REF_POINT_H
