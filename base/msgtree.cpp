#include "base/msgtree.h"

#include <cstring>

#include "base/avl_tree.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"

namespace {

constexpr std::size_t kNameChars = 32;  // significant characters of a name

long g_alloc_limit = -1;  // index entries that may be held at once, -1: any
long g_entries = 0;       // index entries held

int CompareNames(const void* key, const void* node_key) {
  return StrCompare(static_cast<const char*>(key), static_cast<const char*>(node_key), kNameChars);
}

void FreeBlock(void* item) { MemFreeF2(&item, __FILE__, __LINE__); }

void FreeIndexEntry(void* item) {
  --g_entries;
  MemFreeF2(&item, __FILE__, __LINE__);
}

void FreeRuntimeValue(void* item) {
  auto* v = static_cast<MsgRuntimeValue*>(item);
  StrFreeF2(&v->value, __FILE__, __LINE__);
  MemFreeF2(&v, __FILE__, __LINE__);
}

bool At(std::FILE* f, std::uint64_t offset) {
  const long where = static_cast<long>(offset);
  return MsgFileSetPos(f, &where, 1) == 0;
}

// Adds or takes over one name of an index block.
BsxResult PutName(AVL_Tree* tree, const char* name, const MsgIndexEntry& entry,
                  BsxResult duplicate) {
  void* data = nullptr;
  if (AVL_Contains_Element(tree, name, &data)) {
    *static_cast<MsgIndexEntry*>(data) = entry;
    return duplicate;
  }
  if (g_alloc_limit >= 0 && g_entries >= g_alloc_limit) return MSG_E_NOMEM;
  auto* copy = static_cast<MsgIndexEntry*>(MemAllocF2(sizeof(MsgIndexEntry), __FILE__, __LINE__));
  char* key = copy ? StrNewF2(name, __FILE__, __LINE__) : nullptr;
  if (!key || AVL_Insert_Element(tree, key, copy) != 0) {
    if (key) StrFreeF2(&key, __FILE__, __LINE__);
    if (copy) MemFreeF2(&copy, __FILE__, __LINE__);
    return MSG_E_NOMEM;
  }
  ++g_entries;
  *copy = entry;
  return BSX_NORMAL;
}

int ReadIndexTree(std::FILE* f, std::uint32_t offset, MsgFileList* msg_file, AVL_Tree* tree,
                  BsxResult duplicate) {
  if (!f || !msg_file || !tree) return BsxReturn(MSG_E_BADARG);
  std::uint32_t length = 0;
  if (ReadMsgIndBlockLen(f, offset, &length) != 0 || length < 4) return BsxReturn(FILE_E_READ);
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + length;
  std::uint64_t pos = offset + 4ull;
  BsxResult code = BSX_NORMAL;
  while (pos < end) {
    MsgIndexEntry entry{msg_file, 0, 0, 0};
    std::uint32_t n = 0;
    if (!At(f, pos) || ReadUlong(f, &entry.left) != 0 || ReadUlong(f, &entry.right) != 0 ||
        ReadUlong(f, &entry.table) != 0 || ReadUlong(f, &n) != 0 || pos + 16 + n > end)
      return BsxReturn(FILE_E_READ);
    char name[kNameChars + 1] = "";
    const std::size_t keep = n < kNameChars ? n : kNameChars;
    if (keep > 0 && MsgFileRead(f, name, &keep) != 0) return BsxReturn(FILE_E_READ);
    name[keep] = '\0';
    const BsxResult put = PutName(tree, name, entry, duplicate);
    if (put == MSG_E_NOMEM) return BsxReturn(put);
    if (put != BSX_NORMAL) code = put;
    pos += 16ull + n;
  }
  return BsxReturn(code);
}

// Loaded when the read left a success code or only a duplicate-name warning.
bool Loaded(BsxResult code) {
  return BsxIsSuccess(code) || code == MSG_W_DUPMSG || code == MSG_W_DUPVAR;
}

}  // namespace

AVL_Tree* MsgCreateIndexTree() {
  return AVL_Create_Tree(CompareNames, nullptr, FreeBlock, FreeIndexEntry);
}

AVL_Tree* MsgCreateRuntimeTree() {
  return AVL_Create_Tree(CompareNames, nullptr, FreeBlock, FreeRuntimeValue);
}

int ReadMsgTree(std::FILE* file, std::uint32_t offset, MsgFileList* msg_file, AVL_Tree* tree) {
  return ReadIndexTree(file, offset, msg_file, tree, MSG_W_DUPMSG);
}

int ReadVarTree(std::FILE* file, std::uint32_t offset, MsgFileList* msg_file, AVL_Tree* tree) {
  return ReadIndexTree(file, offset, msg_file, tree, MSG_W_DUPVAR);
}

int FreeTree(AVL_Tree* tree) {
  AVL_Delete_Tree(tree);
  return 0;
}

