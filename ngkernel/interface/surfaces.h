// The object-interface facades of the manikin's surfaces: skin slices,
// B-spline surfaces and the surface descriptions of body parts.  All are
// non-owning.
#ifndef KORVEL_NGKERNEL_INTERFACE_SURFACES_H
#define KORVEL_NGKERNEL_INTERFACE_SURFACES_H

#include <string>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_if.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSKorvel {
namespace NSInterface {

// Facade of one skin slice.  The operations on one degree of freedom take
// its index within the slice, 0 to getNumDOFs() - 1; another index gives
// InterfaceException 90083 and reads or changes nothing.
class ISkinSlice {
 public:
  ISkinSlice(NSCommonCode::NSSkin::SkinSlice* slice, bool undestroyable)
      : skin_slice_(slice, undestroyable) {}
  ISkinSlice(const ISkinSlice&) = default;
  ISkinSlice& operator=(const ISkinSlice&) = default;
  virtual ~ISkinSlice() = default;

  NSCommonCode::NSSkin::SkinSlice* getObject() const { return skin_slice_.get(); }
  bool isValid() const { return skin_slice_.get() != nullptr; }

  void setCurrentValue(int index, double value);
  double getCurrentValue(int index) const;
  void getLimits(int index, double& lower, double& upper) const;
  int getNumDOFs() const;
  const std::string& getDOFName(int index) const;
  const std::string& getName() const;
  BodyPart getBodyPart();
  long getNumOfSkinPoints() const;
  // Appends the slice's points in its order; returns the new size.
  long getListOfSkinPoints(std::vector<ISkinPoint>& out) const;

 private:
  // The slice, after checking `index`.
  NSCommonCode::NSSkin::SkinSlice& dof(int index) const;

  FacadeRef<NSCommonCode::NSSkin::SkinSlice> skin_slice_;
};

// Facade of a B-spline surface.
class IBSplineSurface {
 public:
  IBSplineSurface(NSModelFoundation::BSplineSurfaceIf* surface, bool undestroyable)
      : surface_(surface, undestroyable) {}
  IBSplineSurface(const IBSplineSurface&) = default;
  IBSplineSurface& operator=(const IBSplineSurface&) = default;
  virtual ~IBSplineSurface() = default;

  NSModelFoundation::BSplineSurfaceIf* getObject() const { return surface_.get(); }
  bool isValid() const { return surface_.get() != nullptr; }

  // The first and last knot in u, then in v.
  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const;
  const std::vector<double>& getUKnots() const;
  const std::vector<double>& getVKnots() const;
  // Degree + 1 in each direction.
  int getUOrder() const;
  int getVOrder() const;
  // A copy of the control-point grid, rows in the surface's order.
  std::vector<std::vector<Point3d>> getCtrlPoints() const;

 protected:
  // Clears this level's object (the deleting operations of derived
  // facades).
  void forget() { surface_.set(nullptr); }

 private:
  FacadeRef<NSModelFoundation::BSplineSurfaceIf> surface_;
};

// Facade of the surface description of a body part.
class IManSurf : public IBSplineSurface {
 public:
  IManSurf(NSModelFoundation::SurfDescr* surface, bool undestroyable)
      : IBSplineSurface(surface, false), man_surf_(surface, undestroyable) {}
  IManSurf(const IManSurf&) = default;
  IManSurf& operator=(const IManSurf&) = default;
  ~IManSurf() override = default;

  NSModelFoundation::SurfDescr* getObject() const { return man_surf_.get(); }
  bool isValid() const { return man_surf_.get() != nullptr; }

  // A non-owning handle of the simple body part the surface belongs to.
  BodyPart getParent();
  const std::string& getName() const;

 protected:
  void forget() {
    man_surf_.set(nullptr);
    IBSplineSurface::forget();
  }

 private:
  FacadeRef<NSModelFoundation::SurfDescr> man_surf_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_SURFACES_H
