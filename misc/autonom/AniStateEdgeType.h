// The transitions of the autonomous manikin's posture state graph as
// keyword values.  A transition's number is also the animation type of the
// activity that realises it.
#ifndef KORVEL_MISC_AUTONOM_ANISTATEEDGETYPE_H
#define KORVEL_MISC_AUTONOM_ANISTATEEDGETYPE_H

#include <cstdio>
#include <string>

#include "misc/autonom/ErrorData.h"

// The transition numbers the activities and actions compare.
enum EAniStateEdgeType {
  ASE_UNDEFINED = 0,
  ASE_HALF_KNEEL_DOWN = 1,
  ASE_HALF_KNEEL_UP = 2,
  ASE_KNEEL_DOWN_FROM_HK = 6,
  ASE_KNEEL_DOWN_FROM_SQ = 7,
  ASE_KNEEL_UP_TO_HK = 8,
  ASE_KNEEL_UP_TO_SQ = 9,
  ASE_LAY_ON_BACK_DOWN = 10,
  ASE_LAY_ON_BACK_UP = 11,
  ASE_ON_ALL_FOURS_DOWN = 18,
  ASE_ON_ALL_FOURS_UP = 19,
  ASE_SIT_DOWN = 21,
  ASE_SIT_UP = 22,
  ASE_SIT_ON_FLOOR_DOWN = 23,
  ASE_SIT_ON_FLOOR_UP = 24,
  ASE_SQUAT_DOWN = 25,
  ASE_SQUAT_UP = 26,
  ASE_END_TURN_LEFT = 30,
  ASE_END_TURN_RIGHT = 31,
  ASE_ATTENTION = 34,
  ASE_STANDING = 35,
  ASE_WALK_START_LEFT = 36,
  ASE_WALK_START_RIGHT = 37,
  ASE_WALK_LEFT = 38,
  ASE_WALK_RIGHT = 39,
  ASE_WALK_END_LEFT = 40,
  ASE_WALK_END_RIGHT = 41,
  ASE_WALK_START_STAIRS_UP_LEFT = 42,
  ASE_WALK_START_STAIRS_UP_RIGHT = 43,
  ASE_WALK_STAIRS_UP_LEFT = 44,
  ASE_WALK_STAIRS_UP_RIGHT = 45,
  ASE_WALK_END_STAIRS_UP_LEFT = 46,
  ASE_WALK_END_STAIRS_UP_RIGHT = 47,
  ASE_WALK_START_STAIRS_DOWN_LEFT = 48,
  ASE_WALK_START_STAIRS_DOWN_RIGHT = 49,
  ASE_WALK_STAIRS_DOWN_LEFT = 50,
  ASE_WALK_STAIRS_DOWN_RIGHT = 51,
  ASE_WALK_END_STAIRS_DOWN_LEFT = 52,
  ASE_WALK_END_STAIRS_DOWN_RIGHT = 53,
  ASE_WALK_START_LADDER_UP_LEFT = 54,
  ASE_WALK_START_LADDER_UP_RIGHT = 55,
  ASE_WALK_LADDER_UP_LEFT = 56,
  ASE_WALK_LADDER_UP_RIGHT = 57,
  ASE_WALK_END_LADDER_UP_LEFT = 58,
  ASE_WALK_END_LADDER_UP_RIGHT = 59,
  ASE_WALK_START_LADDER_DOWN_LEFT = 60,
  ASE_WALK_START_LADDER_DOWN_RIGHT = 61,
  ASE_WALK_LADDER_DOWN_LEFT = 62,
  ASE_WALK_LADDER_DOWN_RIGHT = 63,
  ASE_WALK_END_LADDER_DOWN_LEFT = 64,
  ASE_WALK_END_LADDER_DOWN_RIGHT = 65,
  ASE_RETURN_TO_LAST_DEFINED_POSTURE = 66,
  ASE_SET_POSTURE = 68,
  ASE_WALK_END_SIDE_WAYS_LEFT = 73,
  ASE_WALK_END_SIDE_WAYS_RIGHT = 74,
  ASE_WALK_END_BACKWARDS_LEFT = 97,
  ASE_WALK_END_BACKWARDS_RIGHT = 98,
  ASE_SIT_SRP = 102
};

class CAniStateEdgeType {
 public:
  CAniStateEdgeType() = default;
  CAniStateEdgeType(int value) : value_(value) {}
  // The keyword (after an optional prefix "ASET_"); any other word gives 0.
  CAniStateEdgeType& operator=(const char* text);
  CAniStateEdgeType& operator=(const std::string& text) { return *this = text.c_str(); }
  // The display text, "Undefined" for values without one (at most 32
  // bytes with the NUL).
  void t2s(char* buffer) const;
  std::string t2s() const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "AniStateEdgeType"); }
  ErrorData readP(FILE* file, const char* name);
  int getValue() const { return value_; }
  bool operator==(const CAniStateEdgeType& o) const { return value_ == o.value_; }
  bool operator!=(const CAniStateEdgeType& o) const { return value_ != o.value_; }

  // The keyword of a value, null for values without one.
  static const char* keyword(int value);

 private:
  int value_ = 0;
};

#endif  // KORVEL_MISC_AUTONOM_ANISTATEEDGETYPE_H
