// The calculation steps of a motion model and their parameters: the
// selection kernel of the reference motion, the key-frame identification,
// the interpolated joints, the body point trajectories, the adaption to key
// postures, the inverse-kinematic adaption, the interpolated postures and
// each step's share of the progress display.  Passive data, read once.
#ifndef KORVEL_DBBMOTSIM_CALCULATIONSETTINGS_H
#define KORVEL_DBBMOTSIM_CALCULATIONSETTINGS_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbbmotsim/KeyFrameInterpretation.h"
#include "dbbmotsim/RuleExtraction.h"

namespace NS_XMLInputOutput {
// A forward declaration is enough because the header uses the node by reference only; the source
// file includes the full type.
class IModelNode;
}

namespace NSAnimCore {

class MotionSimulationTask;

// The constructor fills everything from the node, and afterwards the members change only by
// assigning a whole object. The getters that return references point into this object, so such a
// reference must not outlive it.
class CalculationSettings {
 public:
  using tNameList = std::set<std::string>;

  // Progress share indices.
  enum Step {
    // The values index progress_, so they must stay within its size of six. A new step needs both
    // a value here and a larger vector. For example, an IK_ADAPTION share of 20 is stored in
    // progress_[4]. The numbers do not prescribe an order of execution.
    REFERENCE_MOTION_GENERATION = 0,
    JOINT_ANGLE_INTERPOLATION = 1,
    GENERATION_BODY_POINT_TRAJECTORIES = 2,
    TRAJECTORY_ADAPTION = 3,
    IK_ADAPTION = 4,
    KEY_FRAME_IDENTIFICATION = 5
  };

  // The key-frame table's record, read from KEY_FRAME_IDENTIFICATION.
  using KeyFrameIdentification = NSAnimCore::KeyFrameIdentification;
  // ImportFunction and the KEY_FRAME elements of the first DEFINITION (the
  // first of a name wins); BaseException 57 for an unknown interpretation.
  static KeyFrameIdentification readKeyFrameIdentification(
      const NS_XMLInputOutput::IModelNode& node);
  // The copy is made with new and belongs to the caller, who must delete it.
  static KeyFrameIdentification* clone(const KeyFrameIdentification& identification);
  // "RELATIVE" 0, "ABSOLUTE" 1, "ALL" 2; else BaseException 57.
  static int interpretationType(const std::string& text);
  // "AUTO" PM_CAR, "STEH" PM_STANDING, else PM_UNKNOWN.
  static int postureModel(const std::string& text);

  // One POSTURE element of KEY_POSTURES. TrajectoryAdaption files it under its key-frame name, so
  // that name decides which of several postures is kept.
  class PostureInfo {
   public:
    explicit PostureInfo(const NS_XMLInputOutput::IModelNode& node);
    PostureInfo(const PostureInfo&) = default;
    PostureInfo& operator=(const PostureInfo&) = default;
    virtual ~PostureInfo();
    // Returns a new object owned by the caller. A derived class has to override this, or its clone
    // would be a plain PostureInfo without the derived part. The same goes for the other clone()
    // methods in this header.
    virtual PostureInfo* clone() const;
    const std::string& getKeyFrameName() const { return keyFrameName_; }
    const std::string& getPreAdjustmentPoint() const { return preAdjustmentPoint_; }
    int getBasisPostureModel() const { return basisPostureModel_; }
    const tNameList& getJointList() const { return jointList_; }
    const tNameList& getBodyPointList() const { return bodyPointList_; }
    const tNameList& getContinueBodyPointList() const { return continueBodyPointList_; }

   private:
    std::string keyFrameName_;
    std::string preAdjustmentPoint_;
    int basisPostureModel_;
    tNameList jointList_;
    tNameList bodyPointList_;
    // The points of bodyPointList_ whose Continue attribute is "YES"; no name occurs here alone.
    tNameList continueBodyPointList_;
  };

