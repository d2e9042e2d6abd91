// A hand gripping in a given mode.
#ifndef KORVEL_DBBMOTSIM_HANDRESTRICTION_H
#define KORVEL_DBBMOTSIM_HANDRESTRICTION_H

#include "dbbmotsim/Restriction.h"

namespace NS_XMLInputOutput {
class IModelNode;
}

namespace NSAnimCore {

class HandRestriction : public Restriction {
 public:
  // From HAND_RESTRICTION: KeyFrameName, HandName ("RIGHT_HAND",
  // "LEFT_HAND"; else BaseException 22) and GraspingMode (else 24).
  explicit HandRestriction(const NS_XMLInputOutput::IModelNode& node);
  HandRestriction(int handType, int gripMode, const std::string& keyFrameName, bool active);
  HandRestriction(const HandRestriction&) = default;
  HandRestriction* clone() const override;
  // The kernel's result of the grasp.
  int applyToManikin(int manikin) const override;
  // BaseException 23 / 25 for a hand or grip constant without a text.
  std::ostream& print(std::ostream& out) const override;

  int getHandType() const { return handType_; }
  int getGripMode() const { return gripMode_; }

 private:
  int handType_;
  int gripMode_;
};

}  // namespace NSAnimCore

#endif  // KORVEL_DBBMOTSIM_HANDRESTRICTION_H
