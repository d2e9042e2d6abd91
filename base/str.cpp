/*
 * Edits, compares, searches, converts and formats C strings in buffers owned by the caller.
 * Results that may outgrow a sized buffer are mostly built in a std::string and handed to CopyOut,
 * which cuts and terminates them. Comparison and case mapping follow the locale from NlsUserLocale
 * and fall back to bytes or ASCII without one. Both glob matchers reduce their pattern to indexed
 * tokens and share GlobMatch. Outcomes are reported through BsxReturn or SetBSXresult, so an inner
 * call can replace the code and the outer function sets its own afterwards. The code-page tables
 * are built at first use, and the two tokenizers keep their positions in file-wide pointers.
 */
#include "base/str.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <wchar.h>
#include <wctype.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/nls.h"

namespace {

bool BadSize(std::size_t size) { return size == 0 || size > kStrMaxSize; }

// isspace is defined only for EOF and unsigned char values; without the cast an accented byte
// would arrive as a negative number where char is signed.
bool IsWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies text into dst of `size` bytes; STR_W_TRUNCATED (-1) when cut.
int CopyOut(char* dst, std::size_t size, const std::string& text) {
  // Callers have refused size 0 through BadSize; otherwise size - 1 would wrap. A text of exactly
  // size bytes is already cut, because the terminator needs the last byte: "abcd" into 4 bytes
  // gives "abc".
  std::size_t n = text.size();
  bool cut = n >= size;
  if (cut) n = size - 1;
  std::memmove(dst, text.data(), n);
  dst[n] = '\0';
  return BsxReturn(cut ? STR_W_TRUNCATED : BSX_NORMAL);
}

// ---- Case mapping with the user's locale ----

// Maps the case of text with the user's locale.  Multibyte characters are
// mapped as wide characters; a character whose mapped form has another
// encoded length, and any invalid sequence, is kept.
void MapCase(char* text, std::size_t length, bool upper) {
  locale_t loc = NlsUserLocale();
  // Without a user locale only ASCII letters change; bytes from 0x80 up stay as they are, since
  // their meaning is unknown here.
  if (!loc) {
    for (std::size_t i = 0; i < length; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x80) text[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    return;
  }
  // mbrtowc, towupper and wcrtomb use the calling thread's current locale, so the user's locale is
  // installed for the loop. The previous one must be put back on the way out, or later calls in
  // this thread would run under the wrong locale.
  locale_t old = uselocale(loc);
  mbstate_t state{};
  std::size_t i = 0;
  while (i < length) {
    wchar_t wc = 0;
    std::size_t n = mbrtowc(&wc, text + i, length - i, &state);
    // Covers a null character, an invalid sequence and one cut off by the end of the text. The
    // conversion state is then unusable and is reset, and the scan resumes one byte further, so a
    // bad byte costs no more than itself.
    if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      state = mbstate_t{};
      ++i;
      continue;
    }
    wint_t mapped = upper ? towupper(static_cast<wint_t>(wc)) : towlower(static_cast<wint_t>(wc));
    if (mapped != static_cast<wint_t>(wc)) {
      char out[MB_LEN_MAX];
      mbstate_t out_state{};
      std::size_t m = wcrtomb(out, static_cast<wchar_t>(mapped), &out_state);
      if (m == n) std::memcpy(text + i, out, n);
    }
    i += n;
  }
  uselocale(old);
}

// ---- Comparison ----

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Copies both pieces because strcoll_l takes no length and needs terminated strings, and because
// case folding must not touch the caller's text. Folding is to lower case, through MapCase. The
// result is reduced to -1, 0 or 1.
int CompareChunks(const char* a, std::size_t an, const char* b, std::size_t bn, bool nocase) {
  std::string x(a, an), y(b, bn);
  if (nocase) {
    MapCase(&x[0], x.size(), false);
    MapCase(&y[0], y.size(), false);
  }
  locale_t loc = NlsUserLocale();
  if (!loc) return Sign(std::strcmp(x.c_str(), y.c_str()));
  return Sign(strcoll_l(x.c_str(), y.c_str(), loc));
}

// True when the user's locale collates by bytes (C and POSIX), so that the
// comparison needs no work copies.
bool ByteCollation() {
  // The name of the LC_COLLATE category decides; a missing locale counts as "C", which matches the
  // strcmp fallback in CompareChunks.
  locale_t loc = NlsUserLocale();
  const char* name = loc ? nl_langinfo_l(_NL_LOCALE_NAME(LC_COLLATE), loc) : "C";
  return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Common core of StrCompare and StrCompareI, also used by StrStringPos. Null counts as an empty
// string, and n = 0 means no limit of its own but kStrMaxSize. With byte collation the C library
// compares directly; otherwise the texts are collated in pieces, and the first piece that differs
// decides.
int Compare(const char* a, const char* b, std::size_t n, bool nocase) {
  SetBSXresult(BSX_NORMAL);
  if (!a) a = "";
  if (!b) b = "";
  if (n == 0) n = kStrMaxSize;
  if (ByteCollation()) return Sign(nocase ? strncasecmp(a, b, n) : std::strncmp(a, b, n));
  int result = 0;
  while (n > 0) {
    // Pieces of at most 128 bytes keep the work copies small and stop early on long texts. Two
    // equal texts of 300 bytes take three rounds of 128, 128 and 44 bytes.
    std::size_t chunk = n < 128 ? n : 128;
    std::size_t an = strnlen(a, chunk);
    std::size_t bn = strnlen(b, chunk);
    result = CompareChunks(a, an, b, bn, nocase);
    // A piece shorter than the chunk means that text has ended; advancing further would read past
    // its terminator.
    if (result != 0 || an < chunk || bn < chunk) break;
    n -= chunk;
    a += chunk;
    b += chunk;
  }
  return result;
}

// ---- Pattern matching ----

struct Token {
  // The kind selects which fields count: c belongs to kChar, negated and ranges to kSet. A star
  // and an any-character token carry no data.
  enum Kind { kStar, kAny, kChar, kSet } kind = kChar;
  unsigned char c = 0;
  bool negated = false;
  std::vector<std::pair<unsigned char, unsigned char>> ranges;  // inclusive
};

// Splits a StrMatch pattern into tokens; false for an unterminated set.
bool ParsePattern(const char* p, std::vector<Token>* tokens) {
  while (*p) {
    Token t;
    t.kind = Token::kChar;
    if (*p == '*') {
      t.kind = Token::kStar;
      ++p;
    } else if (*p == '?' || *p == '%') {
      t.kind = Token::kAny;
      // A backslash takes the next character literally. As the very last character it fails this
      // test and is matched as a plain backslash by the final branch.
      ++p;
    } else if (*p == '\\' && p[1]) {
      t.c = static_cast<unsigned char>(p[1]);
      p += 2;
    } else if (*p == '[') {
      t.kind = Token::kSet;
      ++p;
      if (*p == '^') {
        t.negated = true;
        ++p;
      }
      bool first = true;
      // A bracket directly after the opening one ends the set at once, so "[]" has no ranges and
      // matches nothing, while "[^]" matches any one character. A literal closing bracket has to
      // be written with a backslash.
      while (*p != ']') {
        if (!*p) return false;
        unsigned char lo;
        if (*p == '\\') {
          if (!p[1]) return false;
          lo = static_cast<unsigned char>(p[1]);
          p += 2;
        } else {
          lo = static_cast<unsigned char>(*p++);
        }
        unsigned char hi = lo;
        // "a-z" is a range; a minus sign first or last stands for itself.
        bool dash_literal = (lo == '-' && first);
        // A range needs a minus sign followed by something other than the closing bracket. "[a-c]"
        // gives the pair a, c; in "[a-]" the minus becomes an entry of its own.
        if (!dash_literal && *p == '-' && p[1] && p[1] != ']') {
          ++p;
          if (*p == '\\') {
            if (!p[1]) return false;
            ++p;
          }
          hi = static_cast<unsigned char>(*p++);
        }
        // A single character is stored as a range with equal ends, so TokenMatches needs one test
        // for both forms. A reversed range such as "z-a" is kept but contains no character.
        t.ranges.emplace_back(lo, hi);
        first = false;
      }
      ++p;  // the closing bracket
    } else {
      t.c = static_cast<unsigned char>(*p++);
    }
    tokens->push_back(std::move(t));
  }
  return true;
}

bool TokenMatches(const Token& t, unsigned char c) {
  switch (t.kind) {
    case Token::kAny:
      return true;
    case Token::kChar:
      return t.c == c;
    case Token::kSet: {
      bool in = false;
      for (const auto& r : t.ranges) in = in || (c >= r.first && c <= r.second);
      // The comparison inverts the answer for a negated set: in "[^0-9]" the digit 5 is inside the
      // range, in and negated are both true, and the token fails.
      return in != t.negated;
    }
    // GlobMatch handles stars itself before it asks for a match, so this case gives false and only
    // completes the switch.
    case Token::kStar:
      break;
  }
  return false;
}

// Glob matching where every token but the star matches exactly one
// character: greedy with one backtracking point, linear in practice.
template <class Matches>
bool GlobMatch(const char* s, std::size_t token_count, Matches matches,
               const std::vector<bool>& star) {
  std::size_t si = 0, ti = 0;
  std::size_t star_ti = std::string::npos, star_si = 0;
  const std::size_t n = std::strlen(s);
  while (si < n) {
    // The star test must come first, because the matcher of StrSimpleMatch would compare a star as
    // an ordinary character. The star first takes nothing; its index and the text position are
    // remembered for a retry.
    if (ti < token_count && star[ti]) {
      star_ti = ti++;
      star_si = si;
    } else if (ti < token_count && matches(ti, static_cast<unsigned char>(s[si]))) {
      ++ti;
      ++si;
    } else if (star_ti != std::string::npos) {
      // On a mismatch the latest star swallows one more character and matching resumes behind it.
      // For "a*bd" on "abcbd" the first b fits but c is not d; the star grows over "b" and then
      // "bc", and "bd" matches at the end. Earlier stars need no retry, as their shortest match
      // leaves the most text for the rest.
      ti = star_ti + 1;
      si = ++star_si;
    } else {
      return false;
    }
  }
  while (ti < token_count && star[ti]) ++ti;
  // Once the text is used up, remaining stars match nothing and are skipped; any other token left
  // over means failure.
  return ti == token_count;
}

// ---- Character sets ----

// ISO 8859-1 characters written as octal escapes in 7-bit text.
constexpr unsigned char kEscapeSet[] = {
    0xA1, 0xA2, 0xA3, 0xA5, 0xA7, 0xAA, 0xAB, 0xAC, 0xAD, 0xB0, 0xB1, 0xB2, 0xB5, 0xB6,
    0xBA, 0xBB, 0xBC, 0xBD, 0xBF, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE,
    0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFF};

bool InEscapeSet(unsigned char c) {
  for (unsigned char e : kEscapeSet) {
    if (e == c) return true;
  }
  return false;
}

// Converts one byte with iconv; -1 when the target set has no such single
// character.
int ConvertByte(iconv_t cd, unsigned char c) {
  char in[1] = {static_cast<char>(c)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 1, ol = sizeof out;
  // The call with null buffers returns the descriptor to its initial state, so that a failure on
  // one byte cannot affect the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return -1;
  // Exactly one output byte is accepted. A transliteration into several characters succeeds in
  // iconv but does not fit a byte table, so it counts as no counterpart.
  if (sizeof out - ol != 1) return -1;
  return static_cast<unsigned char>(out[0]);
}

// The Unicode code point of a code page 437 byte, or 0.
unsigned CodePoint437(iconv_t to_ucs4, unsigned char c) {
  char in[1] = {static_cast<char>(c)};
  unsigned char out[8];
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t il = 1, ol = sizeof out;
  iconv(to_ucs4, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_ucs4, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || sizeof out - ol != 4) {
    return 0;
  }
  // The target is UCS-4LE, so the lowest byte comes first. The last byte is widened to unsigned
  // before the shift, which keeps it out of the sign bit of an int.
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<unsigned>(out[3]) << 24);
}

// A near ASCII form of a code page 437 graphic without a Latin-1 counterpart.
char NearAscii(unsigned cp) {
  // Single, heavy and double straight lines keep their direction as a minus or a bar; every other
  // character of the block, such as corners and crossings, becomes a plus. A table drawn with
  // these characters stays readable and keeps its column widths.
  if (cp >= 0x2500 && cp <= 0x257F) {  // box drawing
    switch (cp) {
      case 0x2500:
      case 0x2501:
      case 0x2550:
        return '-';
      case 0x2502:
      case 0x2503:
      case 0x2551:
        return '|';
      default:
        return '+';
    }
  }
  if ((cp >= 0x2580 && cp <= 0x259F) || cp == 0x25A0) return '#';  // blocks and shades
  struct Pair {
    unsigned cp;
    char c;
  };
  static const Pair kNear[] = {
      {0x0192, 'f'}, {0x20A7, 'P'}, {0x2310, '-'}, {0x03B1, 'a'}, {0x0393, 'G'}, {0x03C0, 'p'},
      {0x03A3, 'S'}, {0x03C3, 's'}, {0x03C4, 't'}, {0x03A6, 'F'}, {0x0398, 'O'}, {0x03A9, 'O'},
      {0x03B4, 'd'}, {0x221E, '8'}, {0x03C6, 'f'}, {0x03B5, 'e'}, {0x2229, 'n'}, {0x2261, '='},
      {0x2265, '>'}, {0x2264, '<'}, {0x2320, '|'}, {0x2321, '|'}, {0x2248, '~'}, {0x2219, '.'},
      {0x221A, 'v'}, {0x207F, 'n'},
  };
  for (const Pair& p : kNear) {
    if (p.cp == cp) return p.c;
  }
  // Also reached with code point 0, which CodePoint437 gives for a failed conversion.
  return '?';
}

// Byte tables of the code-page conversions, built once with iconv.
struct CodePageTables {
  unsigned char oem_to_ansi[256];
  unsigned char ansi_to_oem[256];
  unsigned char oem_to_latin1[256];
  bool ok = false;
};

// Builds the tables in the initialiser of a function-local static, which C++ runs once even when
// threads meet here. Later conversions are plain lookups without iconv.
const CodePageTables& Tables() {
  static CodePageTables t = [] {
    CodePageTables r{};
    for (int i = 0; i < 256; ++i) {
      // Starting from the identity leaves ASCII unchanged and gives usable tables when a converter
      // cannot be opened: StrConvert then returns the text as it was.
      r.oem_to_ansi[i] = r.ansi_to_oem[i] = r.oem_to_latin1[i] = static_cast<unsigned char>(i);
    }
    iconv_t to_ansi = iconv_open("CP1252", "IBM437");
    iconv_t to_oem = iconv_open("IBM437//TRANSLIT", "CP1252");
    iconv_t to_latin1 = iconv_open("ISO-8859-1", "IBM437");
    iconv_t to_ucs4 = iconv_open("UCS-4LE", "IBM437");
    const iconv_t bad = reinterpret_cast<iconv_t>(-1);
    if (to_ansi != bad && to_oem != bad && to_latin1 != bad && to_ucs4 != bad) {
      for (int i = 0x80; i < 256; ++i) {
        auto c = static_cast<unsigned char>(i);
        unsigned cp = CodePoint437(to_ucs4, c);
        int a = ConvertByte(to_ansi, c);
        // A direct counterpart wins over the approximation. Byte 0xC4 of code page 437 is U+2500,
        // which CP1252 lacks, so NearAscii supplies a minus sign.
        r.oem_to_ansi[i] = static_cast<unsigned char>(a >= 0 ? a : NearAscii(cp));
        int l = ConvertByte(to_latin1, c);
        r.oem_to_latin1[i] = static_cast<unsigned char>(l >= 0 ? l : NearAscii(cp));
        int o = ConvertByte(to_oem, c);
        r.ansi_to_oem[i] = static_cast<unsigned char>(o >= 0 ? o : '?');
      }
      r.ok = true;
    }
    // The four opens can fail independently, so each descriptor is tested before it is closed.
    for (iconv_t cd : {to_ansi, to_oem, to_latin1, to_ucs4}) {
      if (cd != bad) iconv_close(cd);
    }
    return r;
  }();
  return t;
}

// ---- Numbers ----

// The decimal point of the runtime library's number formatting, read once.
char RuntimeDecimalPoint() {
  static char point = [] {
    const lconv* lc = std::localeconv();
    return (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
  }();
  return point;
}

char NationalSeparator() {
  char sep[8];
  // The lookup can change the stored result code; saving and restoring it hides this helper from
  // the caller. An error or an empty setting gives a point, and only the first byte of a longer
  // separator is used.
  BsxResult saved = GetBSXresult();
  int rc = NlsGetSValue(259, sep, sizeof sep);
  SetBSXresult(saved);
  return (rc == 0 && sep[0]) ? sep[0] : '.';
}

int FromDouble(char* dst, std::size_t size, double value, int decimals, char separator) {
  if (BadSize(size) || !dst) return BsxReturn(STR_E_PARAM);
  if (decimals < 0) decimals = 0;
  // The limit bounds the text length and keeps the generated format, at most 8 characters, well
  // within its 16 bytes.
  if (decimals > 340) decimals = 340;
  // Zeroing rule: only a negative value below half a unit of the last
  // decimal (0.005 for 2 decimals, 0.5 for none) becomes 0, so that no "-0"
  // or "-0.00" is ever written; -0.004 and -1e-100 with 2 decimals give
  // "0.00".  A positive value keeps its digits: below 0.0001 it takes the
  // exponent form (0.00001 with 2 decimals gives "1E-5"), else the fixed form
  // rounds it (0.003 gives "0.00").  Zeroing positive values as well would
  // leave the exponent form unreachable for small values.
  if (value == 0.0 || (value < 0.0 && -value < 0.5 * std::pow(10.0, -decimals))) value = 0.0;
  double magnitude = std::fabs(value);
  // Chooses the exponent style for magnitudes below 0.0001 or above 100000, where decimals then
  // counts significant digits. With 2 decimals 123456 is written as "1.2E+5" after the clean-up,
  // while 1234.5 stays "1234.50".
  bool general = value != 0.0 && (magnitude < 0.0001 || magnitude > 100000.0);
  char format[16];
  std::snprintf(format, sizeof format, general ? "%%0.%dlG" : "%%0.%dlf", decimals);
  // A first pass without a buffer measures the text, since a fixed form with many decimals can be
  // hundreds of characters long. The string gets one extra byte for the terminator, which the
  // later resize removes.
  int n = std::snprintf(nullptr, 0, format, value);
  if (n < 0) return BsxReturn(STR_E_PARAM);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, value);
  text.resize(static_cast<std::size_t>(n));

  // Exponent clean-up: "E", sign kept, no leading zeros, no zero exponent.
  std::size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    text[e] = 'E';
    std::size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    std::size_t first = text.find_first_not_of('0', digits);
    if (first == std::string::npos) {
      text.erase(e);
    } else {
      // Removes the zeros between sign and first significant digit, so "1E-05" becomes "1E-5".
      text.erase(digits, first - digits);
    }
  }
  // A shortened number would read as a different value, so the field is filled with asterisks
  // instead. This happens before CopyOut, which therefore has nothing left to cut.
  if (text.size() >= size) {
    std::memset(dst, '*', size - 1);
    dst[size - 1] = '\0';
    return BsxReturn(STR_W_NOFIT);
  }
  // snprintf writes the decimal point of the runtime locale, so that character is searched for and
  // replaced by the requested separator. Texts without a point pass unchanged.
  std::size_t point = text.find(RuntimeDecimalPoint());
  if (point != std::string::npos) text[point] = separator;
  return CopyOut(dst, size, text);
}

// Parses a number for StrToDouble; returns the result code.
BsxResult ParseDouble(const char* s, double* out) {
  static const double kMantissaLimit = [] {
    double m = 1.7976931348623157e308;
    while (m > 10.0) m /= 10.0;
    return m;
  }();
  constexpr long kExponentLimit = 308;
  const char* p = s;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false, sign = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    sign = true;
    ++p;
  }
  std::string digits;  // normalised text for the conversion
  int count = 0;
  // Digits are collected into a clean string with a point, because from_chars ignores the locale
  // and accepts neither a comma nor a leading plus. The count tells a number from a lone sign or
  // blank text.
  while (*p >= '0' && *p <= '9') {
    digits += *p++;
    ++count;
  }
  if (*p == '.' || *p == ',') {
    ++p;
    digits += '.';
    while (*p >= '0' && *p <= '9') {
      digits += *p++;
      ++count;
    }
  }
  long exponent = 0;
  bool exponent_negative = false;
  // D is accepted as an exponent letter as in Fortran output. An exponent letter without digits is
  // an error, so "1e" is refused and not read as 1.
  if (count > 0 && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    ++p;
    if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
    if (*p < '0' || *p > '9') return STR_E_NUMBER;
    while (*p >= '0' && *p <= '9') {
      exponent = exponent * 10 + (*p++ - '0');
      // Checked after each digit, so the exponent cannot overflow however many digits follow. The
      // limit holds for both signs: "1e-309" is refused as well.
      if (exponent > kExponentLimit) return STR_E_NUMBER;
    }
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return STR_E_NUMBER;
  // Reached when nothing but blanks is left. Blank input is reported as empty, while a sign
  // without digits is a malformed number.
  if (count == 0) return sign ? STR_E_NUMBER : STR_E_EMPTY;

  double mantissa = 0.0;
  if (digits == ".") digits = "0";
  std::from_chars(digits.data(), digits.data() + digits.size(), mantissa);
  // The limit is the largest double divided by 10 until it lies below 10, about 1.7977. So
  // "1.8e308" is refused here, and "1.7e308" passes on to the conversion.
  if (exponent == kExponentLimit && mantissa > kMantissaLimit) return STR_E_NUMBER;
  // Mantissa and exponent are converted together in one step; multiplying by a power of ten
  // afterwards would round twice.
  std::string full = digits + "e" + (exponent_negative ? "-" : "") + std::to_string(exponent);
  double value = 0.0;
  auto r = std::from_chars(full.data(), full.data() + full.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow gives zero; overflow is not a number the caller can use.
    if (!exponent_negative) return STR_E_NUMBER;
    value = 0.0;
  } else if (r.ec != std::errc() || !std::isfinite(value)) {
    return STR_E_NUMBER;
  }
  *out = negative ? -value : value;
  return BSX_NORMAL;
}

// Tokenizer state.
char* g_token_next = nullptr;
// Separate position for StrTokenR, so a forward and a backward scan can be open together. Each
// direction has one position for the whole process, and starting a new string drops the old scan.
char* g_token_r = nullptr;

}  // namespace

