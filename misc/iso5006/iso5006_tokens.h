// The ISO 5006 files' access to the configuration-file tokenizer: one
// token at a time, with its kind, text and number, and the input closed
// when the reader goes out of scope.  Internal to the ISO 5006 classes.
#ifndef KORVEL_MISC_ISO5006_ISO5006_TOKENS_H
#define KORVEL_MISC_ISO5006_ISO5006_TOKENS_H

#include <string>

namespace NSIso5006Detail {

class TokenInput {
 public:
  // Opens the file; isOpen() tells whether that worked.
  explicit TokenInput(const std::string& fileName);
  ~TokenInput();
  TokenInput(const TokenInput&) = delete;
  TokenInput& operator=(const TokenInput&) = delete;

  bool isOpen() const { return open_; }
  // Reads the next token; its kind (the tokenizer's CfgTokenKind).
  int next();
  int kind() const { return kind_; }
  const std::string& text() const { return text_; }
  double number() const { return number_; }

 private:
  bool open_ = false;
  int kind_ = 0;
  std::string text_;
  double number_ = 0.0;
};

// Whether a text can be written between double quotes and read back whole
// by the tokenizer (no double quote, at most 1023 bytes, no NUL).
bool IsWritableText(const std::string& text);

// "%.6f".
std::string FixedSix(double value);

}  // namespace NSIso5006Detail

#endif  // KORVEL_MISC_ISO5006_ISO5006_TOKENS_H
