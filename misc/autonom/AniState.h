// The postures of the autonomous manikin's posture state graph as keyword
// values.
#ifndef KORVEL_MISC_AUTONOM_ANISTATE_H
#define KORVEL_MISC_AUTONOM_ANISTATE_H

#include <cstdio>
#include <string>

#include "misc/autonom/ErrorData.h"

// The postures of the state graph: 1 to 77 have keywords; 78 (after
// positioning a hand) and 79 (after a reach) have none and are neither read
// nor written.  The numbers are compared by the actions: they never change.
// The walking, ladder and stair postures are exactly 11 to 40.
enum EAniStateVertexType {
  ASV_UNDEFINED = 0,
  ASV_SITTING = 8,
  ASV_STANDING = 41,
  ASV_EASY_STANDING = 42,
  ASV_LAST_KEYWORD = 77,
  ASV_AFTER_HAND_POSITION = 78,
  ASV_AFTER_REACH = 79
};

class CAniStateVertexType {
 public:
  CAniStateVertexType() = default;
  CAniStateVertexType(int value) : value_(value) {}
  // The keyword (after an optional prefix "ASVT_"); any other word gives 0.
  CAniStateVertexType& operator=(const char* text);
  CAniStateVertexType& operator=(const std::string& text) { return *this = text.c_str(); }
  // The display text ("Standing", "Sitting", ...), "Undefined" for values
  // without one (at most 17 bytes with the NUL).
  void t2s(char* buffer) const;
  std::string t2s() const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "AniStateVertexType"); }
  ErrorData readP(FILE* file, const char* name);
  // The keyword and a newline ("UNDEFINED_ANI_STATE_VERTEX" for 0, nothing
  // for a value without a keyword); ED_OK.
  ErrorData writeData(FILE* file) const;
  int getValue() const { return value_; }
  bool operator==(const CAniStateVertexType& o) const { return value_ == o.value_; }
  bool operator!=(const CAniStateVertexType& o) const { return value_ != o.value_; }

  // The keyword of a value 1 to 77, null otherwise.
  static const char* keyword(int value);

 private:
  int value_ = 0;
};

// The kinds of the state graph's elements.
enum EAniStateType { AST_BASE = 0, AST_EDGE = 1, AST_VERTEX = 2 };

// An element of the posture state graph (a vertex or an edge).
class CAniState {
 public:
  explicit CAniState(EAniStateType kind = AST_BASE) : kind_(kind) {}
  virtual ~CAniState() = default;
  // The element's debug lines; the base has none (ED_FALSE).
  virtual ErrorData readOut(FILE*) { return ED_FALSE; }
  EAniStateType getType() const { return kind_; }

 protected:
  EAniStateType kind_;
};
#endif  // KORVEL_MISC_AUTONOM_ANISTATE_H
