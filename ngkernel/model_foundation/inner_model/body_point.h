// A named point fixed to one simple body part.  Skeleton points and joints,
// reference points, skin points, centres of gravity and H-points derive from
// it.  The local position is given in the parent part's (scaled) coordinate
// system; derived classes compute and cache the world position.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_POINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_POINT_H

#include <memory>
#include <string>

#include "base/vector.h"
#include "ngkernel/model_foundation/inner_model/body_object.h"
#include "ngkernel/model_foundation/inner_model/derivable_point.h"

namespace NSModelFoundation {

class SimpleBodyPart;

class BodyPoint : public BodyObject, public DerivablePoint {
 public:
  // "The object has moved" and "The activation status has changed".
  static const ChangeId kObjectMoved;
  static const ChangeId kActivationChanged;

  // Activity values.
  static constexpr int kActive = 0;
  static constexpr int kInactive = 1;

  // Removes the point from its parent's points; an active point announces
  // kActivationChanged.
  ~BodyPoint() override;

  BodyPoint* clone() const override = 0;

  // The normal at the point; zero here.
  virtual Vector3d getNormal() const;
  // Derivatives of the normal; every degree of freedom maps to zero here.
  virtual DOFPointMap getNormalDerivatives(const DOFSet& dofs) const;
  // Marks the cached world position invalid and sends kObjectMoved, once.
  virtual void invalidateCoords();
  virtual void setCoordsValid();

  // Class node "BodyPoint": "BodyObject" as base node, "x", "y", "z",
  // "Parent" and, for an active point, "Activity" = "active".  Pure, with a
  // body that the derived classes call for their BodyPoint part.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Reads the "BodyPoint" node back; neither the valid flag nor a message.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return getClassName(); }
  static std::string getClassName() { return "BodyPoint"; }

  SimpleBodyPart& getParent() { return *parent_; }
  const SimpleBodyPart& getParent() const { return *parent_; }
  // Null for a point whose parent was not found.
  SimpleBodyPart* getParentPtr() const { return parent_; }

  int getActivity() const { return activity_; }
  // Stores the activity; a different value sends kActivationChanged.
  void setActivity(int activity);

  const Point3d& getLocalCoordinates() const { return local_; }
  // Moves the point on its part and invalidates its world position.
  void setLocalCoordinates(const Point3d& local);

 protected:
  // Parent set, positions zero, coordinates invalid, inactive.
  BodyPoint(SimpleBodyPart& parent, const std::string& name, const std::string& prefix);
  // From the "BodyPoint" node of the point.
  BodyPoint(const IModelNode& node, const std::string& prefix);
  // The parent is the part the registry finds under the source parent's
  // name.
  BodyPoint(const BodyPoint& other);

  bool coordsValid() const { return coords_valid_; }
  const Point3d& cachedWorldCoordinates() const { return world_; }
  // Stores the computed world position and marks it valid.
  void cacheWorldCoordinates(const Point3d& world) const {
    world_ = world;
    coords_valid_ = true;
  }

 private:
  friend class SimpleBodyPart;
  class ParentWatch;
  BodyPoint& operator=(const BodyPoint&) = delete;

  // A point that its parent holds in its list is owned: the parent deletes
  // it before it goes.  A point that only names a part (read on its own
  // from a model file, copied, or removed from its part) watches that part
  // and forgets it when the part is destroyed.
  void adopt(SimpleBodyPart& part);
  void release();
  void linkLoose(SimpleBodyPart* part);

  std::unique_ptr<ParentWatch> watch_;
  bool owned_ = false;

  Point3d local_;
  mutable Point3d world_;
  SimpleBodyPart* parent_ = nullptr;
  mutable bool coords_valid_ = false;
  int activity_ = kInactive;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_POINT_H
