/*
 * Writes and reads a text format of one header followed by one value per line, on a stream the
 * caller has opened. The write functions print straight to the stream. The value readers fetch a
 * line through NextValueLine, test it for the empty marker with IsNoValue and match the rest
 * against the key, so they must be called in the order in which the lines were written. readHeader
 * scans the stream directly and has to run before them. Nothing is kept between calls except the
 * stream position.
 */
#include "base/keyvalue.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/host.h"
#include "base/timefunc.h"

namespace {

constexpr size_t kMaxLine = 499;
const char* const kUnknown = "[unknown]";

// The key as a literal scanf pattern.
std::string Literal(const char* key) {
  std::string out;
  for (const char* p = key; *p; ++p) {
    out += *p;
    // A single percent sign would start a conversion in the pattern, so it is doubled: the key
    // "load%" becomes "load%%", which matches one percent sign.
    if (*p == '%') out += '%';
  }
  return out;
}

// A string of nothing but white space gives an empty string. The set contains '\r', so lines
// ending in CR LF read the same as lines ending in LF.
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The next value line, trimmed; false at the end of the stream or for a line
// that is too long.
bool NextValueLine(FILE* stream, std::string* line) {
  for (;;) {
    std::string raw;
    int c;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
      any = true;
      if (c == '\n') break;
      // Growth stops at 500 characters, one past the limit, which is enough to mark the line as
      // too long. The loop still reads on to the line break, so after such a failure the stream
      // stands at the next line.
      if (raw.size() <= kMaxLine) raw += static_cast<char>(c);
    }
    if (!any) return false;
    if (raw.size() > kMaxLine) return false;
    *line = Trim(raw);
    if (!line->empty() && (*line)[0] != '#') return true;
    // A blank or comment line that ended without a line break was the last one.
    if (c == EOF) return false;
  }
}

// Compares the whole trimmed line literally, with one blank on either side of the equals sign;
// "n=[]" is not the empty marker and then fails as a value.
bool IsNoValue(const std::string& line, const char* key) {
  return line == std::string(key) + " = []";
}

void SetCount(int* count, int value) {
  if (count) *count = value;
}

void Put(char* out, const std::string& s) {
  if (!out) return;
  const size_t n = std::min<size_t>(s.size(), 99);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Tries a scanf pattern at the current position; on a mismatch the stream
// goes back to where it was.
int ScanAt(FILE* stream, const char* pattern, char* a, char* b) {
  // Taken before the scan, since a failed fscanf may already have consumed the label. Where ftell
  // fails, the stream stays where the scan stopped.
  const long pos = std::ftell(stream);
  const int n = b ? std::fscanf(stream, pattern, a, b) : std::fscanf(stream, pattern, a);
  const int wanted = b ? 2 : 1;
  if (n != wanted && pos >= 0) {
    std::clearerr(stream);
    std::fseek(stream, pos, SEEK_SET);
  }
  return n == wanted;
}

}  // namespace

int writeHeader(FILE* stream, const char* title, int flag) {
  if (!flag) return std::fprintf(stream, "\n");
  std::fprintf(stream, "Korvel V%d.%d.%d\n", kKorvelVersionMajor, kKorvelVersionMinor,
               kKorvelVersionPatch);
  std::fprintf(stream, "%s\n\n", title ? title : "");
  char user[50];
  if (BaseGetUserName(user, sizeof user) == 0)
    std::fprintf(stream, "author: %s\n", user);
  else
    std::fprintf(stream, "author: %s\n", kUnknown);
  TimeTV tv;
  TimeStruct(TimeNow(), &tv);
  // The month field counts from zero. Minutes get two digits, so five past nine is "9:05".
  std::fprintf(stream, "creation date: %d/%d/%d, %d:%02d\n", tv.mon + 1, tv.mday, tv.year, tv.hour,
               tv.min);
  const char* system = std::getenv("SYSTEM");
  // One line of at most 49 characters: a line break would end the header
  // line and put the rest where the reader takes value lines.
  std::string sys = system ? std::string(system).substr(0, 49) : kUnknown;
  sys = sys.substr(0, sys.find_first_of("\r\n"));
  // Nothing to read there: the reader would take the next line's first word.
  if (sys.find_first_not_of(" \t\v\f") == std::string::npos) sys = kUnknown;
  std::fprintf(stream, "system: %s\n", sys.c_str());
  return std::fprintf(stream, "\n");
}

int writeInteger(FILE* stream, const char* key, int value, int flag) {
  if (!flag) return std::fprintf(stream, "%s = []\n", key);
  return std::fprintf(stream, "%s = %d\n", key, value);
}

int writeBoolean(FILE* stream, const char* key, int value, int flag) {
  return writeInteger(stream, key, value, flag);
}

int writeDouble(FILE* stream, const char* key, double value, int decimals, int flag) {
  if (!flag) return std::fprintf(stream, "%s = []\n", key);
  std::fprintf(stream, "%s = ", key);
  // The decimals argument fills the '*' of the format: 2.5 with 3 decimals gives "2.500".
  return std::fprintf(stream, "%.*f\n", decimals, value);
}

int writePoint(FILE* stream, const char* key, double x, double y, double z, int decimals,
               int flag) {
  if (!flag) return std::fprintf(stream, "%s = []\n", key);
  std::fprintf(stream, "%s = ", key);
  return std::fprintf(stream, "%.*f %.*f %.*f\n", decimals, x, decimals, y, decimals, z);
}