  // The parameters of the IK_ADAPTION step. They can be read even when
  // doInverseKinematicAdaption() is false, so a caller has to ask that flag before relying on them
  // being complete.
  class InverseKinematicAdaption {
   public:
    InverseKinematicAdaption();
    explicit InverseKinematicAdaption(const NS_XMLInputOutput::IModelNode& node);
    InverseKinematicAdaption(const InverseKinematicAdaption&) = default;
    InverseKinematicAdaption& operator=(const InverseKinematicAdaption&) = default;
    virtual ~InverseKinematicAdaption();
    virtual InverseKinematicAdaption* clone() const;
    const std::string& getPreAdjustmentPoint() const { return preAdjustmentPoint_; }
    int getBasisPostureModel() const { return basisPostureModel_; }
    const tNameList& getJointList() const { return jointList_; }
    const tNameList& getTargetBodyPointList() const { return targetBodyPointList_; }
    const tNameList& getTrajectoryBodyPointList() const { return trajectoryBodyPointList_; }
    std::int32_t getFrameFilterRate() const { return frameFilterRate_; }

   private:
    std::string preAdjustmentPoint_;
    // One of the values returned by postureModel(), kept as int.
    int basisPostureModel_;
    tNameList jointList_;
    tNameList targetBodyPointList_;
    tNameList trajectoryBodyPointList_;
    // The FrameFilterRate attribute as read, with no range check here.
    std::int32_t frameFilterRate_;
  };

  // The key postures and body points of the TRAJECTORY_ADAPTION step. A default-constructed object
  // has an empty direction, whereas one read from a node starts from "FORWARD".
  class TrajectoryAdaption {
   public:
    TrajectoryAdaption();
    explicit TrajectoryAdaption(const NS_XMLInputOutput::IModelNode& node);
    TrajectoryAdaption(const TrajectoryAdaption&) = default;
    TrajectoryAdaption& operator=(const TrajectoryAdaption&) = default;
    virtual ~TrajectoryAdaption();
    virtual TrajectoryAdaption* clone() const;
    const std::string& getAdaptationMethod() const { return adaptationMethod_; }
    bool getDoJointAngleAdaption() const { return doJointAngleAdaption_; }
    const std::map<std::string, PostureInfo>& getKeyPostures() const { return keyPostures_; }
    const tNameList& getBodyPointList() const { return bodyPointList_; }
    const tNameList& getKeyPostureBodyPointList() const { return keyPostureBodyPointList_; }
    const tNameList& getControlPointBodyPointList() const { return controlPointBodyPointList_; }
    const std::string& getDirection() const { return direction_; }

   private:
    std::string adaptationMethod_;
    // True only for the exact text "YES"; any other spelling counts as no.
    bool doJointAngleAdaption_;
    // Keyed by the key-frame name, so there is at most one posture for each key frame, sorted by
    // name rather than in document order.
    std::map<std::string, PostureInfo> keyPostures_;
    tNameList bodyPointList_;
    // This list and controlPointBodyPointList_ are both subsets of bodyPointList_. They may
    // overlap, and a point may be missing from both.
    tNameList keyPostureBodyPointList_;
    tNameList controlPointBodyPointList_;
    std::string direction_;
  };

  class TrajectoryBodyPoint {
   public:
    explicit TrajectoryBodyPoint(const NS_XMLInputOutput::IModelNode& node);
    TrajectoryBodyPoint(const TrajectoryBodyPoint&) = default;
    TrajectoryBodyPoint& operator=(const TrajectoryBodyPoint&) = default;
    virtual ~TrajectoryBodyPoint();
    virtual TrajectoryBodyPoint* clone() const;
    const std::string& getName() const { return name_; }
    const std::string& getSecondText() const { return second_; }

   private:
    std::string name_;
    std::string second_;
  };

  // The trajectory points and the reference point they need. A default object has neither, so it
  // matches a step that is switched off.
  class GenBodyPointTrajectories {
   public:
    GenBodyPointTrajectories();
    explicit GenBodyPointTrajectories(const NS_XMLInputOutput::IModelNode& node);
    GenBodyPointTrajectories(const GenBodyPointTrajectories&) = default;
    GenBodyPointTrajectories& operator=(const GenBodyPointTrajectories&) = default;
    virtual ~GenBodyPointTrajectories();
    virtual GenBodyPointTrajectories* clone() const;
    const std::string& getReferenceBodyPoint() const { return referenceBodyPoint_; }
    const std::vector<TrajectoryBodyPoint>& getTrajectoryBodyPoints() const { return points_; }
    const std::map<std::string, std::string>& getBodyPointMap() const { return map_; }

