// Errors that cannot travel as a return value, and where the run-time files
// are.  Only the derived classes are thrown: a ProcessError carries one of
// the tProcessError codes; its message names the module that threw and its
// number the line.
#ifndef KORVEL_MISC_AUTONOM_PROC_BASE_H
#define KORVEL_MISC_AUTONOM_PROC_BASE_H

#include <string>

#include "misc/autonom/ErrorData.h"

enum tProcessError {
  PROCERR_CALCULATION_FAILED = 1,   // a step of a calculation (a kernel call) failed
  PROCERR_NULL_POINTER = 2,         // a required argument is missing
  PROCERR_OUT_OF_MEMORY = 3,        // an allocation or the creation of an object failed
  PROCERR_ENVIRONMENT_NOT_SET = 4,  // an environment variable that must be set is not set
  PROCERR_INVALID_VALUE = 5,        // a value outside its enumeration, an index out of range
  PROCERR_VALUE_OUT_OF_RANGE = 7,   // a number entered in a dialog field is outside its range
  // The names the first callers used.
  PROC_KERNEL_CALL_FAILED = PROCERR_CALCULATION_FAILED,
  PROC_NULL_ARGUMENT = PROCERR_NULL_POINTER,
  PROC_NO_MEMORY = PROCERR_OUT_OF_MEMORY,
  PROC_ENV_NOT_SET = PROCERR_ENVIRONMENT_NOT_SET,
  PROC_STEP_FAILED = PROCERR_INVALID_VALUE
};

class BaseError {
 public:
  virtual long getErrorNumber() const { return -1; }
  virtual std::string getErrorClass() const { return "BaseError"; }
  virtual ~BaseError() = default;

  const std::string& getMessage() const { return message_; }
  long getNumber() const { return number_; }

 protected:
  BaseError(const std::string& message, long number) : message_(message), number_(number) {}
  BaseError(const BaseError&) = default;
  BaseError& operator=(const BaseError&) = default;

 private:
  std::string message_;
  long number_;
};

class ProcessError : public BaseError {
 public:
  ProcessError(tProcessError code, const std::string& message, long number)
      : BaseError(message, number), code_(code) {}
  ProcessError(const ProcessError&) = default;

  long getErrorNumber() const override { return code_; }
  std::string getErrorClass() const override { return "ProcessError"; }
  tProcessError getErrorCode() const { return code_; }

 private:
  tProcessError code_;
};

// A failure located at a dialog element: the dialog object identifier and
// the row and column of a table field's cell (all 0 when not given).  It
// carries no code of its own: getErrorNumber answers -1.
class GuiBaseError : public BaseError {
 public:
  GuiBaseError(const std::string& message, long number) : BaseError(message, number) {}
  GuiBaseError(int object, int row, int column, const std::string& message, long number)
      : BaseError(message, number), object_(object), row_(row), column_(column) {}
  GuiBaseError(const GuiBaseError&) = default;

  std::string getErrorClass() const override { return "GuiBaseError"; }
  int getObject() const { return object_; }
  int getRow() const { return row_; }
  int getColumn() const { return column_; }

 private:
  int object_ = 0;
  int row_ = 0;
  int column_ = 0;
};

// A failing result of the autonomous manikin's function interface, thrown by
// the GUI program's autonomous-manikin dialogs (libkorvelmisc never throws
// it); the code is the interface's result number.
class AutonomError : public BaseError {
 public:
  AutonomError(ErrorData code, const std::string& message, long number)
      : BaseError(message, number), code_(code) {}
  // The function interface hands its results out as plain numbers.
  AutonomError(int code, const std::string& message, long number)
      : AutonomError(static_cast<ErrorData>(code), message, number) {}
  AutonomError(const AutonomError&) = default;

  long getErrorNumber() const override { return code_; }
  std::string getErrorClass() const override { return "AutonomError"; }
  ErrorData getErrorCode() const { return code_; }

 private:
  ErrorData code_;
};

// Static functions only.  The file separator and the run-time directory are
// computed on first use and kept for the rest of the process; a first call
// that throws keeps nothing.
class ProcBase {
 public:
  ProcBase() = delete;

  // The variable's value; ProcessError PROC_ENV_NOT_SET when it is not set.
  static std::string getExistingEnvironment(const std::string& name);
  // KORVEL_RT.
  static std::string getRuntimeDir();
  static std::string getFileSeperator();
  // ".", the separator of a file name's extension (defined with the ISO 5006
  // function interface).
  static std::string getExtensionSeperator();
  // <run-time directory>/<directory>/<file>.
  static std::string getRuntimeFileName(const std::string& directory, const std::string& file);
  // A drive-letter path or one that starts with the separator.
  static bool isAbsolute(const std::string& path);
};

#endif  // KORVEL_MISC_AUTONOM_PROC_BASE_H