// ---- Copy, length and editing ----

int StrCopy(char* dst, std::size_t size, const char* src) {
  if (BadSize(size) || !dst) return BsxReturn(STR_E_PARAM);
  // A null source is no error and leaves the destination untouched; StrAppend relies on the same
  // rule to append nothing.
  if (!src) return BsxReturn(BSX_NORMAL);
  std::size_t n = std::strlen(src) + 1;
  if (size >= n) {
    // memmove permits source and destination to overlap, for example when a text is shifted within
    // its own buffer.
    std::memmove(dst, src, n);
    return BsxReturn(BSX_NORMAL);
  }
  std::memmove(dst, src, size - 1);
  dst[size - 1] = '\0';
  return BsxReturn(STR_W_TRUNCATED);
}

int StrAppend(char* dst, std::size_t size, const char* src) {
  if (BadSize(size) || !dst) return BsxReturn(STR_E_PARAM);
  std::size_t len = strnlen(dst, size);
  // No terminator within size means the buffer does not hold a valid string, and there is no end
  // to append to.
  if (len >= size) return BsxReturn(STR_E_PARAM);
  return StrCopy(dst + len, size - len, src);
}

// Returns -1 for null, which cannot be mistaken for the length 0 of an empty string.
long StrLength(const char* s) {
  if (!s) {
    SetBSXresult(STR_E_PARAM);
    return -1;
  }
  SetBSXresult(BSX_NORMAL);
  return static_cast<long>(std::strlen(s));
}

