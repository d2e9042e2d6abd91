// Scanner of manikin filter expressions.
//
// Tokens, tried in this order at each position after white space (blank,
// tab, newline, carriage return): a string in double quotes; a number (digits,
// then optionally "." or "," and more digits); a variable name; a comparison
// ("<=", ">=", "!=", then "<", ">", "="); the words "and", "or", "not"; "(" and
// ")".  Words are a letter followed by letters, digits and "_", compared
// exactly.  The token list ends with an end token.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKENIZER_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKENIZER_H

#include <list>
#include <string>
#include <vector>

#include "ngkernel/common_code/condition/token.h"

namespace NSCommonCode {

class Tokenizer {
 public:
  Tokenizer();
  virtual ~Tokenizer() = default;

  // Replaces the token list by the tokens of `expression`.  False with
  // "Tokenizer:Empty expression!" or "Tokenizer:Found no valid token." in
  // `error` (the tokens read before the bad one stay).
  bool tokenize(const std::string& expression, std::string& error);
  // The token at the cursor, advancing it; past the end the last token
  // again; with no tokens an end token.
  Token getNextToken();

  const std::vector<Token>& getTokens() const { return tokens_; }

  // The vocabulary as published for user interfaces.
  static std::string getVariablesRegex();
  static std::string getNumberRegex();
  static std::string getStringRegex();
  static std::list<std::string> getLogicalOperators();
  static std::string getComparisonRegex();
  static std::string getParenthesisRegex();

 private:
  std::vector<Token> tokens_;
  std::vector<std::string> variable_names_;
  unsigned cursor_ = 0;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_TOKENIZER_H
