/*
 * Converts small enumerated settings to and from keywords in text files. A read method takes one
 * token and assigns it to the object, the text assignments look it up in a constant table, and t2s
 * or writeData go from value to text. The readP variants first require a given name in front of
 * the value. An unknown word always sets the type's undefined value, but only some types report
 * it: gait, side, sensor and trigger return ED_FALSE, priority and rotation ED_TRUE. The helpers
 * in autonom_keyword do the token, number and name handling.
 */
#include "misc/autonom/KeywordValues.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/EnvObject.h"

namespace autonom_keyword {

std::string ReadToken(FILE* file) {
  char token[KAE_TOKEN_MAX + 1];
  token[0] = '\0';
  // A failed read gives an empty string, even if part of a token is already in the buffer.
  if (gReadSTRING(file, token) != ED_TRUE) return std::string();
  return std::string(token);
}

std::string ReadTokenOrEnd(FILE* file) {
  char token[KAE_TOKEN_MAX + 1];
  token[0] = '\0';
  // The result is ignored on purpose of the return value: whatever text was left in the buffer is
  // handed back, even when the call reports failure. The terminator set above makes that an empty
  // string if nothing was written.
  gReadSTRING(file, token);
  return std::string(token);
}

bool ReadName(FILE* file, const char* name) {
  // A null name gives false before anything is read from the file.
  return name != nullptr && gReadParameter(file, name) == ED_TRUE;
}

bool ReadNumber(FILE* file, double& value) {
  const std::string token = ReadTokenOrEnd(file);
  // Needed because strtod stops at once on an empty text, where *end is already the terminator; a
  // missing token would otherwise count as 0.
  if (token.empty()) return false;
  char* end = nullptr;
  const double read = std::strtod(token.c_str(), &end);
  // The whole token must be a finite number: "12.5" passes, "12.5x" stops at the x, and "inf",
  // "nan" or an overflowing "1e999" fail isfinite. `value` is unchanged on failure, though the
  // token has been consumed.
  if (end == nullptr || *end != '\0' || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// The buffer must hold 12 characters, and all 12 are written, since strncpy pads a short text with
// zeros. It adds no terminator to a text of 11 or more, such as "No Priority" with exactly 11,
// hence the last assignment.
void CopyText(const char* text, char* buffer) {
  if (buffer == nullptr) return;
  std::strncpy(buffer, text, 11);
  buffer[11] = '\0';
}

// The pointer may refer to the storage of `name`, so it must not be used after that string changes
// or is destroyed.
const char* WrittenName(const std::string& name) {
  return name.empty() ? kEnvNoName : name.c_str();
}

// Reverses WrittenName: the placeholder for an empty name becomes an empty string again.
std::string NameRead(const std::string& token) {
  return token == kEnvNoName ? std::string() : token;
}

}  // namespace autonom_keyword

namespace {

struct Keyword {
  const char* text;
  int value;
};

// The value of the keyword after the prefix, or `unknown`.
template <size_t N>
int Lookup(const char* text, const char* prefix, const Keyword (&table)[N], int unknown) {
  if (text == nullptr) return unknown;
  const size_t n = std::strlen(prefix);
  // The prefix is optional and removed once: "PY_HIGH" and "HIGH" both give PY_HIGH. The rest must
  // match a whole keyword, upper and lower case included.
  if (std::strncmp(text, prefix, n) == 0) text += n;
  for (const Keyword& k : table) {
    if (std::strcmp(text, k.text) == 0) return k.value;
  }
  return unknown;
}

// The texts returned are string literals, so callers may keep the pointer.
template <size_t N>
const char* TextOf(int value, const Keyword (&table)[N], const char* other) {
  for (const Keyword& k : table) {
    if (k.value == value) return k.text;
  }
  return other;
}

const Keyword kGaits[] = {{"COOL", GAIT_COOL}, {"FAST", GAIT_FAST}};
const Keyword kPriorities[] = {{"HIGH", PY_HIGH}, {"MEDIUM", PY_MEDIUM}, {"LOW", PY_LOW}};
// The order of the letters matters, XY and YX being different values; the order of the rows does
// not, because whole words are compared.
const Keyword kRotations[] = {
    {"X", VHC_X},     {"Y", VHC_Y},     {"Z", VHC_Z},     {"XY", VHC_XY},   {"YX", VHC_YX},
    {"XZ", VHC_XZ},   {"ZX", VHC_ZX},   {"YZ", VHC_YZ},   {"ZY", VHC_ZY},   {"XYZ", VHC_XYZ},
    {"XZY", VHC_XZY}, {"YXZ", VHC_YXZ}, {"YZX", VHC_YZX}, {"ZXY", VHC_ZXY}, {"ZYX", VHC_ZYX}};
const Keyword kSides[] = {{"LEFT", ST_LEFT}, {"RIGHT", ST_RIGHT}, {"ANY", ST_ANY}};
// Texts for t2s only. They differ from the keywords in kSides, so assigning "LeftType" to a
// CSideType gives ST_UNDEFINED.
const Keyword kSideTexts[] = {{"LeftType", ST_LEFT}, {"RightType", ST_RIGHT}, {"AnyType", ST_ANY}};
const Keyword kSensors[] = {{"OMNISCIENT", VHS_OMNISCIENT}};
const Keyword kTriggers[] = {{"TIME_INDEX", TC_TIME_INDEX},
                             {"ACTION_STATE", TC_ACTION_STATE},
                             {"ACTIVITY_STATE", TC_ACTIVITY_STATE},
                             {"BEHAVIOUR_STATE", TC_BEHAVIOUR_STATE},
                             {"OBJECT_STATE", TC_OBJECT_STATE}};

using autonom_keyword::ReadName;
using autonom_keyword::ReadToken;

}  // namespace

// ---------------------------------------------------------------- CGait

CGait& CGait::operator=(const char* text) {
  value_ = static_cast<EGait>(Lookup(text, "GAIT_", kGaits, GAIT_UNDEFINED));
  return *this;
}

// The old value is lost even on failure: a missing or unknown word leaves GAIT_UNDEFINED.
ErrorData CGait::read(FILE* file) {
  *this = ReadToken(file);
  return value_ != GAIT_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CGait::readP(FILE* file, const char* name) {
  // Without the expected name the value stays as it was; the other readP methods work the same
  // way.
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

// ---------------------------------------------------------------- CPriority

CPriority& CPriority::operator=(const char* text) {
  value_ = static_cast<EPriority>(Lookup(text, "PY_", kPriorities, PY_NO_PRIORITY));
  return *this;
}

void CPriority::t2s(char* buffer) const {
  autonom_keyword::CopyText(TextOf(value_, kPriorities, "No Priority"), buffer);
}

ErrorData CPriority::read(FILE* file) {
  *this = ReadToken(file);
  // An unknown or missing word is no error but PY_NO_PRIORITY. CKeyFrame::readFile therefore fails
  // on a priority only when the name in front of it is not found.
  return ED_TRUE;
}

ErrorData CPriority::readP(FILE* file, const char* name) {
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

// ---------------------------------------------------------------- CRotationType

CRotationType& CRotationType::operator=(const char* text) {
  value_ = static_cast<ERotationType>(Lookup(text, "VHC_", kRotations, VHC_UNDEFINED));
  return *this;
}

void CRotationType::t2s(char* buffer) const {
  autonom_keyword::CopyText(TextOf(value_, kRotations, "Undefined"), buffer);
}

ErrorData CRotationType::read(FILE* file) {
  *this = ReadToken(file);
  // Succeeds even when the word is unknown; callers have to compare with VHC_UNDEFINED to notice.
  return ED_TRUE;
}

ErrorData CRotationType::readP(FILE* file, const char* name) {
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

// ---------------------------------------------------------------- CSideType

CSideType& CSideType::operator=(const char* text) {
  value_ = static_cast<ESideType>(Lookup(text, "ST_", kSides, ST_UNDEFINED));
  return *this;
}

void CSideType::t2s(char* buffer) const {
  autonom_keyword::CopyText(TextOf(value_, kSideTexts, "Undefined"), buffer);
}

ErrorData CSideType::read(FILE* file) {
  *this = ReadToken(file);
  return value_ != ST_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CSideType::readP(FILE* file, const char* name) {
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

// ---------------------------------------------------------------- CSensorType

CSensorType& CSensorType::operator=(const char* text) {
  value_ = static_cast<ESensorType>(Lookup(text, "VHS_", kSensors, VHS_UNDEFINED));
  return *this;
}

void CSensorType::t2s(char* buffer) const {
  autonom_keyword::CopyText(value_ == VHS_OMNISCIENT ? "Omniscient" : "Undefined", buffer);
}

ErrorData CSensorType::read(FILE* file) {
  *this = ReadToken(file);
  return value_ != VHS_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CSensorType::readP(FILE* file, const char* name) {
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

// ---------------------------------------------------------------- CTriggerCriterion

CTriggerCriterion& CTriggerCriterion::operator=(const char* text) {
  value_ = static_cast<ETriggerCriterion>(Lookup(text, "TC_", kTriggers, TC_UNDEFINED));
  return *this;
}

ErrorData CTriggerCriterion::read(FILE* file) {
  *this = ReadToken(file);
  return value_ != TC_UNDEFINED ? ED_TRUE : ED_FALSE;
}

ErrorData CTriggerCriterion::readP(FILE* file, const char* name) {
  return ReadName(file, name) ? read(file) : ED_FALSE;
}

ErrorData CTriggerCriterion::writeData(FILE* file) const {
  // Without a file nothing is written, and the result is still ED_OK.
  if (file == nullptr) return ED_OK;
  std::fputs("TriggerCriterion\t", file);
  // An undefined criterion is written as the label and a tab with no keyword after them.
  if (value_ == TC_UNDEFINED) {
    std::fputs("\n", file);
  } else if (value_ >= TC_TIME_INDEX && value_ <= TC_OBJECT_STATE) {
    // Written without the "TC_" prefix, which Lookup accepts: TC_TIME_INDEX gives the label, a tab
    // and TIME_INDEX.
    std::fprintf(file, "%s\n", TextOf(value_, kTriggers, ""));
  }
  return ED_OK;
}
