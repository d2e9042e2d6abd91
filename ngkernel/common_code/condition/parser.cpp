#include "ngkernel/common_code/condition/parser.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>

namespace NSCommonCode {

namespace {

const char kTooDeep[] = "Parser: expression nested too deeply";

}  // namespace

Expression* Parser::parse(std::string& error) {
  error_.clear();
  next();
  int depth = 0;
  Node tree = parseOrTerm(0, depth);
  if (tree && current_.getType() != Token::kEnd) {
    tree = fail("Parser: expected 'or' or end of expression");
  }
  error = error_;
  return tree.release();
}

Parser::Node Parser::fail(const char* text) {
  if (error_.empty()) error_ = text;
  return nullptr;
}

Parser::Node Parser::parseOrTerm(int level, int& depth) {
  if (level > kMaxDepth) return fail(kTooDeep);
  int left_depth = 0;
  Node left = parseAndTerm(level + 1, left_depth);
  if (!left) return nullptr;
  auto term = std::make_unique<BooleanExpression>(BooleanExpression::kPassThrough, left.release());
  depth = left_depth + 1;
  bool first = true;
  while (current_.getType() == Token::kOr) {
    next();
    int right_depth = 0;
    Node right = parseAndTerm(level + 1, right_depth);
    if (!right) return nullptr;
    if (first) {
      // The pass-through node becomes the first "or".
      term->setOperator(BooleanExpression::kOr);
      term->setRight(right.release());
      depth = std::max(depth, right_depth + 1);
      first = false;
    } else {
      term = std::make_unique<BooleanExpression>(BooleanExpression::kOr, term.release(),
                                                 right.release());
      depth = std::max(depth, right_depth) + 1;
    }
    if (level + depth > kMaxDepth) return fail(kTooDeep);
  }
  return term;
}

Parser::Node Parser::parseAndTerm(int level, int& depth) {
  if (level > kMaxDepth) return fail(kTooDeep);
  Node term = parseNotTerm(level + 1, depth);
  if (!term) return nullptr;
  while (current_.getType() == Token::kAnd) {
    next();
    int right_depth = 0;
    Node right = parseNotTerm(level + 1, right_depth);
    if (!right) return nullptr;
    term = std::make_unique<BooleanExpression>(BooleanExpression::kAnd, term.release(),
                                               right.release());
    depth = std::max(depth, right_depth) + 1;
    if (level + depth > kMaxDepth) return fail(kTooDeep);
  }
  return term;
}

Parser::Node Parser::parseNotTerm(int level, int& depth) {
  if (level > kMaxDepth) return fail(kTooDeep);
  if (current_.getType() == Token::kNot) {
    next();
    Node operand = parseNotTerm(level + 1, depth);
    if (!operand) return nullptr;
    ++depth;
    return std::make_unique<BooleanExpression>(BooleanExpression::kNot, operand.release());
  }
  if (current_.getType() == Token::kOpen) {
    next();
    Node inner = parseOrTerm(level + 1, depth);
    if (!inner) return nullptr;
    if (current_.getType() != Token::kClose) return fail("Parser: Expected ')'");
    next();
    return inner;
  }
  depth = 1;
  return parseCondition();
}

Parser::Node Parser::parseCondition() {
  if (current_.getType() != Token::kVariable) return fail("Parser: expected identifier");
  const std::string variable = current_.getValue();
  next();
  if (current_.getType() != Token::kOpen) return fail("Parser: expected '('");
  next();
  std::string argument;
  if (current_.getType() == Token::kString) {
    argument = current_.getValue();
    next();
  }
  if (current_.getType() != Token::kClose) return fail("Parser: expected ')'");
  next();
  if (current_.getType() != Token::kComparison) return fail("Parser: expected operator");
  const std::string comparison = current_.getValue();
  next();
  Node condition;
  if (current_.getType() == Token::kString) {
    condition = std::make_unique<Condition>(variable, comparison, current_.getValue(), argument);
  } else if (current_.getType() == Token::kNumber) {
    condition = std::make_unique<Condition>(variable, comparison, parseNumber(current_.getValue()),
                                            argument);
  } else {
    return fail("Parser: expected string or number");
  }
  next();
  return condition;
}

double Parser::parseNumber(const std::string& text) {
  // Digits before the separator are the integer part, digits after it the
  // fraction; read in the C locale so that the value is correctly rounded.
  std::string canonical;
  bool separator = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      canonical += c;
    } else if ((c == '.' || c == ',') && !separator) {
      canonical += '.';
      separator = true;
    } else {
      break;
    }
  }
  if (canonical.empty() || canonical == ".") return 0.0;
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(canonical.c_str(), nullptr, c_locale);
}

}  // namespace NSCommonCode
