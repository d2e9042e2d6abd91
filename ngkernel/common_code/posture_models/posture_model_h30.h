// A probability-based posture model blended from two others by the H30
// value (the seat height of the vehicle package).
//
// The first and the second model stand for the H30 values h1 and h2; for a
// value h every point and optimal angle of the first model's functions is
// the linear blend ((h2 - h) a1 + (h - h1) a2) / (h2 - h1) of the two
// models' ones, inside and beyond [h1, h2] as far as the model's limits.
//
// Model-file form (read only): "PostureModelH30" with the attributes
// "FirstPostureModel", "FirstH30Value", "SecondPostureModel",
// "SecondH30Value", "MinH30Value", "MaxH30Value", "DefH30Value" and a base
// part "ProbabilityBasedPostureModel" (its own functions, which blended
// ones of the same name replace).  The end models are found by name in the
// posture-model registry, which owns them; they are looked up again on
// every change of the value, so a model deleted and read again meanwhile is
// never used through a stale pointer.
//
// PostureModelException: 5 an end model is missing (also when an H30 file
// names itself or a cycle of H30 files), is not probability-based, prices a
// line's lean (which is not blended), h1 = h2, or the two models' functions
// of a degree of freedom have different point counts; 7 a degree of freedom of the first model is missing in the
// second; 4 (the degree of freedom's name) a blended function whose
// relative values no longer ascend; 6 a value outside the limits.  The
// whole blend is computed before any of it is installed, so a refused
// value changes nothing.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H30_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H30_H

#include <string>

#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"

namespace NSCommonCode {

class PostureModelH30 : public ProbabilityBasedPostureModel {
 public:
  PostureModelH30(const NSModelFoundation::IModelNode& node, const std::string& context);

  static std::string getClassName() { return "PostureModelH30"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  double getH30Value() const { return h30_; }
  void getLimits(double& minimum, double& maximum) const {
    minimum = min_h30_;
    maximum = max_h30_;
  }
  // PostureModelException 6 outside the limits (a NaN included), or an
  // error of the blend; the model is then unchanged.
  void setH30Value(double value);

 private:
  // Computes the blend at `h` and installs it; nothing is installed when
  // any part of it is refused.
  void recompute(double h);

  std::string first_name_;
  double first_h30_ = 0.0;
  std::string second_name_;
  double second_h30_ = 0.0;
  double min_h30_ = 0.0;
  double max_h30_ = 0.0;
  double h30_ = 0.0;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_H30_H
