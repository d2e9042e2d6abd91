// Initialisation of the message lookup: the settings of configuration 1,
// the facility directories, the default language of every file and the
// index trees.
#include <cstring>
#include <string>
#include <vector>

#include "base/cfg3.h"
#include "base/dbg.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/msglist.h"
#include "base/msgtree.h"
#include "base/str.h"

namespace {

// ReadLangDef keeps 31 characters, so a language name and its terminating zero fit exactly; the
// same number bounds the comparison with the default language.
constexpr std::size_t kNameChars = 32;

// Runs before each load and on each failure, so a broken load leaves no half-filled lists behind
// and the next MsgInit starts anew.
void Clear() {
  FacilityListFree(MsgGetMsgFacilityListPtr());
  StringListFree(MsgGetMsgFileNameListPtr());
  MsgSetMsgInitialised(0);
}

// The code is taken as an argument before Clear runs, so nothing that the freeing does to the
// result code can replace the cause of the failure.
int Fail(BsxResult code) {
  Clear();
  return BsxReturn(code);
}

}  // namespace

// The steps build on each other: the file names lead to the facilities, the facilities to the
// language position of each of their files, and only then are the index trees filled.
int MsgInit() {
  if (MsgGetMsgInitialised()) return BsxReturn(BSX_NORMAL);
  Clear();
  char* language = MsgGetMsgDefaultLanguage();
  // The result is ignored on purpose: on failure the buffer stays empty, and SetDefLangPos then
  // fills it with the first language name it reads.
  if (!language[0]) MsgSetDefLanguage(language);
  if (MsgSetMsgFiles(MsgGetMsgFileNameListPtr()) != 0) return Fail(GetBSXresult());
  FacilityList** facilities = MsgGetMsgFacilityListPtr();
  for (const StringList* n = MsgGetMsgFileNameList(); n; n = n->next) {
    int count = 0;
    if (MsgEnumFacNames(n->name, facilities, &count) != 0) {
      const BsxResult code = GetBSXresult();
      DbgPrintMessage(0, "MsgInit(): fatal error: %s '%s' %s.",
                      "could not read facilities from message file", n->name, "(corrupted?)");
      // Apart from lack of memory, every cause, a file that cannot be opened included, is reported
      // to the caller as FILE_E_READ.
      return Fail(code == MSG_E_NOMEM ? code : FILE_E_READ);
    }
  }
  if (SetDefLangPos(*facilities, language) != 0) {
    const BsxResult code = GetBSXresult();
    // The one code that lets the load go on: SetDefLangPos has then visited every file and left
    // index 0 in those without the language.
    if (code != MSG_W_NODEFLANG) {
      DbgPrintMessage(0, "MsgInit(): fatal error: %s.",
                      "could not set default language in all message files");
      return Fail(code);
    }
    DbgPrintMessage(10, "MsgInit(): warning: %s, %s, %s.",
                    "default language not in all message files available",
                    "using default language if available", "else first language found");
  }
  // Indexes are loaded in list order until memory runs out; the rest is
  // loaded on demand.
  bool loading = true;
  for (FacilityList* f = *facilities; f; f = f->next) {
    // The trees are created for every facility, even after loading has stopped, so a later load on
    // demand finds them in place.
    f->variables = MsgCreateIndexTree();
    f->messages = MsgCreateIndexTree();
    f->runtime = MsgCreateRuntimeTree();
    if (!f->variables || !f->messages || !f->runtime) return Fail(MSG_E_NOMEM);
    // A negative count marks a facility whose trees are not loaded; the check after
    // ReadFacilityTrees relies on it.
    f->use_count = -1;
    if (!loading) continue;
    // Success is judged by use_count and the result code, not by the return value: a count still
    // below 0 without MSG_E_NOMEM is fatal.
    ReadFacilityTrees(f);
    const BsxResult code = GetBSXresult();
    if (code == MSG_E_NOMEM) {
      loading = false;
    } else if (f->use_count < 0) {
      DbgPrintMessage(0, "MsgInit(): fatal error: %s %s.",
                      "could not read messages from message files", "(corrupted file?)");
      return Fail(code);
    }
  }
  // Set last, so a load that failed part of the way is never taken for a finished one.
  MsgSetMsgInitialised(1);
  return BsxReturn(BSX_NORMAL);
}

int MsgEnd() {
  Clear();
  return BsxReturn(BSX_NORMAL);
}

