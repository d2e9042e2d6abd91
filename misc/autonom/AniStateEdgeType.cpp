/*
 * Translates transition numbers to and from their file keywords and into display texts, all from
 * one constant table. Reading goes from keyword to number through `operator=`, which `read` and
 * `readP` share; printing goes from number to text through `t2s`. The two directions use different
 * columns, so a display text such as "Sit down" cannot be read back as a keyword. The value 0
 * stands for undefined and has no row in the table.
 */
#include "misc/autonom/AniStateEdgeType.h"

#include <cstring>

#include "misc/autonom/KeywordValues.h"

namespace {

// One row per transition. The keyword must not be null, because `operator=` compares against it
// without a test; the text may be.
struct EdgeEntry {
  int value;
  const char* keyword;
  const char* text;  // null: "Undefined"
};

// The numbers must agree with EAniStateEdgeType and with the cases in CAniStateEdge::getActivity.
// Keywords must stay unique, since a search by keyword stops at the first match. There is no row
// for 92, so that number has neither keyword nor text.
const EdgeEntry kEdges[] = {
    {1, "HALF_KNEEL_DOWN", "Kneel half down"},
    {2, "HALF_KNEEL_UP", "Kneel half up"},
    {3, "KNEE_SIT_DOWN", "Knee sit down"},
    {4, "KNEE_SIT_UP", "Knee sit up"},
    {5, "KNEE_WALK", "Knee walk"},
    {6, "KNEEL_DOWN_FROM_HK", "Kneel down from half kneeling"},
    {7, "KNEEL_DOWN_FROM_SQ", "Kneel down from squatting"},
    {8, "KNEEL_UP_TO_HK", "Kneel up to half kneeling"},
    {9, "KNEEL_UP_TO_SQ", "Kneel up to squatting"},
    {10, "LAY_ON_BACK_DOWN", "Lay on back down"},
    {11, "LAY_ON_BACK_UP", "Lay on back up"},
    {12, "LAY_ON_BELLY_DOWN", "Lay on belly down"},
    {13, "LAY_ON_BELLY_UP", "Lay on belly up"},
    {14, "LAY_ON_SIDE_DOWN_FROM_BA", "Lay on side down from back"},
    {15, "LAY_ON_SIDE_DOWN_FROM_BE", "Lay on side down from belly"},
    {16, "LAY_ON_SIDE_UP_TO_BA", "Lay on side up to back"},
    {17, "LAY_ON_SIDE_UP_TO_BE", "Lay on side up to belly"},
    {18, "ON_ALL_FOURS_DOWN", "On all fours down"},
    {19, "ON_ALL_FOURS_UP", "On all fours up"},
    {20, "SCRABBLE", "Scrabble"},
    {21, "SIT_DOWN", "Sit down"},
    {22, "SIT_UP", "Sit up"},
    {23, "SIT_ON_FLOOR_DOWN", "Sit on floor down"},
    {24, "SIT_ON_FLOOR_UP", "Sit on floor up"},
    {25, "SQUAT_DOWN", "Squat down"},
    {26, "SQUAT_UP", "Squat up"},
    {27, "TURN", "Turn"},
    {28, "START_TURN_LEFT", nullptr},
    {29, "START_TURN_RIGHT", nullptr},
    {30, "END_TURN_LEFT", nullptr},
    {31, "END_TURN_RIGHT", nullptr},
    {32, "TURN_L", nullptr},
    {33, "TURN_R", nullptr},
    {34, "ATTENTION", "Attention"},
    {35, "STANDING", "Standing"},
    {36, "WALK_START_LEFT", "StartStep Left"},
    {37, "WALK_START_RIGHT", "StartStep Right"},
    {38, "WALK_LEFT", "Step Left"},
    {39, "WALK_RIGHT", "Step Right"},
    {40, "WALK_END_LEFT", "EndStep Left"},
    {41, "WALK_END_RIGHT", "EndStep Right"},
    {42, "WALK_START_STAIRS_UP_LEFT", "StartStairStepUp Left"},
    {43, "WALK_START_STAIRS_UP_RIGHT", "StartStairStepUp Right"},
    {44, "WALK_STAIRS_UP_LEFT", "StairStepUp Left"},
    {45, "WALK_STAIRS_UP_RIGHT", "StairStepUp Right"},
    {46, "WALK_END_STAIRS_UP_LEFT", "EndStairStepUp Left"},
    {47, "WALK_END_STAIRS_UP_RIGHT", "EndStairStepUp Right"},
    {48, "WALK_START_STAIRS_DOWN_LEFT", "StartStairStepDown Left"},
    {49, "WALK_START_STAIRS_DOWN_RIGHT", "StartStairStepDown Right"},
    {50, "WALK_STAIRS_DOWN_LEFT", "StairStepDown Left"},
    {51, "WALK_STAIRS_DOWN_RIGHT", "StairStepDown Right"},
    {52, "WALK_END_STAIRS_DOWN_LEFT", "EndStairStepDown Left"},
    {53, "WALK_END_STAIRS_DOWN_RIGHT", "EndStairStepDown Right"},
    {54, "WALK_START_LADDER_UP_LEFT", "StartLadderClimbUp Step Left"},
    {55, "WALK_START_LADDER_UP_RIGHT", "StartLadderClimbUp Step Right"},
    {56, "WALK_LADDER_UP_LEFT", "LadderClimbUp Step Left"},
    {57, "WALK_LADDER_UP_RIGHT", "LadderClimbUp Step Right"},
    {58, "WALK_END_LADDER_UP_LEFT", "EndLadderClimbUp Step Left"},
    {59, "WALK_END_LADDER_UP_RIGHT", "EndLadderClimbUp Step Right"},
    {60, "WALK_START_LADDER_DOWN_LEFT", "StartLadderClimbDown Step Left"},
    {61, "WALK_START_LADDER_DOWN_RIGHT", "StartLadderClimbDown Step Right"},
    {62, "WALK_LADDER_DOWN_LEFT", "LadderClimbDown Step Left"},
    {63, "WALK_LADDER_DOWN_RIGHT", "LadderClimbDown Step Right"},
    {64, "WALK_END_LADDER_DOWN_LEFT", "EndLadderClimbDown Step Left"},
    {65, "WALK_END_LADDER_DOWN_RIGHT", "EndLadderClimbDown Step Right"},
    {66, "RETURN_TO_LAST_DEFINED_POSTURE", nullptr},
    {67, "TURN_HEAD", nullptr},
    {68, "SET_POSTURE", nullptr},
    {69, "WALK_START_SIDE_WAYS_LEFT", nullptr},
    {70, "WALK_START_SIDE_WAYS_RIGHT", nullptr},
    {71, "WALK_SIDE_WAYS_LEFT", nullptr},
    {72, "WALK_SIDE_WAYS_RIGHT", nullptr},
    {73, "WALK_END_SIDE_WAYS_LEFT", nullptr},
    {74, "WALK_END_SIDE_WAYS_RIGHT", nullptr},
    {75, "TURN_ON_OBJECT", nullptr},
    {76, "TURN_DOWN_OBJECT", nullptr},
    {77, "START_TURN_ON_OBJECT_LEFT", nullptr},
    {78, "START_TURN_DOWN_OBJECT_LEFT", nullptr},
    {79, "START_TURN_ON_OBJECT_RIGHT", nullptr},
    {80, "START_TURN_DOWN_OBJECT_RIGHT", nullptr},
    {81, "TURN_ON_OBJECT_LEFT", nullptr},
    {82, "TURN_DOWN_OBJECT_LEFT", nullptr},
    {83, "TURN_ON_OBJECT_RIGHT", nullptr},
    {84, "TURN_DOWN_OBJECT_RIGHT", nullptr},
    {85, "END_TURN_ON_OBJECT_LEFT", nullptr},
    {86, "END_TURN_DOWN_OBJECT_LEFT", nullptr},
    {87, "END_TURN_ON_OBJECT_RIGHT", nullptr},
    {88, "END_TURN_DOWN_OBJECT_RIGHT", nullptr},
    {89, "SLIDE_ON_OBJECT", nullptr},
    {90, "SLIDE_TO_OBJECT", nullptr},
    {91, "START_SLIDE_TO_OBJECT", nullptr},
    {93, "WALK_START_BACKWARDS_LEFT", nullptr},
    {94, "WALK_START_BACKWARDS_RIGHT", nullptr},
    {95, "WALK_BACKWARDS_LEFT", nullptr},
    {96, "WALK_BACKWARDS_RIGHT", nullptr},
    {97, "WALK_END_BACKWARDS_LEFT", nullptr},
    {98, "WALK_END_BACKWARDS_RIGHT", nullptr},
    {99, "SITTING_ON_OBJECT", nullptr},
    {100, "LYING_ON_OBJECT", nullptr},
    {101, "SITTING", nullptr},
    {102, "SIT_SRP", nullptr},
    {103, "SHAKE_HEAD", nullptr},
};

// Searches by value and does not index, because the rows start at 1 and skip 92: the row at index
// 91 holds 93. The result points into the constant table and stays valid for the whole run.
const EdgeEntry* Entry(int value) {
  for (const EdgeEntry& e : kEdges)
    if (e.value == value) return &e;
  return nullptr;
}

}  // namespace