int StrIsEmpty(const char* s) {
  SetBSXresult(BSX_NORMAL);
  if (!s) return 1;
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return 0;
  }
  return 1;
}

int StrInsert(char* dst, std::size_t size, std::size_t position, const char* text) {
  if (BadSize(size) || !dst) return BsxReturn(STR_E_PARAM);
  std::size_t len = strnlen(dst, size);
  if (len >= size) return BsxReturn(STR_E_PARAM);
  if (!text || !*text) return BsxReturn(BSX_NORMAL);
  // A position beyond the end turns the insertion into an append.
  if (position > len) position = len;
  // The result is assembled apart from the buffer, so text may point into dst. Inserting "XY" at 1
  // into "abcd" gives "aXYbcd"; with size 6 the terminator displaces the last letter, leaving
  // "aXYbc" and the truncation code.
  std::string result(dst, position);
  result += text;
  result.append(dst + position, len - position);
  return CopyOut(dst, size, result);
}

int StrCut(char* s, std::size_t position, std::size_t n) {
  if (!s) return BsxReturn(STR_E_PARAM);
  std::size_t len = std::strlen(s);
  if (position < len) {
    // Comparing n with the remaining length avoids position + n, which could overflow for a very
    // large n meaning "to the end".
    if (n >= len - position) {
      s[position] = '\0';
    } else {
      // The extra byte moves the terminator along: cutting 2 at position 1 from "abcde" moves "de"
      // and the null, giving "ade".
      std::memmove(s + position, s + position + n, len - position - n + 1);
    }
  }
  return BsxReturn(BSX_NORMAL);
}

