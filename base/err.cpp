/*
 * Turns result codes, facility numbers, severities, system error numbers and pointers into text.
 * The fixed tables are searched linearly, except the severities, which are indexed directly.
 * Functions that fill a caller's buffer pass their text through CopyOut and turn its "cut" answer
 * into ERR_W_TRUNCATED, while the BsxUtil functions return pointers to literals or static storage
 * that the caller must not free.
 */
#include "base/err.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Facility {
  int number;
  const char* name;
  const char* description;
};

constexpr Facility kFacilities[] = {
    {0, "BSX", "BSX"},
    {1, "BSXADT", "Abstract Data"},
    {2, "BSXBASE", "Base"},
    {3, "BSXCFG", "Configuration"},
    {4, "BSXDBG", "Debug"},
    {5, "BSXENV", "Environment"},
    {6, "BSXERR", "Error"},
    {7, "BSXFILE", "Fileaccess"},
    {8, "BSXFIT", "Formel Interpreter"},
    {9, "BSXFLNA", "Filnames"},
    {10, "BSXNLS", "Language"},
    {11, "BSXMEM", "Memory"},
    {12, "BSXMSG", "Message"},
    {13, "BSXPARAM", "Parameter"},
    {14, "BSXPROC", "Process"},
    {15, "BSXSHL", "Sharedlib"},
    {16, "BSXSTR", "Strings"},
    {17, "BSXTIME", "Time"},
    {18, "BSXBDM", "BSXsupport DialogManager"},
};

// Indexed by the severity number, so the order matters and the range check in ErrGetSeverity must
// match the number of entries.
constexpr const char* kSeverities[] = {"WARNING", "BSX_SUCCESS", "ERROR", "INFORMATIONAL",
                                       "BSX_FAILURE"};

struct CodeName {
  BsxResult code;
  const char* name;
};

// Stringizing the constant keeps each name identical to its spelling in the source; a new code
// needs just one entry in the table.
#define KORVEL_CODE(c) \
  { c, #c }
constexpr CodeName kCodeNames[] = {
    KORVEL_CODE(BSX_NORMAL),       KORVEL_CODE(BSX_SYSERR),       KORVEL_CODE(BSX_NOMEM),
    KORVEL_CODE(BSX_NOTYET),       KORVEL_CODE(BSX_E_DBG),        KORVEL_CODE(ENV_E_NOTFOUND),
    KORVEL_CODE(ENV_W_TRUNCATED),  KORVEL_CODE(ENV_E_PARAM),      KORVEL_CODE(ENV_E_NODEL),
    KORVEL_CODE(ENV_E_NOMEM),      KORVEL_CODE(ENV_E_SYSERR),     KORVEL_CODE(FILE_E_CLOSE),
    KORVEL_CODE(FILE_E_CREAT),     KORVEL_CODE(FILE_E_NOMEM),     KORVEL_CODE(FILE_E_OPEN),
    KORVEL_CODE(STR_E_EMPTY),      KORVEL_CODE(FILE_E_PARAM),     KORVEL_CODE(FILE_E_PERM),
    KORVEL_CODE(FILE_E_READ),      KORVEL_CODE(FILE_E_RENAME),    KORVEL_CODE(FILE_E_STAT),
    KORVEL_CODE(FILE_E_TRUNC),     KORVEL_CODE(FILE_E_WRITE),     KORVEL_CODE(FILE_E_BADFORM),
    KORVEL_CODE(FILE_E_DELETE),    KORVEL_CODE(FILE_E_PURGE),     KORVEL_CODE(FILE_E_SYNTAX),
    KORVEL_CODE(FILE_W_NOMATCH),   KORVEL_CODE(FILE_W_NOMORE),    KORVEL_CODE(FILE_I_INCOMPLETE),
    KORVEL_CODE(FILE_E_EXIST),     KORVEL_CODE(FILE_E_BADFILE),   KORVEL_CODE(FILE_E_SYSERR),
    KORVEL_CODE(FILE_W_NOQUOTA),   KORVEL_CODE(FILE_W_TRUNCATE),  KORVEL_CODE(FNAME_W_TRUNCATE),
    KORVEL_CODE(FNAME_E_BADPARAM), KORVEL_CODE(FNAME_E_SYNTAX),   KORVEL_CODE(FNAME_E_MEMORY),
    KORVEL_CODE(FNAME_E_PATH),     KORVEL_CODE(FNAME_I_ABSOLUTE), KORVEL_CODE(FNAME_E_TOPLEVEL),
    KORVEL_CODE(FNAME_E_INTERNAL), KORVEL_CODE(FNAME_E_BADENV),   KORVEL_CODE(MEM_E_ALLOC),
    KORVEL_CODE(MEM_E_BADARG),     KORVEL_CODE(MEM_E_BADSIZE),    KORVEL_CODE(MEM_E_BADVALUE),
    KORVEL_CODE(MEM_E_FRAME),      KORVEL_CODE(MEM_E_INSTALL),    KORVEL_CODE(MEM_E_MULTIFREE),
    KORVEL_CODE(MEM_E_NOMEM),      KORVEL_CODE(MEM_I_MOVE),       KORVEL_CODE(MEM_I_SHORT),
    KORVEL_CODE(MEM_E_BADZONEID),  KORVEL_CODE(MEM_E_DAMAGE),     KORVEL_CODE(MEM_E_LIMIT),
    KORVEL_CODE(MEM_E_BADPARAM),   KORVEL_CODE(MEM_E_NOMORE),     KORVEL_CODE(BDM_E_BADIDX),
    KORVEL_CODE(BDM_E_BADPARAM),   KORVEL_CODE(BDM_E_DM),         KORVEL_CODE(BDM_E_NOMEM),
    KORVEL_CODE(BDM_E_NOTFOUND),   KORVEL_CODE(BDM_W_ISWINDOW),   KORVEL_CODE(BDM_W_NOACTIVE),
    KORVEL_CODE(BDM_E_FULL),       KORVEL_CODE(BSX_E_NOINIT),     KORVEL_CODE(BDM_E_NOPROC),
    KORVEL_CODE(BDM_E_OPEN),
};
#undef KORVEL_CODE

constexpr std::size_t kMaxBuffer = 63000;

// Copies src into dst (size bytes with the terminator); true when it was cut.
bool CopyOut(char* dst, std::size_t size, const char* src) {
  // A null destination means the caller does not want this text, so it does not count as cut. An
  // unusable size does, and nothing is written then.
  if (!dst) return false;
  if (size == 0 || size > kMaxBuffer) return true;
  std::size_t n = std::strlen(src);
  // The terminator needs a byte too: "Base" into 4 bytes gives n = 4 >= 4, so it is cut to "Bas".
  bool cut = n >= size;
  if (cut) n = size - 1;
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return cut;
}

const Facility* FindFacility(int number) {
  for (const Facility& f : kFacilities) {
    if (f.number == number) return &f;
  }
  return nullptr;
}

}  // namespace

