// A body point of the skeleton of a simple body part: every joint is one,
// and so are the other skeleton points that restrictions, analyses and the
// display refer to.  Its world position is the parent part's scaled
// coordinate system applied to its local position.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SKELETON_POINT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SKELETON_POINT_H

#include <string>

#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {

class SkeletonPoint : public BodyPoint {
 public:
  // A point on `parent`, appended to it (which sends kBodyPointAdded).
  SkeletonPoint(SimpleBodyPart& parent, const std::string& name);
  // From the "SkeletonPoint" node; the constructing part appends the point.
  SkeletonPoint(const IModelNode& node, const std::string& prefix);

  SkeletonPoint* clone() const override;
  static Storable* create(const IModelNode& node, const std::string& prefix);
  static std::string getClassName() { return "SkeletonPoint"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  Point3d getWorldCoordinates() const override;
  // Posture: the parent's posture set.  Anthropometry: the parent's set
  // without those of its own degrees of freedom that do not move the point
  // (all but the scalings of axes on which the point is off the origin).
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  // The parent's scaled coordinate-system derivatives applied to the local
  // position.
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  void getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           Point3d* out) const override;

 protected:
  SkeletonPoint(const SkeletonPoint& other) = default;
};

// The degrees of freedom of `type` that move a point at `local` on
// `parent`: for posture the parent's set; for anthropometry the parent's set
// without those of its own that do not move the point (all but the scalings
// of axes on which the point is off the origin).
DOFSet InfluencingDOFsOfPoint(const SimpleBodyPart& parent, const Point3d& local,
                              DegreeOfFreedom::Type type);

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_SKELETON_POINT_H
