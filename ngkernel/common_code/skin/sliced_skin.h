// The manikin's skin as the kernel models it: an attached object that owns
// the skin slices with their points and carries what is derived from them
// (point, line and triangle render ids, texture coordinates, the skin's
// surface descriptions, explicit symmetry pairs and the symmetry
// information through which the manikin mirrors skin points and scale
// degrees of freedom).  Its degrees of freedom are those of its slices.
//
// Model file ("SlicedSkin"): base part "Skin", one member "SkinSlice" per
// slice, "Lines" ("Line": "Vertex1", "Vertex2", "Parent", "MaterialIndex"),
// "Triangles" ("Triangle": the same with "Vertex3" and "TexIndex1..3"),
// "TextureCoords" ("Coord": "X", "Y") when there are any, "ExplicitSymmetry"
// ("SymInfo": "Item1", "Item2"; every pair written in both directions) and
// "Surfaces".  Reading also accepts "SliceLines" ("SliceLine": "Slice", the
// optional "closed"), written back as ordinary lines.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_H

#include <list>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/skin/skin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/object_name_mapper.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/symmetry_info.h"

namespace NSModelFoundation {
class BPBasedLineRenderId;
class BPBasedTriangleRenderId;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {

class SkinSlice;
class SkinSlicePoint;

class SlicedSkin : public Skin {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using SurfDescr = NSModelFoundation::SurfDescr;
  using Slices = std::vector<SkinSlice*>;
  using SkinPoints = std::vector<SkinSlicePoint*>;
  using SurfDescrs = std::vector<SurfDescr*>;

  class SkinSymInfo;
  class DegreeOfFreedomIterator;
  class DegreeOfFreedomConstIterator;

  // From the "SlicedSkin" node; the skin enters its manikin (the registry's
  // current one).  Reading errors leave nothing behind.
  SlicedSkin(const IModelNode& node, const std::string& prefix);
  ~SlicedSkin() override;
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SlicedSkin"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy for the manikin being copied (the registry's current manikin):
  // slices, points, render ids, texture coordinates and symmetry.
  SlicedSkin* clone() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Re-reads the slices' own data in place; nothing else changes.
  void restore(const IModelNode& node) override;

  SkinSlice* findSlice(const std::string& name) const;
  SkinSlicePoint* findSkinPoint(const std::string& name) const;
  // The point nearest to `world` (the first of equally near ones), only
  // among points on a body part named like `part` when it is given; null
  // when there is none.
  SkinSlicePoint* findBestMatchingSkinPoint(const Point3d& world, const SimpleBodyPart* part) const;

  // A new sliced-skin reference point at `position` (the kind "Stiff" makes
  // a stiff slice point); see SlicedSkinRefPoint::create.
  RefPoint* createReferencePoint(const Point3d& position, const std::string& name,
                                 const std::string& kind, SimpleBodyPart* part,
                                 const std::string& prefix) override;

  // What adaptSlicesToMesh could not do: slices whose shrinking a scale
  // limit would clamp are not fitted; slices whose normalisation a limit
  // would clamp keep their fitted, unnormalised local coordinates (same
  // world positions).
  struct MeshFitReport {
    std::vector<std::string> not_fitted;
    std::vector<std::string> not_normalised;
  };
  // Fits every slice not named in `excluded` to the skin's first triangle
  // mesh; the texture coordinates of the hits go into `texture` under the
  // points' names.
  MeshFitReport adaptSlicesToMesh(const std::list<std::string>& excluded,
                                  std::map<std::string, Point2d>& texture);
  void setSkipEffects(bool skip);

  // Called by the destructors of points and slices; a null argument does
  // nothing, one the skin does not hold throws SlicedSkinException 2.
  void removeSkinPoint(SkinSlicePoint* point);
  void removeSlice(SkinSlice* slice);

