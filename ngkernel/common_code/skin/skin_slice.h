// One cross-section of the sliced skin: a closed ring of slice points around
// a slice centre, attached to one simple body part.
//
// The points are kept in slice-local coordinates; the slice maps them to
// world coordinates:
//
//   world = T · (ax·sx·p.x, ay·sy·p.y, az·sz·p.z),   T = C · R · S
//
// C is the body part's coordinate system with the centre's world position
// as origin; s the slice's own six scale degrees of freedom (positive and
// negative half of each local axis, chosen by the sign of p); a the effect
// scale factors, products of weights interpolated from joint values; R =
// rotX(alpha) · rotY(beta) · rotZ(gamma) with angles summed from weighted
// joint values; S = diag(1, sy', sz') the automatic stretch that keeps the
// width of a slice tilted about its z (sy') or y (sz') axis.  Blend points
// sit at (1 − f)·p1 + f·p2 with the blend factor f averaged from
// interpolated weights.  Local x is the slice axis; the ring lies in the
// local y-z plane.
//
// Everything is computed lazily: changes of the body part, of a joint that
// acts on the slice or of the slice's own values mark the transformation
// and the derivative matrices stale, and the next query rebuilds them.
// The derivatives are those of the positions above, term by term.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/body_object.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class Joint;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {

class SkinSliceCenter;
class SkinSlicePoint;
class SlicedSkin;