// Pads s with c up to length n and leaves longer text alone. No buffer size is passed, so the
// caller must provide at least n + 1 bytes.
int StrFill(char* s, char c, std::size_t n) {
  if (!s) return BsxReturn(STR_E_PARAM);
  std::size_t len = std::strlen(s);
  if (len < n) {
    std::memset(s + len, c, n - len);
    s[n] = '\0';
  }
  return BsxReturn(BSX_NORMAL);
}

int StrReplace(char* buffer, std::size_t size, const char* search, const char* replacement) {
  if (BadSize(size) || !buffer) return BsxReturn(STR_E_PARAM);
  std::size_t len = strnlen(buffer, size);
  if (len >= size) return BsxReturn(STR_E_PARAM);
  char* found = StrStringPos(buffer, search);
  // Replaces the first occurrence only. When there is none, the code set by StrStringPos stays in
  // place and tells a missing match from an empty or null search text.
  if (!found) return -1;
  std::size_t at = static_cast<std::size_t>(found - buffer);
  std::string result(buffer, at);
  result += replacement ? replacement : "";
  result += found + std::strlen(search);
  return CopyOut(buffer, size, result);
}

// ---- Heap copies ----

char* StrNewF2(const char* s, const char* file, int line) {
  // Null gives no copy but an error code. A successful copy comes from MemAllocF2 and is released
  // through StrFreeF2, as StrTab2Bl does.
  if (!s) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  std::size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(MemAllocF2(n, file, line));
  if (!copy) {
    SetBSXresult(STR_E_NOMEM);
    return nullptr;
  }
  std::memcpy(copy, s, n);
  SetBSXresult(BSX_NORMAL);
  return copy;
}

