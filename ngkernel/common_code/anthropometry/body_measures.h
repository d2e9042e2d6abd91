// The two kinds of body measure of a measure definition file:
//
// - LengthBodyMeasure ("LengthBodyMeasure"): the distance between two body
//   points ("P1", "P2"), or its extent along one world axis ("MeasureAxis":
//   "none", "x", "y", "z"), plus "CorrectionAddend";
// - CircumferenceBodyMeasure ("CircumferenceBodyMeasure"): the perimeter of
//   one slice of the manikin's sliced skin ("Slice"), optionally projected
//   onto a world plane ("ProjectionPlane": "none", "xy", "yz", "xz"), times
//   "CorrectionFactor".
//
// Both are taken in the measure's measuring posture.  Unknown axis or plane
// values mean "none"; values are compared exactly.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURES_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURES_H

#include <string>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"

namespace NSCommonCode {
namespace NSSkin {
class SkinSlice;
}

class LengthBodyMeasure : public BodyMeasureAdmin::BodyMeasure {
 public:
  LengthBodyMeasure(const NSModelFoundation::IModelNode& node, const std::string& prefix);
  LengthBodyMeasure(const LengthBodyMeasure& other) = default;
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& prefix);
  static std::string getClassName() { return "LengthBodyMeasure"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Not supported: BodyMeasureAdminException 2 and 3.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // CommonCodeException 9 when a point is missing.
  double getValue(bool restorePosture) const override;
  bool isValid() const override;
  bool changesOnlyMeasurePosture() const override { return true; }
  BodyMeasure* clone() const override { return new LengthBodyMeasure(*this); }

  const std::string& getPoint1Name() const { return point1Name; }
  const std::string& getPoint2Name() const { return point2Name; }
  int getMeasureAxis() const { return measureAxis; }
  double getCorrectionAddend() const { return correctionAddend; }

 private:
  NSModelFoundation::DOFSet determineInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;

  std::string point1Name;
  std::string point2Name;
  int measureAxis = 0;
  double correctionAddend = 0;
};

}  // namespace NSCommonCode

namespace NSKorvel {

class CircumferenceBodyMeasure : public NSCommonCode::BodyMeasureAdmin::BodyMeasure {
 public:
  CircumferenceBodyMeasure(const NSModelFoundation::IModelNode& node, const std::string& prefix);
  CircumferenceBodyMeasure(const CircumferenceBodyMeasure& other) = default;
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& prefix);
  static std::string getClassName() { return "CircumferenceBodyMeasure"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // CommonCodeException 9 for an unknown slice; KorvelAnthropometryException
  // 1 without a sliced skin.
  double getValue(bool restorePosture) const override;
  bool isValid() const override;
  bool changesOnlyMeasurePosture() const override { return true; }
  BodyMeasure* clone() const override { return new CircumferenceBodyMeasure(*this); }

  const std::string& getSliceName() const { return sliceName; }
  int getProjectionPlane() const { return projectionPlane; }
  double getCorrectionFactor() const { return correctionFactor; }

 protected:
  // The slice of that (qualified) name in the manikin's first sliced skin.
  // KorvelAnthropometryException 1 without a skin, 2 (the name) without
  // such a slice.
  NSCommonCode::NSSkin::SkinSlice* findSlice(const std::string& name) const;

 private:
  NSModelFoundation::DOFSet determineInfluencingDOFs(
      NSModelFoundation::DegreeOfFreedom::Type type) const override;

  std::string sliceName;
  int projectionPlane = 0;
  double correctionFactor = 1;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURES_H
