/*
 * Keeps three process-wide lists: the accepted options with their defaults, the options given, and
 * the plain arguments. One parser fills all of them, from table entries joined as "name=default"
 * and from the argument vector. The table has to be installed before the arguments are parsed,
 * because each given option is looked up there for its type and for permission to carry a list.
 * Queries search the given options first and then the table. The lists hold their own copies of
 * the texts.
 */
#include "base/params.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/str.h"

namespace {
// Copies src into buf of size (>= 1), cutting it; true when it fitted.
bool CopyCut(char* buf, int size, const std::string& src) {
  const size_t n = src.size() < size_t(size - 1) ? src.size() : size_t(size - 1);
  std::memcpy(buf, src.data(), n);
  buf[n] = '\0';
  return n == src.size();
}

std::string ProgramName() { return program_invocation_short_name; }
}  // namespace

namespace {

constexpr size_t kWork = 500;  // work buffer of one text, terminator included

struct Option {
  std::string name;
  unsigned flags = 0;
  std::vector<std::string> values;
};

// g_report is set by ParaSetArgcArgv and cleared by ParaInstallParaTable, so a refused table entry
// is not printed.
std::vector<Option> g_table, g_given, g_args;
bool g_report = false;

// The first match wins, so of two table entries with one name the earlier counts. The pointer
// leads into the vector and does not outlive a push_back or clear on it.
Option* FindIn(std::vector<Option>& list, const std::string& name) {
  for (Option& o : list)
    if (strcasecmp(o.name.c_str(), name.c_str()) == 0) return &o;
  return nullptr;
}

// Lookup by a caller's name: a leading "-" or "/" is skipped; given first.
Option* Lookup(const char* name) {
  // A given option hides the table entry completely, default included: with "level" defaulting to
  // 3, a bare -level has no value and reads as 0.
  if (!name) return nullptr;
  if (*name == '-' || *name == '/') ++name;
  if (Option* o = FindIn(g_given, name)) return o;
  return FindIn(g_table, name);
}

// Every refusal gives the same result code; the message number shows only in the printed text.
int Refuse(int code, const std::string& text) {
  if (g_report) Para_PrintErrMsg(code, text.c_str(), nullptr);
  return BsxReturn(PARAM_E_SYNTAX);
}

// One value at p: a quoted text or the characters up to "," or ")".
// Returns false when it is longer than the work buffer allows.
bool ReadValue(const char*& p, std::string* out) {
  out->clear();
  if (*p == '"') {
    ++p;
    while (*p) {
      if (*p == '"') {
        // A doubled quote yields one quote character, so "a""b" is read as a"b; a single one ends
        // the value and is skipped.
        if (p[1] != '"') {
          ++p;
          break;
        }
        ++p;
      }
      *out += *p++;
    }
  } else {
    while (*p && *p != ',' && *p != ')') *out += *p++;
  }
  return out->size() < kWork;
}

// Parses one option text in table mode (tableFlags = the entry's flags) or
// command-line mode.
int Parse(const char* text, bool tableMode, unsigned tableFlags) {
  // Table names need no leading sign, so only command-line texts can become plain arguments. An
  // empty argument also lands here.
  if (!tableMode && *text != '-' && *text != '/') {
    Option arg;
    arg.name = text;
    arg.flags = PARA_ARGUMENT;
    g_args.push_back(arg);
    return BsxReturn(BSX_NORMAL);
  }
  const std::string original = text;
  if (*text == '-' || *text == '/') ++text;
  bool negated = false;
  // The prefix is removed in table mode too: an entry "nolog" installs the option "log" as
  // negated, so a switch reads 0 by default. Callers ask for "log", since Lookup does not strip
  // "no".
  if (strncasecmp(text, "no", 2) == 0) {
    negated = true;
    text += 2;
  }
  std::string work(text);
  if (work.size() > kWork - 1) work.resize(kWork - 1);
  // work is a prefix of text, so the offset found here is valid in both.
  const size_t eq = work.find('=');
  Option opt;
  opt.name = work.substr(0, eq);
  unsigned allowed = tableFlags;
  if (!tableMode) {
    if (FindIn(g_given, opt.name)) return Refuse(7, original);
    const Option* t = FindIn(g_table, opt.name);
    if (!t) return Refuse(1, original);
    allowed = t->flags;
  }
  // Only the type bits are taken over from the table. PARA_LIST on a given option therefore says
  // that a list was written, not merely that one is allowed.
  opt.flags = allowed & PARA_TYPE_MASK;
  if (tableMode) opt.flags = tableFlags | PARA_FROM_TABLE;
  if (negated) opt.flags |= PARA_NEGATED;
  if (eq != std::string::npos) {
    if (negated) return Refuse(5, original);
    // The value part comes from the full text, not the cut work buffer.
    const char* p = text + eq + 1;
    std::string v;
    if (*p == '(') {
      // A list as table default is accepted without PARA_LIST in the entry and sets the flag
      // itself, which then allows lists on the command line.
      if (!tableMode && !(allowed & PARA_LIST)) return Refuse(6, original);
      opt.flags |= PARA_LIST;
      ++p;
      // "()" leaves the list empty, and "(,a)" stores an empty value followed by "a".
      while (*p && *p != ')') {
        if (!ReadValue(p, &v)) return Refuse(3, original);
        opt.values.push_back(v);
        if (*p == ',') ++p;
      }
    } else {
      if (!ReadValue(p, &v)) return Refuse(3, original);
      opt.flags |= PARA_SINGLE;
      opt.values.push_back(v);
    }
  }
  (tableMode ? g_table : g_given).push_back(opt);
  return BsxReturn(BSX_NORMAL);
}

}  // namespace

