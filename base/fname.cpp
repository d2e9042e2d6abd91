#include "base/fname.h"

#include "base/env.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/host.h"
#include "base/memory.h"
#include "base/str.h"
#include "base/timefunc.h"

namespace {

constexpr int kMaxName = 260;     // a split name in standard form
constexpr size_t kMaxPart = 255;  // a stored component
constexpr int kMaxExpansions = 1000;

bool SizeOk(int size) { return size >= 1 && size <= 63000; }

// Copies s into the buffer, cut when needed; true when it fitted.
bool Put(const std::string& s, char* buffer, int size) {
  const size_t n = std::min(s.size(), static_cast<size_t>(size) - 1);
  std::memmove(buffer, s.data(), n);
  buffer[n] = '\0';
  return n == s.size();
}

// The value of an environment variable.  Names are used as written
// (case-sensitive); the variables this platform lacks (TEMP, USERPROFILE,
// HOMEDRIVE, HOMEPATH) fall back as EnvGet does.
bool EnvValue(const std::string& name, std::string* value) {
  if (const char* v = std::getenv(name.c_str())) {
    *value = v;
    return true;
  }
  if (name != "TEMP" && name != "USERPROFILE" && name != "HOMEDRIVE" && name != "HOMEPATH")
    return false;
  char buffer[4096];
  if (EnvGet(name.c_str(), buffer, sizeof buffer) != 0) return false;
  *value = buffer;
  return true;
}

bool CurrentDirectory(std::string* out) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (!getcwd(buffer.data(), buffer.size())) return false;
  *out = buffer.data();
  return true;
}

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The standard form of a name; false for ".." above the root.
bool Standard(const std::string& input, std::string* out) {
  std::string s = Trim(input);
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.empty()) {
    out->clear();
    return true;
  }
  const bool absolute = s[0] == '/';
  std::vector<std::string> levels;
  size_t start = 0;
  bool directory = s.back() == '/';
  bool first = true;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    const std::string level = s.substr(start, end - start);
    const bool last = end == s.size();
    start = end + 1;
    if (level.empty()) continue;
    if (level == ".") {
      if (first && !absolute)
        levels.push_back(".");
      else if (last)
        directory = true;
      first = false;
      continue;
    }
    first = false;
    if (level == "..") {
      if (levels.empty()) {
        if (absolute) return false;
        levels.push_back("..");
      } else if (levels.back() == ".") {
        levels.back() = "..";
      } else if (levels.back() == "..") {
        levels.push_back("..");
      } else {
        levels.pop_back();
        if (last) directory = true;
      }
      continue;
    }
    levels.push_back(level);
  }
  if (levels.empty() && !absolute) {
    *out = "./";  // everything climbed away: the current directory
    return true;
  }
  std::string r = absolute ? "/" : "";
  for (size_t i = 0; i < levels.size(); ++i) r += (i ? "/" : "") + levels[i];
  if (directory && !levels.empty()) r += '/';
  *out = r;
  return true;
}

void Clear(FlnComponents* c) { std::memset(c, 0, sizeof *c); }

void SetPart(char* field, const std::string& s) {
  std::memcpy(field, s.data(), s.size());
  field[s.size()] = '\0';
}

// Splits a name into components; returns the code.
BsxResult Split(const char* name, FlnComponents* c) {
  Clear(c);
  if (!name || !*name) return BSX_NORMAL;
  std::string s;
  if (!Standard(name, &s)) return FNAME_E_SYNTAX;
  if (s.empty() || s.size() > static_cast<size_t>(kMaxName)) return FNAME_E_SYNTAX;
  auto ends_with = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  };
  if (s == "." || s == ".." || ends_with("/.") || ends_with("/..")) s += '/';
  const size_t slash = s.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : s.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? s : s.substr(slash + 1);
  const size_t dot = last.rfind('.');
  const std::string base = dot == std::string::npos ? last : last.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : last.substr(dot);
  if (dir.size() > kMaxPart || base.size() > kMaxPart || ext.size() > kMaxPart)
    return FNAME_E_SYNTAX;
  SetPart(c->fnc_dir, dir);
  SetPart(c->fnc_name, base);
  SetPart(c->fnc_ext, ext);
  return BSX_NORMAL;
}

