/*
 * Keeps one process-wide set of active levels and lets diagnostic text through to standard error
 * only for levels in that set. DbgSetDebugLevel edits the set through ApplyLevelSpec. The message
 * functions format their text and pass it to PrintMessage, which checks the level and the re-entry
 * flag before Dbg_Print_String splits the text into lines. DbgPrintMemory checks the level itself
 * and writes its rows directly. A failed assertion also goes to the installed handler.
 */
#include "base/dbg.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/err.h"
#include "base/process.h"

namespace {

// With the 12-character head or indent this gives lines of 79 columns.
constexpr int kLineChars = 67;
// The division is exact (5000 / 8 = 625); a level count that is not a multiple of 8 would lose its
// last levels.
constexpr std::size_t kLevelBytes = kDbgLevels / 8;

// Level n is bit n % 8 of byte n / 8, so level 10 is bit 2 of byte 1.
unsigned char g_levels[kLevelBytes] = {};
// 0 means that no level above 0 is active; it does not tell whether level 0 itself is on.
long g_highest = 0;
DbgAssertHandler g_handler = nullptr;
// True while PrintMessage is writing; a message raised in that time is dropped instead of
// recursing.
bool g_writing = false;
bool g_complex = false;

// Saves the result code for the lifetime of an output call.
class SaveResult {
 public:
  // Output functions declare this object first, so the destructor restores the caller's code on
  // each return path, after everything else they called.
  SaveResult() : saved_(GetBSXresult()) {}
  ~SaveResult() { SetBSXresult(saved_); }
  SaveResult(const SaveResult&) = delete;
  SaveResult& operator=(const SaveResult&) = delete;

 private:
  BsxResult saved_;
};

// The program's file name without path: as the program recorded it
// (BaseGetMyName), else as the system knows it; null when neither has one.
const char* ProgramName() {
  // Static, so the returned pointer outlives the call, but the next call overwrites the text.
  static char recorded[256];
  BsxResult saved = GetBSXresult();
  int rc = BaseGetMyName(nullptr, recorded, sizeof recorded, nullptr, 0);
  SetBSXresult(saved);
  if (rc == 0 && recorded[0]) return recorded;
  const char* name = program_invocation_short_name;
  return (name && *name) ? name : nullptr;
}

// The 8-character program tag: the name cut at its first full stop, padded
// with blanks and cut to 8.
std::string ProgramTag() {
  const char* name = ProgramName();
  std::string tag = name ? std::string(name) : std::string("<unknown>");
  std::size_t dot = tag.find('.');
  // "viewer.exe" becomes "viewer" plus two blanks. The placeholder is not searched for a full
  // stop, only cut to "<unknown".
  if (name && dot != std::string::npos) tag.resize(dot);
  tag.resize(8, ' ');
  return tag;
}

bool Write(const std::string& s) { return std::fwrite(s.data(), 1, s.size(), stderr) == s.size(); }

std::string VFormat(std::size_t max_chars, const char* format, va_list ap) {
  std::string out(max_chars + 1, '\0');
  if (!format) return std::string();
  int n = std::vsnprintf(&out[0], out.size(), format, ap);
  if (n < 0) return std::string();
  // vsnprintf returns the length the whole text would need, which can exceed the buffer, so the
  // size is limited to what was stored.
  out.resize(std::min<std::size_t>(static_cast<std::size_t>(n), max_chars));
  return out;
}

// Does no range check: callers must keep level inside the set.
void SetBit(unsigned char* bits, long level, bool on) {
  unsigned char mask = static_cast<unsigned char>(1u << (level % 8));
  if (on) {
    bits[level / 8] |= mask;
  } else {
    bits[level / 8] &= static_cast<unsigned char>(~mask);
  }
}

// Reads a decimal number, saturating far above any level.
long ReadNumber(const char*& p) {
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 1000000000L) value = value * 10 + (*p - '0');
    ++p;
  }
  return value;
}

// Works from left to right and changes the set at once, so items before a malformed one stay
// applied. *highest must hold the set's current highest level on entry, because signed items build
// on it.
void ApplyLevelSpec(const char* spec, unsigned char* bits, std::size_t size, long* highest) {
  const long max_level = static_cast<long>(size * 8) - 1;
  if (!spec || max_level < 0) return;
  const char* p = spec;
  bool first = true;
  while (*p) {
    char sign = 0;
    if (*p == '+' || *p == '-') sign = *p++;
    if (*p < '0' || *p > '9') break;
    long from = ReadNumber(p);
    long to = from;
    bool range = false;
    // The minus sign makes a range only when a digit follows; "5-" applies level 5 and then ends
    // the parse.
    if (*p == '-' && p[1] >= '0' && p[1] <= '9') {
      ++p;
      to = ReadNumber(p);
      range = true;
    }
    // A signed first item keeps the existing set and edits it.
    if (first && sign == 0) {
      std::memset(bits, 0, size);
      *highest = 0;
      // A lone number means everything from 0 up to it.
      if (!range && *p == '\0') from = 0;
    }
    first = false;
    // Only the upper end is clipped. A start above the last level, or a reversed range such as
    // "12-10", selects nothing, though as an unsigned first item it has already cleared the set.
    if (to > max_level) to = max_level;
    if (from <= to) {
      if (sign == '-') {
        for (long l = from; l <= to; ++l) SetBit(bits, l, false);
        // The highest level changes only if it was itself removed; then the search goes down from
        // below the range. After "1-20,-5-20" it starts at 4, finds that active and stops.
        if (*highest >= from && *highest <= to) {
          long h = from - 1;
          while (h > 0 && !Dbg_GetDebugBit(bits, size, h)) --h;
          *highest = h > 0 ? h : 0;
        }
      } else {
        for (long l = from; l <= to; ++l) SetBit(bits, l, true);
        if (to > *highest) *highest = to;
      }
    }
    if (*p != ',') break;
    ++p;
  }
}

