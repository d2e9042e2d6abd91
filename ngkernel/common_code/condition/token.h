// One token of a manikin filter expression: its type code and its text.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKEN_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKEN_H

#include <string>

namespace NSCommonCode {

class Token {
 public:
  enum Type {
    kVariable = 0,    // Role, Gender, Nation, Dim, Weight, ManikinID, Shoe
    kString = 2,      // the characters between two double quotes
    kNumber = 3,      // digits, optionally "." or "," and digits
    kComparison = 4,  // <=, >=, !=, <, >, =
    kAnd = 5,
    kOr = 6,
    kNot = 7,
    kOpen = 8,
    kClose = 9,
    kEnd = 10,  // after the last token
  };

  // The end token.
  Token() = default;
  Token(int type, const std::string& text) : text_(text), type_(type) {}

  std::string getValue() const { return text_; }
  int getType() const { return type_; }

 private:
  std::string text_;
  int type_ = kEnd;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKEN_H
