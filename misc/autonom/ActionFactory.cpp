// The factory entries of the kinds of action this library builds.
#include "misc/autonom/Action.h"
#include "misc/autonom/ActionBeam.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionReInitPosture.h"
#include "misc/autonom/ActionReturnToLastDefinedPosture.h"
#include "misc/autonom/ActionTranslate.h"

namespace autonom_actions {

CAction* NewMoveIntoPosture(CObjectBehaviourManager* m) { return new CActionMoveIntoPosture(m); }
CAction* NewReturnToLastDefinedPosture(CObjectBehaviourManager* m) {
  return new CActionReturnToLastDefinedPosture(m);
}
CAction* NewReInitPosture(CObjectBehaviourManager* m) { return new CActionReInitPosture(m); }
CAction* NewBeam(CObjectBehaviourManager* m) { return new CActionBeam(m); }
CAction* NewTranslate(CObjectBehaviourManager* m) { return new CActionTranslate(m); }
// Built with the moving actions.
CAction* NewTurn(CObjectBehaviourManager*) { return nullptr; }
CAction* NewWalk(CObjectBehaviourManager*) { return nullptr; }
CAction* NewMoveToPosition(CObjectBehaviourManager*) { return nullptr; }

}  // namespace autonom_actions