// Joins components (drives are not written on this platform).
std::string Join(const std::string& dir, const std::string& name, const std::string& ext) {
  std::string r = dir;
  if (!r.empty() && r.back() != '/' && r.back() != '\\') r += '/';
  r += name;
  if (!ext.empty()) {
    if (ext[0] != '.') r += '.';
    r += ext;
  }
  return r;
}

BsxResult Build(const FlnComponents* c, const FlnComponents* d, char* buffer, int size) {
  auto pick = [&](const char* mine, const char* other) {
    return std::string(*mine || !d ? mine : other);
  };
  const std::string joined =
      Join(pick(c->fnc_dir, d ? d->fnc_dir : ""), pick(c->fnc_name, d ? d->fnc_name : ""),
           pick(c->fnc_ext, d ? d->fnc_ext : ""));
  std::string s;
  if (!Standard(joined, &s)) return FNAME_E_SYNTAX;
  return Put(s, buffer, size) ? BSX_NORMAL : FNAME_W_TRUNCATE;
}

// The absolute form of a name (the algorithm of FlnAbsolutePath).
BsxResult Absolute(const std::string& name, std::string* out) {
  FlnComponents c;
  BsxResult code = Split(name.empty() ? "./" : name.c_str(), &c);
  if (!BsxIsSuccess(code)) return code;
  std::string dir = c.fnc_dir;
  if (!dir.empty() && dir[0] == '/') {
    *out = Join(dir, c.fnc_name, c.fnc_ext);
    return BSX_NORMAL;
  }
  std::string cwd;
  if (!CurrentDirectory(&cwd)) return FNAME_E_PATH;
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  if (dir.compare(0, 2, "./") == 0) {
    dir.erase(0, 2);
  } else {
    while (dir.compare(0, 3, "../") == 0) {
      if (cwd == "/") return FNAME_E_SYNTAX;
      dir.erase(0, 3);
      cwd.pop_back();
      cwd.erase(cwd.rfind('/') + 1);
    }
  }
  if (cwd.size() + dir.size() > 259) return FNAME_E_SYNTAX;
  *out = cwd + dir + c.fnc_name + c.fnc_ext;
  return BSX_NORMAL;
}

}  // namespace

int FlnEvaluatePath(char* buffer, int size) {
  if (!buffer || !SizeOk(size)) return BsxReturn(FNAME_E_BADPARAM);
  std::string s(buffer, strnlen(buffer, static_cast<size_t>(size)));
  size_t i = 0;
  int expansions = 0;
  while (i < s.size()) {
    if (s[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '%') {
      s.erase(i, 1);
      ++i;
      continue;
    }
    // A reference: the name runs to the next "%" that is not doubled; a
    // doubled one inside the name stands for "%".
    std::string name;
    size_t j = i + 1;
    bool closed = false;
    while (j < s.size()) {
      if (s[j] == '%') {
        if (j + 1 < s.size() && s[j + 1] == '%') {
          name += '%';
          j += 2;
          continue;
        }
        closed = true;
        break;
      }
      name += s[j++];
    }
    if (!closed) {
      Put(s, buffer, size);
      return BsxReturn(FNAME_E_BADPARAM);
    }
    std::string value;
    if (!EnvValue(name, &value) || value.size() > 259) {
      Put(s, buffer, size);
      return BsxReturn(FNAME_E_BADENV);
    }
    s.replace(i, j + 1 - i, value);
    if (s.size() > static_cast<size_t>(size) - 1 || ++expansions > kMaxExpansions) {
      Put(s, buffer, size);
      return BsxReturn(FNAME_E_INTERNAL);
    }
    // Go on at the first character of the value, so references in it are
    // expanded in turn.
  }
  Put(s, buffer, size);
  return BsxReturn(BSX_NORMAL);
}

// Names are UTF-8 and stay so: the setting KORVEL_USE_CHAR_TO_OEM (convert
// names to the OEM code page) is not read, because a name converted to
// another code page would no longer name the file on disk.
int FlnStandardize(char* buffer, int size) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  std::string s;
  if (!Standard(std::string(buffer, strnlen(buffer, static_cast<size_t>(size))), &s))
    return BsxReturn(FNAME_E_SYNTAX);
  Put(s, buffer, size);
  return BsxReturn(BSX_NORMAL);
}

