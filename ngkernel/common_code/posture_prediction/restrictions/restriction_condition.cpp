#include "ngkernel/common_code/posture_prediction/restrictions/restriction_condition.h"

#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

RestrictionCondition::RestrictionCondition(const RestrictionCondition& other)
    : expression_(other.expression_), needs_parse_(!other.expression_.empty()) {}

RestrictionCondition& RestrictionCondition::operator=(const RestrictionCondition& other) {
  if (this == &other) return *this;
  expression_ = other.expression_;
  needs_parse_ = !expression_.empty();
  cached_result_ = true;
  cached_manikin_id_ = -1;
  interpreter_.reset();
  return *this;
}

RestrictionCondition::~RestrictionCondition() = default;

void RestrictionCondition::setExpression(const std::string& expression) {
  if (expression == expression_) return;
  expression_ = expression;
  needs_parse_ = true;
}

bool RestrictionCondition::evaluate(NSModelFoundation::BasicManikin* manikin, bool& result,
                                    std::string& error) {
  if (expression_.empty() || !manikin) {
    result = true;
    return true;
  }
  if (needs_parse_) {
    cached_manikin_id_ = -1;
    if (!interpreter_) interpreter_ = std::make_unique<Interpreter>();
    std::string parse_error;
    if (interpreter_->parse(expression_, parse_error)) needs_parse_ = false;
    if (needs_parse_) {
      result = true;
      return false;
    }
  }
  if (manikin->getManikinId() == cached_manikin_id_) {
    result = cached_result_;
    return true;
  }
  bool value = true;
  if (!interpreter_->evaluate(manikin, value, error)) {
    result = true;
    return false;
  }
  cached_manikin_id_ = manikin->getManikinId();
  cached_result_ = value;
  result = value;
  return true;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
