// The base of the actions done with a hand: the hand they use.
#ifndef KORVEL_MISC_AUTONOM_ACTIONHAND_H
#define KORVEL_MISC_AUTONOM_ACTIONHAND_H

#include <string>

#include "misc/autonom/Action.h"

enum tVHHandType { UNDEFINED_HAND = 0, LEFT_HAND = 1, RIGHT_HAND = 2, BOTH_HANDS = 3 };

class CActionHand : public CAction {
 public:
  CActionHand(CActionType type, CObjectBehaviourManager* manager) : CAction(type, manager) {}
  ~CActionHand() override = default;

  tVHHandType getHandType() const { return hand_type_; }
  void setHandType(tVHHandType type) { hand_type_ = type; }
  void setHandType(const char* text) { hand_type_ = mapHandType(text); }

  // "UNDEFINED_HAND", "LEFT_HAND", "RIGHT_HAND", "BOTH_HANDS", compared
  // exactly; any other text (and null) is UNDEFINED_HAND.
  static tVHHandType mapHandType(const char* text);
  static std::string mapHandType(int type);

 protected:
  tVHHandType hand_type_ = UNDEFINED_HAND;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONHAND_H
