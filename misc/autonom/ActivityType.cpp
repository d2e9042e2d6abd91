#include "misc/autonom/ActivityType.h"

#include <cstring>

#include "misc/autonom/KeywordValues.h"

namespace {

struct Entry {
  EActivityType value;
  const char* text;
  const char* display;
};

const Entry kTypes[] = {
    {ACTIVITY_MOVE_INTO_POSTURE, "MOVE_INTO_POSTURE", "MoveIntoPosture"},
    {ACTIVITY_TRANSLATE, "TRANSLATE", "Translate"},
    {ACTIVITY_TARGETMOVE, "TARGETMOVE", "TargetMove"},
    {ACTIVITY_TURN, "TURN", "Turn"},
    {ACTIVITY_WALK, "WALK", "Walk"},
    {ACTIVITY_WALK_STAIRS, "WALK_STAIRS", "Walk Stairs"},
    {ACTIVITY_WALK_LADDER, "WALK_LADDER", "Walk Ladder"},
    {ACTIVITY_RETURN_TO_LAST_DEFINED_POSTURE, "RETURN_TO_LAST_DEFINED_POSTURE", nullptr},
    {ACTIVITY_TURN_HEAD, "TURN_HEAD", "Turn Head"},
    {ACTIVITY_WALK_SIDE_WAYS, "WALK_SIDE_WAYS", nullptr},
    {ACTIVITY_WALK_SIDE_WAYS_BENT, "WALK_SIDE_WAYS_BENT", nullptr},
    {ACTIVITY_SLIDE, "SLIDE", nullptr},
    {ACTIVITY_LIE_ON, "LIE_ON", nullptr},
    {ACTIVITY_SET_POSTURE, "SET_POSTURE", nullptr},
    {ACTIVITY_TURN_ON_OBJECT, "TURN_ON_OBJECT", nullptr},
    {ACTIVITY_TURN_DOWN_OBJECT, "TURN_DOWN_OBJECT", nullptr},
    {ACTIVITY_START_SLIDE_TO_OBJECT, "START_SLIDE_TO_OBJECT", nullptr},
    {ACTIVITY_SLIDE_TO_OBJECT, "SLIDE_TO_OBJECT", nullptr},
    {ACTIVITY_SLIDE_ON_OBJECT, "SLIDE_ON_OBJECT", nullptr},
    {ACTIVITY_END_SLIDE_ON_OBJECT, "END_SLIDE_ON_OBJECT", nullptr},
    {ACTIVITY_SHAKE_HEAD, "SHAKE_HEAD", nullptr}};

}  // namespace

CActivityType& CActivityType::operator=(const char* text) {
  value_ = ACTIVITY_UNDEFINED;
  if (text == nullptr) return *this;
  if (std::strncmp(text, "ACTIVITY_", 9) == 0) text += 9;
  for (const Entry& e : kTypes)
    if (std::strcmp(text, e.text) == 0) value_ = e.value;
  return *this;
}

std::string CActivityType::t2s() const {
  for (const Entry& e : kTypes)
    if (e.value == value_ && e.display != nullptr) return e.display;
  return "Undefined";
}

void CActivityType::t2s(char* buffer) const {
  if (buffer == nullptr) return;
  std::strncpy(buffer, t2s().c_str(), 15);
  buffer[15] = '\0';
}

ErrorData CActivityType::read(FILE* file) {
  *this = autonom_keyword::ReadTokenOrEnd(file);
  return value_ != ACTIVITY_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CActivityType::readP(FILE* file, const char* name) {
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}