class SkinSlice : public NSModelFoundation::BodyObject,
                  public NSModelFoundation::ChangeListener,
                  public NSModelFoundation::Modifiable {
 public:
  using ChangeSender = NSModelFoundation::ChangeSender;
  using Change = NSModelFoundation::Change;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using DOFMatrixMap = NSModelFoundation::DOFMatrixMap;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;
  using Joint = NSModelFoundation::Joint;
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;

  // The effect types in index order; their names in model files are
  // "X", "Y", "Z", "PSX", "NSX", "PSY", "NSY", "PSZ", "NSZ", "Blend".
  enum EffectType { X = 0, Y, Z, PSX, NSX, PSY, NSY, PSZ, NSZ, Blend, kNumEffectTypes };
  static const char* effectTypeName(int type);

  // One joint degree of freedom acting on the slice.  Rotation records use
  // weightMin as their weight; the others interpolate between weightMin (at
  // and below minAt) and weightMax (above maxAt).
  struct EffectDOF {
    Joint* joint = nullptr;
    DegreeOfFreedom dof;
    double weightMax = 0;
    double weightMin = 0;
    double minAt = 0;
    double maxAt = 0;

    // The interpolated weight at the DOF's current value.  For minAt =
    // maxAt a step: weightMin up to and including minAt, weightMax above.
    double interp() const;
    // Its slope: 0 outside [minAt, maxAt] and for an empty range, half the
    // slope at the two ends (the mean of the one-sided slopes).
    double interpSlope() const;
  };
  using EffectList = std::vector<EffectDOF>;

  // The largest rotation about y or z that the automatic stretch accepts.
  static constexpr double kMaxAutoScaleAngle = 1.562;

  // From the "SkinSlice" node (see save); prefix: the names are qualified
  // with it.  SlicedSkinException 12 for malformed data; nothing is left
  // behind.
  SkinSlice(const IModelNode& node, const std::string& prefix);
  ~SkinSlice() override;

  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SkinSlice"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy for the manikin being copied: the sliced skin, body part and
  // joints of the same names in the registry's current scope.
  // ModelBaseException 56 without such a skin, SlicedSkinException 2
  // without such a body part, joint or joint DOF.
  SkinSlice* clone() const override;

  // Child "SkinSlice": "BodyObject" and "Modifiable" as base-class nodes,
  // "BodyPart", "SkipEffects" = 1 when on, the centre, "EffectingDOFs" and
  // every point in ring order.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Re-reads values in place: base parts, centre, "SkipEffects", the points
  // the skin knows by name, and the effect records (installed only when
  // all of them read).  No point is created or removed.
  void restore(const IModelNode& node) override;
  void saveEffectDOFs(OModelNode& node) const;

  // Marks everything stale, whatever the message.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;

  // Scale degrees of freedom 0 to 5; SlicedSkinException 11 for another
  // index or lower > upper.
  void setLimits(int index, double lower, double upper) override;
  void setCurrentValue(int index, double value) override;

  SimpleBodyPart* getBodyPart() { return body_part_; }
  const SimpleBodyPart* getBodyPart() const { return body_part_; }
  SlicedSkin* getSlicedSkin() const { return sliced_skin_; }
  void setSlicedSkin(SlicedSkin* skin) { sliced_skin_ = skin; }
  SkinSliceCenter& getCenter() const { return *center_; }
  const std::vector<SkinSlicePoint*>& getPoints() const { return points_; }
  int getNumOfSkinPoints() const { return static_cast<int>(points_.size()); }

  // The scales of the half-axes that contain p (zero counts as positive).
  void getScaleFactors(const Point3d& p, double& sx, double& sy, double& sz) const;
  // The effect scale factors of those half-axes; 1 without scale effects.
  void getEffectScaleFactors(const Point3d& p, double& ax, double& ay, double& az) const;

  Point3d localToWorld(const Point3d& p) const;
  // The world position of (1 − f)·p1 + f·p2.
  Point3d blendToWorld(const Point3d& p1, const Point3d& p2) const;
  // C · (sx·p.x, sy·p.y, sz·p.z), each zero scale taken as 1.
  Point3d localToWorldRigid(const Point3d& p) const;
  // The inverse of localToWorldRigid (rigid) or of localToWorld; a zero
  // divisor counts as 1.  std::runtime_error for a singular frame.
  Point3d worldToLocal(const Point3d& w, bool rigid) const;

  // Posture (1) or anthropometric (2) degrees of freedom that move points
  // of the slice; SlicedSkinException 11 for another type.
  const DOFSet& getInfluencingDOFs(DegreeOfFreedom::Type type) const;
  // Those of them that move the local point p.
  DOFSet collectInflDOFs(DegreeOfFreedom::Type type, const Point3d& p) const;

  // Derivatives of localToWorld(p), blendToWorld(p1, p2) and
  // localToWorldRigid(p): one entry per degree of freedom of `dofs`.
  DOFPointMap getDerivatives(const Point3d& p, const DOFSet& dofs) const;
  // The same derivatives densely (DerivablePoint::getDenseDerivatives): the
  // same numbers, without a map where no degree of freedom of `set` scales
  // the part.
  void getDenseDerivatives(const Point3d& p, const std::vector<DegreeOfFreedom>& dofs,
                           const DOFSet& set, Point3d* out) const;
  DOFPointMap getBlendDerivatives(const Point3d& p1, const Point3d& p2, const DOFSet& dofs) const;
  DOFPointMap getRigidDerivatives(const Point3d& p, const DOFSet& dofs) const;
  // The derivative of the frame T by `dof` (rows 0 to 2; row 3 zero),
  // rebuilt when `dofs` is not covered by the cached set.
  Matrix4d getFrameDerivative(const DegreeOfFreedom& dof, const DOFSet& dofs) const;
  // The DOF set of the cached derivative matrices (for tests).
  const DOFSet& getDerivativeDOFs() const { return derivative_dofs_; }

  void setSkipEffects(bool skip);
  bool getSkipEffects() const { return skip_effects_; }
  double getBlendFactor() const;
  // The effect value of a type (angles for X, Y, Z; factors for the scale
  // types), after bringing the transformation up to date.
  double getEffectValue(int type) const;
  const EffectList& getEffectDOFs(int type) const;

  void invalidatePoints();
  void addPoint(SkinSlicePoint* point);
  // SlicedSkinException 2 for a point the slice does not hold.
  void removePoint(SkinSlicePoint* point);

  // False (and the weights copied) when the type's list has a record of the
  // same DOF already.
  bool addEffectDOF(const EffectDOF& record, int type);
  const EffectDOF* findEffectDOF(const DegreeOfFreedom* dof, int type) const;
  static const DegreeOfFreedom* findJointDOF(const Joint* joint, const std::string& name);

  // Mesh fitting: shrink to a tenth, move points onto the skin's first
  // triangle mesh (texture coordinates into `texture`), rescale the local
  // coordinates to unit size.  The two scaling steps refuse (return false
  // and change nothing) where a scale limit would clamp a value.
  bool divideScalesByTen();
  void adaptToMesh(std::map<std::string, Point2d>& texture);
  bool normalizePoints();

 private:
  friend class SkinSliceCenter;
  SkinSlice(const SkinSlice& other);
  SkinSlice& operator=(const SkinSlice&) = delete;

  void readEffectDOFs(const IModelNode& node, EffectList (&lists)[kNumEffectTypes],
                      bool auto_scale[3]) const;
  void installEffectDOFs(EffectList (&lists)[kNumEffectTypes], const bool auto_scale[3]);
  void unregisterFromJoints();
  void checkIndex(int index) const;
  void markStale();
  void updateTransformation() const;
  Matrix3x4 frame() const;
  void calcDerivativeMatrices(const DOFSet& dofs) const;
  // getDerivatives for a set without a degree of freedom that scales the
  // body part or a part above it: from the posture matrices.
  DOFPointMap getPostureDerivatives(const Point3d& p, const DOFSet& dofs) const;
  // The derivative matrices of the transformation by the posture degrees of
  // freedom that move it (on the part's way to the root, or acting through
  // an effect angle), computed from the parts' cached axes and origins with
  // the same operations as calcDerivativeMatrices; every other posture
  // degree of freedom has a zero derivative.
  void calcPostureMatrices() const;
  // Adds to the entries of `result` the terms of the scales at the point p:
  // the slice's own scale and the interpolated effect factor of each
  // half-axis that holds p.
  void addScaleTerms(const Point3d& p, DOFPointMap& result) const;
  // The same terms through `find` (DegreeOfFreedom to Point3d*, null when
  // not asked for).
  template <class Find>
  void addScaleTermsThrough(const Point3d& p, const Find& find) const;
  void destroyContents();

  mutable bool trafo_valid_ = false;
  SlicedSkin* sliced_skin_ = nullptr;
  SimpleBodyPart* body_part_ = nullptr;
  mutable Matrix3x4 trafo_;
  mutable Matrix3x4 frame_;
  mutable Matrix3d rotation_;
  mutable Matrix3d stretch_;
  mutable DOFMatrixMap derivative_matrices_;
  mutable DOFSet derivative_dofs_;
  mutable bool derivatives_valid_ = false;
  // In the order they are made (room kept from one posture to the next);
  // valid until the transformation is rebuilt.  posture_order_ holds their
  // indices by degree of freedom, found for the sequence of degrees of
  // freedom in posture_order_dofs_ (a posture changes the numbers, not the
  // sequence).
  mutable std::vector<std::pair<DegreeOfFreedom, Matrix4d>> posture_matrices_;
  mutable bool posture_matrices_valid_ = false;
  mutable std::vector<DegreeOfFreedom> posture_order_dofs_;
  mutable std::vector<unsigned> posture_order_;
  mutable double blend_factor_ = 0;
  SkinSliceCenter* center_ = nullptr;
  std::vector<SkinSlicePoint*> points_;
  EffectList effects_[kNumEffectTypes];
  mutable double effect_values_[kNumEffectTypes] = {};
  // Slopes of the clamped angles beta and gamma by their raw sums (1 inside
  // the clamp, 1/2 on its bound, 0 beyond).
  mutable double beta_slope_ = 1;
  mutable double gamma_slope_ = 1;
  bool auto_scale_[3] = {true, true, true};
  bool has_scale_effects_ = false;
  bool skip_effects_ = false;
  mutable bool anthro_dofs_cached_ = false;
  mutable bool posture_dofs_cached_ = false;
  mutable DOFSet posture_dofs_;
  mutable DOFSet anthro_dofs_;
  mutable bool points_invalidated_ = false;
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SKIN_SLICE_H
