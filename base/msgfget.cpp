// Positioning and reading in a message file: header fields, facility
// entries, language definitions and the search trees of the index blocks.
#include <cstring>

#include "base/msgfile.h"
#include "base/str.h"

namespace {

constexpr std::size_t kName = 32;
constexpr std::size_t kRecord = 700;

bool At(std::FILE* f, long offset) { return MsgFileSetPos(f, &offset, 1) == 0; }

bool U32At(std::FILE* f, long offset, std::uint32_t* v) {
  return At(f, offset) && ReadUlong(f, v) == 0;
}

long Size(std::FILE* f) {
  const long here = std::ftell(f);
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return size;
}

// A length-prefixed string at the current position, kept up to `max` - 1
// bytes; the position moves behind it.
bool ReadString(std::FILE* f, char* out, std::size_t max) {
  std::uint32_t length = 0;
  if (ReadUlong(f, &length) != 0) return false;
  const long here = std::ftell(f);
  if (here < 0 || static_cast<long long>(length) > Size(f) - here) return false;
  const std::size_t keep = length < max - 1 ? length : max - 1;
  char buffer[kRecord];
  if (keep > 0 && MsgFileRead(f, buffer, &keep) != 0) return false;
  if (out) {
    std::memcpy(out, buffer, keep);
    out[keep] = '\0';
    out[strnlen(out, keep)] = '\0';
  }
  const long skip = static_cast<long>(length - keep);
  return MsgFileSetPos(f, &skip, 2) == 0;
}

// Walks the search tree of an index block from its root; a child at or
// beyond the end of the block means none.  At most as many steps as the
// block holds entries, so a damaged tree cannot loop.  A block that claims
// to reach past the end of the file is damaged (its length would allow
// billions of steps through a looping tree).
int MoveToRecord(std::FILE* f, std::uint32_t index, const char* name, unsigned language,
                 BsxResult absent, BsxResult absent_in_language) {
  std::uint32_t length = 0;
  if (!name || index == 0 || ReadMsgIndBlockLen(f, index, &length) != 0 || length < 4)
    return BsxReturn(index == 0 && name ? absent : FILE_E_READ);
  const std::uint64_t end = static_cast<std::uint64_t>(index) + length;
  const long size = Size(f);
  if (size < 0 || end > static_cast<std::uint64_t>(size)) return BsxReturn(FILE_E_READ);
  std::uint64_t entry = index + 4ull;
  for (std::uint32_t steps = 0; entry >= index + 4ull && entry < end && steps <= length / 16;
       ++steps) {
    std::uint32_t left = 0, right = 0, table = 0, n = 0;
    if (!U32At(f, static_cast<long>(entry), &left) || ReadUlong(f, &right) != 0 ||
        ReadUlong(f, &table) != 0 || ReadUlong(f, &n) != 0)
      return BsxReturn(FILE_E_READ);
    char key[kName + 1] = "";
    const std::size_t keep = n < kName ? n : kName;
    if (keep > 0 && MsgFileRead(f, key, &keep) != 0) return BsxReturn(FILE_E_READ);
    const int c = StrCompare(name, key, kName);
    if (c == 0) {
      std::uint32_t record = 0;
      if (!U32At(f, static_cast<long>(table + 4ull * language), &record))
        return BsxReturn(FILE_E_READ);
      if (record == 0) return BsxReturn(absent_in_language);
      return At(f, static_cast<long>(record)) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
    }
    entry = c < 0 ? left : right;
  }
  return BsxReturn(absent);
}

}  // namespace

int MoveToFirstFacility(std::FILE* f) { return At(f, 20) ? 0 : BsxReturn(FILE_E_READ); }

int ReadFacilityCount(std::FILE* f, std::uint32_t* n) {
  return U32At(f, 8, n) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
}

int ReadLanguageCount(std::FILE* f, std::uint32_t* n) {
  return U32At(f, 12, n) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
}

int ReadFacilityBlockLen(std::FILE* f, std::uint32_t* n) {
  return U32At(f, 16, n) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
}

