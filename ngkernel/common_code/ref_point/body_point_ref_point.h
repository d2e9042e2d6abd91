// A reference point that coincides with an existing body point of the
// manikin (a joint, a skin point and so on).  It answers with the body
// point's position, degrees of freedom and derivatives, and leaves its
// manikin's reference-point container when the body point is destroyed.
// Once the body point is gone the reference point keeps its last name and
// reports (0, 0, 0), no degrees of freedom and no derivatives.
//
// Model file: element "BodyPointRefPoint" holding the "RefPoint" part, with
// the attribute "BodyPoint" (the body point's name).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_POINT_REF_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_POINT_REF_POINT_H

#include <string>

#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"

namespace NSKorvel {
class KorvelManikin;
}  // namespace NSKorvel

namespace NSCommonCode {
namespace NSRefPoint {

class BodyPointRefPoint : public RefPoint, public NSModelFoundation::ChangeListener {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;

  // A new point named `name` on `point`, kept in the reference-point
  // container of `manikin`; the caller owns it until it hands it there.
  static BodyPointRefPoint* create(BodyPoint& point, const std::string& name,
                                   NSKorvel::KorvelManikin& manikin);

  // From the "BodyPointRefPoint" element: the "RefPoint" part, the manikin
  // (the first one the registry knows; may be none) and the body point
  // named in "BodyPoint" (RefPointException 2 when it is not found).
  BodyPointRefPoint(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  ~BodyPointRefPoint() override;

  static std::string getClassName() { return "BodyPointRefPoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy on the body point of the same name that the registry knows now
  // (that of a manikin being copied), else on the same body point.
  BodyPointRefPoint* clone() const override;

  // Does nothing: the point always follows its body point.
  void updateConnection(const Point3d& world) override;

  // Writes the body point's current name, or the kept one when it is gone.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Not provided: RefPointException 2.
  void restore(const IModelNode& node) override;

  Point3d getWorldCoordinates() const override;
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;

  // The body point; null once it is gone.
  const BodyPoint* getBodyPoint() const { return body_point_; }
  // The name the body point had when the reference point was bound to it.
  const std::string& getBodyPointName() const { return body_point_name_; }
  // The manikin whose container holds the point; null for a point read
  // where the registry knew no system manikin.
  NSKorvel::KorvelManikin* getManikin() const { return manikin_; }
  // Gives a point read without manikin the manikin whose container holds
  // it; a point that has one keeps it.
  void setManikinIfMissing(NSKorvel::KorvelManikin& manikin);

 private:
  BodyPointRefPoint(BodyPoint& point, const std::string& name, NSKorvel::KorvelManikin& manikin);
  BodyPointRefPoint(const BodyPointRefPoint& other);

  // "The object is about to be destroyed" from the body point: the point
  // forgets it and, when its manikin's container holds it, leaves the
  // container and deletes itself.
  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;
  void listenToBodyPoint();

  BodyPoint* body_point_ = nullptr;
  NSKorvel::KorvelManikin* manikin_ = nullptr;
  std::string body_point_name_;
};

}  // namespace NSRefPoint
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_POINT_REF_POINT_H