int ReadFacilityTrees(FacilityList* facility) {
  if (!facility) return BsxReturn(MSG_E_BADARG);
  if (!facility->variables) facility->variables = MsgCreateIndexTree();
  if (!facility->messages) facility->messages = MsgCreateIndexTree();
  if (!facility->variables || !facility->messages) return BsxReturn(MSG_E_NOMEM);
  FreeTree(facility->variables);
  FreeTree(facility->messages);
  facility->use_count = -1;
  BsxResult code = BSX_NORMAL;
  for (MsgFileList* file = facility->files; file; file = file->next) {
    std::FILE* f = MsgFileOpen(file->file, 1);
    if (!f) {
      code = FILE_E_READ;
      break;
    }
    MsgFacilityEntry e;
    BsxResult step = BSX_NORMAL;
    if (MoveToFacility(f, static_cast<unsigned>(facility->number)) != 0 ||
        ReadFacility(f, &e) != 0) {
      step = FILE_E_READ;
    } else {
      if (e.variables != 0) {
        ReadVarTree(f, e.variables, file, facility->variables);
        step = GetBSXresult();
      }
      if (Loaded(step)) {
        const BsxResult vars = step;
        ReadMsgTree(f, e.messages, file, facility->messages);
        step = GetBSXresult();
        if (step == BSX_NORMAL) step = vars;
      }
    }
    MsgFileClose(f);
    if (!Loaded(step)) {
      code = step;
      break;
    }
    if (step != BSX_NORMAL) code = step;
  }
  if (!Loaded(code)) {
    FreeTree(facility->variables);
    FreeTree(facility->messages);
    return BsxReturn(code);
  }
  facility->use_count = 0;
  return BsxReturn(code);
}

FacilityList* FindLRUFacility(FacilityList* list) {
  FacilityList* lru = nullptr;
  for (FacilityList* f = list; f; f = f->next)
    if (f->use_count >= 0 && (!lru || f->use_count < lru->use_count)) lru = f;
  return lru;
}

int MsgLoadFacility(FacilityList* list, FacilityList* facility) {
  for (;;) {
    ReadFacilityTrees(facility);
    const BsxResult code = GetBSXresult();
    if (code != MSG_E_NOMEM) return BsxReturn(code);
    FacilityList* lru = FindLRUFacility(list);
    if (!lru) return BsxReturn(MSG_E_NOMEM);
    FreeTree(lru->variables);
    FreeTree(lru->messages);
    lru->use_count = -1;
  }
}

int MsgFindFacility(int number, FacilityList** facility) {
  if (!facility) return BsxReturn(MSG_E_BADARG);
  *facility = nullptr;
  if (MsgInit() != 0) return -1;
  FacilityList* f = FacilityListGetItem(MsgGetMsgFacilityList(), nullptr, number);
  if (!f) return BsxReturn(MSG_E_NOFAC);
  if (f->use_count < 0) {
    MsgLoadFacility(MsgGetMsgFacilityList(), f);
    const BsxResult code = GetBSXresult();
    if (f->use_count < 0 && code != MSG_E_NOMEM) return BsxReturn(code);
  }
  if (f->use_count >= 0) ++f->use_count;
  *facility = f;
  return BsxReturn(BSX_NORMAL);
}

void MsgCloseKeepingResult(std::FILE* file) {
  MsgSaveBSXresult();
  MsgFileClose(file);
  MsgRestoreBSXresult();
}

namespace {

// The record through the index tree of a loaded facility.
BsxResult OpenIndexed(AVL_Tree* tree, const char* name, BsxResult absent,
                      BsxResult absent_in_language, std::FILE** out) {
  void* data = nullptr;
  if (!AVL_Contains_Element(tree, name, &data)) return absent;
  const auto* e = static_cast<const MsgIndexEntry*>(data);
  std::FILE* f = MsgFileOpen(e->file->file, 1);
  if (!f) return FILE_E_READ;
  std::uint32_t record = 0;
  BsxResult code = BSX_NORMAL;
  if (!At(f, e->table + 4ull * e->file->language_index) || ReadUlong(f, &record) != 0)
    code = FILE_E_READ;
  else if (record == 0)
    code = absent_in_language;
  else if (!At(f, record))
    code = FILE_E_READ;
  if (code != BSX_NORMAL) {
    MsgFileClose(f);
    return code;
  }
  *out = f;
  return BSX_NORMAL;
}

// The record found by walking the index blocks of the facility's files.
BsxResult OpenDirect(const FacilityList* facility, const char* name, bool variable,
                     BsxResult absent, std::FILE** out) {
  for (MsgFileList* file = facility->files; file; file = file->next) {
    std::FILE* f = MsgFileOpen(file->file, 1);
    if (!f) return FILE_E_READ;
    MsgFacilityEntry e;
    BsxResult code = FILE_E_READ;
    if (MoveToFacility(f, static_cast<unsigned>(facility->number)) == 0 &&
        ReadFacility(f, &e) == 0) {
      if (variable)
        MoveToVariable(f, e.variables, name, file->language_index);
      else
        MoveToMessage(f, e.messages, name, file->language_index);
      code = GetBSXresult();
    }
    if (code == BSX_NORMAL) {
      *out = f;
      return code;
    }
    MsgFileClose(f);
    if (code != absent) return code;
  }
  return absent;
}

}  // namespace

int MsgOpenRecord(FacilityList* facility, const char* name, int variable, std::FILE** file) {
  if (!facility || !name || !file) return BsxReturn(MSG_E_BADARG);
  *file = nullptr;
  const BsxResult absent = variable ? MSG_E_NOVAR : MSG_E_NOMSG;
  const BsxResult absent_in_language = variable ? MSG_E_NOVAR : MSG_E_NOLANGMSG;
  if (facility->use_count >= 0)
    return BsxReturn(OpenIndexed(variable ? facility->variables : facility->messages, name, absent,
                                 absent_in_language, file));
  return BsxReturn(OpenDirect(facility, name, variable != 0, absent, file));
}

void MsgSetIndexAllocLimit(long entries) { g_alloc_limit = entries; }
