#include "misc/cfg_scanner.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "misc/cfg_internal.h"

namespace {

// The token language is ASCII whatever the process's locale.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Numbers are read with a decimal point whatever the process's locale.
double toDouble(const std::string& text) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

class Scanner {
 public:
  int open(const char* path, bool line_mode) {
    close();
    if (!path) return 1;
    // Only files and directories (whose read fails) are opened: a pipe
    // would wait for a writer, a device might never end.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !(stream_ = fdopen(fd, "rb"))) {
      ::close(fd);
      return 1;
    }
    path_ = path;
    line_mode_ = line_mode;
    return 0;
  }

  int close() {
    buffer_.clear();
    pos_ = 0;
    at_eof_ = false;
    failed_ = false;
    no_line_feed_left_ = false;
    no_quote_left_ = false;
    line_ = 1;
    counted_ = 0;
    token_line_ = 0;
    token_length_ = 0;
    if (!stream_) return 0;
    int result = std::fclose(stream_);
    stream_ = nullptr;
    return result;
  }

  void setLineMode(bool on) { line_mode_ = on; }
  bool failed() const { return failed_; }
  const std::string& raw() const { return raw_; }
  const char* value() const { return value_; }
  int tokenLine() const { return static_cast<int>(token_line_); }
  std::size_t tokenLength() const { return token_length_; }

  int next();

 private:
  // The character `k` places ahead, -1 beyond the end of the input.
  int peek(std::size_t k) {
    while (pos_ + k >= buffer_.size() && fill()) {
    }
    return pos_ + k < buffer_.size() ? static_cast<unsigned char>(buffer_[pos_ + k]) : -1;
  }
  // Reads more input; false at the end (or after a failed read).
  bool fill();
  // Counts the line feeds of the buffer up to `pos`.
  void countTo(std::size_t pos) {
    for (; counted_ < pos && counted_ < buffer_.size(); ++counted_)
      if (buffer_[counted_] == '\n') ++line_;
  }
  // Takes n characters as the current token's raw text; the token begins on
  // the line counted so far.
  void take(std::size_t n) {
    countTo(pos_);
    token_line_ = line_;
    token_length_ = 0;
    raw_.assign(buffer_, pos_, n);
    pos_ += n;
  }
  void setText(const char* text, std::size_t n) {
    token_length_ = n;
    if (n > CFG_TOKEN_BUFFER_SIZE - 1) n = CFG_TOKEN_BUFFER_SIZE - 1;
    std::memcpy(value_, text, n);
    value_[n] = '\0';
  }
  // Length of the number starting at the current position, 0 when none.
  std::size_t numberLength();
  // Position (relative) of the next `c` from `from` on, or -1.  Once a
  // search ran to the end of the input, no later one can succeed: that is
  // remembered, so that a long last line is not searched over and over.
  long find(char c, std::size_t from, bool* none_left) {
    if (*none_left) return -1;
    for (std::size_t k = from;; ++k) {
      int ch = peek(k);
      if (ch < 0) {
        *none_left = true;
        return -1;
      }
      if (ch == c) return static_cast<long>(k);
    }
  }

  std::FILE* stream_ = nullptr;
  std::string path_;
  bool line_mode_ = false;
  bool at_eof_ = false;
  bool failed_ = false;
  bool no_line_feed_left_ = false;
  bool no_quote_left_ = false;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::string raw_;
  char value_[CFG_TOKEN_BUFFER_SIZE] = {};
  std::size_t line_ = 1;        // the line of buffer_[counted_]
  std::size_t counted_ = 0;     // the line feeds before it are counted
  std::size_t token_line_ = 0;  // the line the last token began on
  std::size_t token_length_ = 0;
};

bool Scanner::fill() {
  if (!stream_ || at_eof_) return false;
  // Drop what was consumed once it is the larger part of the buffer.
  if (pos_ > 65536 && pos_ * 2 > buffer_.size()) {
    countTo(pos_);
    buffer_.erase(0, pos_);
    counted_ -= pos_;
    pos_ = 0;
  }
  char chunk[65536];
  std::size_t n = std::fread(chunk, 1, sizeof chunk, stream_);
  if (n > 0) {
    buffer_.append(chunk, n);
    return true;
  }
  at_eof_ = true;
  if (std::ferror(stream_)) {
    failed_ = true;
    std::fprintf(stderr, "Reading %s failed: %s\n", path_.c_str(), std::strerror(errno));
  }
  return false;
}

