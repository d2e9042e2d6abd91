// The process-wide BSX result code.
//
// Every base-library function reports its outcome in one 32-bit code besides
// its return value.  Layout (unsigned):
//   bits  0..2   severity: 0 W, 1 S, 2 E, 3 I, 4 F
//   bits  3..14  message number within the facility
//   bits 16..26  facility number
//   bit  27      set on every code except the plain success code 1
// A code counts as success when its lowest bit is set (S and I).  Functions
// that return an int status give 0 for success and -1 otherwise.
#ifndef KORVEL_BASE_BSXRESULT_H
#define KORVEL_BASE_BSXRESULT_H

#include <cstdint>

using BsxResult = std::uint32_t;

// Severities.
enum : unsigned {
  BSX_SEV_W = 0,
  BSX_SEV_S = 1,
  BSX_SEV_E = 2,
  BSX_SEV_I = 3,
  BSX_SEV_F = 4,
};

// Facilities.
enum : unsigned {
  BSX_FAC_BSX = 0,
  BSX_FAC_ADT = 1,
  BSX_FAC_BASE = 2,
  BSX_FAC_CFG = 3,
  BSX_FAC_DBG = 4,
  BSX_FAC_ENV = 5,
  BSX_FAC_ERR = 6,
  BSX_FAC_FILE = 7,
  BSX_FAC_FIT = 8,
  BSX_FAC_FLNA = 9,
  BSX_FAC_NLS = 10,
  BSX_FAC_MEM = 11,
  BSX_FAC_MSG = 12,
  BSX_FAC_PARAM = 13,
  BSX_FAC_PROC = 14,
  BSX_FAC_SHL = 15,
  BSX_FAC_STR = 16,
  BSX_FAC_TIME = 17,
  BSX_FAC_BDM = 18,
};

// Builds a code from facility, message number and severity.
constexpr BsxResult BsxMakeCode(unsigned facility, unsigned number, unsigned severity) {
  return (1u << 27) | ((facility & 0x7FFu) << 16) | ((number & 0xFFFu) << 3) | (severity & 7u);
}
constexpr unsigned BsxSeverity(BsxResult code) { return code & 7u; }
constexpr unsigned BsxMessageNumber(BsxResult code) { return (code >> 3) & 0xFFFu; }
constexpr unsigned BsxFacility(BsxResult code) { return (code >> 16) & 0x7FFu; }
constexpr bool BsxIsSuccess(BsxResult code) { return (code & 1u) != 0; }