// Merges the facilities of one file into the list. A facility found in several files has one entry
// that collects all their names; its number and description come from the file that brought it in
// first.
int MsgEnumFacNames(const char* file, FacilityList** list, int* count) {
  if (!file || !list || !count) return BsxReturn(MSG_E_BADARG);
  std::FILE* f = MsgFileOpen(file, 1);
  if (!f) return -1;
  std::uint32_t n = 0, length = 0;
  BsxResult code = BSX_NORMAL;
  if (ReadFacilityCount(f, &n) != 0 || ReadFacilityBlockLen(f, &length) != 0 ||
      MoveToFirstFacility(f) != 0)
    code = FILE_E_READ;
  // The length counts from offset 16, its own word included: a length of 100 ends the directory at
  // 116, while the entries start at 20. The loop stops at the entry count or at this end,
  // whichever comes first.
  const long end = 16 + static_cast<long>(length);
  for (std::uint32_t i = 0; code == BSX_NORMAL && i < n && std::ftell(f) < end; ++i) {
    MsgFacilityEntry e;
    // An entry that reaches beyond the directory means that the lengths in the file contradict
    // each other.
    if (ReadFacility(f, &e) != 0 || std::ftell(f) > end) {
      code = FILE_E_READ;
      break;
    }
    FacilityList* facility = FacilityListGetItem(*list, e.name, 0);
    if (!facility) {
      if (FacilityListAddItem(list, e.name, static_cast<int>(e.number), e.description) != 0) {
        code = GetBSXresult();
        break;
      }
      // FacilityListAddItem returns only a status, so the new entry is fetched to attach the file
      // to it.
      facility = FacilityListGetItem(*list, e.name, 0);
    }
    // A file that names the same facility twice is no error; it stays listed once.
    if (MsgFileListAddItem(&facility->files, file) != 0 && GetBSXresult() != MSG_W_INLIST) {
      code = GetBSXresult();
      break;
    }
  }
  // The loop leaves by break and not by return, so the file is closed on failure too.
  MsgFileClose(f);
  *count = 0;
  // Counts the whole list, facilities from earlier files included, and does so after a failure as
  // well.
  for (const FacilityList* i = *list; i; i = i->next) ++*count;
  return BsxReturn(code);
}

// Stores for each file the position of the default language among its language names, which is
// also the position in its language tables. With the names "English", "German" and the default
// "german", i is 1 at the match and language_index becomes 1.
int SetDefLangPos(FacilityList* list, char* language) {
  if (!language) return BsxReturn(MSG_E_BADARG);
  BsxResult code = BSX_NORMAL;
  for (FacilityList* facility = list; facility; facility = facility->next) {
    for (MsgFileList* file = facility->files; file; file = file->next) {
      std::FILE* f = MsgFileOpen(file->file, 1);
      if (!f) return -1;
      std::uint32_t n = 0;
      BsxResult read = BSX_NORMAL;
      bool found = false;
      // The fallback: a file without the language keeps 0 and so gives its first one.
      file->language_index = 0;
      if (ReadLanguageCount(f, &n) != 0 || MoveToFirstLangDef(f) != 0) read = FILE_E_READ;
      for (std::uint32_t i = 0; read == BSX_NORMAL && i < n && !found; ++i) {
        char name[kNameChars];
        if (ReadLangDef(f, name, nullptr) != 0) {
          read = FILE_E_READ;
        } else {
          // Without a configured language the first name read becomes the default. It matches at
          // once here and then applies to all later files, so the caller's buffer must hold 32
          // characters.
          if (!language[0]) std::memcpy(language, name, std::strlen(name) + 1);
          if (StrCompareI(name, language, kNameChars) == 0) {
            file->language_index = i;
            found = true;
          }
        }
      }
      MsgFileClose(f);
      if (read != BSX_NORMAL) return BsxReturn(read);
      // Only remembered, not returned, because the remaining files still need their index.
      if (!found) code = MSG_W_NODEFLANG;
    }
  }
  return BsxReturn(code);
}

int MsgSetDefLanguage(char* language) {
  if (!language) return BsxReturn(MSG_E_BADARG);
  char buffer[kNameChars] = "";
  int r = CFGGetString(1, "intl", "sLanguage", buffer, sizeof buffer);
  if (r != 0 || !buffer[0]) r = CFGGetString(1, "Messages", "Language", buffer, sizeof buffer);
  // This is the code of the last CFGGetString call: the second key is asked only when the first
  // failed or gave an empty value.
  const BsxResult code = GetBSXresult();
  if (code == BSX_NORMAL || code == CFG_I_TABLEDEF || code == CFG_I_OWNDEF) {
    if (!buffer[0]) {
      DbgPrintMessage(20, "MsgSetDefLanguage(): warning: %s%d%s.",
                      "no language found in config file (CfgId=", 1, ")");
      return BsxReturn(MSG_E_NOLANG);
    }
    // Copies the full 32 bytes, so the target must be that large. On every failure the target
    // keeps its old content.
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
  // Holds copies, since the keys and values belong to the entry list, which is freed before the
  // names are used.
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char* key = list[i].key;
    const char* value = list[i].value;
    if (!key || !value || !*value || std::strlen(key) < 4 || StrCompareI(key, "File", 4) != 0)
      continue;
    bool digits = true;
    // "File12" passes, "FileName" is skipped at its "N".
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
      // No check is needed: a name gets into the vector only after it was split successfully.
      FlnSplit(n.c_str(), &o);
      listed = listed || last == std::string(o.fnc_name) + o.fnc_ext;
    }
    if (listed) continue;
    // Tested after the duplicate check, but a missing file is never remembered, so a later key
    // with the same file name in another directory can still be accepted.
    if (!FileExists(value)) {
      DbgPrintMessage(10, "MsgSetMsgFiles(): warning: message file '%s' %s.", value,
                      "does not exist (file ignored)");
      continue;
    }
    names.emplace_back(value);
  }
  CFGFreeCfgEntryList(&list, count);
  for (const std::string& n : names) {
    // A name already in the list is passed over; only lack of memory ends the step. The list ends
    // up sorted by name, not in the order of the keys.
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
