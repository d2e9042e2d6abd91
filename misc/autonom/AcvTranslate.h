// Moving the manikin's root link from where it is to a target: linearly
// over the activity's duration, or (beaming) there from the first tick.
#ifndef KORVEL_MISC_AUTONOM_ACVTRANSLATE_H
#define KORVEL_MISC_AUTONOM_ACVTRANSLATE_H

#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvTranslate : public CActivityKeyFrame {
 public:
  // The posture stays the owner's current one; 1000 ms, anchor "GHZ".
  explicit CAcvTranslate(CAction* owner);
  void setTargetPosition(const CVector3D& target) { target_ = target; }
  const CVector3D& getTargetPosition() const { return target_; }
  void setBeamFactor(bool on) { beam_ = on; }
  // Appends the target entry: "GHZ" with the target's x, y, z.
  ErrorData getKeyFrame01(std::vector<CKeyFrameJointData*>* joints);

 protected:
  // One frame at 1.0 anchored at "GHZ".
  ErrorData getPostureKeys(std::vector<CKeyFrame*>& frames, double value) override;
  // Key frame 0 holds where the root is (not its angles), so that the
  // interpolation runs from the root's position to the target.
  ErrorData getCurrentPosture(CKeyFrame* target, const CKeyFrame* source) override;
  using CActivityKeyFrame::getCurrentPosture;
  // The root placed at the interpolated position (the target at once when
  // beaming or for a duration of 0).
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

 private:
  CVector3D target_;
  bool reserved_ = false;
  bool beam_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACVTRANSLATE_H
