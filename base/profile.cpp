/*
 * Reads and edits INI files as lists of lines. Nothing is cached: each lookup, listing or write
 * reads the file again. Reads go through ReadLines, FindSection and KeyLine, while Write loads the
 * lines with the stricter ReadLinesToRewrite, changes the list and has WriteLines replace the
 * whole file. The C functions at the end wrap these and cut the results to the caller's buffer;
 * the number functions go through the string functions, so they follow the same rules.
 */
#include "base/profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/file_detail.h"
#include "base/profile_detail.h"

namespace korvel_ini {

namespace {

const char kBlanks[] = " \t\r\n\f\v";

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Section name of a header line "[name]" (already trimmed), else false.
bool SectionHeader(const std::string& t, std::string* name) {
  if (t.empty() || t[0] != '[') return false;
  // A header without its closing bracket still counts: "[ Main" gives "Main". Text behind the
  // bracket is ignored.
  const size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// A key line "key = value" (trimmed): key and raw value; false for blank
// lines, comments and lines without "=".
bool KeyLine(const std::string& t, std::string* key, std::string* value) {
  if (t.empty() || t[0] == ';') return false;
  // The first "=" splits, so "a=b=c" is key "a" with value "b=c".
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (value) *value = Trim(t.substr(eq + 1));
  return true;
}

std::string Unquote(const std::string& v) {
  // The length test keeps a lone quote from being taken for a pair. Blanks inside the quotes
  // survive, because KeyLine trimmed only outside them.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    return v.substr(1, v.size() - 2);
  return v;
}

// Null passes, since Write gives a null key or value a meaning of its own. A break inside a text
// would make the rest of it read as a separate line, perhaps as a key or a header.
bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// Range [begin, end) of the lines of the first section of the name, the
// header at begin; false when absent.
bool FindSection(const std::vector<std::string>& lines, const char* section, size_t* begin,
                 size_t* end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!SectionHeader(Trim(lines[i]), &name) || !SameName(name, section)) continue;
    *begin = i;
    size_t j = i + 1;
    while (j < lines.size() && !SectionHeader(Trim(lines[j]), &name)) ++j;
    *end = j;
    return true;
  }
  return false;
}

bool WriteLines(const std::string& file, const std::vector<std::string>& lines) {
  std::string temp;
  const int fd = file_detail::CreateBeside(file, &temp);
  if (fd < 0) return false;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    // write may take only part of the text, so the loop goes on from done.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ok = false;
    } else {
      done += size_t(n);
    }
  }
  // The new text reaches the disk before it takes the file's name.
  if (ok && fsync(fd) != 0) ok = false;
  // Some file systems report a failed write only at close. CommitBeside is called after a failure
  // too, with ok telling it the outcome.
  if (close(fd) != 0) ok = false;
  return file_detail::CommitBeside(temp, file, ok);
}

}  // namespace

bool ReadLines(const char* file, std::vector<std::string>* lines) {
  lines->clear();
  if (!file) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return true;
}

// The lines of a file about to be rewritten: a missing file is empty, but
// one that exists and cannot be read fails, so that the write does not put
// a file of the new entry alone in its place.
bool ReadLinesToRewrite(const char* file, std::vector<std::string>* lines) {
  lines->clear();
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  std::string text;
  char block[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(block, size_t(n));
  }
  close(fd);
  if (!ok) return false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    // Steps over the line feed, or past the end when the last line has none, so a file gives the
    // same lines with or without a final line feed.
    at = end + 1;
  }
  return true;
}

bool Lookup(const char* file, const char* section, const char* key, std::string* value) {
  std::vector<std::string> lines;
  size_t b, e;
  // The order of these tests matters: null names must not reach SameName, and b and e are set only
  // once FindSection has succeeded.
  if (!section || !key || !ReadLines(file, &lines) || !FindSection(lines, section, &b, &e))
    return false;
  std::string k, v;
  for (size_t i = b + 1; i < e; ++i) {
    if (KeyLine(Trim(lines[i]), &k, &v) && SameName(k, key)) {
      *value = Unquote(v);
      return true;
    }
  }
  return false;
}

std::vector<std::string> KeyNames(const char* file, const char* section) {
  std::vector<std::string> lines, keys;
  size_t b, e;
  if (!section || !ReadLines(file, &lines) || !FindSection(lines, section, &b, &e)) return keys;
  std::string k;
  for (size_t i = b + 1; i < e; ++i)
    if (KeyLine(Trim(lines[i]), &k, nullptr)) keys.push_back(k);
  return keys;
}

