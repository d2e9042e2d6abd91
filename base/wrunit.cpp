/*
 * Builds trace lines from texts, numbers and matrices and sends them through Put to the one output
 * unit held in g_unit. The extern "C" writers fetch that unit first, so status 3 takes precedence
 * over a width error, then format their values with the FormatD and FormatI functions of the
 * wrunit namespace. The wrunit wrappers go the other way: they copy their arguments into locals,
 * pass the addresses to those writers and drop the status. Line bypasses the writers and sends
 * finished text straight to Put.
 */
#include "base/wrunit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The channel's two process-wide values.
std::int32_t g_unit = 6;
std::int32_t g_level = 0;

std::string Blanks(int n) { return std::string(n > 0 ? n : 0, ' '); }

// Text longer than the field is replaced by w asterisks, never cut: "12" in width 5 gets three
// blanks in front, "1234" in width 3 becomes "***". A width of zero or less gives an empty string.
std::string RightJustify(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return std::string(w > 0 ? w : 0, '*');
  return Blanks(w - static_cast<int>(s.size())) + s;
}

// The length alone decides where the text ends, since no terminating zero is expected. Trailing
// blanks within the length are kept.
std::string Chars(const char* text, ftnlen len) {
  if (text == nullptr || len <= 0) return std::string();
  return std::string(text, static_cast<size_t>(len));
}

// Writes one line on the current unit; false when the unit cannot be read or
// the write failed.
bool Put(std::int32_t unit, const std::string& line) { return FtnWriteLine(unit, line) == 0; }

bool GetUnit(std::int32_t* unit) {
  std::int32_t status = 0;
  INQWRU(unit, &status);
  return status == 0;
}

// One row of values: a blank, then the fields separated by blanks.
template <typename F>
int WriteMatrix(const std::string& title, int ld, int m, int n, int w, F field) {
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) return 3;
  // A full line takes one leading blank, k fields and k - 1 separators, which is k * (w + 1)
  // characters and so at most 80. Width 12 gives 80 / 13 = 6 values per line; a width of 80 or
  // more gives 0 and is refused with 2.
  const int k = 80 / (w + 1);
  if (w < 1 || k < 1) return 2;
  bool ok = Put(unit, "") && Put(unit, " " + title);
  for (int i = 0; i < m && ok; ++i) {
    auto row = [&](int from, int to) {
      std::string line = " ";
      for (int j = from; j < to; ++j) {
        if (j > from) line += ' ';
        // The matrix lies in memory by columns, so the step along a row is ld: with ld = 3, row 1
        // and column 2 (from zero) are at offset 1 + 2 * 3 = 7.
        line += field(static_cast<long>(i) + static_cast<long>(j) * ld);
      }
      return Put(unit, to > from ? line : std::string());
    };
    if (k > n) {
      ok = row(0, n);
    } else {
      // Full lines of k values come first, then the remainder: 14 columns at 6 per line give 6, 6
      // and 2. When n is a multiple of k the remainder is an empty range, and row writes an empty
      // line for it. The ok tests stop all output after the first failed write.
      for (int part = 0; part < n / k && ok; ++part) ok = row(part * k, part * k + k);
      if (ok) ok = row((n / k) * k, n);
    }
  }
  if (ok) ok = Put(unit, "");
  return ok ? 0 : 1;
}

}  // namespace

