// The posture model that rates a posture by the loads on the manikin's
// joints: per joint the receding (passive) moment R and the load moment L
// (coupled forces and the weight of the body beyond the joint), related by
// one of four assess functions to the largest moment the joint bears, summed
// over the joints; a damping term keeps the variable coupling forces small.
//
// Settings come from the numerical parameter file ("bw:ForceBasedPostureModel."
// + AssessFunction, DerivativeCheckerEpsRelError, ScaleFactorAbsValues,
// ScaleFactorRelValues, ScaleFactorRecedingMoments, DampingFactor,
// UseIndividualScaleFactorRecedingMoments, UseRecedingMoments,
// UseForcesMoments, UseWeightMoments, UseMaximalRecedingMoments), each
// required; per-joint factors "AllJoints.RecedingFactor"/"LoadFactor" and
// "<joint>.RecedingFactor"/"LoadFactor" are optional (default 1, the
// joint's own winning).
//
// The assessment skips "GHZ", "GBRK" and the joints beyond the hands "HAL"
// and "HAR" (a manikin without a hand skips nothing for it).  Joints are
// visited in name order; the couplings in task order.
//
// A model file holds nothing but the base part "PostureModel".
//
// Between beginComputation and endComputation (one posture computation, in
// which the solver moves degrees of freedom only) the evaluations of that
// manikin share one force analysis: its files, scale factor (body weight
// times stature) and the centres of gravity beyond each joint are had once.
// Outside, every evaluation builds its own.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_BASED_POSTURE_MODEL_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_BASED_POSTURE_MODEL_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

namespace NSModelFoundation {
class Joint;
class InnerModel;
}  // namespace NSModelFoundation

namespace NSKorvel {
class ForceAnalysis;
}

namespace NSCommonCode {

namespace NSPosturePrediction {
class ForceCouplingRestriction;
class RestrSet;
}  // namespace NSPosturePrediction

class ForceBasedPostureModel : public PostureModel {
 public:
  using Joint = NSModelFoundation::Joint;
  using DOFVectorMap = std::map<NSModelFoundation::DegreeOfFreedom, Vector3d>;
  // Joints in their creation order, not by address.
  using JointOrder = NSModelFoundation::ByOwnerSerial;
  using RelativeJointLoads = std::map<const Joint*, double, JointOrder>;

  explicit ForceBasedPostureModel(const std::string& name);
  // Nothing of `other` is copied: the same as the name constructor.
  ForceBasedPostureModel(const std::string& name, const ForceBasedPostureModel& other);
  // The base from the element's base part "PostureModel".
  ForceBasedPostureModel(const NSModelFoundation::IModelNode& node, const std::string& context);
  ~ForceBasedPostureModel() override;

  static std::string getClassName() { return "ForceBasedPostureModel"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }
  // Not supported: each writes the "not yet implemented" line.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The manikin's pre-adjustment posture ("0g" when its attribute is
  // empty) on the given or on all degrees of freedom; PostureModelException
  // 4 when the posture is not listed.
  void setNeutralPosture(BasicManikin& manikin, const DOFSet& dofs) override;
  void setNeutralPosture(BasicManikin& manikin) override;
  // The value posture "0g" stores; PostureModelException 4 without "0g",
  // 3 (the name) for a name it does not store.
  double getOptimalAngle(const std::string& dof_name) const override;
  // The objective value; PostureModelException 4 for a manikin that is not
  // a KorvelManikin.  A joint whose assessment fails adds nothing (a line
  // on standard output says so).
  double evaluate(const BasicManikin& manikin) override;
  // The analytic derivatives of evaluate (entries for the DOFs that a term
  // touched); with a tolerance of 0 or more each is compared with a central
  // difference of evaluate and a deviation is printed.
  Gradient evaluateGradient(const BasicManikin& manikin, const DOFSet& dofs) override;

  // Reads the eleven settings.
  void readSettings();
  // Resets the parameter cache, then reads the settings.
  void readParameters();
  // The task's force couplings, in task order; returns their number.
  int collectForceCouplings(const NSPosturePrediction::RestrSet& task);
  // Per joint of the inner model |L| / the maximal moment about L (0 for
  // a negligible L); a joint whose computation fails has no entry.
  RelativeJointLoads getRelativeJointLoads(const BasicManikin& manikin);

  int getAssessFunction() const { return assessFunction; }
  double getDerivativeCheckerEpsRelError() const { return derivativeCheckerEpsRelError; }
  double getDampingFactor() const { return dampingFactor; }
  const std::set<std::string>& getJointsToIgnore() const { return jointsToIgnore; }
  const std::map<std::string, double>& getRecedingFactors() const { return recedingFactors; }
  const std::map<std::string, double>& getLoadFactors() const { return loadFactors; }
  const std::vector<NSPosturePrediction::ForceCouplingRestriction*>& getForceCouplings() const {
    return forceCouplings;
  }
  // How often evaluate ran on this model (a seam for tests of the checker).
  long getEvaluationCount() const { return evaluationCount; }

  // One computation on the manikin, whose structure stays as it is until
  // endComputation.  An analysis that cannot be built is left to the
  // evaluations (which report its error as before).
  void beginComputation(const BasicManikin& manikin);
  void endComputation();
  // The computation's analysis of that manikin, or null.
  NSKorvel::ForceAnalysis* computationAnalysis(const BasicManikin& manikin) const;

  // beginComputation for the life of the scope when `model` is a
  // force-based one; nothing otherwise.
  class ComputationScope {
   public:
    ComputationScope(PostureModel& model, const BasicManikin& manikin);
    ~ComputationScope();
    ComputationScope(const ComputationScope&) = delete;
    ComputationScope& operator=(const ComputationScope&) = delete;

   private:
    ForceBasedPostureModel* model = nullptr;
  };

 protected:
  // Copies nothing; another source forgets the manikin.
  ForceBasedPostureModel& operator=(const ForceBasedPostureModel& other);

 private:
  void handleManikinChange(const BasicManikin& manikin);
  void updateJointsToIgnore(const BasicManikin& manikin);
  void readAssessFactors(const NSModelFoundation::InnerModel& model);
  Vector3d calcLoadMoment(const BasicManikin& manikin, NSKorvel::ForceAnalysis& analysis,
                          const Joint& joint) const;
  DOFVectorMap calcLoadMomentDerivatives(const BasicManikin& manikin,
                                         NSKorvel::ForceAnalysis& analysis, const Joint& joint,
                                         const DOFSet& dofs) const;
  void checkDerivatives(const BasicManikin& manikin, const Gradient& result);
  double factorOf(const std::map<std::string, double>& factors, const std::string& joint) const;

  long lastManikinId = 0;
  std::vector<NSPosturePrediction::ForceCouplingRestriction*> forceCouplings;
  int assessFunction = 0;
  double derivativeCheckerEpsRelError = -1.0;
  double scaleFactorAbsValues = 0.0;
  double scaleFactorRelValues = 0.0;
  double scaleFactorRecedingMoments = 0.0;
  double dampingFactor = 0.0;
  bool useIndividualScaleFactorRecedingMoments = false;
  bool useRecedingMoments = false;
  bool useForcesMoments = false;
  bool useWeightMoments = false;
  bool useMaximalRecedingMoments = false;
  std::map<std::string, double> recedingFactors;
  std::map<std::string, double> loadFactors;
  std::set<std::string> jointsToIgnore;
  long evaluationCount = 0;
  std::unique_ptr<NSKorvel::ForceAnalysis> computation;
  const BasicManikin* computationManikin = nullptr;  // identity only
  long computationManikinId = 0;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_BASED_POSTURE_MODEL_H
