// Keyword value classes: one enumeration value each, assigned from a
// keyword of the manikin's text files, read from token files and printed.
//
// Assignment from a text skips the class's prefix when the text begins with
// it and compares the rest with each keyword exactly (case-sensitive, whole
// text); an unknown keyword stores the class's unknown value.  `read` takes
// one token (at most 511 characters) and assigns it; `readP` first requires
// the class's parameter name (or the given one) as the token before.
#ifndef KORVEL_MISC_AUTONOM_KEYWORDVALUES_H
#define KORVEL_MISC_AUTONOM_KEYWORDVALUES_H

#include <cstdio>
#include <string>

#include "misc/autonom/ErrorData.h"

enum EGait { GAIT_UNDEFINED = 0, GAIT_COOL = 1, GAIT_FAST = 2 };
enum EPriority { PY_UNDEFINED = 0, PY_NO_PRIORITY = 1, PY_HIGH = 2, PY_MEDIUM = 3, PY_LOW = 4 };
// The order in which the three axis rotations act on a vector: the matrix
// of ABC is R_C * R_B * R_A.
enum ERotationType : int {
  VHC_UNDEFINED = 0,
  VHC_X = 1,
  VHC_Y = 2,
  VHC_Z = 3,
  VHC_XY = 4,
  VHC_YX = 5,
  VHC_XZ = 6,
  VHC_ZX = 7,
  VHC_YZ = 8,
  VHC_ZY = 9,
  VHC_XYZ = 10,
  VHC_XZY = 11,
  VHC_YXZ = 12,
  VHC_YZX = 13,
  VHC_ZXY = 14,
  VHC_ZYX = 15
};
enum ESideType { ST_UNDEFINED = 0, ST_LEFT = 1, ST_RIGHT = 2, ST_ANY = 3 };
enum ESensorType { VHS_UNDEFINED = 0, VHS_OMNISCIENT = 1 };
enum ETriggerCriterion {
  TC_UNDEFINED = 0,
  TC_TIME_INDEX = 1,
  TC_ACTION_STATE = 2,
  TC_ACTIVITY_STATE = 3,
  TC_BEHAVIOUR_STATE = 4,
  TC_OBJECT_STATE = 5
};

// Shared reading: the token, the assignment and the parameter check.
namespace autonom_keyword {
// One token (empty at the end of the file or for an over-long token).
std::string ReadToken(FILE* file);
// As ReadToken, but a token that ends at the end of the file counts too
// (the closing keyword of a file without a final line break).
std::string ReadTokenOrEnd(FILE* file);
// True when the next token equals name (the token is consumed either way).
bool ReadName(FILE* file, const char* name);
// One token that is a finite number whole; false otherwise (value kept).
bool ReadNumber(FILE* file, double& value);
// Copies text with its NUL into buffer, at most 12 bytes.
void CopyText(const char* text, char* buffer);
// Names in the behaviour file: an empty name would leave its line without a
// token, so it is written as the environment objects' no-name word "<>",
// which reads back as the empty name.
const char* WrittenName(const std::string& name);
std::string NameRead(const std::string& token);
}  // namespace autonom_keyword

class CGait {
 public:
  CGait() = default;
  CGait(EGait value) : value_(value) {}
  CGait& operator=(const char* text);
  CGait& operator=(const std::string& text) { return *this = text.c_str(); }
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "Gait"); }
  ErrorData readP(FILE* file, const char* name);
  EGait getValue() const { return value_; }
  bool operator==(const CGait& o) const { return value_ == o.value_; }
  bool operator!=(const CGait& o) const { return value_ != o.value_; }

 private:
  EGait value_ = GAIT_UNDEFINED;
};

class CPriority {
 public:
  CPriority() = default;
  CPriority(EPriority value) : value_(value) {}
  CPriority& operator=(EPriority value) {
    value_ = value;
    return *this;
  }
  CPriority& operator=(const char* text);
  CPriority& operator=(const std::string& text) { return *this = text.c_str(); }
  // "HIGH", "MEDIUM", "LOW" or "No Priority".
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // always ED_TRUE
  ErrorData readP(FILE* file) { return readP(file, "Priority"); }
  ErrorData readP(FILE* file, const char* name);
  EPriority getValue() const { return value_; }
  bool operator==(const CPriority& o) const { return value_ == o.value_; }
  bool operator!=(const CPriority& o) const { return value_ != o.value_; }

 private:
  EPriority value_ = PY_NO_PRIORITY;
};

class CRotationType {
 public:
  CRotationType() = default;
  CRotationType(ERotationType value) : value_(value) {}
  CRotationType& operator=(const char* text);
  CRotationType& operator=(const std::string& text) { return *this = text.c_str(); }
  // The keyword itself for 1 to 15, otherwise "Undefined".
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // always ED_TRUE
  ErrorData readP(FILE* file) { return readP(file, "RotationType"); }
  ErrorData readP(FILE* file, const char* name);
  ERotationType getValue() const { return value_; }
  bool operator==(const CRotationType& o) const { return value_ == o.value_; }
  bool operator!=(const CRotationType& o) const { return value_ != o.value_; }

 private:
  ERotationType value_ = VHC_UNDEFINED;
};

class CSideType {
 public:
  CSideType() = default;
  CSideType(ESideType value) : value_(value) {}
  CSideType& operator=(ESideType value) {
    value_ = value;
    return *this;
  }
  CSideType& operator=(const char* text);
  CSideType& operator=(const std::string& text) { return *this = text.c_str(); }
  // "LeftType", "RightType", "AnyType" or "Undefined".
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "SideType"); }
  ErrorData readP(FILE* file, const char* name);
  ESideType getValue() const { return value_; }
  bool operator==(const CSideType& o) const { return value_ == o.value_; }
  bool operator!=(const CSideType& o) const { return value_ != o.value_; }

 private:
  ESideType value_ = ST_UNDEFINED;
};

class CSensorType {
 public:
  CSensorType() = default;
  CSensorType(ESensorType value) : value_(value) {}
  CSensorType& operator=(const char* text);
  CSensorType& operator=(const std::string& text) { return *this = text.c_str(); }
  // "Omniscient" or "Undefined".
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "SensorType"); }
  ErrorData readP(FILE* file, const char* name);
  ESensorType getValue() const { return value_; }
  bool operator==(const CSensorType& o) const { return value_ == o.value_; }
  bool operator!=(const CSensorType& o) const { return value_ != o.value_; }

 private:
  ESensorType value_ = VHS_UNDEFINED;
};

class CTriggerCriterion {
 public:
  CTriggerCriterion() = default;
  CTriggerCriterion(ETriggerCriterion value) : value_(value) {}
  CTriggerCriterion& operator=(ETriggerCriterion value) {
    value_ = value;
    return *this;
  }
  CTriggerCriterion& operator=(const char* text);
  CTriggerCriterion& operator=(const std::string& text) { return *this = text.c_str(); }
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "TriggerCriterion"); }
  ErrorData readP(FILE* file, const char* name);
  // "TriggerCriterion", a tab, the keyword (nothing for 0 or a value out of
  // range) and, for 0 to 5, a newline.  ED_OK.
  ErrorData writeData(FILE* file) const;
  ETriggerCriterion getValue() const { return value_; }
  bool operator==(const CTriggerCriterion& o) const { return value_ == o.value_; }
  bool operator!=(const CTriggerCriterion& o) const { return value_ != o.value_; }

 private:
  ETriggerCriterion value_ = TC_UNDEFINED;
};

#endif  // KORVEL_MISC_AUTONOM_KEYWORDVALUES_H
