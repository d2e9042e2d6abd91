// The object-interface facades of body points: plain points, joints, tamber
// points, reference points, skin points and centres of gravity.  All are
// non-owning.
#ifndef KORVEL_NGKERNEL_INTERFACE_BODY_POINTS_H
#define KORVEL_NGKERNEL_INTERFACE_BODY_POINTS_H

#include <string>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/common_code/skin/skin.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"

namespace NSKorvel {
namespace NSInterface {

class BodyPart;

// Facade of one body point.  The facades of the kinds of body point can be
// narrowed from an IBodyPoint: the result is valid only when the point is
// of that kind.
class IBodyPoint {
 public:
  enum Activity { ACTIVE = 0, INACTIVE = 1 };

  IBodyPoint(NSModelFoundation::BodyPoint* point, bool undestroyable)
      : body_point_(point, undestroyable) {}
  IBodyPoint(const IBodyPoint&) = default;
  IBodyPoint& operator=(const IBodyPoint&) = default;
  virtual ~IBodyPoint() = default;

  NSModelFoundation::BodyPoint* getObject() const { return body_point_.get(); }
  bool isValid() const { return body_point_.get() != nullptr; }

  // The point's current world coordinates.
  Point3d getWorldCoordinates();
  // The point's normal; (0, 0, 0) for kinds of point that define none.
  Vector3d getNormal();
  const std::string& getName() const;
  // The body part that holds the point.
  BodyPart getParent();
  Activity getActivity() const;
  // Only a real change tells the point's listeners.
  void setActivity(Activity activity);

 private:
  FacadeRef<NSModelFoundation::BodyPoint> body_point_;
};

// Facade of one joint.  The operations on one degree of freedom take its
// index within the joint, 0 to getNumDOFs() - 1; another index gives
// InterfaceException 90083 and reads or changes nothing.
class IJoint : public IBodyPoint {
 public:
  IJoint(NSModelFoundation::Joint* joint, bool undestroyable)
      : IBodyPoint(joint, false), joint_(joint, undestroyable) {}
  // Narrowing: invalid when the point is no Joint.
  explicit IJoint(const IBodyPoint& point)
      : IBodyPoint(point),
        joint_(dynamic_cast<NSModelFoundation::Joint*>(point.getObject()), false) {}
  IJoint(const IJoint&) = default;
  IJoint& operator=(const IJoint&) = default;
  ~IJoint() override = default;

  NSModelFoundation::Joint* getObject() const { return joint_.get(); }
  bool isValid() const { return joint_.get() != nullptr; }

  void setLimits(int index, double lower, double upper);
  void getLimits(int index, double& lower, double& upper) const;
  void setCurrentValue(int index, double value);
  double getCurrentValue(int index) const;
  int getNumDOFs() const;
  const std::string& getDOFName(int index) const;
  // An owning handle over a new copy of the joint's rotation coordinate
  // system; each call gives an independent one.
  ICoordSys getRotationCoordSys();
  Vector3d getTransformationAxis(int index);
  Matrix3d getEntryPermutation();
  Matrix3d getExitPermutation();
  // The body part that begins at this joint.
  BodyPart getSuccessorBodyPart();

 private:
  // The joint, after checking `index`.
  NSModelFoundation::Joint& dof(int index) const;

  FacadeRef<NSModelFoundation::Joint> joint_;
};

class ITamberPoint : public IBodyPoint {
 public:
  ITamberPoint(NSKorvel::TamberPoint* point, bool undestroyable)
      : IBodyPoint(point, false), tamber_point_(point, undestroyable) {}
  ITamberPoint(const ITamberPoint&) = default;
  ITamberPoint& operator=(const ITamberPoint&) = default;
  ~ITamberPoint() override = default;

  NSKorvel::TamberPoint* getObject() const { return tamber_point_.get(); }
  bool isValid() const { return tamber_point_.get() != nullptr; }

 private:
  FacadeRef<NSKorvel::TamberPoint> tamber_point_;
};

class IRefPoint : public IBodyPoint {
 public:
  IRefPoint(NSCommonCode::NSRefPoint::RefPoint* point, bool undestroyable)
      : IBodyPoint(point, false), ref_point_(point, undestroyable) {}
  // Narrowing: invalid when the point is no RefPoint.
  explicit IRefPoint(const IBodyPoint& point)
      : IBodyPoint(point),
        ref_point_(dynamic_cast<NSCommonCode::NSRefPoint::RefPoint*>(point.getObject()), false) {}
  IRefPoint(const IRefPoint&) = default;
  IRefPoint& operator=(const IRefPoint&) = default;
  ~IRefPoint() override = default;

