// Recursive-descent parser of manikin filter expressions over the tokens of
// a Tokenizer:
//
//   expression := or-term END
//   or-term    := and-term { "or" and-term }
//   and-term   := not-term { "and" not-term }
//   not-term   := "not" not-term | "(" or-term ")" | condition
//   condition  := variable "(" [string] ")" comparison (string | number)
//
// not binds tighter than and, and than or; and/or associate to the left.
// An or-term is always a BooleanExpression (pass-through around a single
// and-term); a single not-term stands for itself in an and-term.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_PARSER_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_PARSER_H

#include <memory>
#include <string>

#include "ngkernel/common_code/condition/expression.h"
#include "ngkernel/common_code/condition/token.h"
#include "ngkernel/common_code/condition/tokenizer.h"

namespace NSCommonCode {

class Parser {
 public:
  // Trees deeper than this (nesting or chained and/or) are refused, so that
  // building, evaluating and deleting them never exhausts the stack.
  static constexpr int kMaxDepth = 500;

  explicit Parser(Tokenizer& tokenizer) : tokenizer_(tokenizer) {}

  // The tree of the whole token list (the caller owns it), or null with the
  // parser's error text in `error`.
  Expression* parse(std::string& error);

  // The value of a number token: digits, optionally "." or "," and digits.
  static double parseNumber(const std::string& text);

 private:
  using Node = std::unique_ptr<Expression>;

  void next() { current_ = tokenizer_.getNextToken(); }
  // Each returns null after setting error_; `depth` receives the depth of the
  // returned tree.
  Node parseOrTerm(int level, int& depth);
  Node parseAndTerm(int level, int& depth);
  Node parseNotTerm(int level, int& depth);
  Node parseCondition();
  Node fail(const char* text);

  Tokenizer& tokenizer_;
  Token current_;
  std::string error_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_PARSER_H
