/*
 * Builds an exception's text from its message and code on demand, and adds helpers to trim blanks
 * and print a vector.
 */
#include "dbbmotsim/BaseException.h"

namespace NSAnimCore {

BaseException::BaseException(const std::string& sourceFile, int line, int errorCode,
                             const std::string& message)
    : message_(message), errorCode_(errorCode), sourceFile_(sourceFile), line_(line) {}

BaseException::BaseException(const BaseException& other)
    : std::exception(other),
      message_(other.message_),
      errorCode_(other.errorCode_),
      sourceFile_(other.sourceFile_),
      line_(other.line_) {}

BaseException& BaseException::operator=(const BaseException& other) {
  message_ = other.message_;
  errorCode_ = other.errorCode_;
  sourceFile_ = other.sourceFile_;
  line_ = other.line_;
  whatText_.clear();
  return *this;
}

BaseException::~BaseException() = default;

const char* BaseException::what() const noexcept {
  // Joining strings can throw when memory runs out, and an exception leaving a noexcept function
  // ends the program, so that case gets a fixed literal.
  try {
    whatText_ = message_ + " (ErrorCode = " + std::to_string(errorCode_) + " ) ";
  } catch (...) {
    return "BaseException";
  }
  return whatText_.c_str();
}

}  // namespace NSAnimCore

void AC_TrimBlanks(std::string& text) {
  const std::string::size_type first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  if (first > 0) text.erase(0, first);
  const std::string::size_type last = text.find_last_not_of(' ');
  // "  ab " has become "ab " here, so last is 1 and the erase starts at 2. A non-blank is certain
  // by now, so last is never npos.
  text.erase(last + 1);
}

std::ostream& AC_PrintVector3(std::ostream& out, const std::array<double, 3>& v) {
  out << v[0] << " " << v[1] << " " << v[2];
  return out;
}