   private:
    std::string referenceBodyPoint_;
    // Keeps document order and repeated names, whereas map_ is sorted and holds a name once, so
    // their sizes can differ.
    std::vector<TrajectoryBodyPoint> points_;
    std::map<std::string, std::string> map_;
  };

  // A position coordinate of a task object taken over as a key-frame value.
  class KeyFrameAdaption {
   public:
    explicit KeyFrameAdaption(const RuleExtraction& extraction) : extraction_(extraction) {}
    // Has to run before getValue() means anything. Check hasValue() afterwards, because 0.0 is
    // both the initial value and a possible coordinate.
    void interpretation(const MotionSimulationTask& task) const;
    bool hasValue() const { return hasValue_; }
    double getValue() const { return value_; }

   private:
    RuleExtraction extraction_;
    // Mutable because interpretation() is const yet stores its result here. Const therefore does
    // not mean read-only: threads sharing one object would write the same fields.
    mutable bool hasValue_ = false;
    mutable double value_ = 0.0;
  };

  explicit CalculationSettings(const NS_XMLInputOutput::IModelNode& node);
  CalculationSettings(const CalculationSettings&) = default;
  CalculationSettings& operator=(const CalculationSettings&) = default;
  virtual ~CalculationSettings();
  virtual CalculationSettings* clone() const;

  // The four flags do not all mean the same: this one needs a JOINT_LIST node and the trajectory
  // adaption only its element, while the other two also check the contents.
  bool doJointAngleInterpolation() const { return jointAngleInterpolation_; }
  bool doGenerationBodyPointTrajectories() const { return bodyPointTrajectories_; }
  bool doTrajectoryAdaption() const { return trajectoryAdaption_; }
  bool doInverseKinematicAdaption() const { return inverseKinematicAdaption_; }
  const std::string& getSelectionKernel() const { return selectionKernel_; }
  const tNameList& getJointList() const { return jointList_; }
  const GenBodyPointTrajectories& getGenBodyPointTrajectories() const { return genTrajectories_; }
  const TrajectoryAdaption& getTrajectoryAdaption() const { return adaption_; }
  const InverseKinematicAdaption& getInverseKinematicAdaption() const { return ikAdaption_; }
  const KeyFrameIdentification& getKeyFrameIdentification() const { return keyFrames_; }
  std::int32_t getNumberInterpolatedPostures() const { return interpolatedPostures_; }
  // index must be a Step value, 0 to 5, as the access itself checks nothing. A step absent from
  // the model reports 0.
  std::int32_t getPercentageProgress(int index) const { return progress_[index]; }

 private:
  bool jointAngleInterpolation_ = false;
  bool bodyPointTrajectories_ = false;
  bool trajectoryAdaption_ = false;
  bool inverseKinematicAdaption_ = false;
  std::string selectionKernel_;
  // The joints of the JOINT_ANGLE_INTERPOLATION steps, merged without duplicates.
  tNameList jointList_;
  GenBodyPointTrajectories genTrajectories_;
  TrajectoryAdaption adaption_;
  InverseKinematicAdaption ikAdaption_;
  KeyFrameIdentification keyFrames_;
  // Remains 0 when the model has no POSTURE_INTERPOLATION step.
  std::int32_t interpolatedPostures_ = 0;
  // Sized in advance because the constructor assigns shares by index and never appends.
  std::vector<std::int32_t> progress_ = std::vector<std::int32_t>(6, 0);
};

}  // namespace NSAnimCore

// The 0-based frame index of the key frame in the key-frame table; -1 when
// the table lacks it (or holds it as valid in every frame).
int AC_GetKeyFrameNumber(const std::string& keyFrameName);

#endif  // KORVEL_DBBMOTSIM_CALCULATIONSETTINGS_H
