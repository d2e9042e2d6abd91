// The seat reference point of a manikin: a body point on the pelvis whose
// position is not stored but computed from the manikin's seat definition,
// its body measures and its body mass.  The point follows the pelvis, but the
// turn about the z axis by the pelvis's start-joint angle "GHZ-z" is taken off
// again, so that angle does not move the H-point:
//
//   position = C · Rz(-a) · offset
//
// with C the pelvis coordinate system, a the current "GHZ-z" and offset the
// seat definition's local coordinates for the manikin.  The offset and the
// position are computed on demand and cached until the start joint moves, the
// manikin's anthropometry changes, the seat changes or the point is restored.
//
// Errors: CommonCodeException 3 when the start joint is not a reverse joint
// with "GHZ-z" (or is gone); BasicManikinException 6 when there is no manikin
// to read from, when the manikin is not a KorvelManikin or when it has no
// whole-body centre of gravity "STE-COG"; KorvelException 3 from the seat
// definitions for an unknown seat name.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MISC_H_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_MISC_H_POINT_H

#include <string>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {
class BasicManikin;
class Joint;
}  // namespace NSModelFoundation

namespace NSCommonCode {

class HPoint : public NSModelFoundation::BodyPoint, public NSModelFoundation::ChangeListener {
 public:
  using BasicManikin = NSModelFoundation::BasicManikin;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using DOFSet = NSModelFoundation::DOFSet;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  // A point named `name` on `part` for the seat `seat_name` of `manikin`
  // (which the point listens to for anthropometry changes).
  HPoint(NSModelFoundation::SimpleBodyPart& part, const std::string& name,
         const std::string& seat_name, const std::string& gender, BasicManikin& manikin);
  // From the "HPoint" element: its base-class node "BodyPoint", "SeatName"
  // and "Gender"; the manikin is the one of the open creation scope
  // (BasicManikinException 6 without one).  The prefix is not used.
  HPoint(const IModelNode& node, const std::string& prefix);
  // Stops listening to the start joint and the manikin.
  ~HPoint() override;

  HPoint* clone() const override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "HPoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  const std::string& getSeat() const { return seat_name_; }
  const std::string& getGender() const { return gender_; }
  BasicManikin* getManikin() const { return manikin_; }
  // Stores the seat name and invalidates the position, also for the same
  // name.
  void setSeat(const std::string& seat_name);

  // Computes the position when the cached one is not valid.
  ::Point3d getWorldCoordinates() const override;
  // Posture: the pelvis's posture set without "GHZ-z"; other types: empty.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  // The pelvis's coordinate-system derivatives applied to Rz(-a) · offset,
  // without "GHZ-z" even when it was asked for.
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;

  // Computes the position first (so an unknown seat fails here), then writes
  // "HPoint" with the "BodyPoint" part (always with the full name),
  // "SeatName" and "Gender".
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Reads the "HPoint" element back into this point and takes the manikin of
  // the open creation scope.  The cached position is invalidated (one "The
  // object has moved" when it was valid), since seat, gender, manikin or
  // parent may have changed; the point listens to its new start joint and
  // manikin.
  void restore(const IModelNode& node) override;

  // Every message invalidates the cached position.  A start joint or manikin
  // that announces its destruction is forgotten.
  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

 protected:
  // Copies point, seat, gender and manikin and listens on its own; the copy
  // starts with an invalid position.
  HPoint(const HPoint& other);

 private:
  HPoint& operator=(const HPoint&) = delete;

  // Looks "GHZ-z" up on the start joint (CommonCodeException 3 when the
  // joint is not a reverse joint with it) and registers with the joint and
  // the manikin.
  void connect();
  // Removes every registration with the joint and the manikin.
  void disconnect();
  // Seat offset and cached position from the manikin's data.
  void computePosition() const;
  // The current "GHZ-z" angle.
  double rotationAngle() const;

  NSModelFoundation::Joint* joint_ = nullptr;
  DegreeOfFreedom rotation_dof_;
  mutable ::Point3d offset_;
  std::string seat_name_;
  std::string gender_;
  BasicManikin* manikin_ = nullptr;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MISC_H_POINT_H
