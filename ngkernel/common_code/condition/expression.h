// The tree of a parsed manikin filter: Boolean combinations (and, or, not, a
// pass-through) whose leaves are conditions on one manikin property.
//
// evaluate returns whether evaluation succeeded; only then is `result` set.
// Failures write a text into `error`.  Exceptions raised by the view pass
// through to the caller.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_EXPRESSION_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_EXPRESSION_H

#include <string>

#include "ngkernel/common_code/condition/manikin_filter_interface.h"

namespace NSCommonCode {

class Expression {
 public:
  virtual ~Expression() = default;
  virtual bool evaluate(IManikinFilterInterface& view, bool& result, std::string& error) = 0;

 protected:
  Expression() = default;
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
};

class BooleanExpression : public Expression {
 public:
  enum Operator { kAnd = 0, kOr = 1, kNot = 2, kPassThrough = 3 };

  // Pass-through without operands.
  BooleanExpression() = default;
  // Takes over the operands.
  BooleanExpression(int op, Expression* left, Expression* right = nullptr)
      : operator_(op), left_(left), right_(right) {}
  ~BooleanExpression() override;

  // Both operands of and/or are always evaluated (no short cut); a failing
  // operand fails the whole expression.
  bool evaluate(IManikinFilterInterface& view, bool& result, std::string& error) override;

  int getOperator() const { return operator_; }
  void setOperator(int op) { operator_ = op; }
  const Expression* getLeft() const { return left_; }
  const Expression* getRight() const { return right_; }
  // Take over an operand, deleting the one held before.
  void setLeft(Expression* left);
  void setRight(Expression* right);

 private:
  int operator_ = kPassThrough;
  Expression* left_ = nullptr;
  Expression* right_ = nullptr;
};

class Condition : public Expression {
 public:
  // A condition with a string value.
  Condition(const std::string& identifier, const std::string& comparison, const std::string& value,
            const std::string& argument);
  // A condition with a number value.
  Condition(const std::string& identifier, const std::string& comparison, double value,
            const std::string& argument);

  bool evaluate(IManikinFilterInterface& view, bool& result, std::string& error) override;

  const std::string& getIdentifier() const { return identifier_; }
  const std::string& getComparison() const { return comparison_; }
  const std::string& getArgument() const { return argument_; }
  const std::string& getStringValue() const { return string_value_; }
  double getNumberValue() const { return number_value_; }

  // Case-sensitive match of `text` against `pattern`: "?" is any one
  // character, "*" any run (also an empty one); other characters must be
  // equal.  Runs in time proportional to the product of the lengths.
  static bool matchWildcard(const std::string& text, const std::string& pattern);

 private:
  std::string identifier_;
  std::string comparison_;
  std::string argument_;
  std::string string_value_;
  double number_value_ = 0.0;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_EXPRESSION_H
