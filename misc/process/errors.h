// The exceptions of the processing classes: each carries its kind, the name
// of the source module that threw it and the line of the throw site.
// Objects are thrown by value.
#ifndef KORVEL_MISC_PROCESS_ERRORS_H
#define KORVEL_MISC_PROCESS_ERRORS_H

#include <string>

class CSException {
 public:
  CSException(const std::string& kind, const std::string& module, int line)
      : kind_(kind), module_(module), line_(line) {}
  virtual ~CSException() = default;

  // "\nException: <kind>\nFile: <module>\nLine: <line>\n".
  std::string getMessage() const {
    return "\nException: " + kind_ + "\nFile: " + module_ + "\nLine: " + std::to_string(line_) +
           "\n";
  }
  const std::string& getKind() const { return kind_; }
  const std::string& getModule() const { return module_; }
  int getLine() const { return line_; }

 private:
  std::string kind_;
  std::string module_;
  int line_;
};

class CBadPositionException : public CSException {
 public:
  CBadPositionException(const std::string& module, int line)
      : CSException("BadPositionException", module, line) {}
};

class CNoDataException : public CSException {
 public:
  CNoDataException(const std::string& module, int line)
      : CSException("NoDataException", module, line) {}
};

class CMissingDataException : public CSException {
 public:
  CMissingDataException(const std::string& module, int line)
      : CSException("MissingDataException", module, line) {}
};

class COutOfRangeException : public CSException {
 public:
  COutOfRangeException(const std::string& module, int line)
      : CSException("OutOfRangeException", module, line) {}
};

#endif  // KORVEL_MISC_PROCESS_ERRORS_H
