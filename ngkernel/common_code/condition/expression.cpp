#include "ngkernel/common_code/condition/expression.h"

#include <cctype>
#include <cstddef>

namespace NSCommonCode {

namespace {

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The comparisons allowed for texts, and their test.
bool IsEquality(const std::string& op) { return op == "=" || op == "!="; }

bool Compare(double v, const std::string& op, double w) {
  if (op == "=") return v == w;
  if (op == "!=") return v != w;
  if (op == "<") return v < w;
  if (op == ">") return v > w;
  if (op == "<=") return v <= w;
  return v >= w;  // ">="
}

bool IsNumericComparison(const std::string& op) {
  return op == "=" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

}  // namespace

BooleanExpression::~BooleanExpression() {
  delete left_;
  delete right_;
}

void BooleanExpression::setLeft(Expression* left) {
  if (left == left_) return;
  delete left_;
  left_ = left;
}

void BooleanExpression::setRight(Expression* right) {
  if (right == right_) return;
  delete right_;
  right_ = right;
}

bool BooleanExpression::evaluate(IManikinFilterInterface& view, bool& result, std::string& error) {
  if (!left_ || ((operator_ == kAnd || operator_ == kOr) && !right_)) {
    error = "BooleanExpression:Subexpression is NULL";
    return false;
  }
  switch (operator_) {
    case kAnd:
    case kOr: {
      bool left = false, right = false;
      if (!left_->evaluate(view, left, error)) return false;
      if (!right_->evaluate(view, right, error)) return false;
      result = operator_ == kAnd ? (left && right) : (left || right);
      return true;
    }
    case kNot: {
      bool value = false;
      if (!left_->evaluate(view, value, error)) return false;
      result = !value;
      return true;
    }
    case kPassThrough:
      return left_->evaluate(view, result, error);
    default:
      error = "BooleanExpression:Illegal operator";
      return false;
  }
}

Condition::Condition(const std::string& identifier, const std::string& comparison,
                     const std::string& value, const std::string& argument)
    : identifier_(identifier), comparison_(comparison), argument_(argument), string_value_(value) {}

Condition::Condition(const std::string& identifier, const std::string& comparison, double value,
                     const std::string& argument)
    : identifier_(identifier), comparison_(comparison), argument_(argument), number_value_(value) {}

bool Condition::matchWildcard(const std::string& text, const std::string& pattern) {
  // Iterative matching with one backtrack point (the last "*"): the same
  // answers as trying every split recursively, without exponential time.
  std::size_t t = 0, p = 0;
  std::size_t star = std::string::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Condition::evaluate(IManikinFilterInterface& view, bool& result, std::string& error) {
  const std::string& op = comparison_;
  const bool negate = op == "!=";
  enum Kind { kWildcard, kExact, kGender, kNumber } kind;
  if (identifier_ == "Role" || identifier_ == "Nation" || identifier_ == "ManikinID" ||
      identifier_ == "Shoe") {
    kind = kWildcard;
  } else if (identifier_ == "Age" || identifier_ == "Agegroup") {
    kind = kExact;
  } else if (identifier_ == "Gender") {
    kind = kGender;
  } else if (identifier_ == "Dim" || identifier_ == "Weight") {
    kind = kNumber;
  } else {
    error = "Condition:Illegal identifier: " + identifier_;
    return false;
  }
  if (kind == kNumber ? !IsNumericComparison(op) : !IsEquality(op)) {
    error = "Condition:Illegal operator: " + op;
    return false;
  }
  bool match = false;
  switch (kind) {
    case kWildcard: {
      std::string v;
      if (identifier_ == "Role") {
        v = view.Role();
      } else if (identifier_ == "Nation") {
        v = view.Nation();
      } else if (identifier_ == "ManikinID") {
        v = view.ManikinID();
      } else {
        v = view.Shoe();
      }
      match = matchWildcard(v, string_value_);
      break;
    }
    case kExact:
      match = (identifier_ == "Age" ? view.Age() : view.Agegroup()) == string_value_;
      break;
    case kGender: {
      std::string wanted = string_value_;
      if (EqualIgnoringCase(wanted, "Male")) {
        wanted = "Man";
      } else if (EqualIgnoringCase(wanted, "Female")) {
        wanted = "Woman";
      }
      match = EqualIgnoringCase(view.Gender(), wanted);
      break;
    }
    case kNumber: {
      const double v = identifier_ == "Dim" ? view.Dim(argument_) : view.Weight(argument_);
      result = Compare(v, op, number_value_);
      return true;
    }
  }
  result = negate ? !match : match;
  return true;
}

}  // namespace NSCommonCode
