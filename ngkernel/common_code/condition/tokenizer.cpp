#include "ngkernel/common_code/condition/tokenizer.h"

#include <cstddef>

namespace NSCommonCode {

namespace {

const char* const kVariableNames[] = {"Role",   "Gender",    "Nation", "Dim",
                                      "Weight", "ManikinID", "Shoe"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The word starting at `pos` (empty when no letter stands there).
std::string WordAt(const std::string& s, std::size_t pos) {
  if (pos >= s.size() || !IsLetter(s[pos])) return std::string();
  std::size_t end = pos + 1;
  while (end < s.size() && (IsLetter(s[end]) || IsDigit(s[end]) || s[end] == '_')) ++end;
  return s.substr(pos, end - pos);
}

}  // namespace

Tokenizer::Tokenizer() : variable_names_(std::begin(kVariableNames), std::end(kVariableNames)) {}

bool Tokenizer::tokenize(const std::string& expression, std::string& error) {
  error.clear();
  tokens_.clear();
  cursor_ = 0;
  if (expression.empty()) {
    error = "Tokenizer:Empty expression!";
    return false;
  }
  const std::string& s = expression;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    // a. string
    if (c == '"') {
      const std::size_t close = s.find('"', pos + 1);
      if (close != std::string::npos) {
        tokens_.emplace_back(Token::kString, s.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        continue;
      }
    }
    // b. number
    if (IsDigit(c)) {
      std::size_t end = pos + 1;
      while (end < s.size() && IsDigit(s[end])) ++end;
      if (end < s.size() && (s[end] == '.' || s[end] == ',')) {
        ++end;
        while (end < s.size() && IsDigit(s[end])) ++end;
      }
      tokens_.emplace_back(Token::kNumber, s.substr(pos, end - pos));
      pos = end;
      continue;
    }
    const std::string word = WordAt(s, pos);
    // c. variable
    bool found = false;
    for (const std::string& name : variable_names_) {
      if (word == name) {
        tokens_.emplace_back(Token::kVariable, word);
        pos += word.size();
        found = true;
        break;
      }
    }
    if (found) continue;
    // d. comparison
    const std::string two = s.substr(pos, 2);
    if (two == "<=" || two == ">=" || two == "!=") {
      tokens_.emplace_back(Token::kComparison, two);
      pos += 2;
      continue;
    }
    if (c == '<' || c == '>' || c == '=') {
      tokens_.emplace_back(Token::kComparison, std::string(1, c));
      ++pos;
      continue;
    }
    // e. logical word
    if (word == "and" || word == "or" || word == "not") {
      tokens_.emplace_back(word == "and"  ? Token::kAnd
                           : word == "or" ? Token::kOr
                                          : Token::kNot,
                           word);
      pos += word.size();
      continue;
    }
    // f. parentheses
    if (c == '(' || c == ')') {
      tokens_.emplace_back(c == '(' ? Token::kOpen : Token::kClose, std::string(1, c));
      ++pos;
      continue;
    }
    error = "Tokenizer:Found no valid token.";
    return false;
  }
  tokens_.emplace_back();
  return true;
}

Token Tokenizer::getNextToken() {
  if (tokens_.empty()) return Token();
  if (cursor_ >= tokens_.size()) return tokens_.back();
  return tokens_[cursor_++];
}

std::string Tokenizer::getVariablesRegex() {
  std::string regex;
  for (const char* name : kVariableNames) {
    if (!regex.empty()) regex += "|";
    regex += name;
  }
  return regex;
}

std::string Tokenizer::getNumberRegex() { return "\\b[0-9]+\\.?[0-9]+\\b"; }

std::string Tokenizer::getStringRegex() { return "\"{1}[^\"]*\"{1}"; }

std::list<std::string> Tokenizer::getLogicalOperators() { return {"and", "or", "not"}; }

std::string Tokenizer::getComparisonRegex() { return "[<]|[>]|<=|>=|[=]|!="; }

std::string Tokenizer::getParenthesisRegex() { return "[(]|[)]"; }

}  // namespace NSCommonCode
