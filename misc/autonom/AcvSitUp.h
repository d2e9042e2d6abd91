// Stands a seated manikin up into the last defined standing posture, the
// left ball of the foot held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVSITUP_H
#define KORVEL_MISC_AUTONOM_ACVSITUP_H

#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSitUp : public CActivityKeyFrame {
 public:
  explicit CAcvSitUp(CAction* owner);

 protected:
  ErrorData initialize(const CVHTime& now) override;
  ErrorData getKeyFrames() override;
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

  // The intermediate key frame (time 0.5): every link at its current
  // angles but the lower spine bent forward and the ankles raised.
  virtual ErrorData generateKeyFrame01();
  virtual ErrorData generateKeyFrameAnchorLegPosture01(std::vector<CKeyFrameJointData*>& joints);
  // The end key frame (time 1.0): the last defined standing posture.
  virtual ErrorData generateEndKeyFrame();
  virtual ErrorData generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);

 private:
};

#endif  // KORVEL_MISC_AUTONOM_ACVSITUP_H