extern "C" {

int WRUNIT_SetWRUnit(int unit) {
  if (unit <= 0) return 1;
  g_unit = unit;
  return 0;
}

int WRUNIT_GetWRUnit(int* unit) {
  *unit = g_unit;
  return 0;
}

int WRUNIT_SetMessageLevel(int level) {
  g_level = level;
  return 0;
}

int WRUNIT_GetMessageLevel(int* level) {
  *level = g_level;
  return 0;
}

void WRUNIT_RefGetWRUnit(std::int32_t* unit, std::int32_t* status) {
  *unit = g_unit;
  *status = 0;
}

void WRUNIT_RefGetMessageLevel(std::int32_t* level, std::int32_t* status) {
  *level = g_level;
  *status = 0;
}

void INQMSL(std::int32_t* level, std::int32_t* status) { WRUNIT_RefGetMessageLevel(level, status); }

void INQWRU(std::int32_t* unit, std::int32_t* status) { WRUNIT_RefGetWRUnit(unit, status); }

void wrtext(const char* text, ftnlen text_len, std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  const std::string s = Chars(text, text_len);
  int last = 0;  // position of the last character above the blank
  for (int i = static_cast<int>(s.size()); i >= 1; --i) {
    // The cast makes bytes above 127 count as text even where char is signed. Blanks and control
    // characters at the end do not count.
    if (static_cast<unsigned char>(s[i - 1]) > ' ') {
      last = i;
      break;
    }
  }
  auto framed = [&](const std::string& body) {
    return Put(unit, "") && Put(unit, " " + body) && Put(unit, "");
  };
  bool ok = true;
  if (last == 0) {
    ok = framed(" ");
  } else if (last <= 80) {
    ok = framed(s.substr(0, last));
  } else {
    // Break at the last blank at or before position 80 (at 80 when none).
    int p = 80;
    // Positions count from 1, so the blank found at p stays at the end of the first line. With the
    // last such blank at position 75, the first line holds characters 1 to 75 padded to 80, and
    // the second starts at 76 and takes at most 80 characters.
    for (int i = 80; i >= 1; --i) {
      if (s[i - 1] == ' ') {
        p = i;
        break;
      }
    }
    std::string first = s.substr(0, p);
    first += Blanks(80 - static_cast<int>(first.size()));
    const int end = std::min<int>(p + 80, static_cast<int>(s.size()));
    std::string second = s.substr(p, end - p);
    second += Blanks(80 - static_cast<int>(second.size()));
    ok = framed(first) && framed(second);
  }
  if (!ok) *status = 3;
}

void wrdblw(const char* text, ftnlen text_len, const double* value, const std::int32_t* w,
            const std::int32_t* d, std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  // The d + 6 characters are a sign, the point, d digits and a four-character exponent. With d = 3
  // and w = 9, both 0.123D+01 and -.123D+01 fill the field exactly.
  if (*d + 6 > *w || *d < 0) {
    *status = 2;
    return;
  }
  if (!Put(unit, " " + Chars(text, text_len) + " " + wrunit::FormatD(*value, *w, *d))) *status = 1;
}

void wrintw(const char* text, ftnlen text_len, const std::int32_t* value, const std::int32_t* w,
            std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  if (!Put(unit, " " + Chars(text, text_len) + " " + wrunit::FormatI(*value, *w))) *status = 1;
}

void wrlogw(const char* text, ftnlen text_len, const std::int32_t* value, const std::int32_t* w,
            std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  // Only the lowest bit counts, so -1 prints T and 2 prints F.
  const std::string letter = (*value & 1) ? "T" : "F";
  if (!Put(unit, " " + Chars(text, text_len) + " " + RightJustify(letter, *w))) *status = 1;
}

void wrstrw(const char* text, ftnlen text_len, const char* str, ftnlen str_len,
            const std::int32_t* w, std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  std::string value = Chars(str, str_len);
  const int width = *w > 0 ? *w : 0;
  // Unlike numbers, a string that is too long loses its right end instead of turning into
  // asterisks: "abc" becomes "ab" in width 2, and gets two blanks in front in width 5.
  if (static_cast<int>(value.size()) > width) value.resize(width);
  value = Blanks(width - static_cast<int>(value.size())) + value;
  if (!Put(unit, " " + Chars(text, text_len) + " \"" + value + "\"")) *status = 1;
}

void wrdblm(const char* text, ftnlen text_len, const std::int32_t* ld, const std::int32_t* m,
            const std::int32_t* n, const double* a, const std::int32_t* w, const std::int32_t* d,
            std::int32_t* status) {
  *status = 0;
  std::int32_t unit = 0;
  if (!GetUnit(&unit)) {
    *status = 3;
    return;
  }
  // Checked here because WriteMatrix receives only the width and knows nothing of the digits.
  if (*d + 6 > *w || *d < 0) {
    *status = 2;
    return;
  }
  const int width = *w, digits = *d;
  *status = WriteMatrix(Chars(text, text_len), *ld, *m, *n, width,
                        [&](long at) { return wrunit::FormatD(a[at], width, digits); });
}

void wrintm(const char* text, ftnlen text_len, const std::int32_t* ld, const std::int32_t* m,
            const std::int32_t* n, const std::int32_t* ia, const std::int32_t* w,
            std::int32_t* status) {
  // Integers have no digit count to test; an element too wide for its field appears as asterisks
  // and the status stays 0.
  const int width = *w;
  *status = WriteMatrix(Chars(text, text_len), *ld, *m, *n, width,
                        [&](long at) { return wrunit::FormatI(ia[at], width); });
}

}  // extern "C"

