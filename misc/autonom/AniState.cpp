#include "misc/autonom/AniState.h"

#include <cstring>

#include "misc/autonom/KeywordValues.h"

namespace {

// Keywords of the postures 1 to 77.
const char* const kVertices[] = {"HALF_KNEELING",
                                 "KNEELING",
                                 "KNEE_SITTING",
                                 "LYING_ON_BACK",
                                 "LYING_ON_BELLY",
                                 "LYING_ON_SIDE",
                                 "ON_ALL_FOURS",
                                 "SITTING",
                                 "SITTING_ON_FLOOR",
                                 "SQUATING",
                                 "WALK_START_RIGHT",
                                 "WALK_START_LEFT",
                                 "WALK_RIGHT",
                                 "WALK_LEFT",
                                 "WALK_END_RIGHT",
                                 "WALK_END_LEFT",
                                 "WALK_START_LADDER_DOWN_RIGHT",
                                 "WALK_START_LADDER_DOWN_LEFT",
                                 "WALK_LADDER_DOWN_RIGHT",
                                 "WALK_LADDER_DOWN_LEFT",
                                 "WALK_END_LADDER_DOWN_RIGHT",
                                 "WALK_END_LADDER_DOWN_LEFT",
                                 "WALK_START_LADDER_UP_RIGHT",
                                 "WALK_START_LADDER_UP_LEFT",
                                 "WALK_LADDER_UP_RIGHT",
                                 "WALK_LADDER_UP_LEFT",
                                 "WALK_END_LADDER_UP_RIGHT",
                                 "WALK_END_LADDER_UP_LEFT",
                                 "WALK_START_STAIRS_DOWN_RIGHT",
                                 "WALK_START_STAIRS_DOWN_LEFT",
                                 "WALK_STAIRS_DOWN_RIGHT",
                                 "WALK_STAIRS_DOWN_LEFT",
                                 "WALK_END_STAIRS_DOWN_RIGHT",
                                 "WALK_END_STAIRS_DOWN_LEFT",
                                 "WALK_START_STAIRS_UP_RIGHT",
                                 "WALK_START_STAIRS_UP_LEFT",
                                 "WALK_STAIRS_UP_RIGHT",
                                 "WALK_STAIRS_UP_LEFT",
                                 "WALK_END_STAIRS_UP_RIGHT",
                                 "WALK_END_STAIRS_UP_LEFT",
                                 "STANDING",
                                 "EASY_STANDING",
                                 "START_TURN_LEFT",
                                 "START_TURN_RIGHT",
                                 "END_TURN_LEFT",
                                 "END_TURN_RIGHT",
                                 "BENT",
                                 "SPECIAL_POSTURE",
                                 "WALK_START_SIDE_WAYS_RIGHT",
                                 "WALK_START_SIDE_WAYS_LEFT",
                                 "WALK_SIDE_WAYS_RIGHT",
                                 "WALK_SIDE_WAYS_LEFT",
                                 "WALK_END_SIDE_WAYS_RIGHT",
                                 "WALK_END_SIDE_WAYS_LEFT",
                                 "START_TURN_ON_OBJECT_LEFT",
                                 "START_TURN_ON_OBJECT_RIGHT",
                                 "TURN_ON_OBJECT_LEFT",
                                 "TURN_ON_OBJECT_RIGHT",
                                 "END_TURN_ON_OBJECT_LEFT",
                                 "END_TURN_ON_OBJECT_RIGHT",
                                 "START_TURN_DOWN_OBJECT_LEFT",
                                 "START_TURN_DOWN_OBJECT_RIGHT",
                                 "TURN_DOWN_OBJECT_LEFT",
                                 "TURN_DOWN_OBJECT_RIGHT",
                                 "END_TURN_DOWN_OBJECT_LEFT",
                                 "END_TURN_DOWN_OBJECT_RIGHT",
                                 "SITTING_ON_OBJECT",
                                 "END_SLIDE_ON_OBJECT",
                                 "SLIDE_ON_OBJECT",
                                 "SLIDE_TO_OBJECT",
                                 "START_SLIDE_TO_OBJECT",
                                 "WALK_START_BACKWARDS_RIGHT",
                                 "WALK_START_BACKWARDS_LEFT",
                                 "WALK_BACKWARDS_RIGHT",
                                 "WALK_BACKWARDS_LEFT",
                                 "WALK_END_BACKWARDS_RIGHT",
                                 "WALK_END_BACKWARDS_LEFT"};
static_assert(sizeof kVertices / sizeof kVertices[0] == ASV_LAST_KEYWORD, "77 postures");

struct Text {
  int value;
  const char* text;
};
const Text kVertexTexts[] = {
    {1, "Half Kneeling"},    {2, "Kneeling"},          {3, "Knee sitting"},
    {4, "Lying on back"},    {5, "Lying on belly"},    {6, "Lying on side"},
    {7, "On all fours"},     {8, "Sitting"},           {9, "Sitting on floor"},
    {10, "Squating"},        {11, "StartStepRight"},   {12, "StartStepLeft"},
    {13, "StepRight"},       {14, "StepLeft"},         {15, "EndStepRight"},
    {16, "EndStepLeft"},     {41, "Standing"},         {42, "Easy Standing"},
    {43, "Start Turn Left"}, {44, "Start Turn Right"}, {45, "End Turn Left"},
    {46, "End Turn Right"}};

// The index + 1 of the word (after the optional prefix) in the table, 0
// when it is none of them.
template <size_t N>
int Find(const char* text, const char* prefix, const char* const (&table)[N]) {
  if (text == nullptr) return 0;
  const size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) == 0) text += n;
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(text, table[i]) == 0) return static_cast<int>(i) + 1;
  return 0;
}

void Copy(const char* text, char* buffer, size_t size) {
  if (buffer == nullptr) return;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
}

}  // namespace

const char* CAniStateVertexType::keyword(int value) {
  return value >= 1 && value <= ASV_LAST_KEYWORD ? kVertices[value - 1] : nullptr;
}

CAniStateVertexType& CAniStateVertexType::operator=(const char* text) {
  value_ = Find(text, "ASVT_", kVertices);
  return *this;
}

void CAniStateVertexType::t2s(char* buffer) const { Copy(t2s().c_str(), buffer, 17); }

std::string CAniStateVertexType::t2s() const {
  for (const Text& t : kVertexTexts)
    if (t.value == value_) return t.text;
  return "Undefined";
}

ErrorData CAniStateVertexType::read(FILE* file) {
  *this = autonom_keyword::ReadToken(file);
  return value_ != 0 ? ED_TRUE : ED_FALSE;
}

ErrorData CAniStateVertexType::readP(FILE* file, const char* name) {
  if (!autonom_keyword::ReadName(file, name)) return ED_FALSE;
  return read(file);
}

ErrorData CAniStateVertexType::writeData(FILE* file) const {
  if (file == nullptr) return ED_OK;
  if (value_ == 0)
    std::fputs("UNDEFINED_ANI_STATE_VERTEX\n", file);
  else if (const char* k = keyword(value_))
    std::fprintf(file, "%s\n", k);
  return ED_OK;
}
