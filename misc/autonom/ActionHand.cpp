/*
 * Turns hand keywords into tVHHandType values and back through one shared table.
 */
#include "misc/autonom/ActionHand.h"

#include <cstring>

namespace {
// Indexed by the enum value, so the order must match tVHHandType: "RIGHT_HAND" at index 2 is
// RIGHT_HAND.
const char* const kHandTexts[] = {"UNDEFINED_HAND", "LEFT_HAND", "RIGHT_HAND", "BOTH_HANDS"};
}  // namespace

tVHHandType CActionHand::mapHandType(const char* text) {
  if (text == nullptr) return UNDEFINED_HAND;
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(text, kHandTexts[i]) == 0) return static_cast<tVHHandType>(i);
  return UNDEFINED_HAND;
}

// A number outside 0 to 3, such as -1 or 4, gives "UNDEFINED_HAND".
std::string CActionHand::mapHandType(int type) {
  return type >= 0 && type < 4 ? kHandTexts[type] : kHandTexts[0];
}
