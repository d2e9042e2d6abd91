// An auxiliary restriction that the posture prediction builds for one
// computation when the task puts a point of the right hand and a point of
// the left hand somewhere: the two points keep at least a least distance
// apart, the hands' own thickness, so that two hands never take one place
// (both grasp points on the same spot of a wheel's rim).  The first value
// is the points' distance less that least distance.  Given two points that
// mark the body's right and left (the hip joints), a second value keeps the
// hands in their sides' order: the left point's lead over the right one
// along the line from the right mark to the left (people holding one
// object with both hands hold it with the right hand on the right of the
// left one, the arms uncrossed).  Given as well the middle of the one
// object both hands hold, each point keeps to its own side of that middle
// along the same line, at least a given offset from it (a hand on each side
// of a wheel or a bar): these two values replace the order's.
// All values are bounded below by 0; the squared error counts only a
// shortfall.  Neither saved, restored nor copied
// (PosturePredictionException 2).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_HAND_SEPARATION_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_HAND_SEPARATION_RESTRICTION_H

#include <optional>
#include <string>
#include <utility>

#include "ngkernel/common_code/posture_prediction/restrictions/memory_only_restriction.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {
namespace NSPosturePrediction {

class GeometryObject;

class HandSeparationRestriction : public MemoryOnlyRestriction {
 public:
  // The points must outlive the restriction.
  HandSeparationRestriction(const NSModelFoundation::BodyPoint& right,
                            const NSModelFoundation::BodyPoint& left, double least);
  // The same, also holding the right point on the right of the left one
  // along the line from rightSide to leftSide (all must outlive it).
  HandSeparationRestriction(const NSModelFoundation::BodyPoint& right,
                            const NSModelFoundation::BodyPoint& left, double least,
                            const NSModelFoundation::BodyPoint& rightSide,
                            const NSModelFoundation::BodyPoint& leftSide);

  std::string getClassNameForObject() const override { return "HandSeparationRestriction"; }

  // The same, each point kept on its own side of `middle` (a point in
  // space, the held object's middle) by at least `offset`.
  HandSeparationRestriction(const NSModelFoundation::BodyPoint& right,
                            const NSModelFoundation::BodyPoint& left, double least,
                            const NSModelFoundation::BodyPoint& rightSide,
                            const NSModelFoundation::BodyPoint& leftSide, const Point3d& middle,
                            double offset);

  // |right - left| - least; with the side marks, then (left - right) . u,
  // u the unit vector from rightSide to leftSide; with the middle m instead
  // (m - right) . u - offset and (left - m) . u - offset.
  ValueVector getValues() const override;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override;
  // The shortfall's square: 0 while the points are far enough apart.
  double getSqrError() const override;
  GradientMap getSqrErrorDer(const DOFSet& dofs) const override;
  BoundVector getBounds() const override;
  int getNumOfValues() const override {
    return rightSide_ == nullptr ? 1 : (hasMiddle_ ? 3 : 2);
  }
  // The points' (and side marks') posture degrees of freedom.
  DOFSet getInfluencingDOFs() const override;
  // The points' names, then creation order.
  bool lessThan(const Restriction& other) const override;
  bool isRelevantForLowerHalf() const override { return false; }

  double getLeastDistance() const { return least_; }
  bool keepsSideOrder() const { return rightSide_ != nullptr; }
  bool keepsSidesOfMiddle() const { return hasMiddle_; }

  // Whether the point lies on a hand or a finger of the given side ('R'
  // or 'L'): its body part is "HA<side>" or a phalanx "<finger>G<1-3><side>".
  static bool onHand(const NSModelFoundation::BodyPoint& point, char side);
  // The thickness of the manikin's hand of that side: the least width
  // across the palm's skin rings ("HA<side>_<ring>_<k>", rings from 0,
  // sixteen points a ring from 1, each measured to the point opposite); 0
  // when the skin has no such points.
  static double handThickness(const NSModelFoundation::BasicManikin& manikin, char side);
  // The breadth of that hand: the greatest width across the palm's skin
  // rings, measured as handThickness measures; 0 without such points.
  static double handBreadth(const NSModelFoundation::BasicManikin& manikin, char side);
  // The box (least and greatest corner) round an object's surfaces, curves
  // or points (a surface or curve sampled over its parameters); none for an
  // unbounded object (a plane).
  static std::optional<std::pair<Point3d, Point3d>> boxOf(const GeometryObject& object);
  // The least distance from a point to the object's samples (as boxOf
  // samples it): how far the middle of a ring (a wheel's rim) lies from
  // the ring.  0 for an object known only by its box, or unbounded.
  static double sampledDistance(const GeometryObject& object, const Point3d& point);

 private:
  const NSModelFoundation::BodyPoint& right_;
  const NSModelFoundation::BodyPoint& left_;
  double least_;
  const NSModelFoundation::BodyPoint* rightSide_ = nullptr;
  const NSModelFoundation::BodyPoint* leftSide_ = nullptr;
  Point3d middle_;
  double offset_ = 0.0;
  bool hasMiddle_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_HAND_SEPARATION_RESTRICTION_H
