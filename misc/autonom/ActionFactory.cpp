// The factory entries of the kinds of action this library builds.
#include "misc/autonom/Action.h"
#include "misc/autonom/ActionBeam.h"
#include "misc/autonom/ActionLadderClimbDown.h"
#include "misc/autonom/ActionLadderClimbUp.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionMoveToPosition.h"
#include "misc/autonom/ActionPushButton.h"
#include "misc/autonom/ActionReInitPosture.h"
#include "misc/autonom/ActionReturnToLastDefinedPosture.h"
#include "misc/autonom/ActionSitOn.h"
#include "misc/autonom/ActionStairCaseDown.h"
#include "misc/autonom/ActionStairCaseUp.h"
#include "misc/autonom/ActionTranslate.h"
#include "misc/autonom/ActionTurn.h"
#include "misc/autonom/ActionWalk.h"

namespace autonom_actions {

// Each maker here fits tActionFactory, so it can stand in the factory table under its type number.
// The action comes from a plain new and belongs to the caller until it is queued; CAction's
// virtual destructor lets it be deleted through the base pointer. The kind's header must be
// included, as the conversion to CAction* needs the complete class.
CAction* NewMoveIntoPosture(CObjectBehaviourManager* m) { return new CActionMoveIntoPosture(m); }
CAction* NewReturnToLastDefinedPosture(CObjectBehaviourManager* m) {
  return new CActionReturnToLastDefinedPosture(m);
}
CAction* NewReInitPosture(CObjectBehaviourManager* m) { return new CActionReInitPosture(m); }
// A CActionBeam is a CActionTranslate that passes ACTION_BEAM up and answers true from beams(), so
// changes to translating reach beaming too.
CAction* NewBeam(CObjectBehaviourManager* m) { return new CActionBeam(m); }
CAction* NewTranslate(CObjectBehaviourManager* m) { return new CActionTranslate(m); }
CAction* NewTurn(CObjectBehaviourManager* m) { return new CActionTurn(m); }
CAction* NewWalk(CObjectBehaviourManager* m) { return new CActionWalk(m); }
CAction* NewSitOn(CObjectBehaviourManager* m) { return new CActionSitOn(m); }
CAction* NewPushButton(CObjectBehaviourManager* m) { return new CActionPushButton(m); }
// Only the manager is passed: the ladder constructors set their own type and posture numbers, so
// registering a maker under another number would not change what getType() returns.
CAction* NewLadderClimbUp(CObjectBehaviourManager* m) { return new CActionLadderClimbUp(m); }
CAction* NewLadderClimbDown(CObjectBehaviourManager* m) { return new CActionLadderClimbDown(m); }
CAction* NewStairCaseUp(CObjectBehaviourManager* m) { return new CActionStairCaseUp(m); }
CAction* NewStairCaseDown(CObjectBehaviourManager* m) { return new CActionStairCaseDown(m); }
CAction* NewMoveToPosition(CObjectBehaviourManager* m) { return new CActionMoveToPosition(m); }

}  // namespace autonom_actions
