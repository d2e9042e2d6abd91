#include "geom/vda/vftio.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/ftnunits.h"

namespace {

// The last operation on each unit: a stream opened for reading and writing
// must be positioned between a write and a read.
enum Op { kNone, kRead, kWrite };
std::map<int, Op>& LastOps() {
  static std::map<int, Op> ops;
  return ops;
}

FILE* Prepare(int unit, Op op) {
  FILE* f = FtnStream(unit);
  if (f == nullptr) return nullptr;
  Op& last = LastOps()[unit];
  if (last != kNone && last != op) std::fseek(f, 0, SEEK_CUR);
  last = op;
  return f;
}

void Forget(int unit) { LastOps()[unit] = kNone; }

}  // namespace

int VftReadLine(int unit, std::size_t width, std::string& out) {
  FILE* f = Prepare(unit, kRead);
  if (f == nullptr) return VFTIO_ERROR;
  out.assign(width, ' ');
  std::size_t n = 0;
  bool any = false;
  for (;;) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    any = true;
    if (c == '\n') break;
    if (n < width) out[n] = (c == '\r' || c == '\0') ? ' ' : static_cast<char>(c);
    ++n;
  }
  if (std::ferror(f)) return VFTIO_ERROR;
  return any ? VFTIO_OK : VFTIO_END;
}

int VftWriteLine(int unit, const std::string& text, std::size_t width) {
  FILE* f = Prepare(unit, kWrite);
  if (f == nullptr) return VFTIO_ERROR;
  std::string line = text.substr(0, width);
  line.resize(width, ' ');
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) return VFTIO_ERROR;
  return VFTIO_OK;
}

int VftBackLine(int unit) {
  FILE* f = FtnStream(unit);
  if (f == nullptr) return VFTIO_ERROR;
  Forget(unit);
  long pos = std::ftell(f);
  if (pos < 0) return VFTIO_ERROR;
  if (pos == 0) return VFTIO_OK;
  // The character before the position ends the previous line (unless the
  // file ended without a line feed); the line starts after the line feed
  // before it.
  long p = pos - 1;
  if (std::fseek(f, p, SEEK_SET) != 0) return VFTIO_ERROR;
  if (std::fgetc(f) == '\n') --p;
  // Search the line feed before p, a block at a time.
  char block[4096];
  while (p >= 0) {
    const long start =
        p + 1 >= static_cast<long>(sizeof block) ? p + 1 - static_cast<long>(sizeof block) : 0;
    const std::size_t n = static_cast<std::size_t>(p + 1 - start);
    if (std::fseek(f, start, SEEK_SET) != 0 || std::fread(block, 1, n, f) != n) return VFTIO_ERROR;
    std::size_t i = n;
    while (i > 0 && block[i - 1] != '\n') --i;
    if (i > 0) {
      p = start + static_cast<long>(i) - 1;
      break;
    }
    p = start - 1;
  }
  if (std::fseek(f, p + 1, SEEK_SET) != 0) return VFTIO_ERROR;
  return VFTIO_OK;
}

int VftWriteRecord(int unit, const void* data, std::size_t size) {
  FILE* f = Prepare(unit, kWrite);
  if (f == nullptr || size > INT32_MAX) return VFTIO_ERROR;
  const int32_t n = static_cast<int32_t>(size);
  if (std::fwrite(&n, 4, 1, f) != 1) return VFTIO_ERROR;
  if (size > 0 && std::fwrite(data, 1, size, f) != size) return VFTIO_ERROR;
  if (std::fwrite(&n, 4, 1, f) != 1) return VFTIO_ERROR;
  return VFTIO_OK;
}

int VftReadRecord(int unit, void* data, std::size_t size, std::size_t* got) {
  FILE* f = Prepare(unit, kRead);
  if (f == nullptr) return VFTIO_ERROR;
  int32_t n = 0;
  const std::size_t r = std::fread(&n, 1, 4, f);
  if (r == 0 && std::feof(f)) return VFTIO_END;
  if (r != 4 || n < 0) return VFTIO_ERROR;
  const std::size_t len = static_cast<std::size_t>(n);
  const std::size_t take = len < size ? len : size;
  if (take > 0 && std::fread(data, 1, take, f) != take) return VFTIO_ERROR;
  if (len > take && std::fseek(f, static_cast<long>(len - take), SEEK_CUR) != 0) return VFTIO_ERROR;
  int32_t tail = 0;
  if (std::fread(&tail, 4, 1, f) != 1 || tail != n) return VFTIO_ERROR;
  if (got != nullptr) *got = len;
  return VFTIO_OK;
}

int VftBackRecord(int unit) {
  FILE* f = FtnStream(unit);
  if (f == nullptr) return VFTIO_ERROR;
  Forget(unit);
  const long pos = std::ftell(f);
  if (pos < 0) return VFTIO_ERROR;
  if (pos == 0) return VFTIO_OK;
  int32_t n = 0;
  if (pos < 8 || std::fseek(f, pos - 4, SEEK_SET) != 0 || std::fread(&n, 4, 1, f) != 1 || n < 0 ||
      pos - 8 - static_cast<long>(n) < 0)
    return VFTIO_ERROR;
  if (std::fseek(f, pos - 8 - static_cast<long>(n), SEEK_SET) != 0) return VFTIO_ERROR;
  return VFTIO_OK;
}

