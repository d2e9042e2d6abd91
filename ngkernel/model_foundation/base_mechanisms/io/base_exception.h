// The root of the kernel's exception family.  An exception carries the place
// that raised it, an error number within its class and a free additional
// text; its readable text comes from the message file of its class
// ("<Class>.msg" in the logical directory ERR_MSG), looked up by number.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_BASE_EXCEPTION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_BASE_EXCEPTION_H

#include <cstdlib>
#include <exception>
#include <string>

namespace NSModelFoundation {

class BaseException : public std::exception {
 public:
  BaseException(const BaseException& other) = default;
  ~BaseException() override = 0;

  const char* what() const noexcept override = 0;
  // The error number plus the number offset of the class.
  virtual long getErrorNum() const = 0;
  // The free additional text the raiser gave (empty when none).
  virtual const std::string& getAdditionalText() const noexcept = 0;

  std::string getFile() const { return file_; }
  int getLine() const { return line_; }
  // Decimal text of `value`, with a leading minus sign for negatives.
  std::string convertInteger(int value) const;

 protected:
  BaseException(const std::string& file, int line);
  // The text of `error` in the message file `message_file_name` of the
  // directory ERR_MSG, or one of the "NO ERROR MESSAGE AVAILABLE" texts.
  // Never throws on account of the installation.
  std::string getErrorMessage(const std::string& message_file_name, int error) const;
  // Prints the place and the message (developer mode) and writes the log line
  // at "Errors".  Falls back to standard error when the log cannot be set up;
  // never throws.
  void announce(const std::string& message_text, bool developer_mode) const noexcept;

 private:
  std::string file_;
  int line_ = 0;
};

// The common pattern of every member of the family: `Derived` names its
// message file (kClassName + ".msg") and its number offset (kNumberOffset).
// Each class keeps one text buffer for `what` and one developer-mode flag
// for the whole process.
template <class Derived>
class NumberedException : public BaseException {
 public:
  NumberedException(const std::string& file, int line, int error, const std::string& add_info)
      : BaseException(file, line), error_(error), add_info_(add_info) {
    if (!devel_read_) {
      devel_read_ = true;
      developer_mode_ = std::getenv("KORVEL_DEVEL") != nullptr;
    }
    std::string text;
    try {
      text = "Msg: " + std::string(what()) + " (" + add_info_ + ")";
    } catch (...) {
      // Out of memory while building the report: report without it.
    }
    announce(text, developer_mode_);
  }
  // Copies report nothing.
  NumberedException(const NumberedException& other) = default;

  // The text of the raw error number from the class's message file; the
  // pointer stays valid until the next `what` of the same class.
  const char* what() const noexcept override {
    try {
      text_buffer_ = getErrorMessage(std::string(Derived::kClassName) + ".msg", error_);
    } catch (...) {
      return "NO ERROR MESSAGE AVAILABLE";
    }
    return text_buffer_.c_str();
  }
  long getErrorNum() const override { return static_cast<long>(error_) + Derived::kNumberOffset; }
  const std::string& getAddInfo() const { return add_info_; }
  const std::string& getAdditionalText() const noexcept override { return add_info_; }

 private:
  int error_;
  std::string add_info_;

  inline static std::string text_buffer_;
  inline static bool developer_mode_ = false;
  inline static bool devel_read_ = false;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_BASE_EXCEPTION_H