int FlnSplit(const char* name, FlnComponents* components) {
  if (!components) return BsxReturn(FNAME_E_BADPARAM);
  const BsxResult code = Split(name, components);
  if (!BsxIsSuccess(code)) Clear(components);
  return BsxReturn(code);
}

int FlnBuild(const FlnComponents* components, const FlnComponents* defaults, char* buffer,
             int size) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  if (!components) return BsxReturn(FNAME_E_BADPARAM);
  return BsxReturn(Build(components, defaults, buffer, size));
}

int FlnReplace(char* buffer, int size, const char* /*node*/, const char* drive,
               const char* directory, const char* name, const char* extension) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  FlnComponents c;
  BsxResult code = Split(buffer, &c);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  if ((drive && std::strlen(drive) > 3) || (directory && std::strlen(directory) > 256) ||
      (name && std::strlen(name) > 256) || (extension && std::strlen(extension) > 256))
    return BsxReturn(FNAME_E_SYNTAX);
  if (directory) SetPart(c.fnc_dir, directory);
  if (name) SetPart(c.fnc_name, name);
  if (extension) SetPart(c.fnc_ext, extension);
  return BsxReturn(Build(&c, nullptr, buffer, size));
}

int FlnDirAppend(char* buffer, int size, const char* subdirectory) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  if (!*buffer && !Put("./", buffer, size)) return BsxReturn(FNAME_W_TRUNCATE);
  FlnComponents sub;
  BsxResult code = Split(subdirectory ? subdirectory : "", &sub);
  if (!BsxIsSuccess(code) || sub.fnc_dir[0]) return BsxReturn(FNAME_E_SYNTAX);
  FlnComponents c;
  code = Split(buffer, &c);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  const std::string level = std::string(sub.fnc_name) + sub.fnc_ext;
  if (std::strlen(c.fnc_dir) + level.size() + 1 > 256) return BsxReturn(FNAME_E_SYNTAX);
  std::string dir = c.fnc_dir;
  if (!level.empty()) dir += level + "/";
  SetPart(c.fnc_dir, dir);
  return BsxReturn(Build(&c, nullptr, buffer, size));
}

int FlnDirTruncate(char* buffer, int size) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  FlnComponents c;
  BsxResult code = Split(buffer, &c);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  std::string dir = c.fnc_dir;
  if (dir.empty() || dir == "./") {
    dir = "../";
  } else if (dir == "/") {
    return BsxReturn(FNAME_E_SYNTAX);
  } else if (dir.size() >= 3 && dir.compare(dir.size() - 3, 3, "../") == 0) {
    if (dir.size() + 3 > 256) return BsxReturn(FNAME_E_SYNTAX);
    dir += "../";
  } else {
    dir.pop_back();
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "./" : dir.substr(0, slash + 1);
  }
  SetPart(c.fnc_dir, dir);
  return BsxReturn(Build(&c, nullptr, buffer, size));
}

int FlnAbsolutePath(char* buffer, int size) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  std::string out;
  const BsxResult code = Absolute(buffer, &out);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  return BsxReturn(Put(out, buffer, size) ? BSX_NORMAL : FNAME_W_TRUNCATE);
}

