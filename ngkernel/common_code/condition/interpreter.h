// Manikin filters: parses an expression text and evaluates the parsed tree
// against manikin views.  Failures are reported as texts in the caller's
// error string; nothing is thrown (except what a view itself throws).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H
#define KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H

#include <string>

#include "ngkernel/common_code/condition/expression.h"
#include "ngkernel/common_code/condition/manikin_filter_interface.h"
#include "ngkernel/common_code/condition/tokenizer.h"

namespace NSModelFoundation {
class BasicManikin;
}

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
  // Evaluates the parsed expression on the view of `manikin`.
  bool evaluate(NSModelFoundation::BasicManikin* manikin, bool& result, std::string& error);

  // The kernel's view of a manikin.  ManikinID is the manikin's name (empty
  // without a manikin); the manikin classes of the body model carry none of
  // the other properties, so those answer the empty text or -1.
  class ManikinForConditionParser final : public IManikinFilterInterface {
   public:
    explicit ManikinForConditionParser(NSModelFoundation::BasicManikin* manikin)
        : manikin_(manikin) {}
    std::string Age() override { return ""; }
    std::string Agegroup() override { return ""; }
    std::string Role() override { return ""; }
    std::string Gender() override { return ""; }
    std::string Nation() override { return ""; }
    double Dim(const std::string&) override { return -1.0; }
    double Weight(const std::string&) override { return -1.0; }
    std::string ManikinID() override;
    std::string Shoe() override { return ""; }

   private:
    NSModelFoundation::BasicManikin* manikin_;
  };

  // The parsed tree, null when the last parse failed.
  const Expression* getExpression() const { return expression_; }

 private:
  Expression* expression_ = nullptr;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_CONDITION_INTERPRETER_H
