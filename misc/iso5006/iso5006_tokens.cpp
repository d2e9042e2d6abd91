/*
 * Ties the tokenizer's open file to an object's lifetime: after isOpen(), callers pull tokens with
 * next(), whose results hold until the following call.
 */
#include "misc/iso5006/iso5006_tokens.h"

#include <cstdio>
#include <cstring>

#include "misc/cfg_scanner.h"

namespace NSIso5006Detail {

TokenInput::TokenInput(const std::string& fileName) { open_ = CFG_OpenFile(fileName.c_str()) == 0; }

TokenInput::~TokenInput() {
  if (open_) CFG_CloseFile();
}

int TokenInput::next() {
  char buffer[CFG_TOKEN_BUFFER_SIZE] = {};
  kind_ = CFG_GetToken(buffer);
  text_.clear();
  number_ = 0.0;
  if (kind_ == CFG_TOKEN_WORD || kind_ == CFG_TOKEN_STRING) {
    buffer[CFG_TOKEN_BUFFER_SIZE - 1] = '\0';
    text_ = buffer;
  } else if (kind_ == CFG_TOKEN_NUMBER) {
    // A number arrives as the raw bytes of a double, so it is copied, not parsed.
    std::memcpy(&number_, buffer, sizeof number_);
  }
  return kind_;
}

bool IsWritableText(const std::string& text) {
  return text.size() < CFG_TOKEN_BUFFER_SIZE && text.find('"') == std::string::npos &&
         text.find('\0') == std::string::npos;
}

std::string FixedSix(double value) {
  // The longest double takes 317 characters in this format, so nothing is cut.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return buffer;
}

}  // namespace NSIso5006Detail