int FlnPathAppend(char* buffer, int size, const char* relative_path) {
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  if (!*buffer) {
    std::string cwd;
    if (!CurrentDirectory(&cwd)) return BsxReturn(FNAME_E_PATH);
    if (!Put(cwd + "/", buffer, size)) return BsxReturn(FNAME_W_TRUNCATE);
  }
  FlnComponents c;
  BsxResult code = Split(buffer, &c);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  if (relative_path && *relative_path) {
    FlnComponents r;
    code = Split(relative_path, &r);
    if (!BsxIsSuccess(code)) return BsxReturn(code);
    if (r.fnc_dir[0]) {
      std::string dir = std::string(c.fnc_dir) + r.fnc_dir;
      if (dir.size() > 256) {
        dir.resize(256);
        code = FNAME_W_TRUNCATE;
      }
      SetPart(c.fnc_dir, dir);
    }
  }
  const BsxResult built = Build(&c, nullptr, buffer, size);
  return BsxReturn(built == BSX_NORMAL ? code : built);
}

int FlnDirToFile(const char* directory_name, FlnComponents* components) {
  if (!components) return BsxReturn(FNAME_E_BADPARAM);
  BsxResult code = Split(directory_name, components);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  BsxResult success = BSX_NORMAL;
  if (components->fnc_dir[0] != '/') {
    std::string absolute;
    code = Absolute(directory_name, &absolute);
    if (!BsxIsSuccess(code)) {
      Clear(components);
      return BsxReturn(code);
    }
    code = Split(absolute.c_str(), components);
    if (!BsxIsSuccess(code)) return BsxReturn(code);
    success = FNAME_I_ABSOLUTE;
  }
  std::string dir = components->fnc_dir;
  if (dir == "/") {
    components->fnc_name[0] = components->fnc_ext[0] = '\0';
    return BsxReturn(FNAME_E_TOPLEVEL);
  }
  dir.pop_back();
  const size_t slash = dir.rfind('/');
  const std::string level = dir.substr(slash + 1);
  size_t dot = level.rfind('.');
  if (dot == 0) dot = std::string::npos;
  SetPart(components->fnc_dir, dir.substr(0, slash + 1));
  SetPart(components->fnc_name, dot == std::string::npos ? level : level.substr(0, dot));
  SetPart(components->fnc_ext, dot == std::string::npos ? "" : level.substr(dot));
  return BsxReturn(success);
}

int FlnFileToDir(const char* in_file, const FlnComponents* in_components, char* out_file, int size,
                 FlnComponents* out_components) {
  if (in_file && in_components) {
    DbgPrintMessage(2,
                    "FlnFileToDir(): only one pointer of in_file and in_comps may be different "
                    "from NULL.");
    return BsxReturn(BSX_E_DBG);
  }
  if (out_file && out_components) {
    DbgPrintMessage(2,
                    "FlnFileToDir(): only one pointer of out_file and out_comps may be different "
                    "from NULL.");
    return BsxReturn(BSX_E_DBG);
  }
  if (!out_components && (!out_file || !SizeOk(size))) return BsxReturn(BSX_E_DBG);
  auto fail = [] {
    DbgPrintMessage(2, "FlnFileToDir(): the input is no valid filename.");
    return BsxReturn(FNAME_E_SYNTAX);
  };
  FlnComponents in;
  if (in_components) {
    in = *in_components;
  } else if (!BsxIsSuccess(Split(in_file ? in_file : "", &in))) {
    return fail();
  }
  const std::string level = std::string(in.fnc_name) + in.fnc_ext;
  if (level.size() > 259) return fail();
  FlnComponents parent = in;
  parent.fnc_name[0] = parent.fnc_ext[0] = parent.fnc_version[0] = '\0';
  std::vector<char> work(static_cast<size_t>(out_file ? size : 261));
  char* target = out_file ? out_file : work.data();
  const int target_size = out_file ? size : 261;
  if (Build(&parent, nullptr, target, target_size) != BSX_NORMAL) return fail();
  if (!*target && !Put("./", target, target_size)) return fail();
  if (FlnDirAppend(target, target_size, level.c_str()) != 0) return fail();
  if (out_components && !BsxIsSuccess(Split(target, out_components))) return fail();
  return BsxReturn(BSX_NORMAL);
}

