#include "base/ftnfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

char g_init_marker[10] = {0};
bool g_verbose = false;
bool g_proto = false;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Length of a text without trailing blanks (characters up to the blank).
long TrimmedLength(const char* text, ftnlen len) {
  if (!text) return 0;
  while (len > 0 && IsBlank(text[len - 1])) --len;
  return len > 0 ? len : 0;
}

std::string Trimmed(const char* text, ftnlen len) {
  return std::string(text ? text : "", static_cast<size_t>(TrimmedLength(text, len)));
}

// Copies s into a blank-padded text of length len (cut when longer).
void PutText(const std::string& s, char* text, ftnlen len) {
  if (!text || len <= 0) return;
  size_t n = std::min(s.size(), static_cast<size_t>(len));
  std::memcpy(text, s.data(), n);
  std::memset(text + n, ' ', static_cast<size_t>(len) - n);
}

std::string Format(const char* fmt, int value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

void Line(const std::string& s) { FtnWriteLine(6, s); }

bool SwitchOn(const char* variable) {
  char value[4];
  int vlen = 0, ierr = 0;
  trgets(variable, static_cast<ftnlen>(std::strlen(variable)), value, 4, &vlen, &ierr);
  if (ierr != 0) return false;
  for (char& c : value)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return std::memcmp(value, "ON  ", 4) == 0;
}

void ErrorBlock(const char* routine, const std::string& second_line, const char* code_label,
                int code) {
  Line("");
  Line("");
  Line(std::string("   **********  Start  ") + routine + "  **********");
  Line("");
  Line(second_line);
  Line("");
  Line(std::string("      ") + code_label + Format("%8d", code));
  Line("");
  Line(std::string("   **********  Ende   ") + routine + "  **********");
}

bool LocalNow(struct tm* out) {
  time_t now = time(nullptr);
  return localtime_r(&now, out) != nullptr;
}

}  // namespace