char* StrNew(const char* s) { return StrNewF2(s, nullptr, 0); }

// ---- Comparison and matching ----

int StrCompare(const char* a, const char* b, std::size_t n) { return Compare(a, b, n, false); }

int StrCompareI(const char* a, const char* b, std::size_t n) { return Compare(a, b, n, true); }

int StrMatch(const char* s, const char* pattern) {
  std::vector<Token> tokens;
  // A malformed pattern and a plain mismatch both return 0; the result code separates them,
  // STR_E_PARAM against STR_W_NOMATCH.
  if (!s || !pattern || !ParsePattern(pattern, &tokens)) {
    SetBSXresult(STR_E_PARAM);
    return 0;
  }
  std::vector<bool> star(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) star[i] = tokens[i].kind == Token::kStar;
  bool match = GlobMatch(
      s, tokens.size(), [&](std::size_t i, unsigned char c) { return TokenMatches(tokens[i], c); },
      star);
  SetBSXresult(match ? BSX_NORMAL : STR_W_NOMATCH);
  return match ? 1 : 0;
}

// Each pattern byte is one token here, so sets and backslashes have no special meaning. A missing
// pattern returns -1 unless STR_MATCH_EMPTY_ALL makes it match everything, and a null text is
// treated as empty. Case is folded byte by byte with toupper, not through the user's locale as in
// MapCase.
int StrSimpleMatch(const char* s, const char* pattern, int flags) {
  if (!pattern || !*pattern) {
    if (flags & STR_MATCH_EMPTY_ALL) return BsxReturn(BSX_NORMAL), 1;
    SetBSXresult(STR_E_NOPATTERN);
    return -1;
  }
  if (!s) s = "";
  const std::size_t n = std::strlen(pattern);
  std::vector<bool> star(n);
  for (std::size_t i = 0; i < n; ++i) star[i] = pattern[i] == '*';
  const bool nocase = flags & STR_MATCH_NOCASE;
  const bool percent = flags & STR_MATCH_PERCENT;
  auto matches = [&](std::size_t i, unsigned char c) {
    auto p = static_cast<unsigned char>(pattern[i]);
    if (p == '?' || (percent && p == '%')) return true;
    if (nocase) return std::toupper(p) == std::toupper(c);
    return p == c;
  };
  SetBSXresult(BSX_NORMAL);
  return GlobMatch(s, n, matches, star) ? 1 : 0;
}

// ---- Search ----

char* StrCharPos(const char* s, int c) {
  // c = 0 is excluded because strchr would find the terminator and report it as a hit.
  const char* p = (s && c) ? std::strchr(s, c) : nullptr;
  SetBSXresult(p ? BSX_NORMAL : STR_W_NOTFOUND);
  return const_cast<char*>(p);
}