int writeVector(FILE* stream, const char* key, double x, double y, double z, int decimals,
                int flag) {
  return writePoint(stream, key, x, y, z, decimals, flag);
}

// Nothing is escaped, so the text must not contain a quote or a line break if readString is to
// return it whole. A null text is written like flag 0 and reads back as an empty string.
int writeString(FILE* stream, const char* key, const char* text, int flag) {
  if (!flag || !text) return std::fprintf(stream, "%s = \"\"\n", key);
  return std::fprintf(stream, "%s = \"%s\"\n", key, text);
}

int readHeader(FILE* stream, const char* title, int* program_major, int* program_minor,
               int* program_patch, int* file_major, int* file_minor, char* author, char* date,
               char* time, char* system) {
  if (!stream || !title) return 0;
  int v[5];
  if (std::fscanf(stream, " Korvel V%d.%d.%d", &v[0], &v[1], &v[2]) != 3) return 0;
  // The title passed to writeHeader already contains the version: a line "Grid V1.2" is matched
  // here with the title "Grid" and yields 1 and 2.
  const std::string pattern = " " + Literal(title) + " V%d.%d";
  if (std::fscanf(stream, pattern.c_str(), &v[3], &v[4]) != 2) return 0;
  // The outputs are first touched here, once both lines have matched; an earlier failure leaves
  // them as they were.
  if (program_major) *program_major = v[0];
  if (program_minor) *program_minor = v[1];
  if (program_patch) *program_patch = v[2];
  if (file_major) *file_major = v[3];
  if (file_minor) *file_minor = v[4];
  Put(author, kUnknown);
  Put(date, kUnknown);
  Put(time, kUnknown);
  Put(system, kUnknown);
  // Words of at most 499 characters; the outputs keep the first 99.
  char a[500], b[500];
  // These lines are optional: after a mismatch the next label is tried from the same position.
  if (ScanAt(stream, " author: %499s", a, nullptr)) Put(author, a);
  if (ScanAt(stream, " creation date: %499s %499s", a, b)) {
    std::string d = a;
    // Drops the comma that writeHeader prints after the year, which %s takes as part of the word.
    if (!d.empty()) d.pop_back();
    Put(date, d);
    Put(time, b);
  }
  if (ScanAt(stream, " system: %499s", a, nullptr)) Put(system, a);
  return 1;
}

// Given a stream and a key, this consumes a line whatever the outcome, so a wrong key cannot be
// retried on the same line. An empty marker succeeds with value 0, and only count tells it from a
// stored 0. A failure leaves *value alone.
int readInteger(FILE* stream, const char* key, int* value, int* count) {
  SetCount(count, 0);
  std::string line;
  if (!stream || !key || !NextValueLine(stream, &line)) return 0;
  if (IsNoValue(line, key)) {
    if (value) *value = 0;
    return 1;
  }
  int v = 0;
  if (std::sscanf(line.c_str(), (Literal(key) + " = %d").c_str(), &v) != 1) return 0;
  if (value) *value = v;
  SetCount(count, 1);
  return 1;
}

int readBoolean(FILE* stream, const char* key, int* value, int* count) {
  return readInteger(stream, key, value, count);
}

int readDouble(FILE* stream, const char* key, double* value, int* count) {
  SetCount(count, 0);
  std::string line;
  if (!stream || !key || !NextValueLine(stream, &line)) return 0;
  if (IsNoValue(line, key)) {
    if (value) *value = 0.0;
    return 1;
  }
  double v = 0;
  if (std::sscanf(line.c_str(), (Literal(key) + " = %lf").c_str(), &v) != 1) return 0;
  if (value) *value = v;
  SetCount(count, 1);
  return 1;
}

int readPoint(FILE* stream, const char* key, double* x, double* y, double* z, int* count) {
  SetCount(count, 0);
  std::string line;
  if (!stream || !key || !NextValueLine(stream, &line)) return 0;
  if (IsNoValue(line, key)) return 1;
  double v[3];
  // All three numbers must convert before an output is written, so a line with only two changes
  // nothing.
  if (std::sscanf(line.c_str(), (Literal(key) + " = %lf %lf %lf").c_str(), &v[0], &v[1], &v[2]) !=
      3)
    return 0;
  if (x) *x = v[0];
  if (y) *y = v[1];
  if (z) *z = v[2];
  SetCount(count, 1);
  return 1;
}

int readVector(FILE* stream, const char* key, double* x, double* y, double* z, int* count) {
  return readPoint(stream, key, x, y, z, count);
}

int readString(FILE* stream, const char* key, char* text) {
  // Set first, so the text is empty after a failure and for the empty marker.
  if (text) text[0] = '\0';
  std::string line;
  if (!stream || !key || !text || !NextValueLine(stream, &line)) return 0;
  if (IsNoValue(line, key)) return 1;
  // Compared literally, unlike the patterns of the numeric readers, so the blanks must be exactly
  // those writeString prints.
  const std::string head = std::string(key) + " = \"";
  if (line.compare(0, head.size(), head) != 0) return 0;
  const size_t start = head.size();
  size_t end = line.find('"', start);
  // Without a closing quote the value runs to the end of the trimmed line.
  if (end == std::string::npos) end = line.size();
  const size_t n = std::min<size_t>(end - start, 498);
  std::memcpy(text, line.data() + start, n);
  text[n] = '\0';
  return 1;
}
