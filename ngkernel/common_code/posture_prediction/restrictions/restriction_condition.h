// The filter of a restriction: a condition text in the manikin filter
// language that decides for which manikins the restriction applies.  The
// text is parsed once per new expression and evaluated once per manikin;
// the result for the last manikin (by its manikin id) is cached.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_CONDITION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_CONDITION_H

#include <memory>
#include <string>

#include "ngkernel/common_code/condition/interpreter.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {
namespace NSPosturePrediction {

class RestrictionCondition {
 public:
  RestrictionCondition() = default;
  // Copies the text only: the copy parses and evaluates afresh.
  RestrictionCondition(const RestrictionCondition& other);
  RestrictionCondition& operator=(const RestrictionCondition& other);
  ~RestrictionCondition();

  const std::string& getExpression() const { return expression_; }
  // A text that differs from the current one is parsed at the next
  // evaluation.
  void setExpression(const std::string& expression);
  // Forgets the cached result.
  void resetCache() { cached_manikin_id_ = -1; }

  // `result` tells whether the condition holds for `manikin`; an empty text
  // or a null manikin hold.  Returns false (with result true) when the text
  // cannot be parsed or evaluated; `error` then carries the evaluation's
  // error text (a parse error is not reported).
  bool evaluate(NSModelFoundation::BasicManikin* manikin, bool& result, std::string& error);

  bool needsParse() const { return needs_parse_; }
  long getCachedManikinId() const { return cached_manikin_id_; }

 private:
  std::string expression_;
  bool needs_parse_ = false;
  bool cached_result_ = true;
  long cached_manikin_id_ = -1;
  std::unique_ptr<Interpreter> interpreter_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_RESTRICTION_CONDITION_H