std::size_t Scanner::numberLength() {
  std::size_t k = 0;
  int c = peek(0);
  if (c == '+' || c == '-') ++k;
  if (!isDigit(peek(k))) return 0;
  while (isDigit(peek(k))) ++k;
  if (peek(k) == '.') {
    ++k;
    while (isDigit(peek(k))) ++k;
  }
  if (peek(k) == 'e' || peek(k) == 'E') {
    std::size_t e = k + 1;
    if (peek(e) == '+' || peek(e) == '-') ++e;
    if (isDigit(peek(e))) {
      while (isDigit(peek(e))) ++e;
      k = e;
    }
  }
  return k;
}

int Scanner::next() {
  for (;;) {
    int c = peek(0);
    if (c < 0) {
      countTo(pos_);
      token_line_ = line_;
      token_length_ = 0;
      raw_.clear();
      return CFG_TOKEN_EOF;
    }
    if (c == ' ' || c == '\t') {
      ++pos_;
      continue;
    }
    if (c == '\r' || c == '\n') {
      std::size_t n = 1;
      while (peek(n) == '\r' || peek(n) == '\n') ++n;
      if (!line_mode_) {
        pos_ += n;
        continue;
      }
      take(n);
      return CFG_TOKEN_LINE_END;
    }
    if (c == '#') {
      long end = find('\n', 1, &no_line_feed_left_);
      if (end >= 0) {
        pos_ += static_cast<std::size_t>(end) + 1;
        continue;
      }
    } else if (isLetter(c)) {
      std::size_t n = 1;
      for (int d = peek(n); d >= 0 && (isLetter(d) || isDigit(d) || d == '_'); d = peek(n)) ++n;
      take(n);
      setText(raw_.data(), n);
      return CFG_TOKEN_WORD;
    } else if (c == '"') {
      long end = find('"', 1, &no_quote_left_);
      if (end >= 0) {
        take(static_cast<std::size_t>(end) + 1);
        setText(raw_.data() + 1, raw_.size() - 2);
        return CFG_TOKEN_STRING;
      }
    } else if (c == ',' || c == '=') {
      take(1);
      return c == ',' ? CFG_TOKEN_COMMA : CFG_TOKEN_EQUALS;
    } else if (std::size_t n = numberLength()) {
      take(n);
      double number = toDouble(raw_);
      std::memcpy(value_, &number, sizeof number);
      return CFG_TOKEN_NUMBER;
    }
    // Outside the token language: echoed and skipped.
    std::putchar(c);
    ++pos_;
  }
}

Scanner& scanner() {
  static Scanner* instance = new Scanner;  // lives to the end of the process
  return *instance;
}

}  // namespace

int cfg_detail::scanUntil(int kind, const void* value, std::string* text, std::size_t size) {
  Scanner& s = scanner();
  s.setLineMode(true);
  text->clear();
  for (;;) {
    int token = s.next();
    if (token == kind) {
      bool match = true;
      if (kind == CFG_TOKEN_WORD || kind == CFG_TOKEN_STRING)
        match = value && std::strcmp(s.value(), static_cast<const char*>(value)) == 0;
      else if (kind == CFG_TOKEN_NUMBER) {
        double number;
        std::memcpy(&number, s.value(), sizeof number);
        match = value && number == *static_cast<const double*>(value);
      }
      if (match || kind == CFG_TOKEN_EOF) {
        s.setLineMode(false);
        return kind == CFG_TOKEN_EOF ? 2 : 0;
      }
    }
    if (token == CFG_TOKEN_EOF) {
      s.setLineMode(false);
      return 2;
    }
    // The token, its blank and a terminator must fit into `size` bytes.
    const std::string& raw = s.raw();
    if (text->size() + raw.size() + 2 > size) {
      s.setLineMode(false);
      return 3;
    }
    text->append(raw);
    text->push_back(' ');
  }
}

extern "C" {

int CFG_OpenFile(const char* path) { return scanner().open(path, false); }

int CFG_OpenFileWithLFs(const char* path) { return scanner().open(path, true); }

int CFG_CloseFile() { return scanner().close(); }

int CFG_GetToken(void* buffer) {
  int kind = scanner().next();
  if (buffer) std::memcpy(buffer, scanner().value(), CFG_TOKEN_BUFFER_SIZE);
  return kind;
}

int CFG_ScanFailed() { return scanner().failed() ? 1 : 0; }

int CFG_TokenLine() { return scanner().tokenLine(); }

std::size_t CFG_TokenLength() { return scanner().tokenLength(); }

int CFG_ScanUntil(int kind, const void* value, char* text, int size) {
  std::string collected;
  const std::size_t room = text && size > 0 ? static_cast<std::size_t>(size) : 0;
  const int result = cfg_detail::scanUntil(kind, value, &collected, room);
  if (room > 0) {
    std::memcpy(text, collected.data(), collected.size());
    text[collected.size()] = '\0';
  }
  return result;
}

}  // extern "C"
