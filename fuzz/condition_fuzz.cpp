// Feeds arbitrary bytes as a manikin filter expression to the scanner, the
// parser and the evaluation, and checks that a successful parse evaluates or
// fails with a text, and that a failed one leaves no expression.  Parsed
// filters are evaluated on a fixed view and on the standard Man; on the Man
// only the kernel's and the object interface's exceptions may leave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/condition/interpreter.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace {

class View : public NSCommonCode::IManikinFilterInterface {
 public:
  std::string Age() override { return "240"; }
  std::string Agegroup() override { return "18-29"; }
  std::string Role() override { return "Driver"; }
  std::string Gender() override { return "Woman"; }
  std::string Nation() override { return "Germany"; }
  double Dim(const std::string& name) override { return name.empty() ? -1 : 1700; }
  double Weight(const std::string&) override { return 70; }
  std::string ManikinID() override { return "M1"; }
  std::string Shoe() override { return ""; }
};

// The standard Man, made once and kept to the end of the run.
NSKorvel::KorvelManikin* g_man = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("condition");
  g_man = new NSKorvel::KorvelManikin("Fuzz", "Man");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NSCommonCode::Interpreter interpreter;
  std::string error;
  const bool parsed = interpreter.parse(text, error);
  if (parsed) fuzz_floor::Reached();
  if (parsed != (interpreter.getExpression() != nullptr)) abort();
  if (!parsed && error.empty()) abort();
  View view;
  bool result = false;
  if (!interpreter.evaluate(view, result, error) && error.empty()) abort();
  if (parsed) {
    try {
      if (!interpreter.evaluate(g_man, result, error) && error.empty()) abort();
    } catch (const NSModelFoundation::BaseException&) {
    } catch (const NSKorvel::NSInterface::InterfaceException&) {
    }
  }
  // Wildcard matching of the raw bytes against themselves and a pattern.
  if (!NSCommonCode::Condition::matchWildcard(text, text) &&
      text.find_first_of("*?") == std::string::npos)
    abort();
  NSCommonCode::Condition::matchWildcard("Germany*Driver?", text);
  return 0;
}
