/*
 * Formats numbers, reads configuration tokens and replaces files on disk for parameter files. A
 * Reader has to be opened before next() is called, and its destructor closes the tokenizer if the
 * last open succeeded.
 */
#include "misc/process/lifting_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "misc/cfg_scanner.h"

namespace lifting_file {

// The fixed locale keeps the decimal point whatever the global locale is; 1234567.0 comes out as
// 1.23457e+06.
std::string Number(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

bool Reader::open(const std::string& file) {
  open_ = CFG_OpenFile(file.c_str()) == 0;
  return open_;
}

Reader::~Reader() {
  if (open_) CFG_CloseFile();
}

Token Reader::next() {
  std::vector<char> buffer(CFG_TOKEN_BUFFER_SIZE, '\0');
  Token t;
  t.kind = CFG_GetToken(buffer.data());
  if (t.kind == CFG_TOKEN_WORD || t.kind == CFG_TOKEN_STRING) {
    buffer.back() = '\0';
    t.text = buffer.data();
  } else if (t.kind == CFG_TOKEN_NUMBER) {
    // The tokenizer hands a number over as the raw bytes of a double, so they are copied instead
    // of parsed.
    std::memcpy(&t.number, buffer.data(), sizeof(double));
  }
  return t;
}

bool IntegerPart(double value, int& out) {
  // Both bounds are exact doubles; the integer part fits when it lies
  // strictly between INT_MIN - 1 and INT_MAX + 1.
  const double below = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  const double above = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  // NaN fails both comparisons and is refused; 2147483647.9 passes and is cut to 2147483647.
  if (!(value > below && value < above)) return false;
  out = static_cast<int>(value);
  return true;
}

int WriteReplacing(const std::string& file, const std::string& text) {
  const std::string temp = file + ".tmp" + std::to_string(static_cast<long>(getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return 1;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered text, so a full disk may only show in the check after it.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return 2;
    }
  }
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    std::remove(temp.c_str());
    return 2;
  }
  return 0;
}

}  // namespace lifting_file
