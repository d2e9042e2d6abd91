// Moves the manikin linearly into the first stored posture of its posture
// type, with the anchor correction when an anchor is set.
#ifndef KORVEL_MISC_AUTONOM_ACVSETPOSTURE_H
#define KORVEL_MISC_AUTONOM_ACVSETPOSTURE_H

#include <string>

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSetPosture : public CActivityKeyFrame {
 public:
  explicit CAcvSetPosture(CAction* owner);
  ErrorData setAnchor(const std::string& link) {
    anchor_link_ = link;
    return ED_TRUE;
  }
  ErrorData setAniVType(CAniStateVertexType posture) {
    end_posture_ = posture;
    return ED_TRUE;
  }

 protected:
  ErrorData initialize(const CVHTime& now) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVSETPOSTURE_H