char* StrCharPosR(const char* s, int c) {
  const char* p = (s && c) ? std::strrchr(s, c) : nullptr;
  SetBSXresult(p ? BSX_NORMAL : STR_W_NOTFOUND);
  return const_cast<char*>(p);
}

namespace {
// Mode 1 looks for a character in the set, mode 2 for one outside it. The forward search stops at
// the first hit; the reverse search runs the same loop to the end and keeps the last one. For
// "ab12" and the set "0123456789", mode 1 gives the 1 forward and the 2 in reverse.
char* CharsetPos(const char* s, const char* set, int mode, bool reverse) {
  if (!set || !*set || (mode != 1 && mode != 2)) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  const char* found = nullptr;
  for (const char* p = s ? s : ""; *p; ++p) {
    bool in = std::strchr(set, *p) != nullptr;
    if (in == (mode == 1)) {
      found = p;
      if (!reverse) break;
    }
  }
  SetBSXresult(found ? BSX_NORMAL : STR_W_NOTFOUND);
  return const_cast<char*>(found);
}
}  // namespace

char* StrCharsetPos(const char* s, const char* set, int mode) {
  return CharsetPos(s, set, mode, false);
}

char* StrCharsetPosR(const char* s, const char* set, int mode) {
  return CharsetPos(s, set, mode, true);
}

char* StrStringPos(const char* s, const char* search) {
  if (!search || !*search) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  // n cannot be 0 after the check above, which matters because Compare takes 0 as "no limit" and
  // would compare the whole rest of the text.
  const std::size_t n = std::strlen(search);
  if (s) {
    for (const char* p = s; *p; ++p) {
      // Uses Compare and with it the user's collation, while StrStringPosR compares bytes. Compare
      // sets the result code on each call, so the final code is stored after it.
      if (Compare(p, search, n, false) == 0) {
        SetBSXresult(BSX_NORMAL);
        return const_cast<char*>(p);
      }
    }
  }
  SetBSXresult(STR_W_NOTFOUND);
  return nullptr;
}

char* StrStringPosR(const char* s, const char* search) {
  if (!search || !*search) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  const char* found = nullptr;
  if (s) {
    // Restarting one byte after each hit finds overlapping occurrences too: "aa" in "aaa" gives
    // position 1.
    for (const char* p = std::strstr(s, search); p; p = std::strstr(p + 1, search)) found = p;
  }
  SetBSXresult(found ? BSX_NORMAL : STR_W_NOTFOUND);
  return const_cast<char*>(found);
}

// A non-null s starts a new scan, null continues the last one. Tokens lie inside the caller's
// text, which is modified and must stay alive between calls. When no token is left the position is
// cleared, so further null calls report STR_W_NOTFOUND.
char* StrToken(char* s, const char* delimiters) {
  if (!delimiters || !*delimiters) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  if (s) g_token_next = s;
  char* token = g_token_next ? strtok_r(nullptr, delimiters, &g_token_next) : nullptr;
  if (!token) g_token_next = nullptr;
  SetBSXresult(token ? BSX_NORMAL : STR_W_NOTFOUND);
  return token;
}

// Yields tokens from the end of the text towards its start, under the same calling rule as
// StrToken. For "a,b,," the trailing commas are removed, "b" is returned and the comma before it
// becomes the new end; the next call returns "a" and ends the scan.
char* StrTokenR(char* s, const char* delimiters) {
  if (!delimiters || !*delimiters) {
    SetBSXresult(STR_E_PARAM);
    return nullptr;
  }
  if (s) g_token_r = s;
  if (!g_token_r) {
    SetBSXresult(STR_W_NOTFOUND);
    return nullptr;
  }
  std::size_t len = std::strlen(g_token_r);
  while (len > 0 && std::strchr(delimiters, g_token_r[len - 1])) g_token_r[--len] = '\0';
  // Only delimiters were left, or the text was empty: the scan is over, and no empty token is
  // returned.
  if (len == 0) {
    g_token_r = nullptr;
    SetBSXresult(STR_W_NOTFOUND);
    return nullptr;
  }
  std::size_t start = len;
  while (start > 0 && !std::strchr(delimiters, g_token_r[start - 1])) --start;
  char* token = g_token_r + start;
  if (start == 0) {
    g_token_r = nullptr;
  } else {
    g_token_r[start - 1] = '\0';
  }
  SetBSXresult(BSX_NORMAL);
  return token;
}

// ---- Case, character sets, layout ----

int StrUpper(char* s) {
  if (s) MapCase(s, std::strlen(s), true);
  return BsxReturn(BSX_NORMAL);
}

int StrLower(char* s) {
  if (s) MapCase(s, std::strlen(s), false);
  return BsxReturn(BSX_NORMAL);
}

