// Manikin filters: parses an expression text and evaluates the parsed tree
// against manikin views.  Failures are reported as texts in the caller's
// error string; nothing is thrown (except what a view itself throws).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H

#include <string>

#include "ngkernel/common_code/condition/expression.h"
#include "ngkernel/common_code/condition/manikin_filter_interface.h"
#include "ngkernel/common_code/condition/tokenizer.h"

namespace NSCommonCode {

class Interpreter : public Tokenizer {
 public:
  Interpreter() = default;
  ~Interpreter() override;
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Drops the previous expression, tokenizes and parses `expression`; true
  // when a tree was built (kept for evaluate).
  bool parse(const std::string& expression, std::string& error);

  // Evaluates the parsed expression; "Interpreter:No expression to
  // evaluate!" when there is none.
  bool evaluate(IManikinFilterInterface& view, bool& result, std::string& error);
  // parse, then evaluate on `view`.
  bool evaluate(IManikinFilterInterface& view, const std::string& expression, bool& result,
                std::string& error);

  // The parsed tree, null when the last parse failed.
  const Expression* getExpression() const { return expression_; }

 private:
  Expression* expression_ = nullptr;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H