void PrintMessage(long level, const std::string& text) {
  if (g_writing || !DbgIsLevelActive(level)) return;
  g_writing = true;
  Dbg_Print_String(level, text.c_str());
  g_writing = false;
}

}  // namespace

long DbgSetDebugLevel(const char* spec) {
  SaveResult save;
  char text[1000];
  // The pointer value is tested before anything is read through it. Null gives "1-0", an empty
  // range that clears the set, leaving just level 0 from the step below.
  auto value = reinterpret_cast<std::uintptr_t>(spec);
  if (value <= 100) {
    std::snprintf(text, sizeof text, "1-%lu", static_cast<unsigned long>(value));
  } else {
    // Drop every blank so that "2, 10 - 12" reads as "2,10-12".
    std::size_t n = 0;
    for (const char* p = spec; *p && n + 1 < sizeof text; ++p) {
      if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\v' && *p != '\f') {
        text[n++] = *p;
      }
    }
    text[n] = '\0';
  }
  ApplyLevelSpec(text, g_levels, kLevelBytes, &g_highest);
  // Done after parsing, so even a list that removes level 0 leaves it on, and assertion texts can
  // be written.
  SetBit(g_levels, 0, true);
  // Checked against the new set: the notice appears only if level 30 is now active.
  PrintMessage(30, std::string("Debug level changed to ") + text);
  return g_highest;
}

long DbgSetDebugLevel(int n) {
  return DbgSetDebugLevel(
      reinterpret_cast<const char*>(static_cast<std::uintptr_t>(n < 0 ? 0 : n)));
}

long DbgSetDebugLevelF(const char* spec) { return DbgSetDebugLevel(spec); }

long DbgGetDebugLevel() {
  SaveResult save;
  PrintMessage(20, "Warning: unsupported function DbgGetDebugLevel() called.");
  return g_highest;
}

int DbgIsLevelActive(long level) { return Dbg_GetDebugBit(g_levels, kLevelBytes, level); }

int Dbg_GetDebugBit(const unsigned char* bits, std::size_t size, long level) {
  if (!bits || level < 0 || static_cast<unsigned long>(level) >= size * 8) return 0;
  return (bits[level / 8] >> (level % 8)) & 1;
}

// Unlike DbgSetDebugLevel, this does not force level 0 on.
void AnalyzeLevelSpec(const char* spec, unsigned char* bits, std::size_t size, long* highest) {
  long dummy = 0;
  ApplyLevelSpec(spec, bits, size, highest ? highest : &dummy);
}

void DbgPrintMessage(long level, const char* format, ...) {
  SaveResult save;
  // Tested before formatting, so that an inactive level costs little; PrintMessage tests again for
  // its other callers.
  if (g_writing || !DbgIsLevelActive(level)) return;
  va_list ap;
  va_start(ap, format);
  std::string text = VFormat(2047, format, ap);
  va_end(ap);
  PrintMessage(level, text);
}

