// Sits a standing manikin down: the legs bent by leg inverse kinematics so
// that the pelvis lands at the pelvis position with the feet on the target
// foot step, the right ball of the foot held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVSITDOWN_H
#define KORVEL_MISC_AUTONOM_ACVSITDOWN_H

#include <string>
#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"
#include "misc/autonom/EnvObject.h"

class CAcvSitDown : public CActivityKeyFrame {
 public:
  explicit CAcvSitDown(CAction* owner);

  void setTargetFootStep(CFootStep step) { target_ = step; }
  void setPelvisPos(const CVector3D& position) { pelvis_position_ = position; }
  void setPelvisOrientation(const CAngle3D& orientation) { pelvis_orientation_ = orientation; }
  // Places the H-point "PHPT" instead of the pelvis root at the pelvis
  // position.
  void useHPointPosition(bool on) { use_hpoint_ = on; }

 protected:
  ErrorData initialize(const CVHTime& now) override;
  ErrorData getKeyFrames() override;
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

  // The intermediate key frame (time 0.5).
  virtual ErrorData generateKeyFrame01();
  virtual ErrorData generateKeyFrameAnchorLegPosture01(std::vector<CKeyFrameJointData*>& joints);
  // The end key frame (time 1.0); the stored sitting postures take it.
  virtual ErrorData generateEndKeyFrame();
  // The end posture from the leg solution; ED_FALSE (and the owner's
  // inverse-kinematics flag set) when the legs cannot reach.
  virtual ErrorData generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);

  // A new key frame at the time with the key frames' anchor and the
  // records, appended to the key frames.
  // The stored sitting postures take copies of the records.
  void updateStoredSitting(const std::vector<CKeyFrameJointData*>& joints);
  // The leg solution for the pelvis position; ED_FALSE and the owner told
  // when it fails.
  ErrorData solveLegs(const CVector3D& pelvis, bool use_hpoint, CAngle3D& hip, CAngle3D& knee,
                      CAngle3D& ankle);

  CFootStep target_;
  CVector3D pelvis_position_;
  CAngle3D pelvis_orientation_;
  std::string shoulder_right_ = "GSR", shoulder_left_ = "GSL";
  std::string elbow_right_ = "GELR", elbow_left_ = "GELL";
  std::string hip_right_ = "GHUR", hip_left_ = "GHUL";
  std::string knee_right_ = "GKNR", knee_left_ = "GKNL";
  std::string ankle_right_ = "GSPR", ankle_left_ = "GSPL";
  bool use_hpoint_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACVSITDOWN_H