int FlnIsFilename(const char* name) {
  FlnComponents c;
  const bool ok = name && *name && BsxIsSuccess(Split(name, &c));
  SetBSXresult(BSX_NORMAL);
  return ok ? 1 : 0;
}

int FlnResolveLinks(const char* input, char* output, int size) {
  if (!input || !output || !SizeOk(size)) return BsxReturn(FNAME_E_PATH);
  std::string absolute;
  if (!BsxIsSuccess(Absolute(input, &absolute))) return BsxReturn(FNAME_E_PATH);
  std::vector<char> resolved(PATH_MAX + 1);
  if (realpath(absolute.c_str(), resolved.data())) {
    std::string r = resolved.data();
    if (!absolute.empty() && absolute.back() == '/' && r.back() != '/') r += '/';
    absolute = r;
  }
  if (!Put(absolute, output, size)) return BsxReturn(FNAME_E_PATH);
  return BsxReturn(BSX_NORMAL);
}

int FlnDifferent(const char* name1, const char* name2) {
  char a[kMaxName + 1], b[kMaxName + 1];
  if (!name1 || !name2 || std::strlen(name1) > kMaxName || std::strlen(name2) > kMaxName) {
    SetBSXresult(FNAME_E_PATH);
    return -1;
  }
  if (FlnResolveLinks(name1, a, sizeof a) != 0 || FlnResolveLinks(name2, b, sizeof b) != 0)
    return -1;
  SetBSXresult(BSX_NORMAL);
  return std::strcmp(a, b) != 0 ? 1 : 0;
}

int FlnTmpName(char* buffer, int size) {
  static unsigned int counter = 0;
  if (!buffer || !SizeOk(size)) return BsxReturn(BSX_E_DBG);
  buffer[0] = '\0';
  char dir[kMaxName];
  if (BaseGetTmpDir(dir, sizeof dir) != 0) return -1;
  const std::string prefix = std::string(dir) + "TW";
  unsigned int number = static_cast<unsigned int>(TimeNow());
  if (number <= counter) number = counter + 1;
  std::string name;
  for (int attempt = 0;; ++attempt, ++number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", number);
    name = prefix + digits + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      break;
    }
    if (errno != EEXIST || attempt > 100000) return BsxReturn(FNAME_E_PATH);
  }
  counter = number;
  return BsxReturn(Put(name, buffer, size) ? BSX_NORMAL : FNAME_W_TRUNCATE);
}