std::vector<std::string> SectionNames(const char* file) {
  std::vector<std::string> lines, names;
  // The result can be ignored: a file that does not open leaves lines empty, which gives no names.
  ReadLines(file, &lines);
  std::string n;
  for (const std::string& l : lines)
    if (SectionHeader(Trim(l), &n)) names.push_back(n);
  return names;
}

bool Write(const char* file, const char* section, const char* key, const char* value) {
  if (!file || !section || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    return false;
  std::vector<std::string> lines;
  if (!ReadLinesToRewrite(file, &lines)) return false;
  size_t b, e;
  const bool have = FindSection(lines, section, &b, &e);
  if (!key) {
    if (!have) return true;
    // Takes the header and everything up to the next header, comments and blank lines included. A
    // second section of the same name then becomes the one that counts.
    lines.erase(lines.begin() + long(b), lines.begin() + long(e));
    return WriteLines(file, lines);
  }
  // 0 can stand for "not found" because a key line comes after its header, at index b + 1 or
  // later.
  size_t found = 0;
  if (have) {
    std::string k;
    for (size_t i = b + 1; i < e && !found; ++i)
      if (KeyLine(Trim(lines[i]), &k, nullptr) && SameName(k, key)) found = i;
  }
  if (!value) {
    if (!found) return true;
    lines.erase(lines.begin() + long(found));
    return WriteLines(file, lines);
  }
  const std::string entry = std::string(key) + "=" + value;
  if (found) {
    // The whole line is replaced, so the old spelling of the key and any blanks around "=" go with
    // it.
    lines[found] = entry;
  } else if (have) {
    // With the header at 0, a key at 1 and a blank line at 2, e is 3 and at drops to 2, so the
    // blank line stays between the new entry and the next header.
    size_t at = e;  // behind the section's last non-blank line
    while (at > b + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + long(at), entry);
  } else {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  return WriteLines(file, lines);
}

}  // namespace korvel_ini

namespace {

// Copies names as a double-zero-terminated list; returns size - 2 when cut.
unsigned CopyList(const std::vector<std::string>& names, char* buf, unsigned size) {
  if (size < 2) {
    if (size == 1) buf[0] = '\0';
    return 0;
  }
  unsigned pos = 0;
  for (const std::string& n : names) {
    if (pos + n.size() + 1 > size - 1) {  // no room for the name and the final zero
      const unsigned room = size - 2 - pos;
      std::memcpy(buf + pos, n.data(), room);
      buf[size - 2] = '\0';
      buf[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buf + pos, n.c_str(), n.size() + 1);
    pos += unsigned(n.size()) + 1;
  }
  // The result counts each name's own zero but not this last one: "ab" and "c" return 5. An empty
  // list is a single zero and returns 0.
  buf[pos] = '\0';
  return pos;
}

// size must be at least 1, or size - 1 would wrap around; GetPrivateProfileString turns 0 away
// beforehand.
unsigned CopyValue(const std::string& v, char* buf, unsigned size) {
  const size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return unsigned(n);
}

}  // namespace

extern "C" {

unsigned GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                                 unsigned size, const char* file) {
  if (!buf || size == 0) return 0;
  if (!section) return CopyList(korvel_ini::SectionNames(file), buf, size);
  if (!key) return CopyList(korvel_ini::KeyNames(file, section), buf, size);
  std::string value;
  if (!korvel_ini::Lookup(file, section, key, &value)) {
    value = def ? def : "";
    // Only blanks at the end go; a default of nothing but blanks finds npos and is emptied.
    const size_t e = value.find_last_not_of(' ');
    value.erase(e == std::string::npos ? 0 : e + 1);
  }
  return CopyValue(value, buf, size);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
  return korvel_ini::Write(file, section, key, value) ? 1 : 0;
}

long GetPrivateProfileLong(const char* section, const char* key, long def, const char* file) {
  char buf[20];
  if (GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0) return def;
  // Text that does not begin with a number gives 0 here, not def, unlike in
  // GetPrivateProfileDouble.
  return std::strtol(buf, nullptr, 10);
}

double GetPrivateProfileDouble(const char* section, const char* key, double def, const char* file) {
  char buf[40];
  if (GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0) return def;
  double v;
  if (std::sscanf(buf, "%lg", &v) != 1) return def;
  return v;
}

int WritePrivateProfileLong(const char* section, const char* key, long value, const char* file) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return WritePrivateProfileString(section, key, buf, file);
}

int WritePrivateProfileDouble(const char* section, const char* key, double value,
                              const char* file) {
  char buf[64];
  // %lg keeps six significant digits: 3.14159265 is stored as 3.14159.
  std::snprintf(buf, sizeof buf, "%lg", value);
  return WritePrivateProfileString(section, key, buf, file);
}

}  // extern "C"
