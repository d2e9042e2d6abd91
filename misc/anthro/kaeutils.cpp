// Shared utilities of the anthropometric data modules.
#include "misc/anthro/kaeutils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fname.h"
#include "base/memory.h"
#include "misc/report/report_text.h"

namespace kae {

// Bytes are consumed up to and including the line feed even when the line is too long, so the next
// call starts on a fresh line. An empty line gives 0 with an empty string, which differs from 1 at
// the end of the file.
int ReadLine(FILE* file, std::string& line, size_t limit, bool need_end) {
  line.clear();
  bool any = false;
  bool too_long = false;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') {
      // The carriage return goes before the length is tested: with a limit of 255, a line of 255
      // characters ended by CRLF fills 256 places, is cut back to 255 and passes.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (too_long) return 2;
      // The slack lets a line of limit + 1 ordinary characters through the loop, so this second
      // test is what turns 256 characters ended by a bare line feed into 2.
      return line.size() > limit ? 2 : 0;
    }
    if (!too_long) {
      line.push_back(static_cast<char>(c));
      // One character of slack for the carriage return of a CRLF line.
      if (line.size() > limit + 1) too_long = true;
    }
  }
  // An unterminated last line is dropped here when need_end is set; otherwise it goes through the
  // same trimming and length test as the others.
  if (!any || need_end) {
    line.clear();
    return 1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return (too_long || line.size() > limit) ? 2 : 0;
}

// The limit of 255 matches the 256-character buffer that KAEutils_GetFileString hands out. Length
// is judged before the first character, so an over-long line gives 2 even if it begins with "!".
int NextLine(FILE* file, std::string& line) {
  for (;;) {
    const int r = ReadLine(file, line, 255);
    if (r != 0) return r;
    if (line.empty() || line[0] == '\t' || line[0] == ' ' || line[0] == '!') continue;
    return 0;
  }
}