  const Slices& getSlices() const { return slices_; }
  const SkinPoints& getSkinPoints() const { return skin_points_; }
  const SurfDescrs& getSurfDescrs() const { return surf_descrs_; }
  const std::vector<Point2d>& getTextureCoords() const { return texture_coords_; }
  const std::map<std::string, std::string>& getExplicitSymmetry() const {
    return explicit_symmetry_;
  }
  const std::vector<NSModelFoundation::BPBasedLineRenderId*>& getLines() const { return lines_; }
  const std::vector<NSModelFoundation::BPBasedTriangleRenderId*>& getTriangles() const {
    return triangles_;
  }

  ConstIteratorImp<BodyPoint>* beginBodyPoint() const override;
  IteratorImp<BodyPoint>* beginBodyPoint() override;
  ConstIteratorImp<BodyPoint>* endBodyPoint() const override;
  IteratorImp<BodyPoint>* endBodyPoint() override;
  ConstIteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* beginDegreeOfFreedom() override;
  ConstIteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() const override;
  IteratorImp<DegreeOfFreedom>* endDegreeOfFreedom() override;
  ConstIteratorImp<SurfDescr>* beginSurfDescr() const override;
  IteratorImp<SurfDescr>* beginSurfDescr() override;
  ConstIteratorImp<SurfDescr>* endSurfDescr() const override;
  IteratorImp<SurfDescr>* endSurfDescr() override;

 private:
  SlicedSkin(const SlicedSkin& other);
  SlicedSkin& operator=(const SlicedSkin&) = delete;

  void enterSlice(SkinSlice* slice);
  void initPointRenderInfo();
  void initRenderInfo(const IModelNode& node);
  void readSymInfo(const IModelNode& node);
  void initSymmetryInfo();
  void initSurfDescrs(const IModelNode& node);
  // Builds the copy's surfaces from the elements the source's surfaces
  // write, with this skin's manikin resolving their names.
  void copySurfDescrs(const SlicedSkin& other);
  void destroyContents();

  Slices slices_;
  SkinPoints skin_points_;
  std::map<std::string, SkinSlice*> slices_by_name_;
  std::map<std::string, SkinSlicePoint*> skin_points_by_name_;
  SurfDescrs surf_descrs_;
  std::vector<NSModelFoundation::BPBasedLineRenderId*> lines_;
  std::vector<NSModelFoundation::BPBasedTriangleRenderId*> triangles_;
  std::vector<Point2d> texture_coords_;
  std::map<std::string, std::string> explicit_symmetry_;
  NSModelFoundation::ObjectNameMapper name_mapper_;
};

// The mirror item of a skin point or scale degree of freedom: explicit
// pairs first, else the naming rules (side letters, "posZ"/"negZ", mirrored
// body parts, ring numbering).
class SlicedSkin::SkinSymInfo : public NSModelFoundation::SymmetryInfo<DegreeOfFreedom>,
                                public NSModelFoundation::SymmetryInfo<BodyPoint> {
 public:
  explicit SkinSymInfo(const SlicedSkin& skin) : skin_(&skin) {}

  DegreeOfFreedom* findSymmetricItem(DegreeOfFreedom& dof) const override;
  const DegreeOfFreedom* findSymmetricItem(const DegreeOfFreedom& dof) const override;
  bool isRangeInvertedForSymmetricItem(const DegreeOfFreedom&) const override { return false; }
  BodyPoint* findSymmetricItem(BodyPoint& point) const override;
  const BodyPoint* findSymmetricItem(const BodyPoint& point) const override;
  // Copying is not provided: the not-implemented notice and null.
  SkinSymInfo* clone() const override;

  // The mirrored names by the rules alone ("" for none); for tests.
  std::string symmetricDOFName(const std::string& name) const;
  std::string symmetricPointName(const BodyPoint& point) const;

 private:
  const SlicedSkin* skin_;
};

}  // namespace NSSkin
}  // namespace NSCommonCode

namespace NSModelFoundation {
// The sliced skin of that name in the registry's scopes (any sliced skin for
// an empty name); ModelBaseException 56 when there is none.
template <>
NSCommonCode::NSSkin::SlicedSkin* SaveRestoreRegistry::findEntity<NSCommonCode::NSSkin::SlicedSkin>(
    const std::string& name) const;
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_H