int ErrGetFacilityCode(const char* name) {
  if (name) {
    for (const Facility& f : kFacilities) {
      if (std::strcmp(f.name, name) == 0) {
        SetBSXresult(BSX_NORMAL);
        return f.number;
      }
    }
  }
  // 0 is also the number of facility BSX, so only the result code set here tells an unknown name
  // from that one.
  SetBSXresult(ERR_E_UNKNOWN);
  return 0;
}

int ErrGetFacility(int number, char* name, std::size_t name_size, char* description,
                   std::size_t description_size) {
  const Facility* f = FindFacility(number);
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown facility %d", number);
  bool cut = CopyOut(name, name_size, f ? f->name : "UNKNOWN");
  // The |= has no short circuit, so the description is written even when the name was cut.
  cut |= CopyOut(description, description_size, f ? f->description : unknown);
  // An unknown number takes precedence over truncation; the outputs then hold "UNKNOWN" and, for
  // 42, "Unknown facility 42", as far as they fit.
  if (!f) return BsxReturn(ERR_E_UNKNOWN);
  return BsxReturn(cut ? ERR_W_TRUNCATED : BSX_NORMAL);
}

int ErrGetSeverity(int severity, char* buffer, std::size_t size) {
  if (severity < 0 || severity > 4) {
    CopyOut(buffer, size, "");
    return BsxReturn(ERR_E_UNKNOWN);
  }
  return BsxReturn(CopyOut(buffer, size, kSeverities[severity]) ? ERR_W_TRUNCATED : BSX_NORMAL);
}

int ErrGetSyserrMsg(long error, char* buffer, std::size_t size) {
  char work[512];
  // This is the GNU form of strerror_r, which returns the message and may leave work unused, so
  // only the returned pointer is read.
  const char* text = strerror_r(static_cast<int>(error), work, sizeof work);
  char fallback[96];
  // The last test catches numbers that do not fit an int. With a 32-bit int and a 64-bit long,
  // 4294967298 would be narrowed to 2 and yield the message of a different error. The replacement
  // text still counts as success.
  if (!text || std::strncmp(text, "Unknown error", 13) == 0 || error != static_cast<int>(error)) {
    std::snprintf(fallback, sizeof fallback, "ErrGetSyserrMsg: error %ld - message not found",
                  error);
    text = fallback;
  }
  return BsxReturn(CopyOut(buffer, size, text) ? ERR_W_TRUNCATED : BSX_NORMAL);
}

// Should two constants share a value, the earlier table entry supplies the name.
const char* BsxUtil_ErrorString(BsxResult code) {
  for (const CodeName& c : kCodeNames) {
    if (c.code == code) return c.name;
  }
  return "== UNKNOWN_BSX_ERROR ==";
}

// Reports the most recently stored result, so it has to be called before another function
// overwrites that.
const char* BsxUtil_GetErrorString() { return BsxUtil_ErrorString(GetBSXresult()); }

// Hands out 21 static buffers in turn, so several results can be used in one printf call. A
// returned string is overwritten by the 21st later call with a non-null pointer; null yields a
// literal and uses up no buffer.
const char* BsxUtil_GetHexPointerString(const void* pointer) {
  // "0x", every hexadecimal digit of a pointer, the terminator.
  static char buffers[21][2 + sizeof(void*) * 2 + 1];
  static int next = 0;
  if (!pointer) return "<NULL>";
  char* out = buffers[next];
  next = (next + 1) % 21;
  // The width is passed as an int because "*" requires one. With 8-byte pointers, 0x1A2B is padded
  // to 16 digits as 0x0000000000001A2B, filling the 19 bytes exactly with the terminator.
  std::snprintf(out, sizeof buffers[0], "0x%0*" PRIXPTR, static_cast<int>(sizeof(void*) * 2),
                reinterpret_cast<std::uintptr_t>(pointer));
  return out;
}