// Converts in place between the listed pairs; any other pair gives STR_E_CONVERSION, without a
// detour through a third set. Value 1 is taken as STR_CS_ANSI on either side. At most length - 1
// bytes are processed.
int StrConvert(char* s, std::size_t length, int from, int to) {
  if (BadSize(length) || !s) return BsxReturn(STR_E_PARAM);
  if (from == 1) from = STR_CS_ANSI;
  if (to == 1) to = STR_CS_ANSI;
  if (from == to) return BsxReturn(BSX_NORMAL);
  const std::size_t n = strnlen(s, length - 1);
  auto map_table = [&](const unsigned char* table) {
    for (std::size_t i = 0; i < n; ++i) {
      s[i] = static_cast<char>(table[static_cast<unsigned char>(s[i])]);
    }
    return BsxReturn(BSX_NORMAL);
  };
  if (from == STR_CS_OEM && to == STR_CS_ANSI) return map_table(Tables().oem_to_ansi);
  if (from == STR_CS_ANSI && to == STR_CS_OEM) return map_table(Tables().ansi_to_oem);
  if (from == STR_CS_OEM && to == STR_CS_LATIN1) return map_table(Tables().oem_to_latin1);
  if (from == STR_CS_OCTAL && to == STR_CS_LATIN1) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
      const char* d = s + i + 1;
      // All three digits must lie within the n bytes, and a first digit up to 3 keeps the value
      // within one byte. "\344" is 3*64 + 4*8 + 4 = 228, or 0xE4, which is in the set and becomes
      // one byte; "\101" gives 65, is not in the set and stays as written.
      if (s[i] == '\\' && i + 3 < n && d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' &&
          d[2] >= '0' && d[2] <= '7') {
        auto value =
            static_cast<unsigned char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
        if (InEscapeSet(value)) {
          out += static_cast<char>(value);
          i += 3;
          continue;
        }
      }
      out += s[i];
    }
    // Each escape shrinks from four bytes to one and nothing grows, so the result fits where the
    // input was.
    std::memcpy(s, out.data(), out.size());
    s[out.size()] = '\0';
    return BsxReturn(BSX_NORMAL);
  }
  if (from == STR_CS_LATIN1 && to == STR_CS_OCTAL) {
    std::string out;
    bool overflow = false;
    for (std::size_t i = 0; i < n; ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      std::string piece(1, static_cast<char>(c));
      if (InEscapeSet(c)) {
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\%03o", c);
        piece = esc;
      }
      // Here one byte can become four. Testing the whole piece before adding it ensures that no
      // partial escape is written; the text up to that point is kept and STR_E_OVERFLOW reported.
      if (out.size() + piece.size() > length - 1) {
        overflow = true;
        break;
      }
      out += piece;
    }
    std::memcpy(s, out.data(), out.size());
    s[out.size()] = '\0';
    return BsxReturn(overflow ? STR_E_OVERFLOW : BSX_NORMAL);
  }
  return BsxReturn(STR_E_CONVERSION);
}

// Splits the text into leading white space, middle and trailing white space, treats each part by
// its flag and joins them again. No part grows, so the result is written back without a size. The
// return value is 0 in all cases, including null.
int StrTrim(char* s, int flags) {
  SetBSXresult(BSX_NORMAL);
  if (!s) return 0;
  const bool keep = flags & STR_TRIM_KEEP_ONE;
  std::string text(s);
  std::size_t first = 0;
  while (first < text.size() && IsWhite(text[first])) ++first;
  // With only white space there is no middle to split around. Without a trim flag the text stays;
  // otherwise it becomes empty or, with STR_TRIM_KEEP_ONE, a single character.
  if (first == text.size()) {  // no non-white character
    if (text.empty() || !(flags & (STR_TRIM_LEADING | STR_TRIM_TRAILING | STR_TRIM_INNER))) {
      return 0;
    }
    std::string out;
    if (keep) out = (flags & STR_TRIM_INNER) ? std::string(" ") : text.substr(0, 1);
    std::memcpy(s, out.c_str(), out.size() + 1);
    return 0;
  }
  std::size_t last = text.size() - 1;
  while (IsWhite(text[last])) --last;
  std::string lead = text.substr(0, first);
  std::string mid = text.substr(first, last - first + 1);
  std::string trail = text.substr(last + 1);
  if (flags & STR_TRIM_LEADING) lead = (keep && !lead.empty()) ? lead.substr(0, 1) : "";
  if (flags & STR_TRIM_INNER) {
    std::string squeezed;
    bool in_white = false;
    for (char c : mid) {
      if (IsWhite(c)) {
        // A run of white space adds one blank at its first character when one is to be kept, and
        // nothing otherwise: "a  b" becomes "a b" or "ab".
        if (keep && !in_white) squeezed += ' ';
        in_white = true;
      } else {
        squeezed += c;
        in_white = false;
      }
    }
    mid = squeezed;
  }
  if (flags & STR_TRIM_TRAILING) trail = (keep && !trail.empty()) ? trail.substr(0, 1) : "";
  std::string out = lead + mid + trail;
  std::memcpy(s, out.c_str(), out.size() + 1);
  return 0;
}

int StrFormat(char* s, std::size_t size, int mode, int width) {
  if (BadSize(size) || !s) return BsxReturn(STR_E_PARAM);
  std::string text(s, strnlen(s, size - 1));
  if (text.empty()) return BsxReturn(BSX_NORMAL);
  if (size <= 1) {
    s[0] = '\0';
    return BsxReturn(STR_E_WIDTH);
  }
  // Tabs and line breaks become blanks, so an earlier line layout is dissolved before the text is
  // wrapped anew.
  for (char& c : text) {
    if (IsWhite(c)) c = ' ';
  }
  // Bit 8 is separate from the mode proper and only asks for lines padded to full width.
  const int base = mode & ~8;
  // These modes replace the given width by the smallest w that holds the longest word and
  // satisfies w * w >= 2.5 * length, with the length raised by half for mode 2. For 40 characters
  // of short words mode 1 needs 100 and gives 10; mode 2 needs 150 and gives 13.
  if (base == 1 || base == 2) {
    std::size_t longest = 0, run = 0;
    for (char c : text) {
      run = (c == ' ') ? 0 : run + 1;
      if (run > longest) longest = run;
    }
    double l = static_cast<double>(text.size());
    if (base == 2) l *= 1.5;
    std::size_t w = longest > 0 ? longest : 1;
    while (static_cast<double>(w) * static_cast<double>(w) < 2.5 * l) ++w;
    width = static_cast<int>(w);
  }
  if (width < 1) {
    s[0] = '\0';
    return BsxReturn(STR_E_WIDTH);
  }
  std::size_t w = static_cast<std::size_t>(width);
  if (w > size - 1) w = size - 1;

  std::vector<std::string> lines;
  std::size_t pos = text.find_first_not_of(' ');
  while (pos != std::string::npos && pos < text.size()) {
    std::size_t rest = text.size() - pos;
    if (rest <= w) {
      lines.push_back(text.substr(pos));
      break;
    }
    // The search starts at pos + w, one past the line, so a word that exactly fills the width
    // stays whole. At width 5 "hello world" finds the blank at 5, yields "hello" and continues
    // with "world". Without a usable blank the word is split at the width.
    std::size_t brk = text.rfind(' ', pos + w);
    std::size_t next;
    if (brk != std::string::npos && brk > pos) {
      lines.push_back(text.substr(pos, brk - pos));
      next = brk;
    } else {
      lines.push_back(text.substr(pos, w));
      next = pos + w;
    }
    pos = text.find_first_not_of(' ', next);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (mode & 8) line.resize(w, ' ');
    if (i) out += '\n';
    out += line;
  }
  // Line breaks and padding can make the text longer than it was, so CopyOut may still cut it.
  return CopyOut(s, size, out);
}

