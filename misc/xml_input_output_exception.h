// The exception of the library's XML classes: the module and line that
// threw, an error code and additional information.  Thrown and caught by
// value.
//
// Codes the model-file classes raise: 0 internal error (also names or values
// beyond the limits, wrong use), 1 missing attribute, 2 missing node, 6 out
// of memory, 12 the file does not open, 13 no version or data node, 14 parse
// error, 17 write error, 24 no storage form fits.
//
// With KORVEL_DEVEL set (read at the first construction in the process),
// every construction writes "Exception in file <file>, line <line>" and
// "Msg: <text> (<addInfo>)" to standard output.
#ifndef KORVEL_MISC_XML_INPUT_OUTPUT_EXCEPTION_H
#define KORVEL_MISC_XML_INPUT_OUTPUT_EXCEPTION_H

#include <string>

namespace NS_XMLInputOutput {

class XMLInputOutputException {
 public:
  using Errorcode = int;

  XMLInputOutputException(const std::string& file, int line, Errorcode code,
                          const std::string& addInfo);
  XMLInputOutputException(const XMLInputOutputException& other) = default;
  XMLInputOutputException& operator=(const XMLInputOutputException& other) = default;
  ~XMLInputOutputException() = default;

  const std::string& getAddInfo() const { return addInfo_; }
  Errorcode getErrorcode() const { return code_; }
  Errorcode getErrorNum() const { return code_; }
  const std::string& getFile() const { return file_; }
  int getLine() const { return line_; }

 protected:
  // The code's text, "[UNKNOWN]" for a code without one; one static buffer
  // shared by all exceptions.
  const char* what() const;

 private:
  std::string file_;
  int line_;
  Errorcode code_;
  std::string addInfo_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_XML_INPUT_OUTPUT_EXCEPTION_H
