// The one exception of the motion simulation: a numeric error code with the
// raising module's name and line and an optional message.  The run maps the
// code to its result; nothing throws it across the flat interface.
#ifndef KORVEL_DBBMOTSIM_BASEEXCEPTION_H
#define KORVEL_DBBMOTSIM_BASEEXCEPTION_H

#include <array>
#include <exception>
#include <ostream>
#include <string>

namespace NSAnimCore {

class BaseException : public std::exception {
 public:
  BaseException(const std::string& sourceFile, int line, int errorCode, const std::string& message);
  BaseException(const BaseException& other);
  BaseException& operator=(const BaseException& other);
  ~BaseException() override;

  // The message, " (ErrorCode = ", the code and " ) ".  The text is kept in
  // the exception itself and stays valid as long as the exception lives and
  // until the next call of what() on it.
  const char* what() const noexcept override;

  int getErrorCode() const { return errorCode_; }
  std::string getMessage() const { return message_; }
  const std::string& getSourceFile() const { return sourceFile_; }
  int getLine() const { return line_; }

 private:
  std::string message_;
  int errorCode_;
  std::string sourceFile_;
  int line_;
  mutable std::string whatText_;
};

}  // namespace NSAnimCore

// Removes the blanks (' ' only) at both ends of text; a text of blanks only
// becomes empty.
void AC_TrimBlanks(std::string& text);

// Writes x, " ", y, " ", z with the stream's number format.
std::ostream& AC_PrintVector3(std::ostream& out, const std::array<double, 3>& v);

#endif  // KORVEL_DBBMOTSIM_BASEEXCEPTION_H
