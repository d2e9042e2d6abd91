// The posture prediction: the posture of one manikin that fulfils a task (a
// restriction set) and is as likely as its posture model allows.
//
// The driver decides which degrees of freedom move, which restrictions are
// constraints and which are still to be minimised, runs the stages pass by
// pass and stops.  The stages are three constrained optimisations solved by
// the SQP wrapper: positioning (bring the unfulfilled restrictions towards
// fulfilment, keep the fulfilled ones), posture model (minimise the model's
// objective with the restrictions held) and self-penetration (reduce the
// body's penetration with the restrictions held; the palm and fingers of
// one hand do not count against each other, a hand against the rest of
// the body and against the other hand does).  On a task without
// dispersed restrictions, self-penetration stage or forces, the first pass
// over the whole task (after the lower half's) tries the posture model
// first, with every restriction held to its own bounds from the start: it
// keeps that result when it fulfils the task, and otherwise starts the pass
// again with the positioning.
//
// Every order here follows the task: restrictions in the task's order with
// their sub-restrictions after them and the equilibration restriction last;
// variables in the manikin's iteration order of its degrees of freedom, then
// those of the restrictions in restriction order.  Nothing depends on where
// objects lie in memory, so a task gives the same posture on every run.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_H

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/math/sqp_wrapper.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {

class CollisionTest;
class PostureModel;

namespace NSPosturePrediction {

class FixedPointRestriction;
class ForceCouplingRestriction;
class GeomDepRestriction;
class LimitSurfaceRestriction;
class LineAngleRestriction;
class LineLeanRestriction;
class RestrSet;
class TargetRestriction;

class PosturePrediction : public NSModelFoundation::ChangeSender {
 public:
  // Restrictions in the order of the calculation.
  using RestrictionList = std::vector<Restriction*>;
  // Per force coupling its force and moment, in the couplings' order.
  using CouplingLoads =
      std::vector<std::pair<ForceCouplingRestriction*, std::pair<Vector3d, Vector3d>>>;

  struct EquilibrationInfo {
    bool valid = false;
    bool fulfilled = false;
    Vector3d force{0, 0, 0};
    Vector3d moment{0, 0, 0};
    CouplingLoads couplings;
  };

  // What the driver needs of the restriction of force and moment
  // equilibrium beyond the restriction interface: a way to make one over
  // the calculation's restrictions (the caller owns it) and to read its
  // results.  By default the kernel's `EquilibrationRestriction`; tests
  // install doubles.
  struct EquilibrationAccess {
    Restriction* (*create)(const RestrictionList& restrictions) = nullptr;
    void (*read)(const Restriction& restriction, bool& fulfilled, Vector3d& force, Vector3d& moment,
                 CouplingLoads& couplings) = nullptr;
  };
  static void setEquilibrationAccess(const EquilibrationAccess& access);
  static const EquilibrationAccess& getEquilibrationAccess();
  static EquilibrationAccess defaultEquilibrationAccess();

  // `model` may be null.  Reads "bw:PosturePrediction.MaxIter" and the two
  // equilibration switches.
  PosturePrediction(RestrSet* task, PostureModel* model);
  ~PosturePrediction() override;
  PosturePrediction(const PosturePrediction&) = delete;
  PosturePrediction& operator=(const PosturePrediction&) = delete;

  void setMaxIterations(int n) { maxIterations = n; }
  // 100: the top of the progress scale.
  int getMaxIter() const { return 100; }
  int getNumIter() const { return progress; }
  int getProgressInfo() const { return progress; }
  void setAbortFunc(bool (*func)()) { abortFunc = func; }
  void enablePreadjustment(bool on) { preadjustmentEnabled = on; }
  void enableSelfPenetrationTest(bool on) { selfPenetrationTestEnabled = on; }
  void enablePostureModelOptimization(bool on) { postureModelOptimizationEnabled = on; }

  // 0 task fulfilled, 2 the last stage stopped without convergence, 3 task
  // not fulfilled, 4 self-penetration remains.  On every exception the
  // manikin gets its posture back and nothing of the calculation stays.
  int computeCompletePosture();
  int computePartialPosture(const NSModelFoundation::DOFSet& dofs);

  // Threads.  Predictions whose tasks act on different manikins are
  // independent: each may run on a thread of its own at the same time as
  // the others.  The SQP routine keeps state from one call to the next on
  // its thread (as it does on one thread), so a prediction's last digits
  // may depend on what its thread computed before it.  What they share is
  // kept per thread or guarded inside the kernel: the SQP and quasi-Newton
  // routines and their wrappers (state per thread), the posture models
  // (one probability-based model may serve predictions on several threads:
  // what it looks up in a manikin is kept per thread; a force-based model
  // holds its task's couplings and computation, so each thread needs its
  // own), the joint-value epoch, the numerical parameters, the log, the
  // restrictions' defaults, serial numbers and shared caches.  Not thread-safe, to be called before
  // the threads start or after they end: loading and looking up posture models, manikins, postures
  // and the other registries (PostureModel::find, MasterList), NumericalParamFile::resetCache,
  // SQPWrapper::setRoutine and setEquilibrationAccess.  An abort function is called on its
  // prediction's thread.
  //
  // Runs computeCompletePosture of every prediction, on up to `threads`
  // threads at once (with one or fewer, one after the other on the calling
  // thread), and returns their results in the predictions' order.  A
  // prediction that throws gets -1; its exception goes to `errors` (resized
  // to the predictions, null where none was thrown) when given, otherwise
  // the first in the predictions' order is rethrown once all have ended.
  static std::vector<int> computeCompletePostures(
      const std::vector<PosturePrediction*>& predictions, int threads,
      std::vector<std::exception_ptr>* errors = nullptr);

  void getEquilibrationInfo(bool& valid, bool& fulfilled, Vector3d& force, Vector3d& moment,
                            CouplingLoads& couplings) const;
  const EquilibrationInfo& getEquilibrationInfo() const { return equilibrationInfo; }

  // ------------------------------------------------- single restrictions
  // Prepare a target before a calculation and give the points between which
  // a restriction measures its distance (body side first).  They move only
  // the restriction's target parameters and body-point adapter parameters,
  // never the joints, and leave the calculation's restrictions and
  // variables filled (the next calculation starts afresh).  Errors of the
  // positioning stage and of the restrictions pass on.
  void initTargetRestriction(TargetRestriction& restriction);
  std::pair<Point3d, Point3d> getTargetDistPoints(TargetRestriction& restriction);
  // The coupling's first sub-restriction, when it depends on a target.
  void initForceCouplingRestriction(ForceCouplingRestriction& restriction);
  // Two zero points unless the coupling has exactly one sub-restriction and
  // that is a target restriction.
  std::pair<Point3d, Point3d> getForceCouplingDistPoints(ForceCouplingRestriction& restriction);
  std::pair<Point3d, Point3d> getLimitSurfaceDistPoints(LimitSurfaceRestriction& restriction);
  std::pair<Point3d, Point3d> getFixedPointDistPoints(FixedPointRestriction& restriction);
  // A coarse search for good target parameters: `samples` (from
  // "bw:PosturePrediction.TargetLineSamples" in the first form) cell
  // midpoints along a curve, a grid of about that many on a surface, the
  // middle for one sample; the first smallest error wins.  Nothing for no
  // parameters or fewer than one sample; PosturePredictionException 2 for
  // more than two parameters.
  void sampleTargetParameters(GeomDepRestriction& restriction);
  void sampleTargetParameters(GeomDepRestriction& restriction, int samples);

  // The relative joint loads (by joint name) of the task's manikin in its
  // current posture when the model is force based; empty for another model
  // or no task.  PosturePredictionException 52 when the task has no manikin.
  std::map<std::string, double> getRelativeJointLoads() const;

  // --------------------------------------------------------------- stages
  // Each works on the driver's variables, manikin, model and abort
  // callback; 0 converged, 2 stopped without convergence (4 for a remaining
  // collision); PosturePredictionException 57 when aborted, 2 on any other
  // optimiser result.
  int runPositioning(const RestrictionList& constraints, const RestrictionList& objective);
  int runPostureModelOptimization(const RestrictionList& restrictions);
  int runSelfPenetrationCheck(const RestrictionList& restrictions, CollisionTest& collisionTest);

  // The SQP users of the stages.
  class SimplePositioning;
  class PostureModelling;
  class SelfPenetrationCheckWithRestr;

  // For tests and benchmarks: the state of the running calculation.
  const std::vector<NSModelFoundation::DegreeOfFreedom>& getVariables() const { return variables; }
  const RestrictionList& getCalcRestrictions() const { return calcRestrictions; }

 private:
  int computePosture(const NSModelFoundation::DOFSet* dofs);
  void setProgress(int p);
  void collectRestrictions();
  void addStance();
  void addSoleLevels();
  void addPadClearances();
  void addArmCones();
  void releaseRestrictions();
  void collectFixedDOFs();
  void prepare();
  void applyPreadjustmentPosture();
  void collectInfluencingDOFs(const NSModelFoundation::DOFSet* dofs);
  void initFreeDOFsFromModel(const NSModelFoundation::DOFSet* dofs);
  bool takesPart(const Restriction& r) const;
  void partitionRestrictions(RestrictionList& constraints, RestrictionList& objective, int mode,
                             double previousMeasure, double* measureOut);
  int calculate(const NSModelFoundation::DOFSet* dofs);
  using DOFValues = std::vector<std::pair<NSModelFoundation::DegreeOfFreedom, double>>;
  bool reachWithModel();
  // A hanging arm aimed at its hand's target (aimHangingArms): its
  // shoulder's first two angles and where the other side of the hanging arm
  // would put them.
  struct ArmAim {
    NSModelFoundation::DegreeOfFreedom first, second;
    double otherFirst = 0.0, otherSecond = 0.0;
    bool hasOther = false;
  };
  std::vector<ArmAim> aimHangingArms(const RestrictionList& all);
  bool solveReach(const RestrictionList& all, const RestrictionList& held, const DOFValues& start,
                  const std::function<bool(int)>& reachedHere, const std::vector<ArmAim>& aims);
  std::vector<double> engageArmConesTowardTargets(const RestrictionList& all);
  bool heldConeSolveDoubtful(const std::vector<bool>& entered, const std::vector<double>& towards,
                             bool reached, double startValue) const;
  void settleShortOfReach(const DOFValues& from);
  // The thorax's side lean held within the neutral zone of the posture
  // model's lean in the front view, for a solve that takes them among its
  // restrictions.
  std::vector<std::unique_ptr<LineLeanRestriction>> neutralSideLeanCaps() const;
  // A seated driver's trunk against each thigh held no more bent than
  // Porter & Gyi's drivers sit (`DrivingTrunkThighMin`), for the
  // out-of-reach settle; nothing for another model or a task that does not
  // hold the H-point.
  std::vector<std::unique_ptr<LineAngleRestriction>> seatedTrunkThighCaps() const;
  void tryBentKnees();
  // Restrictions held to bounds of the caller's (in their own units)
  // instead of their own.
  using GivenBounds = std::vector<std::pair<Restriction*, BoundVector>>;
  int solvePostureModel(const RestrictionList& restrictions, bool reach,
                        const RestrictionList& held, bool holdMet, const GivenBounds& given = {});
  int solvePostureModelOver(const std::vector<NSModelFoundation::DegreeOfFreedom>& over,
                            const RestrictionList& restrictions, bool reach,
                            const RestrictionList& held, bool holdMet,
                            const GivenBounds& given = {});
  void initGeomDepRestriction(GeomDepRestriction& restriction, bool evaluate);
  void bindManikin();
  bool modelStageOn() const;
  bool isForceModel() const;
  // Whether the calculation holds the equilibrium of forces.
  bool withEquilibration() const;
  void configure(NSModelFoundation::SQPWrapper& wrapper, int stage) const;
  int stageResult(int solveResult) const;

  RestrSet* task;
  PostureModel* postureModel;
  NSModelFoundation::BasicManikin* manikin = nullptr;
  RestrictionList calcRestrictions;
  std::vector<NSModelFoundation::DegreeOfFreedom> variables;
  NSModelFoundation::DOFSet fixedDOFs;
  int progress = -1;
  bool preadjustmentEnabled = true;
  bool selfPenetrationTestEnabled = false;
  bool postureModelOptimizationEnabled;
  int maxIterations;
  bool withoutEquilibrationRestriction;
  bool forceUseEquilibrationRestriction;
  int allRestrictionsPhase = 2;
  std::unique_ptr<Restriction> equilibrationRestriction;
  // The heels and balls of a standing manikin's feet held where they stand
  // when the task places neither leg (addStance), for one calculation.
  std::vector<std::unique_ptr<Restriction>> stance_;
  // The sole levels of the feet that stand on a level floor (addSoleLevels),
  // for one calculation.
  std::vector<std::unique_ptr<Restriction>> soleLevels;
  // The hands kept apart for the computation (collectRestrictions).
  std::vector<std::unique_ptr<Restriction>> handSeparations_;
  // The upper arms kept out of the trunk and from behind the back
  // (addArmCones), for one calculation.
  std::vector<std::unique_ptr<Restriction>> armCones_;
  // For one calculation (addPadClearances): the toes kept out of a pedal's
  // pad under a held ball, and the heel's sole edges kept out of the floor
  // under a heel held alone.
  std::vector<std::unique_ptr<Restriction>> padClearances_;
  bool (*abortFunc)() = nullptr;
  EquilibrationInfo equilibrationInfo;
  bool modelStageRan_ = false;
  // Whether the posture model's first pass ran (reachWithModel), reached or
  // not.
  bool modelPassSolved_ = false;
  // Whether a calculation that ends short of its task settles the shortfall
  // (settleShortOfReach); off for one whose shortfall is thrown away.
  bool settleShortfall_ = true;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_H
