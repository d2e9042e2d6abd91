// The points of a skin slice and its centre.  A slice point keeps its
// position in slice-local coordinates and asks its slice for everything
// geometric: a simple point has one local position, a blend point two,
// between which the slice's blend factor interpolates.  The centre is fixed
// in the slice's body part (in the part's scaled frame) and is the origin
// of the slice frame.
//
// Point names are prefix_station_index (the prefix without "_"): the slice
// orders its ring by the last number.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_POINT_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_POINT_H

#include <string>

#include "ngkernel/common_code/skin/skin.h"

namespace NSCommonCode {
namespace NSSkin {

class SkinSlice;

class SkinSlicePoint : public SkinPoint {
 public:
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;

  // Leaves its slice and its sliced skin.
  ~SkinSlicePoint() override;

  SkinSlicePoint* clone() const override = 0;

  // Child "SkinSlicePoint" with the skin-point part as base class node.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return "SkinSlicePoint"; }

  // The world position minus the centre's (not normalised).
  Vector3d getNormal() const override;
  DOFPointMap getNormalDerivatives(const DOFSet& dofs) const override;

  virtual void setLocalCoords(const Point3d& p) = 0;

  // The slice; SlicedSkinException 2 while the point has none.
  SkinSlice& getSlice() const;
  SkinSlice* getSlicePtr() const { return slice_; }
  void setSlice(SkinSlice* slice) { slice_ = slice; }

 protected:
  explicit SkinSlicePoint(const IModelNode& node, const std::string& prefix)
      : SkinPoint(node.getBaseClassNode("SkinPoint"), prefix) {}
  // The copy has no slice until its slice sets it.
  SkinSlicePoint(const SkinSlicePoint& other) : SkinPoint(other) {}

 private:
  SkinSlice* slice_ = nullptr;
};

class SimpleSkinSlicePoint : public SkinSlicePoint {
 public:
  SimpleSkinSlicePoint(const IModelNode& node, const std::string& prefix);
  SimpleSkinSlicePoint* clone() const override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SimpleSkinSlicePoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  Point3d getWorldCoordinates() const override;
  // The slice's degrees of freedom that move this point (of the scale
  // degrees of freedom only those of its half-axes).
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  void getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           Point3d* out) const override;
  // The radial direction in the slice plane: the world position of
  // (0, y, z) minus the centre's.
  Vector3d getNormal() const override;
  DOFPointMap getNormalDerivatives(const DOFSet& dofs) const override;
  void setLocalCoords(const Point3d& p) override;

 protected:
  SimpleSkinSlicePoint(const SimpleSkinSlicePoint& other) = default;
};

class BlendSkinSlicePoint : public SkinSlicePoint {
 public:
  BlendSkinSlicePoint(const IModelNode& node, const std::string& prefix);
  BlendSkinSlicePoint* clone() const override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "BlendSkinSlicePoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // The slice-point part, then "x1", "y1", "z1", "x2", "y2", "z2".
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  Point3d getWorldCoordinates() const override;
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  // Both local positions become p: the point no longer blends.
  void setLocalCoords(const Point3d& p) override;
  void setBlendPoints(const Point3d& p1, const Point3d& p2);
  const Point3d& getP1() const { return p1_; }
  const Point3d& getP2() const { return p2_; }

 protected:
  BlendSkinSlicePoint(const BlendSkinSlicePoint& other) = default;

 private:
  void readBlendPoints(const IModelNode& node);

  Point3d p1_;
  Point3d p2_;
};

class SkinSliceCenter : public NSModelFoundation::BodyPoint {
 public:
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  SkinSliceCenter(const IModelNode& node, const std::string& prefix);
  SkinSliceCenter* clone() const override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SkinSliceCenter"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  // The body part's scaled frame applied to the local coordinates.
  Point3d getWorldCoordinates() const override;
  // The body part's set; for anthropometry without the part's own scale
  // degrees of freedom of the axes along which the centre lies at 0.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  // The x axis of the body part.
  Vector3d getNormal() const override;
  DOFPointMap getNormalDerivatives(const DOFSet& dofs) const override;

  void setLocalCoords(const Point3d& p) { setLocalCoordinates(p); }
  const Point3d& getPoint() const { return getLocalCoordinates(); }
  void setSlice(SkinSlice* slice) { slice_ = slice; }
  SkinSlice* getSlice() const { return slice_; }

 protected:
  SkinSliceCenter(const SkinSliceCenter& other) : BodyPoint(other) {}

 private:
  // The body part; SlicedSkinException 2 when the centre has none.
  const NSModelFoundation::SimpleBodyPart& part() const;

  SkinSlice* slice_ = nullptr;
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_POINT_H
