#include "base/cfg3.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/memory.h"
#include "base/profile_detail.h"
#include "base/str.h"

// Lists handed to callers are tracked allocations.
namespace {
void* ListAlloc(size_t n) { return MemAlloc0F2(n, __FILE__, __LINE__); }
char* StrDup(const std::string& s) { return StrNewF2(s.c_str(), __FILE__, __LINE__); }
template <typename T>
void Release(T* p) {
  MemFreeF2(&p, __FILE__, __LINE__);
}
}  // namespace

namespace {

constexpr int kMaxConfigs = 10;
constexpr int kMaxId = 32000;
constexpr size_t kMaxSection = 79;

struct Config {
  bool used = false;
  int id = 0;
  std::vector<std::string> files;  // the first one is written
  std::string joined;              // the list as bound, for reports
  const CFGDefaultEntry* table = nullptr;
};

Config g_configs[kMaxConfigs];

Config* Find(int id) {
  for (Config& c : g_configs)
    if (c.used && c.id == id) return &c;
  return nullptr;
}

// "Main" and "[Main]" alike; the name ends before the first "]".
std::string SectionName(const char* s) {
  if (*s == '[') ++s;
  std::string name(s, std::strcspn(s, "]"));
  if (name.size() > kMaxSection) name.resize(kMaxSection);
  return name;
}

// Walks the default table: calls f(key, value) for each pair of the section.
template <typename F>
void ForTableSection(const CFGDefaultEntry* table, const std::string& section, F f) {
  if (!table) return;
  bool in = false;
  for (const CFGDefaultEntry* e = table; e->name; ++e) {
    if (e->name[0] == '[') {
      in = strcasecmp(SectionName(e->name).c_str(), section.c_str()) == 0;
    } else if (in) {
      f(e->name, e->value ? e->value : "");
    }
  }
}

// The value from the files, the table or the own default, and its code.
BsxResult Value(const Config& c, const std::string& section, const char* key,
                const char* ownDefault, std::string* out) {
  for (const std::string& f : c.files)
    if (korvel_ini::Lookup(f.c_str(), section.c_str(), key, out)) return BSX_NORMAL;
  bool found = false;
  ForTableSection(c.table, section, [&](const char* k, const char* v) {
    if (!found && strcasecmp(k, key) == 0) {
      *out = v;
      found = true;
    }
  });
  if (found) return CFG_I_TABLEDEF;
  *out = ownDefault;
  return CFG_I_OWNDEF;
}

bool Empty(const char* s) { return !s || !*s; }

// Shared start of the getters: argument checks and the lookup.
int Get(int id, const char* section, const char* key, const char* ownDefault, std::string* out) {
  if (Empty(section) || Empty(key)) return BsxReturn(CFG_E_BADARG);
  const Config* c = Find(id);
  if (!c) return BsxReturn(CFG_E_NOTBOUND);
  return BsxReturn(Value(*c, SectionName(section), key, ownDefault, out));
}

// Typed getters read the value into 100 characters.
int GetTyped(int id, const char* section, const char* key, const char* ownDefault,
             std::string* out) {
  const int r = Get(id, section, key, ownDefault, out);
  if (out->size() > 99) out->resize(99);
  return r;
}

void FreeList(CFGEntry* list, size_t n) {
  if (!list) return;
  for (size_t i = 0; i < n; ++i) {
    Release(list[i].key);
    Release(list[i].value);
  }
  Release(list);
}

// Builds a (key, value) list; values may be absent (null).  Null without memory.
CFGEntry* MakeList(const std::vector<std::string>& keys, const std::vector<std::string>* values) {
  auto* list = static_cast<CFGEntry*>(ListAlloc((keys.size() + 1) * sizeof(CFGEntry)));
  if (!list) return nullptr;
  for (size_t i = 0; i < keys.size(); ++i) {
    list[i].key = StrDup(keys[i]);
    list[i].value = values ? StrDup((*values)[i]) : nullptr;
    if (!list[i].key || (values && !list[i].value)) {
      FreeList(list, i + 1);
      return nullptr;
    }
  }
  return list;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool WindowPosValid(int x, int y, int w, int h, int state) {
  return InRange(x, -100, 10000) && InRange(y, -100, 10000) && InRange(w, 0, 10000) &&
         InRange(h, 0, 10000) && InRange(state, 0, 3);
}

}  // namespace

extern "C" {

int CFGDefineFile(int id, const char* files) {
  if (id < 1 || id > kMaxId || !files) return BsxReturn(CFG_E_BADARG);
  if (const Config* bound = Find(id)) {
    DbgPrintMessage(15, "CFGDefineFile(%d, %s): id already bound to %s", id, files,
                    bound->joined.c_str());
    return BsxReturn(CFG_E_BOUND);
  }
  Config* slot = nullptr;
  for (Config& c : g_configs)
    if (!c.used && !slot) slot = &c;
  if (!slot) return BsxReturn(CFG_E_NOMEM);
  std::string list;
  for (const char* p = files; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) list += *p;
  DbgPrintMessage(35, "CFGDefineFile(): id %d bound to %s", id, list.c_str());
  *slot = Config();
  slot->used = true;
  slot->id = id;
  slot->joined = list;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t bar = list.find('|', start);
    const std::string name =
        list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!name.empty()) slot->files.push_back(name);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return BsxReturn(BSX_NORMAL);
}

int CFGUndefineFile(int id) {
  Config* c = Find(id);
  if (!c) return BsxReturn(CFG_E_NOTBOUND);
  *c = Config();
  return BsxReturn(BSX_NORMAL);
}

int CFGFlushFile(int id) { return BsxReturn(id > kMaxId ? CFG_E_BADARG : BSX_NORMAL); }

int CFGSetDefaultTable(int id, const CFGDefaultEntry* table) {
  Config* c = Find(id);
  if (!c) return BsxReturn(CFG_E_NOTBOUND);
  c->table = table;
  return BsxReturn(BSX_NORMAL);
}

int CFGGetString(int id, const char* section, const char* key, char* buf, int size) {
  if (size < 2 || !buf) return BsxReturn(CFG_E_BADARG);
  std::string v;
  const int r = Get(id, section, key, "", &v);
  if (r != 0) return r;
  const size_t n = v.size() < size_t(size - 1) ? v.size() : size_t(size - 1);
  std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return 0;
}

int CFGGetInteger(int id, const char* section, const char* key, int* value) {
  if (!value) return BsxReturn(CFG_E_BADARG);
  std::string v;
  const int r = GetTyped(id, section, key, "0", &v);
  if (r == 0) *value = std::atoi(v.c_str());
  return r;
}

int CFGGetLong(int id, const char* section, const char* key, long* value) {
  if (!value) return BsxReturn(CFG_E_BADARG);
  std::string v;
  const int r = GetTyped(id, section, key, "0", &v);
  if (r == 0) *value = std::atol(v.c_str());
  return r;
}

int CFGGetDouble(int id, const char* section, const char* key, double* value) {
  if (!value) return BsxReturn(CFG_E_BADARG);
  std::string v;
  const int r = GetTyped(id, section, key, "0.0", &v);
  if (r == 0 && std::sscanf(v.c_str(), "%lf", value) != 1) *value = 0.0;
  return r;
}

int CFGPutString(int id, const char* section, const char* key, const char* value) {
  if (Empty(section) || (key && !*key)) return BsxReturn(CFG_E_BADARG);
  const Config* c = Find(id);
  if (!c || c->files.empty()) return BsxReturn(CFG_E_NOTBOUND);
  if (!korvel_ini::Write(c->files[0].c_str(), SectionName(section).c_str(), key, value))
    return BsxReturn(CFG_E_WRITE);
  return BsxReturn(BSX_NORMAL);
}

int CFGPutInteger(int id, const char* section, const char* key, int value) {
  char buf[100];
  std::snprintf(buf, sizeof buf, "%d", value);
  return CFGPutString(id, section, key, buf);
}

int CFGPutLong(int id, const char* section, const char* key, long value) {
  char buf[100];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return CFGPutString(id, section, key, buf);
}

int CFGPutDouble(int id, const char* section, const char* key, double value) {
  char buf[100];
  std::snprintf(buf, sizeof buf, "%lf", value);
  return CFGPutString(id, section, key, buf);
}

int CFGGetSectionContents(int id, const char* section, int* count, CFGEntry** list) {
  if (Empty(section) || !count || !list) return BsxReturn(CFG_E_BADARG);
  const Config* c = Find(id);
  if (!c) return BsxReturn(CFG_E_NOTBOUND);
  const std::string name = SectionName(section);
  std::vector<std::string> keys;
  auto addKey = [&keys](const std::string& k) {
    for (const std::string& have : keys)
      if (have == k) return;
    keys.push_back(k);
  };
  for (const std::string& f : c->files)
    for (const std::string& k : korvel_ini::KeyNames(f.c_str(), name.c_str())) addKey(k);
  ForTableSection(c->table, name, [&](const char* k, const char*) { addKey(k); });
  std::vector<std::string> values(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) Value(*c, name, keys[i].c_str(), "", &values[i]);
  CFGEntry* out = MakeList(keys, &values);
  if (!out) return BsxReturn(CFG_E_NOMEM);
  *list = out;
  *count = int(keys.size());
  return BsxReturn(BSX_NORMAL);
}

int CFGFreeCfgEntryList(CFGEntry** list, int count) {
  if (list && *list) {
    // The list ends with a null key; count bounds the walk as well.
    size_t n = 0;
    while ((count < 0 || n < size_t(count)) && (*list)[n].key) ++n;
    FreeList(*list, n);
    *list = nullptr;
  }
  return BsxReturn(BSX_NORMAL);
}

int CFGGetSectionNames(int id, int* count, CFGEntry** list) {
  if (!count || !list) return BsxReturn(CFG_E_BADARG);
  const Config* c = Find(id);
  if (!c) return BsxReturn(CFG_E_NOTBOUND);
  std::vector<std::string> names, lines;
  for (const std::string& f : c->files) {
    if (!korvel_ini::ReadLines(f.c_str(), &lines)) continue;
    for (std::string line : lines) {
      if (line.size() > 499) line.resize(499);
      const size_t close = line.find(']');
      if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
      const std::string n = line.substr(1, close - 1);
      bool seen = false;
      for (const std::string& have : names) seen = seen || have == n;
      if (!seen) names.push_back(n);
    }
  }
  CFGEntry* out = MakeList(names, nullptr);
  if (!out) return BsxReturn(CFG_E_NOMEM);
  *list = out;
  *count = int(names.size());
  return BsxReturn(BSX_NORMAL);
}

int CFGGetWindowPos(int id, const char* section, const char* key, int* x, int* y, int* width,
                    int* height, int* state) {
  if (!x || !y || !width || !height || !state) return BsxReturn(CFG_E_BADARG);
  char buf[100];
  if (CFGGetString(id, section, key, buf, sizeof buf) != 0) return -1;
  int v[5];
  if (std::sscanf(buf, "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5 ||
      !WindowPosValid(v[0], v[1], v[2], v[3], v[4]))
    return BsxReturn(CFG_E_WINPOS);
  *x = v[0];
  *y = v[1];
  *width = v[2];
  *height = v[3];
  *state = v[4];
  return BsxReturn(BSX_NORMAL);
}

int CFGPutWindowPos(int id, const char* section, const char* key, int x, int y, int width,
                    int height, int state) {
  if (!WindowPosValid(x, y, width, height, state)) return BsxReturn(CFG_E_BADARG);
  char buf[100];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d", x, y, width, height, state);
  if (CFGPutString(id, section, key, buf) != 0) return BsxReturn(CFG_E_WRITE);
  return 0;
}

int CFGGetChara(short* value) {
  if (value) *value = 0;
  return BsxReturn(BSX_NORMAL);
}

}  // extern "C"
