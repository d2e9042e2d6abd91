// The factory entries of the kinds of action this library builds.
#include "misc/autonom/Action.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionReInitPosture.h"
#include "misc/autonom/ActionReturnToLastDefinedPosture.h"

namespace autonom_actions {

CAction* NewMoveIntoPosture(CObjectBehaviourManager* m) { return new CActionMoveIntoPosture(m); }
CAction* NewReturnToLastDefinedPosture(CObjectBehaviourManager* m) {
  return new CActionReturnToLastDefinedPosture(m);
}
CAction* NewReInitPosture(CObjectBehaviourManager* m) { return new CActionReInitPosture(m); }
// Built with the moving actions.
CAction* NewBeam(CObjectBehaviourManager*) { return nullptr; }
CAction* NewTranslate(CObjectBehaviourManager*) { return nullptr; }
CAction* NewTurn(CObjectBehaviourManager*) { return nullptr; }
CAction* NewWalk(CObjectBehaviourManager*) { return nullptr; }
CAction* NewMoveToPosition(CObjectBehaviourManager*) { return nullptr; }

}  // namespace autonom_actions
