// Beaming: as translating, but the manikin stands at the target from the
// first tick of the translation.
#ifndef KORVEL_MISC_AUTONOM_ACTIONBEAM_H
#define KORVEL_MISC_AUTONOM_ACTIONBEAM_H

#include "misc/autonom/ActionTranslate.h"

class CActionBeam : public CActionTranslate {
 public:
  explicit CActionBeam(CObjectBehaviourManager* manager) : CActionTranslate(ACTION_BEAM, manager) {}

 protected:
  bool beams() const override { return true; }
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONBEAM_H
