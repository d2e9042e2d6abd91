// The kinds of the autonomous manikin's activities as keyword values.
#ifndef KORVEL_MISC_AUTONOM_ACTIVITYTYPE_H
#define KORVEL_MISC_AUTONOM_ACTIVITYTYPE_H

#include <cstdio>
#include <string>

#include "misc/autonom/ErrorData.h"

enum EActivityType {
  ACTIVITY_UNDEFINED = 0,
  ACTIVITY_MOVE_INTO_POSTURE = 1,
  ACTIVITY_TRANSLATE = 2,
  ACTIVITY_TARGETMOVE = 3,
  ACTIVITY_TURN = 4,
  ACTIVITY_WALK = 5,
  ACTIVITY_WALK_STAIRS = 6,
  ACTIVITY_WALK_LADDER = 7,
  ACTIVITY_RETURN_TO_LAST_DEFINED_POSTURE = 8,
  ACTIVITY_TURN_HEAD = 9,
  ACTIVITY_WALK_SIDE_WAYS = 10,
  ACTIVITY_WALK_SIDE_WAYS_BENT = 11,
  ACTIVITY_SLIDE = 12,
  ACTIVITY_LIE_ON = 13,
  ACTIVITY_SET_POSTURE = 15,
  ACTIVITY_TURN_ON_OBJECT = 17,
  ACTIVITY_TURN_DOWN_OBJECT = 18,
  ACTIVITY_START_SLIDE_TO_OBJECT = 19,
  ACTIVITY_SLIDE_TO_OBJECT = 20,
  ACTIVITY_SLIDE_ON_OBJECT = 21,
  ACTIVITY_END_SLIDE_ON_OBJECT = 22,
  ACTIVITY_SHAKE_HEAD = 23
};

class CActivityType {
 public:
  CActivityType() = default;
  CActivityType(EActivityType value) : value_(value) {}
  CActivityType& operator=(EActivityType value) {
    value_ = value;
    return *this;
  }
  // The text (after an optional prefix "ACTIVITY_"), exactly; anything
  // else is 0.
  CActivityType& operator=(const char* text);
  CActivityType& operator=(const std::string& text) { return *this = text.c_str(); }
  // The display text, "Undefined" for kinds without one (at most 16 bytes
  // with the NUL).
  void t2s(char* buffer) const;
  std::string t2s() const;
  ErrorData read(FILE* file);  // ED_TRUE when the kind is not 0
  ErrorData readP(FILE* file) { return readP(file, "ActivityType"); }
  ErrorData readP(FILE* file, const char* name);
  EActivityType getValue() const { return value_; }
  int getSecond() const { return second_; }
  bool operator==(const CActivityType& o) const { return value_ == o.value_; }
  bool operator!=(const CActivityType& o) const { return value_ != o.value_; }

 private:
  EActivityType value_ = ACTIVITY_UNDEFINED;
  int second_ = 1;
};

inline bool operator==(EActivityType value, const CActivityType& type) {
  return type.getValue() == value;
}

#endif  // KORVEL_MISC_AUTONOM_ACTIVITYTYPE_H