// The returned string belongs to the table; callers must not free it.
const char* CAniStateEdgeType::keyword(int value) {
  const EdgeEntry* e = Entry(value);
  return e != nullptr ? e->keyword : nullptr;
}

// The comparison is exact and case sensitive: "TURN" gives 27 and never 32 for "TURN_L", while
// "turn" gives 0.
CAniStateEdgeType& CAniStateEdgeType::operator=(const char* text) {
  // Cleared first, so that null or an unknown word leaves 0 and not the previous transition.
  value_ = 0;
  if (text == nullptr) return *this;
  // The prefix is skipped once, so "ASET_SIT_DOWN" and "SIT_DOWN" both give 21.
  if (std::strncmp(text, "ASET_", 5) == 0) text += 5;
  for (const EdgeEntry& e : kEdges)
    if (std::strcmp(text, e.keyword) == 0) {
      value_ = e.value;
      break;
    }
  return *this;
}

// "Undefined" does not prove that the value is 0: 28 has the keyword START_TURN_LEFT but no text,
// and gives the same result as a number without a row.
std::string CAniStateEdgeType::t2s() const {
  const EdgeEntry* e = Entry(value_);
  return e != nullptr && e->text != nullptr ? e->text : "Undefined";
}

// The buffer must hold 32 bytes even for a short text, because `strncpy` fills the unused part of
// its 31 bytes with zeros. The longest text, "StartLadderClimbDown Step Right", has exactly 31
// characters and so still fits uncut.
void CAniStateEdgeType::t2s(char* buffer) const {
  if (buffer == nullptr) return;
  std::strncpy(buffer, t2s().c_str(), 31);
  // `strncpy` writes no terminator when the text fills all 31 bytes.
  buffer[31] = '\0';
}

ErrorData CAniStateEdgeType::read(FILE* file) {
  *this = autonom_keyword::ReadTokenOrEnd(file);
  // An unknown keyword has been consumed by now and has replaced the old value with 0.
  return value_ != 0 ? ED_TRUE : ED_FALSE;
}

ErrorData CAniStateEdgeType::readP(FILE* file, const char* name) {
  // When the name does not match, the method returns before `read`, so the old value is kept,
  // unlike after an unknown keyword.
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}