char* getRelativeFilename(const char* file, const char* base) {
  if (!file || !base) return nullptr;
  if (!*file || !*base) return StrNewF2("", __FILE__, __LINE__);
  // The split form drops white space around a name; such a name is kept
  // whole, as is one that does not split.
  if (Trim(file) != file) return StrNewF2(file, __FILE__, __LINE__);
  FlnComponents f, b;
  if (!BsxIsSuccess(Split(file, &f)) || !BsxIsSuccess(Split(base, &b)))
    return StrNewF2(file, __FILE__, __LINE__);
  auto levels = [](const char* dir) {
    std::vector<std::string> out;
    std::string d = dir;
    if (!d.empty() && d[0] == '/') d.erase(0, 1);
    size_t start = 0;
    while (start < d.size()) {
      size_t end = d.find('/', start);
      if (end == std::string::npos) end = d.size();
      out.push_back(d.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  const std::vector<std::string> fl = levels(f.fnc_dir), bl = levels(b.fnc_dir);
  size_t common = 0;
  while (common < fl.size() && common < bl.size() && fl[common] == bl[common]) ++common;
  std::string r;
  for (size_t i = common; i < bl.size(); ++i) r += "../";
  for (size_t i = common; i < fl.size(); ++i) r += fl[i] + "/";
  r += std::string(f.fnc_name) + f.fnc_ext;
  // The base's own directory: "./", never an empty name.
  if (r.empty()) r = "./";
  return StrNewF2(r.c_str(), __FILE__, __LINE__);
}

char* getAbsoluteFilename(const char* base, const char* relative) {
  if (!base || !relative) return nullptr;
  if (!*base || !*relative) return StrNewF2("", __FILE__, __LINE__);
  // An absolute name stays as it is, also one too long to split.
  FlnComponents r;
  if (relative[0] == '/' || relative[0] == '\\' ||
      (BsxIsSuccess(Split(relative, &r)) && r.fnc_dir[0] == '/'))
    return StrNewF2(relative, __FILE__, __LINE__);
  FlnComponents b;
  Split(base, &b);
  std::string joined = std::string(b.fnc_dir) + relative;
  for (char& c : joined)
    if (c == '\\') c = '/';
  // Rebuild the directory level by level from the root; ".." removes the
  // last level built so far (never above the root).
  size_t slash = joined.rfind('/');
  // A final "." or ".." names a directory: it is resolved as one more level
  // and the result ends in '/'.
  const std::string tail = slash == std::string::npos ? joined : joined.substr(slash + 1);
  if (tail == "." || tail == "..") {
    joined += '/';
    slash = joined.size() - 1;
  }
  const std::string dir = slash == std::string::npos ? "" : joined.substr(0, slash);
  const std::string last = slash == std::string::npos ? joined : joined.substr(slash + 1);
  std::vector<std::string> built;
  size_t start = 0;
  while (start <= dir.size()) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string level = dir.substr(start, end - start);
    start = end + 1;
    if (level.empty() || level == ".") continue;
    if (level == "..") {
      if (!built.empty()) built.pop_back();
      continue;
    }
    built.push_back(level);
  }
  // A relative base gives a relative result.
  std::string out = b.fnc_dir[0] == '/' ? "/" : "";
  for (const std::string& level : built) out += level + "/";
  return StrNewF2((out + last).c_str(), __FILE__, __LINE__);
}

int FtoCdavor(FtoCString* conversion, char** field, int length) {
  if (!conversion || !field || length < 0) return 1;
  char* copy = static_cast<char*>(MemAllocF2(static_cast<size_t>(length) + 1, __FILE__, __LINE__));
  if (!copy) return 1;
  size_t n = 0;
  const char* source = *field;
  while (source && n < static_cast<size_t>(length) && source[n]) {
    copy[n] = source[n];
    ++n;
  }
  copy[n] = '\0';
  while (n > 0 && (copy[n - 1] == ' ' || copy[n - 1] == '\0')) copy[--n] = '\0';
  conversion->string = copy;
  return 0;
}

int FtoCdanach(FtoCString* conversion, char** field, int length) {
  if (!conversion || !conversion->string) return 0;
  const size_t len = std::strlen(conversion->string);
  const size_t n = std::min(len, static_cast<size_t>(std::max(length, 0)));
  if (field && *field) {
    std::memcpy(*field, conversion->string, n);
    std::memset(*field + n, ' ', static_cast<size_t>(std::max(length, 0)) - n);
  }
  MemFreeF2(&conversion->string, __FILE__, __LINE__);
  return len > n ? 1 : 0;
}

int FtoCdanachConst(FtoCString* conversion, char** /*field*/, int /*length*/) {
  if (conversion && conversion->string) MemFreeF2(&conversion->string, __FILE__, __LINE__);
  return 0;
}

int FtoCdavorTS(void* /*destination*/, const void* /*source*/) { return 0; }
int FtoCdanachTS() { return 0; }

int FLOATP_AreExceptionFlagsEnabled() { return 0; }
int FLOATP_GetExceptionFlags() { return 0; }
int FLOATP_GetExceptionState() { return 0; }
void FLOATP_DisableExceptionFlags() {}
void FLOATP_EnableExceptionFlags() {}
void FLOATP_RestoreExceptionFlags() {}
void FLOATP_PrintExceptionFlagsAndState(int /*flags*/, const char* label) {
  std::printf("\n");
  if (label) std::printf("Floating point settings [%s]\n", label);
  std::fflush(stdout);
}