// Replaces tabs by blanks, counting columns from 1 with the first character at column. Explicit
// stops are used first, in the order given, so they should ascend; after the last one stops repeat
// every tab_width columns.
int StrTab2Bl(char* s, std::size_t size, int column, int tab_width, const int* stops) {
  if (BadSize(size) || !s) return BsxReturn(STR_E_PARAM);
  if (column < 1) column = 1;
  // Stops beyond the starting column, ended by the first value out of range.
  std::vector<int> list;
  if (stops) {
    for (const int* p = stops; *p >= 1 && *p <= 1000; ++p) {
      if (*p > column) list.push_back(*p);
    }
  }
  std::size_t next_stop = 0;
  if (list.empty() && tab_width < 2) return BsxReturn(STR_E_PARAM);
  const int w = tab_width < 1 ? 1 : tab_width;
  // The text grows while it is written into s, so it must be read from a copy; otherwise unread
  // characters would be overwritten.
  char* copy = StrNewF2(s, __FILE__, __LINE__);
  if (!copy) return BsxReturn(STR_E_NOMEM);
  std::size_t o = 0;
  bool cut = false;
  auto put = [&](char c) {
    // Keeps one byte for the terminator and records the cut, which also ends the main loop.
    if (o + 1 >= size) {
      cut = true;
      return false;
    }
    s[o++] = c;
    return true;
  };
  auto advance_stops = [&] {
    while (next_stop < list.size() && column >= list[next_stop]) ++next_stop;
  };
  for (const char* p = copy; *p && !cut; ++p) {
    if (*p != '\t') {
      if (!put(*p)) break;
      ++column;
      advance_stops();
    } else if (next_stop < list.size()) {
      while (column < list[next_stop] && put(' ')) ++column;
      advance_stops();
    } else {
      // A tab yields at least one blank, even when it already stands on a stop. With width 8, "ab"
      // leaves column 3 and six blanks lead to column 9, where (9 - 1) % 8 is 0.
      do {
        if (!put(' ')) break;
        ++column;
      } while ((column - 1) % w != 0);
    }
  }
  s[o] = '\0';
  StrFreeF2(&copy, __FILE__, __LINE__);
  return BsxReturn(cut ? STR_W_TRUNCATED : BSX_NORMAL);
}

// ---- Numbers ----

int StrToLong(const char* s, std::int32_t* value) {
  if (!s) return BsxReturn(STR_E_EMPTY);
  const char* p = s;
  while (IsWhite(*p)) ++p;
  bool negative = false, sign = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    sign = true;
  }
  long long v = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    // Accumulation stops once the value exceeds 2147483648, so v cannot overflow however many
    // digits follow, yet stays large enough to fail the range check. Remaining digits are still
    // consumed, to find characters after the number.
    if (v <= 2147483648LL) v = v * 10 + (*p - '0');
    ++p;
    ++digits;
  }
  while (IsWhite(*p)) ++p;
  if (digits == 0 && !sign && !*p) return BsxReturn(STR_E_EMPTY);
  if (digits == 0 || *p) return BsxReturn(STR_E_NUMBER);
  if (negative) v = -v;
  // Tested after the sign is applied, because -2147483648 is valid while +2147483648 is not. The
  // target is written on success only.
  if (v < -2147483648LL || v > 2147483647LL) return BsxReturn(STR_E_NUMBER);
  if (value) *value = static_cast<std::int32_t>(v);
  return BsxReturn(BSX_NORMAL);
}

int StrToInt(const char* s, int* value) {
  std::int32_t v = 0;
  int rc = StrToLong(s, &v);
  if (rc == 0 && value) *value = v;
  return rc;
}

int StrToDouble(const char* s, double* value) {
  if (!s) return BsxReturn(STR_E_EMPTY);
  double v = 0.0;
  BsxResult code = ParseDouble(s, &v);
  if (code == BSX_NORMAL && value) *value = v;
  return BsxReturn(code);
}

int StrToFloat(const char* s, float* value) {
  double v = 0.0;
  // The code set by StrToDouble is left standing, so the caller sees the original reason.
  if (StrToDouble(s, &v) != 0) return -1;
  // The range is checked on the double, because converting a value beyond the float range is
  // undefined. Values too small for a float simply lose precision or become 0.
  if (std::fabs(v) > 3.4028235e38) return BsxReturn(STR_E_NUMBER);
  if (value) *value = static_cast<float>(v);
  return BsxReturn(BSX_NORMAL);
}

int StrFromLong(char* dst, std::size_t size, long value) {
  if (BadSize(size) || !dst) return BsxReturn(STR_E_PARAM);
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld", value);
  if (n < 0 || static_cast<std::size_t>(n) >= size) {
    // As in FromDouble, a number that does not fit is shown as asterisks and never shortened to a
    // wrong value: 12345 into 4 bytes gives "***".
    std::memset(dst, '*', size - 1);
    dst[size - 1] = '\0';
    return BsxReturn(STR_W_NOFIT);
  }
  return CopyOut(dst, size, text);
}

int StrFromInt(char* dst, std::size_t size, int value) { return StrFromLong(dst, size, value); }

int StrFromDouble(char* dst, std::size_t size, double value, int decimals) {
  // The national separator affects output only; StrToDouble reads both a point and a comma.
  return FromDouble(dst, size, value, decimals, NationalSeparator());
}

int StrFromFloat(char* dst, std::size_t size, float value, int decimals) {
  return FromDouble(dst, size, value, decimals, NationalSeparator());
}

int StrFromDoubleDP(char* dst, std::size_t size, double value, int decimals) {
  // A fixed point makes the text independent of the user's national settings.
  return FromDouble(dst, size, value, decimals, '.');
}

int StrFromFloatDP(char* dst, std::size_t size, float value, int decimals) {
  return FromDouble(dst, size, value, decimals, '.');
}
