#include "ngkernel/common_code/condition/interpreter.h"

#include "ngkernel/common_code/condition/parser.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {

Interpreter::~Interpreter() { delete expression_; }

bool Interpreter::parse(const std::string& expression, std::string& error) {
  delete expression_;
  expression_ = nullptr;
  if (!tokenize(expression, error)) return false;
  Parser parser(*this);
  expression_ = parser.parse(error);
  return expression_ != nullptr;
}

bool Interpreter::evaluate(IManikinFilterInterface& view, bool& result, std::string& error) {
  if (!expression_) {
    error = "Interpreter:No expression to evaluate!";
    return false;
  }
  return expression_->evaluate(view, result, error);
}

bool Interpreter::evaluate(IManikinFilterInterface& view, const std::string& expression,
                           bool& result, std::string& error) {
  if (!parse(expression, error)) return false;
  return evaluate(view, result, error);
}

bool Interpreter::evaluate(NSModelFoundation::BasicManikin* manikin, bool& result,
                           std::string& error) {
  ManikinForConditionParser view(manikin);
  return evaluate(view, result, error);
}

std::string Interpreter::ManikinForConditionParser::ManikinID() {
  return manikin_ ? manikin_->getName() : std::string();
}

}  // namespace NSCommonCode