namespace wrunit {

// Normalises the mantissa to lie below 1, with its first significant digit directly after the
// point. Zero keeps its d zeros and exponent 0, so d = 3 gives 0.000D+00.
std::string FormatD(double value, int w, int d) {
  if (!std::isfinite(value))
    return RightJustify(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"), w);
  std::string digits(d, '0');
  int exponent = 0;
  if (value != 0.0 && d > 0) {
    char buf[64];
    // One digit before the point and d - 1 after it make d significant digits, already rounded.
    // Moving the point to the front raises the exponent by one: 123.456 with d = 3 gives
    // "1.23e+02", then digits 123 and exponent 3, written 0.123D+03. A rounding carry is included:
    // 9.996 gives "1.00e+01" and so 0.100D+02.
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(value));
    // buf holds "d.ddde±xx": the d significant digits and the exponent.
    std::string s(buf);
    const size_t epos = s.find('e');
    digits.clear();
    for (size_t i = 0; i < epos; ++i) {
      if (s[i] != '.') digits += s[i];
    }
    exponent = std::stoi(s.substr(epos + 1)) + 1;
  } else if (value != 0.0) {
    // Without digits only the magnitude is left: 250 has a logarithm of about 2.4, so the exponent
    // is 3 and the text 0.D+03.
    exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
  }
  std::string exp;
  const int ae = exponent < 0 ? -exponent : exponent;
  const char sign = exponent < 0 ? '-' : '+';
  char buf[16];
  // The exponent part stays four characters wide, which the d + 6 rule relies on. Three-digit
  // exponents give up the letter D, so an exponent of 151 is written +151.
  if (ae <= 99) {
    std::snprintf(buf, sizeof buf, "D%c%02d", sign, ae);
  } else {
    std::snprintf(buf, sizeof buf, "%c%03d", sign, ae);
  }
  exp = buf;
  std::string body = "." + digits + exp;
  const std::string minus = value < 0 ? "-" : "";
  // The zero before the point is optional and appears only if sign, zero and body fit together.
  if (static_cast<int>(minus.size() + body.size()) + 1 <= w)
    return RightJustify(minus + "0" + body, w);
  return RightJustify(minus + body, w);
}

std::string FormatF(double value, int w, int d) {
  // The digit count is not used for NaN and infinities, so 0 will do.
  if (!std::isfinite(value)) return FormatD(value, w, 0);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", d, value);
  std::string s(buf);
  if (static_cast<int>(s.size()) > w) {
    // Drop a leading zero before the point when that makes it fit.
    if (s.rfind("0.", 0) == 0) {
      s.erase(0, 1);
    } else if (s.rfind("-0.", 0) == 0) {
      s.erase(1, 1);
    }
  }
  // Exponent form needs six characters besides its digits, so a width below 7 leaves no room for
  // one. Otherwise the digits shrink to fit: 12345.678 with w = 10 and d = 6 needs 12 characters
  // in fixed form, so it gets min(6, 4) = 4 digits and becomes 0.1235D+05.
  if (static_cast<int>(s.size()) > w) {
    if (w < 7) return std::string(w > 0 ? w : 0, '*');
    return FormatD(value, w, std::min(d > 0 ? d : 1, w - 6));
  }
  return RightJustify(s, w);
}

std::string FormatI(long value, int w) { return RightJustify(std::to_string(value), w); }

void Text(const std::string& text) {
  std::int32_t st = 0;
  wrtext(text.data(), static_cast<ftnlen>(text.size()), &st);
}

// A width below d + 6 makes wrdblw refuse the value, and since the status is dropped here the line
// is simply missing from the output.
void Dbl(const std::string& text, double value, int w, int d) {
  std::int32_t st = 0, iw = w, id = d;
  wrdblw(text.data(), static_cast<ftnlen>(text.size()), &value, &iw, &id, &st);
}

void Int(const std::string& text, int value, int w) {
  std::int32_t st = 0, iw = w, iv = value;
  wrintw(text.data(), static_cast<ftnlen>(text.size()), &iv, &iw, &st);
}

// The matrix itself is not copied; a must hold its columns ld elements apart.
void DblMat(const std::string& text, int ld, int m, int n, const double* a, int w, int d) {
  std::int32_t st = 0, il = ld, im = m, in = n, iw = w, id = d;
  wrdblm(text.data(), static_cast<ftnlen>(text.size()), &il, &im, &in, a, &iw, &id, &st);
}

void IntMat(const std::string& text, int ld, int m, int n, const std::int32_t* ia, int w) {
  std::int32_t st = 0, il = ld, im = m, in = n, iw = w;
  wrintm(text.data(), static_cast<ftnlen>(text.size()), &il, &im, &in, ia, &iw, &st);
}

// Adds nothing to the text, so the caller supplies the leading blank that the other writers put in
// themselves.
void Line(const std::string& line) {
  std::int32_t unit = 6;
  if (!GetUnit(&unit)) unit = 6;
  Put(unit, line);
}

}  // namespace wrunit
