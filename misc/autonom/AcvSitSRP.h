// Settles a seated manikin: the legs solved anew for the current pelvis
// position, with no pelvis movement.  Nothing in the system creates it.
#ifndef KORVEL_MISC_AUTONOM_ACVSITSRP_H
#define KORVEL_MISC_AUTONOM_ACVSITSRP_H

#include <vector>

#include "misc/autonom/AcvSitDown.h"

// Shares the sitting-down fields and steps; its key frames are the current
// posture and the end posture.
class CAcvSitSRP : public CAcvSitDown {
 public:
  explicit CAcvSitSRP(CAction* owner);

 protected:
  ErrorData getKeyFrames() override;
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;
  ErrorData generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVSITSRP_H
