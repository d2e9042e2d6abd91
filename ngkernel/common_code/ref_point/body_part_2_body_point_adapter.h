// A body point that slides along the axis of a simple body part, from the
// part's start joint (lambda = 0) to its end point (lambda = 1).  Lambda is
// the adapter's own posture degree of freedom, so a restriction that names
// a body part through the adapter lets the posture prediction move the point
// along the part.  Restrictions make and own adapters; adapters are never
// saved, restored, copied or cached.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_2_BODY_POINT_ADAPTER_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_2_BODY_POINT_ADAPTER_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class BodyPart2BodyPointAdapter : public NSModelFoundation::BodyPoint,
                                  public NSModelFoundation::Modifiable {
 public:
  // Named part name + "-Adapter-" + a process-wide number; its degree of
  // freedom is that name + "-lambda", a posture value in [0, 1] at 0.5.
  // The part must have a start joint and an end point (PosturePrediction-
  // Exception 1 otherwise).
  explicit BodyPart2BodyPointAdapter(NSModelFoundation::SimpleBodyPart& part);
  ~BodyPart2BodyPointAdapter() override;

  // The point at parameter t: the start joint for t <= 0, the end point for
  // t >= 1, the straight line between them otherwise.
  Point3d eval(double t) const;
  // The derivative of eval by t: end point minus start joint, for every t.
  Point3d evalDer(double t) const;
  // Puts lambda to 0.5.
  void setNeutral();
  const NSModelFoundation::SimpleBodyPart& getBodyPart() const { return *part_; }

  Point3d getWorldCoordinates() const override;
  // The end point's set for `type` plus lambda, whatever the type.
  NSModelFoundation::DOFSet getInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;
  // The interpolated derivatives of start joint and end point; the entry of
  // lambda (when asked for) is end point minus start joint.
  NSModelFoundation::DOFPointMap getDerivatives(
      const NSModelFoundation::DOFSet& dofs) const override;

  // The adapter has no cached coordinates and is never stored or copied:
  // these throw PosturePredictionException 2.
  void invalidateCoords() override;
  BodyPart2BodyPointAdapter* clone() const override;
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool full_name) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The number the next adapter gets.
  static int getIntId() { return next_id_; }

 private:
  BodyPart2BodyPointAdapter(const BodyPart2BodyPointAdapter&) = delete;
  BodyPart2BodyPointAdapter& operator=(const BodyPart2BodyPointAdapter&) = delete;

  const NSModelFoundation::BodyPoint& startPoint() const;
  const NSModelFoundation::BodyPoint& endPoint() const;

  NSModelFoundation::SimpleBodyPart* part_;
  inline static int next_id_ = 0;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_BODY_PART_2_BODY_POINT_ADAPTER_H