int VftRewind(int unit) {
  if (FtnStream(unit) == nullptr) return VFTIO_ERROR;
  Forget(unit);
  return FtnRewind(unit) == 0 ? VFTIO_OK : VFTIO_ERROR;
}

namespace {

// A field of w columns for the digits `s`: right-aligned, or asterisks.
std::string Field(const std::string& s, int w) {
  if (w <= 0) return s;
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string IntField(long long v, int w, int m) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (m >= 0 && static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (m == 0 && v == 0) digits.clear();
  if (v < 0) digits.insert(0, 1, '-');
  return Field(digits, w);
}

std::string RealField(double v, int w, int d) {
  if (!std::isfinite(v)) return std::string(static_cast<std::size_t>(w > 0 ? w : 1), '*');
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", d, v);
  return Field(buffer, w);
}

// Reads an unsigned number at format[i]; -1 when there is none.
int Number(const std::string& f, std::size_t& i) {
  if (i >= f.size() || f[i] < '0' || f[i] > '9') return -1;
  long v = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    v = v * 10 + (f[i] - '0');
    if (v > 1000) v = 1000;  // no field is wider than a record
    ++i;
  }
  return static_cast<int>(v);
}

}  // namespace

int VftFormat(const std::string& format, const std::vector<VftValue>& values, std::string& out,
              std::size_t width) {
  out.clear();
  std::size_t b = format.find_first_not_of(' ');
  if (b == std::string::npos || format[b] != '(') {
    out = format;
    out.resize(width, ' ');
    return 0;
  }
  std::size_t e = format.find_last_not_of(' ');
  if (format[e] != ')') {
    out.resize(width, ' ');
    return 1;
  }
  const std::string f = format.substr(b + 1, e - b - 1);
  std::size_t i = 0, next = 0;
  int result = 0;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  while (i < f.size()) {
    const char c = upper(f[i]);
    if (c == ' ' || c == ',') {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      const char q = f[i++];
      bool closed = false;
      while (i < f.size()) {
        if (f[i] == q) {
          if (i + 1 < f.size() && f[i + 1] == q) {
            out += q;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        out += f[i++];
      }
      if (!closed) {
        result = 1;
        break;
      }
      continue;
    }
    const int repeat = Number(f, i);
    const char d = i < f.size() ? upper(f[i]) : '\0';
    if (d == 'X') {
      ++i;
      out.append(static_cast<std::size_t>(repeat < 0 ? 1 : repeat), ' ');
      continue;
    }
    if (d != 'A' && d != 'I' && d != 'F') {
      result = 1;
      break;
    }
    ++i;
    const int w = Number(f, i);
    int m = -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      m = Number(f, i);
      if (m < 0) {
        result = 1;
        break;
      }
    }
    if ((d == 'I' || d == 'F') && w <= 0) {
      result = 1;
      break;
    }
    if (d == 'F' && m < 0) {
      result = 1;
      break;
    }
    const int count = repeat < 0 ? 1 : repeat;
    bool stop = false;
    for (int k = 0; k < count; ++k) {
      if (next >= values.size()) {
        stop = true;
        break;
      }
      const VftValue& v = values[next++];
      if (d == 'A') {
        if (v.kind != VftValue::kText) {
          result = 1;
          stop = true;
          break;
        }
        if (w < 0) {
          out += v.text;
        } else if (static_cast<int>(v.text.size()) >= w) {
          out += v.text.substr(0, static_cast<std::size_t>(w));
        } else {
          out += std::string(static_cast<std::size_t>(w) - v.text.size(), ' ') + v.text;
        }
      } else if (d == 'I') {
        if (v.kind != VftValue::kInt) {
          result = 1;
          stop = true;
          break;
        }
        out += IntField(v.integer, w, m);
      } else {
        double x = v.kind == VftValue::kReal  ? v.real
                   : v.kind == VftValue::kInt ? static_cast<double>(v.integer)
                                              : 0.0;
        if (v.kind == VftValue::kText) {
          result = 1;
          stop = true;
          break;
        }
        out += RealField(x, w, m);
      }
    }
    if (stop) break;
    if (out.size() > 4 * width) break;  // nothing more can show
  }
  out.resize(width, ' ');
  return result;
}

bool VftReadReal(const std::string& text, int decimals, double& value) {
  std::string t;
  bool point = false, digit = false, exponent = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == 'D' || c == 'd' || c == 'e') c = 'E';
    if (c == '.') point = true;
    if (c >= '0' && c <= '9' && !exponent) digit = true;
    if (c == 'E') exponent = true;
    t += c;
  }
  if (!digit) return false;
  const char* s = t.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s, &end);
  if (end == s || *end != '\0' || !std::isfinite(v)) return false;
  if (!point && decimals > 0) v /= std::pow(10.0, decimals);
  value = v;
  return true;
}

bool VftReadInt(const std::string& text, int& value) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

long long VftRemainingBytes(int unit) {
  FILE* f = FtnStream(unit);
  if (f == nullptr) return 0;
  const long pos = std::ftell(f);
  if (pos < 0) return 0;
  Forget(unit);
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(f);
  std::fseek(f, pos, SEEK_SET);
  return end > pos ? end - pos : 0;
}