void DbgPrintMemory(long level, const void* address, long length, const char* format, ...) {
  SaveResult save;
  if (!DbgIsLevelActive(level)) return;
  va_list ap;
  va_start(ap, format);
  std::string text = VFormat(2047, format, ap);
  va_end(ap);
  if (length < 0) length = 0;
  const char* name = ProgramName();
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  char line[160];
  std::snprintf(line, sizeof line, "Level: %ld, Program: %s\n", level, name ? name : "<unknown>");
  if (!Write(line) || !Write(text + "\n")) return;
  std::snprintf(line, sizeof line, "Memory: 0x%08" PRIXPTR " - 0x%08" PRIXPTR " (%ld bytes)\n",
                start, start + static_cast<std::uintptr_t>(length), length);
  if (!Write(line)) return;

  // Dump lines: the row address with all pointer digits, a colon, 16 bytes in
  // hexadecimal (an extra blank after the eighth), a colon and the bytes as
  // characters.
  constexpr int kAddrDigits = static_cast<int>(sizeof(void*) * 2);
  // The columns below are counted for an 8-digit address; with 64-bit pointers everything moves
  // right by 8 and the width is 87.
  constexpr int kShift = kAddrDigits - 8;
  constexpr int kWidth = 79 + kShift;
  const std::string rule(kWidth, '-');
  if (!Write(rule + "\n")) return;
  const auto* bytes = static_cast<const unsigned char*>(address);
  const std::uintptr_t end = start + static_cast<std::uintptr_t>(length);
  // Starts at the 16-byte boundary at or below the address: 3 bytes at 0x1005 give row 0x1000 with
  // columns 5 to 7 filled.
  for (std::uintptr_t row = start & ~std::uintptr_t{15}; row < end; row += 16) {
    std::string out(kWidth, ' ');
    char addr[32];
    std::snprintf(addr, sizeof addr, "%0*" PRIXPTR, kAddrDigits, row);
    out.replace(0, kAddrDigits, addr);
    out[9 + kShift] = ':';
    out[60 + kShift] = ':';
    for (int i = 0; i < 16; ++i) {
      std::uintptr_t a = row + static_cast<std::uintptr_t>(i);
      // Positions outside the requested block stay blank, and their memory is not read.
      if (a < start || a >= end) continue;
      unsigned char b = bytes[a - start];
      static const char kHex[] = "0123456789ABCDEF";
      // Byte 7 lands at column 32 and byte 8 at 36 (before the shift), which leaves the extra
      // blank between the halves; the character columns have the same gap.
      int hex_col = (i < 8 ? 11 : 12) + 3 * i + kShift;
      out[hex_col] = kHex[b >> 4];
      out[hex_col + 1] = kHex[b & 15];
      out[(i < 8 ? 62 : 63) + i + kShift] = (b < ' ' || b > '~') ? '.' : static_cast<char>(b);
    }
    out.erase(out.find_last_not_of(' ') + 1);
    if (!Write(out + "\n")) return;
  }
  Write(rule + "\n");
}

void DbgPrintHeaderF(long level, const char* function, const char* file, unsigned line) {
  SaveResult save;
  if (!DbgIsLevelActive(level)) return;
  std::time_t now = std::time(nullptr);
  char date[64] = "";
  ctime_r(&now, date);
  // ctime_r ends its text with a line feed, which would break the message line here.
  date[std::strcspn(date, "\n")] = '\0';
  char text[1024];
  std::snprintf(text, sizeof text, "Tracepoint reached at %s\n%s%%%u, %s()", date,
                file ? file : "???", line, function ? function : "???");
  PrintMessage(level, text);
}

void DbgLogSyserror(long level, long error, const char* format, ...) {
  SaveResult save;
  if (!DbgIsLevelActive(level)) return;
  va_list ap;
  va_start(ap, format);
  std::string text = VFormat(2047, format, ap);
  va_end(ap);
  char message[512] = "";
  ErrGetSyserrMsg(error, message, sizeof message);
  PrintMessage(level, "system error encountered\n" + text + "\n" + message);
}

void DbgAssertF(int condition, const char* text, const char* file, int line) {
  if (condition) return;
  SaveResult save;
  std::string message = std::string("Assertion failed: ") + (text ? text : "???") +
                        "\nfile: " + (file ? file : "???") + "\nline: " + std::to_string(line);
  if (message.size() > 1023) message.resize(1023);
  // Does nothing when level 0 is inactive or a message is being written; the handler below is
  // called all the same.
  PrintMessage(0, message);
  if (g_handler) g_handler(message.c_str());
}

DbgAssertHandler DbgInstallAssertHandler(DbgAssertHandler handler) {
  DbgAssertHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

void DbgComplexMsgStart() { g_complex = true; }
void DbgComplexMsgEnd() { g_complex = false; }
void dbg_Start_Message() { DbgComplexMsgStart(); }
void dbg_Finish_Message() { DbgComplexMsgEnd(); }

void Dbg_Print_String(long level, const char* text) {
  SaveResult save;
  if (!text) text = "";
  const std::string tag = ProgramTag();
  char head[32];
  std::snprintf(head, sizeof head, "%s %2ld ", tag.c_str(), level);
  const std::string indent(12, ' ');
  bool first = true;
  const char* p = text;
  // The body runs at least once, so an empty text still writes the head. A text of 150 characters
  // without line feeds gives lines of 67, 67 and 16.
  do {
    std::size_t n = 0;
    while (p[n] && p[n] != '\n' && n < kLineChars) ++n;
    std::string line = (first ? std::string(head) : indent) + std::string(p, n) + "\n";
    if (!Write(line)) break;
    first = false;
    p += n;
    // The line feed is consumed with the piece before it, so a line of exactly 67 characters, or a
    // final line feed, adds no empty line.
    if (*p == '\n') ++p;
  } while (*p);
  std::fflush(stderr);
}

int DbgIsValidPtr(const void* p) { return p ? 1 : 0; }
