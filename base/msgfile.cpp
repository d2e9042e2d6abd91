// Message files: settings, facility directory, indexes and lookups.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/cfg3.h"
#include "base/dbg.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/msglist.h"
#include "base/str.h"

namespace {

constexpr std::size_t kNameChars = 32;   // significant characters of a name
constexpr std::size_t kRecordMax = 700;  // bytes of a record string kept
constexpr int kMaxExpansionDepth = 16;
constexpr int kMaxLookups = 256;  // variable look-ups for one expansion

// Compares names as the index trees do: with case, over 32 characters.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return StrCompare(a.c_str(), b.c_str(), kNameChars) < 0;
  }
};

std::string Significant(const char* name) { return std::string(name, strnlen(name, kNameChars)); }

// One open message file, read with bounds checks against its size.
class Reader {
 public:
  explicit Reader(const std::string& name) : file_(std::fopen(name.c_str(), "rb")) {
    if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
      const long n = std::ftell(file_);
      size_ = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }
  }
  ~Reader() {
    if (file_) std::fclose(file_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool ok() const { return file_ != nullptr; }
  std::uint64_t size() const { return size_; }

  bool Bytes(std::uint64_t offset, void* out, std::size_t n) {
    if (!file_ || offset > size_ || n > size_ - offset) return false;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, file_) == n;
  }
  bool U32(std::uint64_t offset, std::uint32_t* v) {
    unsigned char b[4];
    if (!Bytes(offset, b, 4)) return false;
    *v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  // `length` bytes at offset, kept up to `max` bytes and the first zero.
  bool Text(std::uint64_t offset, std::uint32_t length, std::size_t max, std::string* out) {
    if (offset > size_ || length > size_ - offset) return false;
    std::string s(length < max ? length : max, '\0');
    if (!s.empty() && !Bytes(offset, &s[0], s.size())) return false;
    s.resize(strnlen(s.c_str(), s.size()));
    *out = s;
    return true;
  }
  // A length-prefixed string at offset; *next receives the offset behind it.
  bool String(std::uint64_t offset, std::size_t max, std::string* out, std::uint64_t* next) {
    std::uint32_t length = 0;
    if (!U32(offset, &length) || !Text(offset + 4, length, max, out)) return false;
    if (next) *next = offset + 4 + length;
    return true;
  }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

struct FacilityEntry {
  std::uint32_t number = 0;
  std::uint32_t variables = 0;  // offset of the variable index block, 0: none
  std::uint32_t messages = 0;   // offset of the message index block
  std::string description;
  std::string name;
};

// Walks the facility directory; `visit` returns false to stop.
template <class Visit>
bool WalkFacilities(Reader* r, Visit visit) {
  std::uint32_t count = 0, dlen = 0;
  if (!r->U32(8, &count) || !r->U32(16, &dlen) || dlen < 4) return false;
  const std::uint64_t end = 16ull + dlen;
  if (end > r->size()) return false;
  std::uint64_t pos = 20;
  for (std::uint32_t i = 0; i < count && pos < end; ++i) {
    FacilityEntry e;
    std::uint32_t a = 0, b = 0;
    if (!r->U32(pos + 12, &e.number) || !r->U32(pos + 16, &e.variables) ||
        !r->U32(pos + 20, &e.messages) || !r->U32(pos + 24, &a) ||
        !r->Text(pos + 28, a, kRecordMax, &e.description) || !r->U32(pos + 28 + a, &b) ||
        !r->Text(pos + 32 + a, b, kNameChars, &e.name))
      return false;
    pos += 32ull + a + b;
    if (pos > end) return false;
    if (!visit(e)) break;
  }
  return true;
}

bool FindFacility(Reader* r, unsigned number, FacilityEntry* out) {
  bool found = false;
  const bool ok = WalkFacilities(r, [&](const FacilityEntry& e) {
    if (e.number != number) return true;
    *out = e;
    found = true;
    return false;
  });
  return ok && found;
}

// The language names of a file in their order.
bool Languages(Reader* r, std::vector<std::string>* out) {
  std::uint32_t n = 0, dlen = 0, llen = 0;
  if (!r->U32(12, &n) || !r->U32(16, &dlen)) return false;
  const std::uint64_t block = 16ull + dlen;
  if (!r->U32(block, &llen) || llen < 4 || llen > r->size() - block) return false;
  const std::uint64_t end = block + llen;
  std::uint64_t pos = block + 4;
  out->clear();
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string name;
    if (pos >= end || !r->String(pos, kNameChars, &name, &pos) || pos > end) return false;
    out->push_back(name);
  }
  return true;
}

struct MsgFileRecord {
  std::string name;
  unsigned language_index = 0;
};

struct IndexEntry {
  const MsgFileRecord* file;
  std::uint32_t table;  // offset of the language table
};

using Index = std::map<std::string, IndexEntry, NameLess>;

struct Facility {
  std::string name;
  unsigned number = 0;
  std::vector<const MsgFileRecord*> files;
  Index messages;
  Index variables;
  std::map<std::string, std::string, NameLess> runtime;  // values set at run time
  int use_count = -1;                                    // -1: index not loaded
};

struct State {
  bool initialised = false;
  char language[kNameChars] = "";
  std::vector<std::unique_ptr<MsgFileRecord>> files;  // sorted by name
  StringList* file_names = nullptr;                   // the same names
  std::vector<std::unique_ptr<Facility>> facilities;  // sorted by name
  BsxResult saved = BSX_NORMAL;
};

State& S() {
  static State s;
  return s;
}

// Reads one index block into `index`; a name already there is taken over
// (`duplicate` is then the code left).
bool ReadIndex(Reader* r, std::uint32_t offset, const MsgFileRecord* file, Index* index,
               BsxResult duplicate, BsxResult* code) {
  std::uint32_t length = 0;
  if (!r->U32(offset, &length) || length < 4 || length > r->size() - offset) return false;
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
  std::uint64_t pos = offset + 4ull;
  while (pos < end) {
    std::uint32_t table = 0, n = 0;
    std::string name;
    if (!r->U32(pos + 8, &table) || !r->U32(pos + 12, &n) ||
        !r->Text(pos + 16, n, kNameChars, &name))
      return false;
    pos += 16ull + n;
    if (pos > end) return false;
    auto it = index->find(name);
    if (it != index->end()) {
      it->second = IndexEntry{file, table};
      *code = duplicate;
    } else {
      index->emplace(name, IndexEntry{file, table});
    }
  }
  return true;
}

BsxResult LoadFacility(Facility* f) {
  f->messages.clear();
  f->variables.clear();
  BsxResult code = BSX_NORMAL;
  for (const MsgFileRecord* file : f->files) {
    Reader r(file->name);
    FacilityEntry e;
    if (!r.ok() || !FindFacility(&r, f->number, &e)) return FILE_E_READ;
    if (e.variables != 0 && !ReadIndex(&r, e.variables, file, &f->variables, MSG_W_DUPVAR, &code))
      return FILE_E_READ;
    if (!ReadIndex(&r, e.messages, file, &f->messages, MSG_W_DUPMSG, &code)) return FILE_E_READ;
  }
  f->use_count = 0;
  return code;
}

BsxResult SetMsgFiles() {
  State& s = S();
  if (MsgSetMsgFiles(&s.file_names) != 0) return GetBSXresult();
  for (const StringList* n = s.file_names; n; n = n->next) {
    auto rec = std::make_unique<MsgFileRecord>();
    rec->name = n->name;
    s.files.push_back(std::move(rec));
  }
  return BSX_NORMAL;
}

Facility* FacilityByName(const std::string& name) {
  for (auto& f : S().facilities)
    if (f->name == name) return f.get();
  return nullptr;
}

Facility* FacilityByNumber(unsigned number) {
  for (auto& f : S().facilities)
    if (f->number == number) return f.get();
  return nullptr;
}

bool EnumFacNames(const MsgFileRecord* file) {
  Reader r(file->name);
  if (!r.ok()) return false;
  State& s = S();
  return WalkFacilities(&r, [&](const FacilityEntry& e) {
    Facility* f = FacilityByName(e.name);
    if (!f) {
      auto nf = std::make_unique<Facility>();
      nf->name = e.name;
      nf->number = e.number;
      f = nf.get();
      auto at = s.facilities.begin();
      while (at != s.facilities.end() && StrCompare((*at)->name.c_str(), e.name.c_str(), 0) < 0)
        ++at;
      s.facilities.insert(at, std::move(nf));
    }
    f->files.push_back(file);
    return true;
  });
}

// Stores each file's position of the default language (0 when it lacks it).
BsxResult SetDefLangPos() {
  State& s = S();
  BsxResult code = BSX_NORMAL;
  for (auto& file : s.files) {
    Reader r(file->name);
    std::vector<std::string> languages;
    if (!r.ok() || !Languages(&r, &languages)) return FILE_E_READ;
    if (!s.language[0] && !languages.empty()) {
      std::strncpy(s.language, languages[0].c_str(), kNameChars - 1);
    }
    file->language_index = 0;
    bool found = false;
    for (std::size_t i = 0; i < languages.size() && !found; ++i) {
      if (StrCompareI(languages[i].c_str(), s.language, kNameChars) == 0) {
        file->language_index = static_cast<unsigned>(i);
        found = true;
      }
    }
    if (!found) code = MSG_W_NODEFLANG;
  }
  return code;
}

void Clear() {
  State& s = S();
  s.facilities.clear();
  s.files.clear();
  StringListFree(&s.file_names);
  s.initialised = false;
}

// Finds a facility and loads its index; the code on failure.
BsxResult Prepare(int number, Facility** out) {
  if (MsgInit() != 0) return GetBSXresult();
  Facility* f = FacilityByNumber(static_cast<unsigned>(number));
  if (!f) return MSG_E_NOFAC;
  if (f->use_count < 0) {
    const BsxResult code = LoadFacility(f);
    if (!BsxIsSuccess(code) && code != MSG_W_DUPMSG && code != MSG_W_DUPVAR) return code;
  }
  ++f->use_count;
  *out = f;
  return BSX_NORMAL;
}

// Offset of the record of an index entry in the file's language; 0 when
// absent.
bool RecordOffset(Reader* r, const IndexEntry& e, std::uint32_t* offset) {
  return r->U32(static_cast<std::uint64_t>(e.table) + 4ull * e.file->language_index, offset);
}

// Copies `value` into the caller's buffer; MSG_W_TRUNCATED when cut.
BsxResult Put(const std::string& value, char* buffer, int* size) {
  if (!buffer || !size || *size < 1) return MSG_E_BADARG;
  std::size_t n = value.size();
  BsxResult code = BSX_NORMAL;
  if (n >= static_cast<std::size_t>(*size)) {
    n = static_cast<std::size_t>(*size) - 1;
    code = MSG_W_TRUNCATED;
  }
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  *size = static_cast<int>(n);
  return code;
}

BsxResult Expand(int facility, const std::string& expression, int depth, int* budget,
                 std::string* out);

// The expanded value of a variable.  Values that refer to each other, or
// expand into too many look-ups, end with MSG_E_NOVAR.
BsxResult VariableValue(int facility, const std::string& name, int depth, int* budget,
                        std::string* out) {
  if (depth > kMaxExpansionDepth || --*budget < 0) return MSG_E_NOVAR;
  Facility* f = nullptr;
  const BsxResult prepared = Prepare(facility, &f);
  if (prepared != BSX_NORMAL) return prepared;
  const std::string key = Significant(name.c_str());
  auto rt = f->runtime.find(key);
  if (rt != f->runtime.end()) return Expand(facility, rt->second, depth + 1, budget, out);
  auto it = f->variables.find(key);
  if (it == f->variables.end()) return MSG_E_NOVAR;
  Reader r(it->second.file->name);
  std::uint32_t offset = 0;
  if (!r.ok() || !RecordOffset(&r, it->second, &offset)) return FILE_E_READ;
  if (offset == 0) return MSG_E_NOVAR;
  std::string value;
  if (!r.String(offset, kRecordMax, &value, nullptr)) return FILE_E_READ;
  return Expand(facility, value, depth + 1, budget, out);
}

// Evaluates an expression: quoted strings and variable names joined by
// white space or "+".  Other characters are skipped.
BsxResult Expand(int facility, const std::string& e, int depth, int* budget, std::string* out) {
  out->clear();
  std::size_t i = 0;
  while (i < e.size()) {
    const char c = e[i];
    if (c == '"') {
      ++i;
      while (i < e.size()) {
        if (e[i] == '"') {
          if (i + 1 < e.size() && e[i + 1] == '"') {
            *out += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (e[i] == '%' && i + 1 < e.size() && e[i + 1] == '%') {
          *out += '%';
          i += 2;
          continue;
        }
        *out += e[i++];
      }
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      const std::size_t start = i;
      while (i < e.size() && (std::isalnum(static_cast<unsigned char>(e[i])) || e[i] == '_')) ++i;
      if (i - start > 31) return MSG_E_NOVAR;
      std::string value;
      const BsxResult code =
          VariableValue(facility, e.substr(start, i - start), depth, budget, &value);
      if (code != BSX_NORMAL) return code;
      *out += value;
    } else {
      ++i;  // white space, "+" and anything else
    }
  }
  return BSX_NORMAL;
}

// Expands into the caller's buffer; MSG_W_TRUNCATED when cut.
BsxResult ExpandInto(int facility, const std::string& expression, char* buffer, int* size) {
  std::string value;
  int budget = kMaxLookups;
  const BsxResult code = Expand(facility, expression, 0, &budget, &value);
  if (code != BSX_NORMAL) return code;
  return Put(value, buffer, size);
}

}  // namespace

int MsgInit() {
  State& s = S();
  if (s.initialised) return BsxReturn(BSX_NORMAL);
  Clear();
  if (!s.language[0]) MsgSetDefLanguage(s.language);
  BsxResult code = SetMsgFiles();
  if (code != BSX_NORMAL) {
    Clear();
    return BsxReturn(code);
  }
  for (auto& file : s.files) {
    if (!EnumFacNames(file.get())) {
      DbgPrintMessage(0, "MsgInit(): fatal error: %s '%s' %s.",
                      "could not read facilities from message file", file->name.c_str(),
                      "(corrupted?)");
      Clear();
      return BsxReturn(FILE_E_READ);
    }
  }
  code = SetDefLangPos();
  if (code == MSG_W_NODEFLANG) {
    DbgPrintMessage(10, "MsgInit(): warning: %s, %s, %s.",
                    "default language not in all message files available",
                    "using default language if available", "else first language found");
  } else if (code != BSX_NORMAL) {
    DbgPrintMessage(0, "MsgInit(): fatal error: %s.",
                    "could not set default language in all message files");
    Clear();
    return BsxReturn(code);
  }
  for (auto& f : s.facilities) {
    const BsxResult load = LoadFacility(f.get());
    if (!BsxIsSuccess(load) && load != MSG_W_DUPMSG && load != MSG_W_DUPVAR) {
      DbgPrintMessage(0, "MsgInit(): fatal error: %s %s.",
                      "could not read messages from message files", "(corrupted file?)");
      Clear();
      return BsxReturn(load);
    }
  }
  s.initialised = true;
  return BsxReturn(BSX_NORMAL);
}

int MsgEnd() {
  Clear();
  return BsxReturn(BSX_NORMAL);
}

int MsgGet(int facility, const char* name, char* identification, int* identification_size,
           char* text, int* text_size, char* explanation, int* explanation_size) {
  if (!name || !text || !text_size) return BsxReturn(MSG_E_BADARG);
  Facility* f = nullptr;
  BsxResult code = Prepare(facility, &f);
  if (code != BSX_NORMAL) return BsxReturn(code);
  auto it = f->messages.find(Significant(name));
  if (it == f->messages.end()) return BsxReturn(MSG_E_NOMSG);
  Reader r(it->second.file->name);
  std::uint32_t offset = 0;
  if (!r.ok() || !RecordOffset(&r, it->second, &offset)) return BsxReturn(FILE_E_READ);
  if (offset == 0) return BsxReturn(MSG_E_NOLANGMSG);
  std::string id, body, expl;
  std::uint64_t next = 0;
  if (!r.String(offset, kRecordMax, &id, &next) || !r.String(next, kRecordMax, &body, &next) ||
      !r.String(next, kRecordMax, &expl, nullptr))
    return BsxReturn(FILE_E_READ);
  BsxResult cut = BSX_NORMAL;
  auto field = [&](const std::string& expression, char* buffer, int* size) {
    if (!buffer || !size) return true;
    if (expression.empty()) {
      if (*size > 0) buffer[0] = '\0';
      *size = 0;
      return true;
    }
    const BsxResult c = ExpandInto(facility, expression, buffer, size);
    if (c == MSG_W_TRUNCATED) cut = c;
    if (c != BSX_NORMAL && c != MSG_W_TRUNCATED) {
      code = c;
      return false;
    }
    return true;
  };
  if (!field(body, text, text_size) || !field(id, identification, identification_size) ||
      !field(expl, explanation, explanation_size))
    return BsxReturn(code);
  return BsxReturn(cut);
}

int MsgGetText(int facility, const char* name, char* text, int* size) {
  return MsgGet(facility, name, nullptr, nullptr, text, size, nullptr, nullptr);
}

int MsgGetVariable(int facility, const char* name, char* buffer, int* size) {
  if (!name || !buffer || !size) return BsxReturn(MSG_E_BADARG);
  std::string value;
  int budget = kMaxLookups;
  const BsxResult code = VariableValue(facility, name, 0, &budget, &value);
  if (code != BSX_NORMAL) return BsxReturn(code);
  return BsxReturn(Put(value, buffer, size));
}

int MsgSetVariable(int facility, const char* name, const char* value) {
  if (!name || !value) return BsxReturn(MSG_E_BADARG);
  Facility* f = nullptr;
  const BsxResult code = Prepare(facility, &f);
  if (code != BSX_NORMAL) return BsxReturn(code);
  const std::string key = Significant(name);
  if (f->variables.find(key) == f->variables.end()) return BsxReturn(MSG_E_NOVAR);
  f->runtime[key] = value;
  return BsxReturn(BSX_NORMAL);
}

int MsgGetFacility(int facility, char* description, int* description_size, char* name,
                   int* name_size) {
  if (!name || !name_size) return BsxReturn(MSG_E_BADARG);
  Facility* f = nullptr;
  BsxResult code = Prepare(facility, &f);
  if (code != BSX_NORMAL) return BsxReturn(code);
  Reader r(f->files.front()->name);
  FacilityEntry e;
  if (!r.ok() || !FindFacility(&r, f->number, &e)) return BsxReturn(FILE_E_READ);
  BsxResult cut = BSX_NORMAL;
  if (description && description_size) {
    if (e.description.empty()) {
      if (*description_size > 0) description[0] = '\0';
      *description_size = 0;
    } else {
      code = ExpandInto(facility, e.description, description, description_size);
      if (code == MSG_W_TRUNCATED)
        cut = code;
      else if (code != BSX_NORMAL)
        return BsxReturn(code);
    }
  }
  code = Put(e.name, name, name_size);
  if (code == MSG_W_TRUNCATED) cut = code;
  if (code != BSX_NORMAL && code != MSG_W_TRUNCATED) return BsxReturn(code);
  return BsxReturn(cut);
}

void MsgSaveBSXresult() { S().saved = GetBSXresult(); }
void MsgRestoreBSXresult() { SetBSXresult(S().saved); }
int MsgGetMsgInitialised() { return S().initialised ? 1 : 0; }
char* MsgGetMsgDefaultLanguage() { return S().language; }
StringList* MsgGetMsgFileNameList() { return S().file_names; }
StringList** MsgGetMsgFileNameListPtr() { return &S().file_names; }

int MsgSetDefLanguage(char* language) {
  if (!language) return BsxReturn(MSG_E_BADARG);
  char buffer[kNameChars] = "";
  int r = CFGGetString(1, "intl", "sLanguage", buffer, sizeof buffer);
  if (r != 0 || !buffer[0]) r = CFGGetString(1, "Messages", "Language", buffer, sizeof buffer);
  const BsxResult code = GetBSXresult();
  if (code == BSX_NORMAL || code == CFG_I_TABLEDEF || code == CFG_I_OWNDEF) {
    if (!buffer[0]) {
      DbgPrintMessage(20, "MsgSetDefLanguage(): warning: %s%d%s.",
                      "no language found in config file (CfgId=", 1, ")");
      return BsxReturn(MSG_E_NOLANG);
    }
    std::memcpy(language, buffer, sizeof buffer);
    return BsxReturn(BSX_NORMAL);
  }
  DbgPrintMessage(10, "MsgSetDefLanguage(): internal error: %s%d%s",
                  "can not access configuration file (id=", 1, "). Not initialized?");
  return BsxReturn(MSG_E_NOCFG);
}

int MsgSetMsgFiles(StringList** files) {
  if (!files) return BsxReturn(MSG_E_BADARG);
  int count = 0;
  CFGEntry* list = nullptr;
  if (CFGGetSectionContents(1, "Messages", &count, &list) != 0) {
    DbgPrintMessage(10, "MsgSetMsgFiles(): internal error: can not access %s%d%s",
                    "configuration file (id=", 1, "). Not initialized?");
    return BsxReturn(MSG_E_NOCFG);
  }
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char* key = list[i].key;
    const char* value = list[i].value;
    if (!key || !value || !*value || std::strlen(key) < 4 || StrCompareI(key, "File", 4) != 0)
      continue;
    bool digits = true;
    for (const char* p = key + 4; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
    if (!digits) continue;
    FlnComponents c;
    if (!FlnIsFilename(value) || FlnSplit(value, &c) != 0) {
      DbgPrintMessage(10, "MsgSetMsgFiles(): warning: message file '%s' %s.", value,
                      "has wrong syntax (file ignored)");
      continue;
    }
    // A file whose name and extension equal those of a listed one is skipped.
    const std::string last = std::string(c.fnc_name) + c.fnc_ext;
    bool listed = false;
    for (const std::string& n : names) {
      FlnComponents o;
      FlnSplit(n.c_str(), &o);
      listed = listed || last == std::string(o.fnc_name) + o.fnc_ext;
    }
    if (listed) continue;
    if (!FileExists(value)) {
      DbgPrintMessage(10, "MsgSetMsgFiles(): warning: message file '%s' %s.", value,
                      "does not exist (file ignored)");
      continue;
    }
    names.emplace_back(value);
  }
  CFGFreeCfgEntryList(&list, count);
  for (const std::string& n : names) {
    if (StringListAddItem(files, n.c_str()) != 0 && GetBSXresult() == MSG_E_NOMEM) {
      DbgPrintMessage(0, "MsgSetMsgFiles(): fatal error: out of memory!");
      return BsxReturn(MSG_E_NOMEM);
    }
  }
  if (!*files) {
    DbgPrintMessage(0, "MsgSetMsgFiles(): fatal error: no message files!");
    return BsxReturn(MSG_E_NOCFG);
  }
  return BsxReturn(BSX_NORMAL);
}