extern "C" {

void txinit(int* ierr) {
  if (ierr) *ierr = 0;
  if (std::memcmp(g_init_marker, "TX_INIT_OK", 10) == 0) return;
  g_verbose = SwitchOn("TX_VERBOSE");
  g_proto = SwitchOn("TX_PROTO");
  std::memcpy(g_init_marker, "TX_INIT_OK", 10);
}

void txopen(int* iunit, const char* fname, ftnlen fname_len, int* recl, int* formsel, int* mode,
            int* statsel, int* /*unused*/, int* ierr) {
  int dummy = 0;
  txinit(&dummy);
  *ierr = 0;
  const long len = TrimmedLength(fname, fname_len);
  const std::string name = Trimmed(fname, fname_len);
  if (g_proto) {
    const char* what = (*mode == 1 || *mode == 4)   ? " zum Lesen der Datei "
                       : (*mode == 0 || *mode == 2) ? " zum Schreiben der Datei "
                                                    : " fuer die Datei ";
    std::string shown = len > 0 ? name : std::string(fname && fname_len > 0 ? fname : " ", 1);
    Line(" TXOPEN : Unit " + Format("%4d", *iunit) + what + shown);
  }
  int open_unit = 0;
  bool sequential = false;
  if (len > 0 && FtnInquireFile(name, &open_unit, &sequential) && sequential &&
      FtnRewind(open_unit) == 0) {
    *iunit = open_unit;
    return;
  }
  const int old_unit = *iunit;
  bool unit_changed = false;
  if (*iunit < 1 || *iunit >= 100) {
    *iunit = 21;
    trfrun(iunit, ierr);
    unit_changed = true;
    if (*ierr != 0) {
      if (g_verbose)
        ErrorBlock("TXOPEN", "      Dateiname : \"" + name + "\"", "TR-Code   : ", *ierr);
      return;
    }
  }
  if (len == 0) {
    *ierr = 3;
  } else {
    FtnOpenSpec spec;
    const int stat = *statsel;
    spec.status = stat == 1   ? FtnOpenSpec::kOld
                  : stat == 2 ? FtnOpenSpec::kNew
                              : FtnOpenSpec::kUnknown;
    const int m = stat == 1 ? *mode : 0;
    spec.action = (m == 1 || m == 4) ? FtnOpenSpec::kRead
                  : m == 2           ? FtnOpenSpec::kWrite
                                     : FtnOpenSpec::kReadWrite;
    if (*recl >= 1) {
      spec.direct = true;
      spec.recl = *recl;
      spec.formatted = *formsel == 1;
    } else {
      spec.formatted = *formsel != 2;
    }
    if (FtnOpen(*iunit, name, spec) != 0) *ierr = 40501;
  }
  if (g_verbose && unit_changed && *iunit != old_unit) {
    Line("");
    Line("");
    Line("   Warnung in TXOPEN");
    Line("");
    Line("      Aenderung der Unit-Nummer " + Format("%6d", old_unit) + " --> " +
         Format("%6d", *iunit));
  }
  if (g_verbose && *ierr != 0)
    ErrorBlock("TXOPEN", "      Dateiname : \"" + name + "\"", "TR-Code   : ", *ierr);
}

void txclos(int* iunit, int* statsel, int* ierr) {
  int dummy = 0;
  txinit(&dummy);
  if (g_proto) Line(" TXCLOS : Unit " + Format("%4d", *iunit));
  *ierr = 0;
  if (*iunit < 0 || *iunit > 100) {
    Line(" UNGUELTIGE UNIT-NUMMER, IUNIT = " + Format("%5d", *iunit));
    *ierr = 40005;
  } else if (*statsel < 0 || *statsel > 2) {
    Line(" FALSCHER CLOSE-STATUS, ISTAT = " + Format("%5d", *statsel));
    *ierr = 40006;
  } else {
    const int iostat = FtnClose(*iunit, *statsel);
    if (iostat != 0) {
      Line(" FEHLER BEIM SCHLIESSEN VON UNIT " + Format("%5d", *iunit) +
           " IOSTAT = " + Format("%5d", iostat));
      *ierr = 40101;
    }
  }
  if (g_verbose && *ierr != 0)
    ErrorBlock("TXCLOS", "      Unit-Nummer : " + Format("%8d", *iunit), "TR-Code     : ", *ierr);
}

void trfrun(int* iunit, int* ierr) {
  *ierr = 0;
  if (*iunit == 0) *iunit = 11;
  for (int u = *iunit; u <= 90; ++u) {
    if (!FtnIsOpen(u)) {
      *iunit = u;
      return;
    }
  }
  *ierr = 40004;
}

void trgets(const char* name, ftnlen name_len, char* value, ftnlen value_len, int* vlen,
            int* ierr) {
  *ierr = 0;
  *vlen = 0;
  std::string var;
  bool ended = false;
  const long n = name ? std::min<long>(name_len, 255) : 0;
  for (long i = 0; i < n; ++i) {
    if (name[i] == '=' || name[i] == ' ') {
      ended = true;
      break;
    }
    var.push_back(name[i]);
  }
  std::string found;
  if ((ended || n < 255) && !var.empty()) {
    if (const char* v = std::getenv(var.c_str()))
      found.assign(v, std::min<size_t>(255, std::strlen(v)));
  }
  PutText(found, value, value_len);
  if (value_len <= 0 || found.empty() || value[0] == ' ') {
    *ierr = 30401;
    return;
  }
  long last = value_len;
  while (last > 0 && value[last - 1] == ' ') --last;
  *vlen = static_cast<int>(last);
}

int trdate(char* text, ftnlen text_len) {
  struct tm t {};
  LocalNow(&t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  PutText(buf, text, text_len);
  return 0;
}

int trtime(char* text, ftnlen text_len) {
  struct tm t {};
  LocalNow(&t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d00", t.tm_hour, t.tm_min, t.tm_sec);
  PutText(buf, text, text_len);
  return 0;
}

void trtlen(const char* text, ftnlen text_len, int* l, int* mode) {
  const long n = text ? std::max<long>(text_len, 0) : 0;
  if (*mode > 0) {
    long i = 0;
    while (i < n && !IsBlank(text[i])) ++i;
    *l = static_cast<int>(i);
  } else if (*mode < 0) {
    *l = static_cast<int>(TrimmedLength(text, n));
  } else {
    long i = 0;
    while (i < n && IsBlank(text[i])) ++i;
    *l = i < n ? static_cast<int>(i + 1) : 0;
  }
}

void trfipo(const char* text, ftnlen text_len, const char* sep, ftnlen sep_len, int* pos,
            int* dir) {
  if (*dir == 0) return;
  const long tl = TrimmedLength(text, text_len);
  const long sl = TrimmedLength(sep, sep_len);
  if (sl == 0 || *pos < 1 || *pos > tl) {
    *pos = 0;
    return;
  }
  const bool slash = sl == 1 && sep[0] == '/';
  auto matches = [&](long p) {  // p is 0-based
    if (slash) return text[p] == '/' || text[p] == '\\';
    return std::memcmp(text + p, sep, static_cast<size_t>(sl)) == 0;
  };
  const long last = tl - sl;  // last 0-based start where sep fits
  long start = *pos - 1;
  *pos = 0;
  if (*dir > 0) {
    for (long p = start; p <= last; ++p)
      if (matches(p)) {
        *pos = static_cast<int>(p + 1);
        return;
      }
  } else {
    for (long p = std::min(start, last); p >= 0; --p)
      if (matches(p)) {
        *pos = static_cast<int>(p + 1);
        return;
      }
  }
}

int trrdi4(const char* text, ftnlen text_len, int* ivalue, int* ierr) {
  const long n = text ? std::min<long>(std::max<long>(text_len, 0), 99) : 0;
  std::string s(text ? text : "", static_cast<size_t>(n));
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  size_t digits = j;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  if (digits == j) {
    *ierr = 4161;
    return *ierr;
  }
  errno = 0;
  long long v = std::strtoll(s.substr(i, digits - i).c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    *ierr = 4161;
    return *ierr;
  }
  *ivalue = static_cast<int>(v);
  *ierr = 0;
  return 0;
}

void tprdsn(const char* name, ftnlen name_len, int* ierr) {
  *ierr = 0;
  long len = name ? std::max<long>(name_len, 0) : 0;
  while (len > 0 && name[len - 1] == ' ') --len;
  auto upper_or_digit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (len == 0 || !upper_or_digit(name[0])) {
    *ierr = -1;
    return;
  }
  for (long i = 1; i < len; ++i) {
    const char c = name[i];
    if (!upper_or_digit(c) && c != '_' && c != '+' && c != '-') {
      *ierr = -1;
      return;
    }
  }
}

void tcrfnx(int* dirmode, const char* dir, ftnlen dir_len, int* namemode, const char* name,
            ftnlen name_len, int* extmode, const char* ext, ftnlen ext_len, char* result,
            ftnlen result_len, int* ierr) {
  *ierr = 0;
  auto in_range = [](ftnlen l) { return l >= 1 && l <= 1024; };
  if (!in_range(dir_len) || !in_range(name_len) || !in_range(ext_len) || !in_range(result_len)) {
    *ierr = 7;
    if (result && result_len >= 1 && result_len <= 1024) PutText("", result, result_len);
    return;
  }
  auto part = [&](int mode, const char* text, ftnlen len, size_t env_max, std::string* out) {
    std::string t = Trimmed(text, len);
    if (mode == 0) {
      out->clear();
    } else if (mode == 1) {
      *out = t;
    } else if (mode == 2) {
      if (t.empty()) {
        out->clear();
      } else {
        const char* v = std::getenv(t.c_str());
        if (!v) return 3;
        std::string value(v, std::min(env_max, std::strlen(v)));
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
        *out = value;
      }
    } else {
      return 2;
    }
    return 0;
  };
  std::string d, n, e;
  int err = part(*dirmode, dir, dir_len, 256, &d);
  if (!err) err = part(*namemode, name, name_len, 64, &n);
  if (!err) err = part(*extmode, ext, ext_len, 16, &e);
  if (err) {
    *ierr = err;
    PutText("", result, result_len);
    return;
  }
  const bool has_dir = !d.empty();
  while (!d.empty() && (d.back() == '/' || d.back() == '\\')) d.pop_back();
  while (!n.empty() && (n.front() == '/' || n.front() == '\\')) n.erase(0, 1);
  while (!n.empty() && n.back() == '.') n.pop_back();
  while (!e.empty() && e.front() == '.') e.erase(0, 1);
  std::string composed = d;
  if (has_dir && (!n.empty() || !e.empty())) composed += '/';
  composed += n;
  if (!n.empty() && !e.empty()) composed += '.';
  composed += e;
  if (composed.size() > 1024) {
    *ierr = 4;
    PutText("", result, result_len);
    return;
  }
  PutText(composed, result, result_len);
}

}  // extern "C"
