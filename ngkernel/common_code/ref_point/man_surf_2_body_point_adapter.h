// A body point that moves on a surface description of the manikin under
// the surface parameters u and v, which are the adapter's own posture
// degrees of freedom: a restriction that names a skin surface through the
// adapter lets the posture prediction slide the point over the surface.
// The point is treated as fixed in the scaled frame of the surface's parent
// body part when it is derived by the degrees of freedom that move the part.
// Restrictions make and own adapters; adapters are never saved, restored,
// copied or cached.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_MAN_SURF_2_BODY_POINT_ADAPTER_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_MAN_SURF_2_BODY_POINT_ADAPTER_H

#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class ManSurf2BodyPointAdapter : public NSModelFoundation::BodyPoint,
                                 public NSModelFoundation::Modifiable {
 public:
  // Named surface name + "-Adapter-" + a process-wide number of this class;
  // its degrees of freedom are that name + "-u" and + "-v", posture values
  // over the surface's parameter ranges, at their middles.  The surface
  // must have a parent body part (PosturePredictionException 1 otherwise).
  explicit ManSurf2BodyPointAdapter(NSModelFoundation::SurfDescr& surface);
  ~ManSurf2BodyPointAdapter() override;

  // Puts u and v to the middles of their current limits.
  void setNeutral();
  const NSModelFoundation::SurfDescr& getSurface() const { return *surface_; }

  // The surface point at the current (u, v).
  Point3d getWorldCoordinates() const override;
  // The unit normal Su × Sv at the current (u, v).
  Vector3d getNormal() const override;
  // The normal turned by the parent's scaled-frame derivatives, as if it
  // were fixed in the part; u and v get no entry.
  NSModelFoundation::DOFPointMap getNormalDerivatives(
      const NSModelFoundation::DOFSet& dofs) const override;
  // The surface's degrees of freedom plus u and v, whatever the type.
  NSModelFoundation::DOFSet getInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;
  // The parent's scaled-frame derivatives applied to the point's position
  // in that frame; Su for u and Sv for v when asked for.
  NSModelFoundation::DOFPointMap getDerivatives(
      const NSModelFoundation::DOFSet& dofs) const override;

  // The adapter has no cached coordinates and is never stored or copied:
  // these throw PosturePredictionException 2.
  void invalidateCoords() override;
  ManSurf2BodyPointAdapter* clone() const override;
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool full_name) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The number the next adapter of this class gets.
  static int getIntId() { return next_id_; }

 private:
  ManSurf2BodyPointAdapter(const ManSurf2BodyPointAdapter&) = delete;
  ManSurf2BodyPointAdapter& operator=(const ManSurf2BodyPointAdapter&) = delete;

  NSModelFoundation::SurfDescr* surface_;
  inline static int next_id_ = 0;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_MAN_SURF_2_BODY_POINT_ADAPTER_H