// Facility 0.
constexpr BsxResult BSX_NORMAL = 1;
constexpr BsxResult BSX_SYSERR = BsxMakeCode(0, 1, BSX_SEV_E);
constexpr BsxResult BSX_NOMEM = BsxMakeCode(0, 2, BSX_SEV_E);
constexpr BsxResult BSX_NOTYET = BsxMakeCode(0, 3, BSX_SEV_E);
// Facility 2 (library initialisation).
constexpr BsxResult BASE_F_INITTWICE = 0x0802004C;
constexpr BsxResult BASE_F_NOINIT = 0x08020054;
// Facility 4.
constexpr BsxResult BSX_E_DBG = BsxMakeCode(4, 1, BSX_SEV_E);
// Facility 5: environment.
constexpr BsxResult ENV_E_NOTFOUND = BsxMakeCode(5, 1, BSX_SEV_E);
constexpr BsxResult ENV_W_TRUNCATED = BsxMakeCode(5, 2, BSX_SEV_W);
constexpr BsxResult ENV_E_PARAM = BsxMakeCode(5, 3, BSX_SEV_E);
constexpr BsxResult ENV_E_NODEL = BsxMakeCode(5, 4, BSX_SEV_E);
constexpr BsxResult ENV_E_NOMEM = BsxMakeCode(5, 5, BSX_SEV_E);
constexpr BsxResult ENV_E_SYSERR = BsxMakeCode(5, 6, BSX_SEV_F);
// Facility 6: error texts.
constexpr BsxResult ERR_W_TRUNCATED = 0x08060010;
constexpr BsxResult ERR_E_UNKNOWN = 0x0806001A;
// Facility 7: files (also used by the string functions).
constexpr BsxResult FILE_E_CLOSE = BsxMakeCode(7, 1, BSX_SEV_E);
constexpr BsxResult FILE_E_CREAT = BsxMakeCode(7, 2, BSX_SEV_E);
constexpr BsxResult FILE_E_NOMEM = BsxMakeCode(7, 3, BSX_SEV_E);
constexpr BsxResult FILE_E_OPEN = BsxMakeCode(7, 4, BSX_SEV_E);
constexpr BsxResult STR_E_EMPTY = BsxMakeCode(7, 5, BSX_SEV_E);
constexpr BsxResult FILE_E_PARAM = BsxMakeCode(7, 6, BSX_SEV_E);
constexpr BsxResult FILE_E_PERM = BsxMakeCode(7, 7, BSX_SEV_E);
constexpr BsxResult FILE_E_READ = BsxMakeCode(7, 8, BSX_SEV_E);
constexpr BsxResult FILE_E_RENAME = BsxMakeCode(7, 9, BSX_SEV_E);
constexpr BsxResult FILE_E_STAT = BsxMakeCode(7, 10, BSX_SEV_E);
constexpr BsxResult FILE_E_TRUNC = BsxMakeCode(7, 11, BSX_SEV_E);
constexpr BsxResult FILE_E_WRITE = BsxMakeCode(7, 12, BSX_SEV_E);
constexpr BsxResult FILE_E_BADFORM = BsxMakeCode(7, 13, BSX_SEV_E);
constexpr BsxResult FILE_E_DELETE = BsxMakeCode(7, 14, BSX_SEV_E);
constexpr BsxResult FILE_E_PURGE = BsxMakeCode(7, 15, BSX_SEV_E);
constexpr BsxResult FILE_E_SYNTAX = BsxMakeCode(7, 16, BSX_SEV_E);
constexpr BsxResult FILE_W_NOMATCH = BsxMakeCode(7, 18, BSX_SEV_W);
constexpr BsxResult FILE_W_NOMORE = BsxMakeCode(7, 19, BSX_SEV_W);
constexpr BsxResult FILE_I_INCOMPLETE = BsxMakeCode(7, 20, BSX_SEV_I);
constexpr BsxResult FILE_E_EXIST = BsxMakeCode(7, 21, BSX_SEV_E);
constexpr BsxResult FILE_E_BADFILE = BsxMakeCode(7, 22, BSX_SEV_E);
constexpr BsxResult FILE_E_SYSERR = BsxMakeCode(7, 23, BSX_SEV_E);
constexpr BsxResult FILE_W_NOQUOTA = BsxMakeCode(7, 24, BSX_SEV_W);
constexpr BsxResult FILE_W_TRUNCATE = BsxMakeCode(7, 25, BSX_SEV_W);
// Facility 9: file names.
constexpr BsxResult FNAME_W_TRUNCATE = BsxMakeCode(9, 1, BSX_SEV_W);
constexpr BsxResult FNAME_E_BADPARAM = BsxMakeCode(9, 1, BSX_SEV_E);
constexpr BsxResult FNAME_E_SYNTAX = BsxMakeCode(9, 2, BSX_SEV_E);
constexpr BsxResult FNAME_E_MEMORY = BsxMakeCode(9, 3, BSX_SEV_E);
constexpr BsxResult FNAME_E_PATH = BsxMakeCode(9, 4, BSX_SEV_E);
constexpr BsxResult FNAME_I_ABSOLUTE = BsxMakeCode(9, 5, BSX_SEV_I);
constexpr BsxResult FNAME_E_TOPLEVEL = BsxMakeCode(9, 6, BSX_SEV_E);
constexpr BsxResult FNAME_E_INTERNAL = BsxMakeCode(9, 7, BSX_SEV_E);
constexpr BsxResult FNAME_E_BADENV = BsxMakeCode(9, 8, BSX_SEV_E);
// Facility 11: memory.
constexpr BsxResult MEM_E_ALLOC = BsxMakeCode(11, 1, BSX_SEV_E);
constexpr BsxResult MEM_E_BADARG = BsxMakeCode(11, 2, BSX_SEV_E);
constexpr BsxResult MEM_E_BADSIZE = BsxMakeCode(11, 3, BSX_SEV_E);
constexpr BsxResult MEM_E_BADVALUE = BsxMakeCode(11, 4, BSX_SEV_E);
constexpr BsxResult MEM_E_FRAME = BsxMakeCode(11, 5, BSX_SEV_E);
constexpr BsxResult MEM_E_INSTALL = BsxMakeCode(11, 6, BSX_SEV_E);
constexpr BsxResult MEM_E_MULTIFREE = BsxMakeCode(11, 7, BSX_SEV_E);
constexpr BsxResult MEM_E_NOMEM = BsxMakeCode(11, 8, BSX_SEV_E);
constexpr BsxResult MEM_I_MOVE = BsxMakeCode(11, 51, BSX_SEV_I);
constexpr BsxResult MEM_I_SHORT = BsxMakeCode(11, 52, BSX_SEV_I);
constexpr BsxResult MEM_E_BADZONEID = BsxMakeCode(11, 105, BSX_SEV_E);
constexpr BsxResult MEM_E_DAMAGE = BsxMakeCode(11, 106, BSX_SEV_E);
constexpr BsxResult MEM_E_LIMIT = BsxMakeCode(11, 107, BSX_SEV_E);
constexpr BsxResult MEM_E_BADPARAM = BsxMakeCode(11, 109, BSX_SEV_E);
constexpr BsxResult MEM_E_NOMORE = BsxMakeCode(11, 110, BSX_SEV_E);
// Facility 18: dialog access.
constexpr BsxResult BDM_E_BADIDX = BsxMakeCode(18, 1, BSX_SEV_E);
constexpr BsxResult BDM_E_BADPARAM = BsxMakeCode(18, 2, BSX_SEV_E);
constexpr BsxResult BDM_E_DM = BsxMakeCode(18, 3, BSX_SEV_E);
constexpr BsxResult BDM_E_NOMEM = BsxMakeCode(18, 4, BSX_SEV_E);
constexpr BsxResult BDM_E_NOTFOUND = BsxMakeCode(18, 5, BSX_SEV_E);
constexpr BsxResult BDM_W_ISWINDOW = BsxMakeCode(18, 6, BSX_SEV_W);
constexpr BsxResult BDM_W_NOACTIVE = BsxMakeCode(18, 7, BSX_SEV_W);
constexpr BsxResult BDM_E_FULL = BsxMakeCode(18, 8, BSX_SEV_E);
constexpr BsxResult BSX_E_NOINIT = BsxMakeCode(18, 9, BSX_SEV_E);
constexpr BsxResult BDM_E_NOPROC = BsxMakeCode(18, 10, BSX_SEV_E);
constexpr BsxResult BDM_E_OPEN = BsxMakeCode(18, 11, BSX_SEV_E);

// Address of the process-wide code; callers and base functions write through it.
BsxResult* REF_BSXresult();
// The current code.
BsxResult GetBSXresult();
// Stores `code` and returns the previous code, so save-and-restore pairs work.
BsxResult SetBSXresult(BsxResult code);

// Sets `code` and returns the status the base functions derive from it:
// 0 when it counts as success, -1 otherwise.
int BsxReturn(BsxResult code);

#endif  // KORVEL_BASE_BSXRESULT_H