  NSCommonCode::NSRefPoint::RefPoint* getObject() const { return ref_point_.get(); }
  bool isValid() const { return ref_point_.get() != nullptr; }

 private:
  FacadeRef<NSCommonCode::NSRefPoint::RefPoint> ref_point_;
};

class ISkinPoint : public IBodyPoint {
 public:
  ISkinPoint(NSCommonCode::NSSkin::SkinPoint* point, bool undestroyable)
      : IBodyPoint(point, false), skin_point_(point, undestroyable) {}
  // Narrowing: invalid when the point is no SkinPoint.
  explicit ISkinPoint(const IBodyPoint& point)
      : IBodyPoint(point),
        skin_point_(dynamic_cast<NSCommonCode::NSSkin::SkinPoint*>(point.getObject()), false) {}
  ISkinPoint(const ISkinPoint&) = default;
  ISkinPoint& operator=(const ISkinPoint&) = default;
  ~ISkinPoint() override = default;

  NSCommonCode::NSSkin::SkinPoint* getObject() const { return skin_point_.get(); }
  bool isValid() const { return skin_point_.get() != nullptr; }

 private:
  FacadeRef<NSCommonCode::NSSkin::SkinPoint> skin_point_;
};

class ICenterOfGravity : public IBodyPoint {
 public:
  ICenterOfGravity(NSCommonCode::CenterOfGravity* cog, bool undestroyable)
      : IBodyPoint(cog, false), cog_(cog, undestroyable) {}
  // Narrowing: invalid when the point is no CenterOfGravity.
  explicit ICenterOfGravity(const IBodyPoint& point)
      : IBodyPoint(point),
        cog_(dynamic_cast<NSCommonCode::CenterOfGravity*>(point.getObject()), false) {}
  ICenterOfGravity(const ICenterOfGravity&) = default;
  ICenterOfGravity& operator=(const ICenterOfGravity&) = default;
  ~ICenterOfGravity() override = default;

  NSCommonCode::CenterOfGravity* getObject() const { return cog_.get(); }
  bool isValid() const { return cog_.get() != nullptr; }

  // The mass that belongs to the centre of gravity.
  double getMass() const;

 private:
  FacadeRef<NSCommonCode::CenterOfGravity> cog_;
};

class IBodyPartCOG : public ICenterOfGravity {
 public:
  IBodyPartCOG(NSCommonCode::BodyPartCOG* cog, bool undestroyable)
      : ICenterOfGravity(cog, false), body_part_cog_(cog, undestroyable) {}
  // Narrowing: invalid when the point is no BodyPartCOG.
  explicit IBodyPartCOG(const IBodyPoint& point)
      : ICenterOfGravity(point),
        body_part_cog_(dynamic_cast<NSCommonCode::BodyPartCOG*>(point.getObject()), false) {}
  IBodyPartCOG(const IBodyPartCOG&) = default;
  IBodyPartCOG& operator=(const IBodyPartCOG&) = default;
  ~IBodyPartCOG() override = default;

  NSCommonCode::BodyPartCOG* getObject() const { return body_part_cog_.get(); }
  bool isValid() const { return body_part_cog_.get() != nullptr; }

 private:
  FacadeRef<NSCommonCode::BodyPartCOG> body_part_cog_;
};

class IMainBodyCOG : public ICenterOfGravity {
 public:
  IMainBodyCOG(NSCommonCode::MainBodyCOG* cog, bool undestroyable)
      : ICenterOfGravity(cog, false), main_body_cog_(cog, undestroyable) {}
  // Narrowing: invalid when the point is no MainBodyCOG.
  explicit IMainBodyCOG(const IBodyPoint& point)
      : ICenterOfGravity(point),
        main_body_cog_(dynamic_cast<NSCommonCode::MainBodyCOG*>(point.getObject()), false) {}
  IMainBodyCOG(const IMainBodyCOG&) = default;
  IMainBodyCOG& operator=(const IMainBodyCOG&) = default;
  ~IMainBodyCOG() override = default;

  NSCommonCode::MainBodyCOG* getObject() const { return main_body_cog_.get(); }
  bool isValid() const { return main_body_cog_.get() != nullptr; }

 private:
  FacadeRef<NSCommonCode::MainBodyCOG> main_body_cog_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_BODY_POINTS_H