extern "C" {

int ParaInstallParaTable(const ParaTableEntry* entries, int count, const void* reserved1,
                         const void* reserved2) {
  if (reserved1 || reserved2) {
    DbgPrintMessage(0, "reserved pointer must be NULL\nFile %s, Line %d.", __FILE__, __LINE__);
    return BsxReturn(BSX_E_DBG);
  }
  g_report = false;
  // Entries are added to those already installed; ParaFreeParaTable empties the table. On a
  // refusal the entries before it stay.
  for (int i = 0; entries && i < count; ++i) {
    if (!entries[i].name) continue;
    std::string text = entries[i].name;
    if (entries[i].defaultValue) text += std::string("=") + entries[i].defaultValue;
    if (Parse(text.c_str(), true, entries[i].flags) != 0) return -1;
  }
  return BsxReturn(BSX_NORMAL);
}

int ParaSetArgcArgv(int argc, const char* const* argv, int report) {
  g_report = report != 0;
  // argv[0] is skipped. Options of an earlier call still count as duplicates until
  // ParaFreeArgcArgv is called.
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) break;
    if (Parse(argv[i], false, 0) != 0) return -1;
  }
  return BsxReturn(BSX_NORMAL);
}

int ParaGetOption(const char* name, int pos, int* value, char* buf, int size) {
  // Both outputs are preset, so an unknown option leaves 0 and an empty text.
  if (value) *value = 0;
  if (buf && size > 0) *buf = '\0';
  const Option* o = Lookup(name);
  if (!o) return BsxReturn(PARAM_E_UNKNOWN);
  std::string v;
  if (!o->values.empty()) {
    // A negative position means the first value; with (a,b), position 5 gives b.
    const size_t i = pos < 0 ? 0 : size_t(pos);
    v = o->values[i < o->values.size() ? i : o->values.size() - 1];
  }
  const unsigned type = o->flags & PARA_TYPE_MASK;
  if (value) {
    if (type == PARA_SWITCH || type == PARA_SWITCH2) {
      *value = (o->flags & PARA_NEGATED) ? 0 : 1;
    } else if (type == PARA_INTEGER && !v.empty()) {
      std::int32_t n = 0;  // 0 for a value that is not a number
      StrToLong(v.c_str(), &n);
      *value = n;
    }
  }
  if (buf && size > 0 && !CopyCut(buf, size, v)) return BsxReturn(PARAM_W_TRUNCATED);
  return BsxReturn(BSX_NORMAL);
}

int ParaGetOptionAttr(const char* name, unsigned* flags, int* count) {
  const Option* o = Lookup(name);
  if (flags) *flags = o ? o->flags : 0;
  if (count) *count = o ? int(o->values.size()) : 0;
  return BsxReturn(o ? BSX_NORMAL : PARAM_E_UNKNOWN);
}

int ParaGetArgCount() {
  SetBSXresult(BSX_NORMAL);
  return int(g_args.size());
}

int ParaGetArg(int pos, char* buf, int size) {
  if (pos < 0 || size_t(pos) >= g_args.size()) return BsxReturn(PARAM_E_NOARG);
  if (!buf || size < 1) return BsxReturn(PARAM_E_INDEX);
  // A cut argument is reported with the string module's code, not with PARAM_W_TRUNCATED as in
  // ParaGetOption.
  return BsxReturn(CopyCut(buf, size, g_args[size_t(pos)].name) ? BSX_NORMAL : STR_W_TRUNCATED);
}

void ParaFreeArgcArgv() {
  g_given.clear();
  g_args.clear();
  SetBSXresult(BSX_NORMAL);
}

void ParaFreeParaTable() {
  g_table.clear();
  SetBSXresult(BSX_NORMAL);
}

int ParaDumpParams() { return BsxReturn(BSX_NORMAL); }

int ParaParseString() { return BsxReturn(BSX_NOTYET); }

void Para_PrintErrMsg(int code, const char* text, const char* text2) {
  std::string me = ProgramName();
  if (me.size() > 49) me.resize(49);
  // Null texts are replaced because printf must not get a null pointer for %s.
  const char* t = text ? text : "<null>";
  const char* t2 = text2 ? text2 : "<null>";
  std::printf("%s: parameter error.\n    ", me.c_str());
  switch (code) {
    case 1:
      std::printf("unknown option /%s/\n", t);
      break;
    case 2:
      std::printf("invalid syntax /%s/\n", t);
      break;
    case 3:
      std::printf("value is too long /%s/\n", t);
      break;
    case 4:
      std::printf("value is out of range /%s/\n", t);
      break;
    case 5:
      std::printf("negated option cannot have a value /%s/\n", t);
      break;
    case 6:
      std::printf("option must not have a value list\n");
      break;
    case 7:
      std::printf("duplicate option not allowed");
      break;
    default:
      std::printf("Para_PrintErrMsg(%d, %s, %s): unknown message code\n", code, t, t2);
      break;
  }
}

}  // extern "C"