int ReadFacility(std::FILE* f, MsgFacilityEntry* e) {
  if (!e) return BsxReturn(FILE_E_PARAM);
  const long skip = 12;
  if (MsgFileSetPos(f, &skip, 2) != 0 || ReadUlong(f, &e->number) != 0 ||
      ReadUlong(f, &e->variables) != 0 || ReadUlong(f, &e->messages) != 0 ||
      !ReadString(f, e->description, sizeof e->description) ||
      !ReadString(f, e->name, sizeof e->name))
    return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int MoveToFacility(std::FILE* f, unsigned number) {
  std::uint32_t count = 0, length = 0;
  if (ReadFacilityCount(f, &count) != 0 || ReadFacilityBlockLen(f, &length) != 0)
    return BsxReturn(FILE_E_READ);
  const long end = 16 + static_cast<long>(length);
  long pos = 20;
  for (std::uint32_t i = 0; i < count && pos < end; ++i) {
    MsgFacilityEntry e;
    if (!At(f, pos) || ReadFacility(f, &e) != 0) return BsxReturn(FILE_E_READ);
    if (e.number == number) return At(f, pos) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
    pos = std::ftell(f);
  }
  return BsxReturn(MSG_E_NOFAC);
}

int ReadLanguageBlockLen(std::FILE* f, std::uint32_t* n) {
  std::uint32_t d = 0;
  if (ReadFacilityBlockLen(f, &d) != 0 || !U32At(f, 16 + static_cast<long>(d), n))
    return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int MoveToFirstLangDef(std::FILE* f) {
  std::uint32_t d = 0;
  if (ReadFacilityBlockLen(f, &d) != 0 || !At(f, 20 + static_cast<long>(d)))
    return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int ReadLangDef(std::FILE* f, char* name, long* next) {
  char buffer[kName];
  if (!ReadString(f, buffer, sizeof buffer)) return BsxReturn(FILE_E_READ);
  if (name) std::memcpy(name, buffer, std::strlen(buffer) + 1);
  if (next) *next = std::ftell(f);
  return BsxReturn(BSX_NORMAL);
}

int MoveToLangDef(std::FILE* f, const char* language, long* position) {
  std::uint32_t n = 0;
  if (!language || !position) return BsxReturn(FILE_E_PARAM);
  *position = 0;
  if (ReadLanguageCount(f, &n) != 0 || MoveToFirstLangDef(f) != 0) return BsxReturn(FILE_E_READ);
  for (std::uint32_t i = 0; i < n; ++i) {
    const long here = std::ftell(f);
    char name[kName];
    if (ReadLangDef(f, name, nullptr) != 0) return -1;
    if (StrCompareI(name, language, kName) == 0) {
      *position = here;
      return At(f, here) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
    }
  }
  return BsxReturn(BSX_NORMAL);
}

int ReadMsgIndBlockLen(std::FILE* f, std::uint32_t offset, std::uint32_t* n) {
  return U32At(f, static_cast<long>(offset), n) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
}

int MoveToMessage(std::FILE* f, std::uint32_t index, const char* name, unsigned language) {
  return MoveToRecord(f, index, name, language, MSG_E_NOMSG, MSG_E_NOLANGMSG);
}

int MoveToVariable(std::FILE* f, std::uint32_t index, const char* name, unsigned language) {
  return MoveToRecord(f, index, name, language, MSG_E_NOVAR, MSG_E_NOVAR);
}

int ReadMessage(std::FILE* f, char* identification, char* text, char* explanation) {
  if (!ReadString(f, identification, kRecord) || !ReadString(f, text, kRecord) ||
      !ReadString(f, explanation, kRecord))
    return BsxReturn(FILE_E_READ);
  return BsxReturn(BSX_NORMAL);
}

int ReadVariable(std::FILE* f, char* value) {
  return ReadString(f, value, kRecord) ? BsxReturn(BSX_NORMAL) : BsxReturn(FILE_E_READ);
}