// An empty directory adds no separator, so the name is used as it stands. out is assigned only on
// success and keeps its old content otherwise.
bool BuildName(const char* directory, const char* name, std::string& out) {
  std::string joined = directory;
  if (!joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
  joined += name;
  // 255 characters and the terminating zero just fill the buffer. FlnEvaluatePath then expands in
  // place and gets the buffer size as its bound.
  if (joined.size() > 255) return false;
  char buffer[256];
  std::memcpy(buffer, joined.c_str(), joined.size() + 1);
  if (FlnEvaluatePath(buffer, sizeof buffer) != 0) return false;
  out = buffer;
  return true;
}

// The whole text must be used up apart from trailing blanks and TABs: "1.5 " is accepted, "1.5x"
// is not. value is written only on success.
bool ToDouble(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = v;
  return true;
}

bool ToInt(const std::string& text, int& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  // Where long has 64 bits, strtol takes 2147483648 without ERANGE, so the int range is tested
  // explicitly. The lower bound is written as a subtraction because 2147483648 is no valid 32-bit
  // long literal.
  if (end == begin || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace kae

extern "C" {

// On entry *out must be null or a text from MemAlloc0F2, since it is freed first. For the same
// reason directory and name must not point into the old *out.
int KAEutils_BuildFileName(const char* directory, const char* name, char** out) {
  if (directory == nullptr || name == nullptr || out == nullptr) return 3;
  MemFreeF2(reinterpret_cast<void**>(out), __FILE__, __LINE__);
  std::string path;
  if (!kae::BuildName(directory, name, path)) return 8;
  *out = static_cast<char*>(MemAlloc0F2(256, __FILE__, __LINE__));
  if (*out == nullptr) return 8;
  // The copy fits because BuildName took the path from a 256-character buffer that includes the
  // terminating zero.
  std::memcpy(*out, path.c_str(), path.size() + 1);
  return 0;
}

int KAEutils_GetFileString(FILE* file, char** line) {
  if (file == nullptr || line == nullptr) return 3;
  // The old text is gone whatever the result, so a caller looping over a file must not keep a
  // pointer to the previous line.
  MemFreeF2(reinterpret_cast<void**>(line), __FILE__, __LINE__);
  std::string text;
  const int r = kae::NextLine(file, text);
  if (r != 0) return r;
  *line = static_cast<char*>(MemAlloc0F2(256, __FILE__, __LINE__));
  if (*line == nullptr) return 8;
  // NextLine returns 0 only for lines of at most 255 characters, so text and terminator fit the
  // 256 allocated.
  std::memcpy(*line, text.c_str(), text.size() + 1);
  return 0;
}

int KAEutils_LogFileErrorMessage(const char* function, const char* called, long code,
                                 const char* comment) {
  const char* directory = std::getenv("FEHLER");
  const char* name = std::getenv("PROGFEHL");
  // An empty FEHLER is accepted and leaves the bare file name, relative to the current directory;
  // an empty PROGFEHL gives 1.
  if (directory == nullptr || name == nullptr || *name == '\0') return 1;
  if (std::strlen(directory) > 254 || std::strlen(name) > 254) return 1;
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // Append mode creates a missing log and keeps the blocks already in it.
  FILE* log = std::fopen(path.c_str(), "a");
  if (log == nullptr) return 1;
  std::fprintf(log, "\n\n  ********************************************\n");
  if (function != nullptr) std::fprintf(log, "  ERROR IN    %s\n", function);
  if (called != nullptr) std::fprintf(log, "  AFTER CALL  %s\n", called);
  // Code 0 means that there is no code to report and is shown as a dash.
  if (code != 0)
    std::fprintf(log, "  ERROR-CODE  %ld\n", code);
  else
    std::fprintf(log, "  ERROR-CODE  < - >\n");
  if (comment != nullptr) std::fprintf(log, "  ERR-COMMENT %s\n", comment);
  std::fprintf(log, "  ********************************************\n");
  std::fclose(log);
  return 0;
}

}  // extern "C"

// ---------------------------------------------------------------- tokens

namespace {

// A carriage return is not in this set, so it counts as a token character. Callers test for EOF
// before asking.
bool IsSeparator(int c) { return c == 0 || c == '\t' || c == '\n' || c == ' '; }

// Skips a comment whose opening "/" and second character were read: false
// when the file ends inside it.
bool SkipComment(FILE* file, int kind) {
  int c;
  if (kind == '/') {
    // The line feed that ends a "//" comment is consumed with it.
    while ((c = std::fgetc(file)) != EOF)
      if (c == '\n') return true;
    return false;
  }
  int previous = 0;
  while ((c = std::fgetc(file)) != EOF) {
    if (previous == '*' && c == '/') return true;
    previous = c;
  }
  return false;
}

// The token reader: 1 for a token ended by a separator or comment, 0 at the
// end of the file or for an over-long token (then emptied).
int ReadToken(FILE* file, std::string& token) {
  token.clear();
  bool too_long = false;
  // Characters past KAE_TOKEN_MAX are dropped but still read, so the file position ends up behind
  // the over-long token and not in its middle.
  auto add = [&](int c) {
    if (token.size() < static_cast<size_t>(KAE_TOKEN_MAX))
      token.push_back(static_cast<char>(c));
    else
      too_long = true;
  };
  // Every exit goes through here, so an over-long token comes back empty with 0. That emptiness
  // lets callers tell it from a token cut off by the end of the file, which also gives 0 but keeps
  // its characters.
  auto done = [&](int result) {
    if (too_long) {
      token.clear();
      return 0;
    }
    return result;
  };
  int c;
  for (;;) {
    c = std::fgetc(file);
    if (c == EOF) return done(0);
    if (IsSeparator(c)) {
      // Separators before the first character are skipped; the first one after it ends the token
      // and is consumed.
      if (token.empty() && !too_long) continue;
      return done(1);
    }
    if (c == '/') {
      // A "/" can only be judged with the character after it, which is read here and must then be
      // handled in this pass, as nothing is pushed back.
      const int next = std::fgetc(file);
      if (next == EOF) {
        add(c);
        return done(0);
      }
      if (next == '/' || next == '*') {
        const bool closed = SkipComment(file, next);
        if (token.empty() && !too_long) {
          if (!closed) return done(0);
          continue;
        }
        // An unclosed comment runs to the end of the file, so the token before it counts as ended
        // by the file: 0, with its characters kept.
        return done(closed ? 1 : 0);
      }
      add(c);
      // A "/" at the end of a token: the separator after it ends the token
      // (it is no character of the token, a NUL or a line end no more than
      // a blank).
      if (IsSeparator(next)) return done(1);
      // An ordinary character after "/" joins the token, so "km/h" stays one token.
      add(next);
      continue;
    }
    add(c);
  }
}

}  // namespace

// No separators or comments are skipped here, so blanks and line feeds are delivered too. At the
// end of the file c keeps its value.
ErrorData gReadCHAR(FILE* file, char& c) {
  if (file == nullptr) return ED_NOTHING_READ;
  const int r = std::fgetc(file);
  if (r == EOF) return ED_NOTHING_READ;
  c = static_cast<char>(r);
  return ED_READ;
}

ErrorData gReadSTRING(FILE* file, char* buffer) {
  if (file == nullptr || buffer == nullptr) return ED_NOTHING_READ;
  std::string token;
  const int r = ReadToken(file, token);
  // The copy is made for both results, so after 0 the buffer is still a terminated string, either
  // partial or empty.
  std::memcpy(buffer, token.c_str(), token.size() + 1);
  return r == 1 ? ED_READ : ED_NOTHING_READ;
}

// The token is consumed even when it does not match; a caller cannot try a second name on it.
ErrorData gReadParameter(FILE* file, const char* name) {
  if (file == nullptr || name == nullptr) return ED_NOTHING_READ;
  std::string token;
  // A name standing at the very end of the file gives 0 with characters and is still compared;
  // only an empty token ends the call here.
  if (ReadToken(file, token) == 0 && token.empty()) return ED_NOTHING_READ;
  return token == name ? ED_READ : ED_NOTHING_READ;
}

namespace {
// The name token and, when it matches, the value token: false otherwise
// (also for an over-long value token).
bool NamedValue(FILE* file, const char* name, std::string& value) {
  if (gReadParameter(file, name) != ED_READ) return false;
  const int r = ReadToken(file, value);
  // A value that is the last thing in the file, with no separator after it, is accepted because
  // its characters are kept. An over-long one comes back empty and fails.
  return r == 1 || !value.empty();
}
}  // namespace

// value stays untouched unless the name matched and a value token followed.
ErrorData gReadParameterSTRING(FILE* file, const char* name, char* value) {
  if (value == nullptr) return ED_NOTHING_READ;
  std::string token;
  if (!NamedValue(file, name, token)) return ED_NOTHING_READ;
  std::memcpy(value, token.c_str(), token.size() + 1);
  return ED_READ;
}

// ED_READ says that a value token was there, not that it was a number: atof turns "abc" into 0.0.
ErrorData gReadParameterDOUBLE(FILE* file, const char* name, double* value) {
  if (value == nullptr) return ED_NOTHING_READ;
  std::string token;
  if (!NamedValue(file, name, token)) return ED_NOTHING_READ;
  *value = std::atof(token.c_str());
  return ED_READ;
}

// atoi stops at the first character that is no digit, so "12.7" stores 12.
ErrorData gReadParameterINT(FILE* file, const char* name, int* value) {
  if (value == nullptr) return ED_NOTHING_READ;
  std::string token;
  if (!NamedValue(file, name, token)) return ED_NOTHING_READ;
  *value = std::atoi(token.c_str());
  return ED_READ;
}

// Only a number other than 0 counts as true: "1" and "-1" store true, "0" and the word "true"
// store false.
ErrorData gReadParameterBOOL(FILE* file, const char* name, bool* value) {
  if (value == nullptr) return ED_NOTHING_READ;
  std::string token;
  if (!NamedValue(file, name, token)) return ED_NOTHING_READ;
  *value = std::atoi(token.c_str()) != 0;
  return ED_READ;
}

// A missing token and a written 0 both give 0.0. A token cut off by the end of the file is still
// converted, as the result of ReadToken is not looked at.
double gReadDOUBLE(FILE* file) {
  if (file == nullptr) return 0.0;
  std::string token;
  ReadToken(file, token);
  return token.empty() ? 0.0 : std::atof(token.c_str());
}

float gReadFLOAT(FILE* file) { return static_cast<float>(gReadDOUBLE(file)); }

int gReadINT(FILE* file) {
  if (file == nullptr) return 0;
  std::string token;
  ReadToken(file, token);
  return token.empty() ? 0 : std::atoi(token.c_str());
}

// Unlike the one-argument form, this one tells a missing token from a 0 and leaves value alone
// when there is none.
ErrorData gReadINT(FILE* file, int& value) {
  if (file == nullptr) return ED_NOTHING_READ;
  std::string token;
  ReadToken(file, token);
  if (token.empty()) return ED_NOTHING_READ;
  value = std::atoi(token.c_str());
  return ED_READ;
}

bool gReadBOOL(FILE* file) { return gReadINT(file) != 0; }

// ---------------------------------------------------------------- message texts

namespace {

struct MessageText {
  std::string key;
  std::string text[2];  // 0 German, 1 the other language
};

// loaded means that the file was opened, failed that one of its lines did not parse. Both set is a
// lasting state: lookups give null without reading again until KAEutils_FreeMessageTexts.
struct MessageTexts {
  bool loaded = false;
  bool failed = false;
  std::vector<MessageText> entries;  // sorted by key, file order among equal keys
};

// Never destroyed: lookups at exit still find it.
MessageTexts& Texts() {
  static MessageTexts* texts = new MessageTexts;
  return *texts;
}

// Reads the quoted string that begins at or after `pos` (the first '"'):
// false when there is none or it is not closed.
bool QuotedString(const std::string& line, size_t& pos, std::string& out) {
  // Whatever stands before the first quote is skipped. On success pos is left just behind the
  // closing quote, where ParseLine goes on searching.
  pos = line.find('"', pos);
  if (pos == std::string::npos) return false;
  ++pos;
  out.clear();
  while (pos < line.size()) {
    const char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (pos >= line.size()) return false;
    const char e = line[pos++];
    if (e == '"')
      out.push_back('"');
    else if (e == '\\')
      out.push_back('\\');
    else if (e == 'n')
      out.push_back('\n');
    else
      std::fprintf(stderr, "Don't know how to handle \\%c\n", e);
  }
  return false;
}

// A slot digit right after the ':' at `pos`, then its quoted text.
bool SlotText(const std::string& line, size_t& pos, MessageText& entry) {
  if (pos >= line.size() || (line[pos] != '0' && line[pos] != '1')) return false;
  const int slot = line[pos] - '0';
  ++pos;
  return QuotedString(line, pos, entry.text[slot]);
}

// A line such as K1:0"Ja":1"Yes" gives key K1, text[0] Ja and text[1] Yes. The digits choose the
// slots, so the two texts may come in either order. Anything behind the second text is ignored.
bool ParseLine(const std::string& line, MessageText& entry) {
  size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  entry.key = line.substr(0, colon);
  size_t pos = colon + 1;
  if (!SlotText(line, pos, entry)) return false;
  // The search starts behind the first closing quote, so a colon inside the first text is not
  // taken for the divider.
  colon = line.find(':', pos);
  if (colon == std::string::npos) return false;
  pos = colon + 1;
  return SlotText(line, pos, entry);
}

void Load(MessageTexts& texts) {
  char path[260] = "%CADINFO%/msgtxt.asc";
  // Leaving before loaded is set makes the next lookup try again.
  if (FlnEvaluatePath(path, sizeof path) != 0) return;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return;
  texts.loaded = true;
  std::vector<MessageText> entries;
  std::string line;
  int r;
  // An unterminated last line is taken as the end of the file and not parsed. An empty line does
  // get parsed and fails for want of a colon, which rejects the whole file.
  while ((r = kae::ReadLine(file, line, 4095, true)) != 1) {
    MessageText entry;
    if (r == 2 || !ParseLine(line, entry)) {
      texts.failed = true;
      break;
    }
    entries.push_back(std::move(entry));
  }
  std::fclose(file);
  if (texts.failed) return;
  // The binary search in GetStringFromFile needs this order. Because the sort is stable, a key
  // that occurs twice yields the text that comes first in the file.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MessageText& a, const MessageText& b) { return a.key < b.key; });
  // The entries are handed over only after every line has parsed, so the store never holds part of
  // a file.
  texts.entries = std::move(entries);
}

}  // namespace

extern "C" const char* GetStringFromFile(const char* key) {
  if (key == nullptr) return nullptr;
  MessageTexts& texts = Texts();
  if (!texts.loaded) Load(texts);
  if (!texts.loaded || texts.failed) return nullptr;
  const auto it =
      std::lower_bound(texts.entries.begin(), texts.entries.end(), key,
                       [](const MessageText& e, const char* k) { return e.key.compare(k) < 0; });
  // lower_bound gives the first entry not less than the key, which may be a different, larger key.
  if (it == texts.entries.end() || it->key != key) return nullptr;
  // The language is asked at each lookup, so switching it needs no reload. The pointer leads into
  // the entry itself and is valid until KAEutils_FreeMessageTexts clears the entries.
  return it->text[KV_IsLanguageGerman() ? 0 : 1].c_str();
}

extern "C" void KAEutils_FreeMessageTexts(void) {
  MessageTexts& texts = Texts();
  texts.loaded = false;
  texts.failed = false;
  texts.entries.clear();
}

// ---------------------------------------------------------------- text cursor

namespace kae {

bool TextCursor::Open(const char* path) {
  // The old text goes before the open is tried, so after a failure the cursor is empty and AtEnd
  // holds.
  text_.clear();
  pos_ = 0;
  if (path == nullptr) return false;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text_.append(buffer, n);
  std::fclose(file);
  return true;
}

// pos_ is taken as a line start. After a token it stands mid-line, and the rest of that line is
// then judged as if it were a whole one.
void TextCursor::SkipComments() {
  for (;;) {
    // Only at a line start: a line of white space or one beginning with "!".
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    size_t first = pos_;
    while (first < end && (text_[first] == ' ' || text_[first] == '\t' || text_[first] == '\r'))
      ++first;
    // Leading blanks are looked past, so an indented "!" line is skipped as well. pos_ stays at
    // the start of the line that is kept, before its indentation.
    if (first < end && text_[first] != '!') return;
    if (end >= text_.size()) {
      pos_ = text_.size();
      return;
    }
    pos_ = end + 1;
  }
}

void TextCursor::SkipBlanks() {
  // strchr also finds the terminating zero of its list, so without the extra test a zero byte in
  // the text would be skipped as a blank.
  while (pos_ < text_.size() && std::strchr(" \t\r\n\f\v", text_[pos_]) != nullptr &&
         text_[pos_] != '\0')
    ++pos_;
}

bool TextCursor::Token(std::string& token) {
  SkipBlanks();
  token.clear();
  const size_t begin = pos_;
  while (pos_ < text_.size() && std::strchr(" \t\r\n\f\v", text_[pos_]) == nullptr) ++pos_;
  // No progress means the end of the text or a zero byte. The cursor does not move past a zero
  // byte, so further calls return false there too.
  if (pos_ == begin) return false;
  // pos_ is already behind the over-long token, so the next call goes on with the one after it.
  if (pos_ - begin > static_cast<size_t>(KAE_TOKEN_MAX)) return false;
  token.assign(text_, begin, pos_ - begin);
  return true;
}

// The token is consumed even if it does not convert: "12,5" returns false and the cursor stands
// behind it.
bool TextCursor::Int(int& value) {
  std::string token;
  return Token(token) && ToInt(token, value);
}

bool TextCursor::Double(double& value) {
  std::string token;
  return Token(token) && ToDouble(token, value);
}

void TextCursor::SkipLine() {
  const size_t end = text_.find('\n', pos_);
  pos_ = end == std::string::npos ? text_.size() : end + 1;
}

}  // namespace kae
