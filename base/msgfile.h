// Numbered messages per facility and language from message files, message
// variables, parameter placeholders ("%1%", "%2%" ...) and message handlers.
//
// The message files are named by configuration 1 (CFGDefineFile): keys
// "File<digits>" of section "Messages"; the language by key "sLanguage" of
// section "intl", else key "Language" of section "Messages".  A file that
// lacks the language gives its first language instead.
//
// File layout (unsigned 32-bit little-endian integers, absolute offsets;
// strings are a 32-bit length followed by that many bytes, the terminating
// zero included):
//   0  8 bytes identification (not read)
//   8  number of facility entries    12  number of languages N
//   16 length D of the facility directory (from offset 16, its length word
//      included), then the facility entries:
//        12 bytes not read, number, variable index offset (0: none),
//        message index offset, description length A, description,
//        name length B, name
//   16+D length of the language block, then N language names (string form)
//   index block: length (its length word included), then entries
//        left child, right child, language table offset, name length n, name
//      (a search tree whose root is the first entry; no child: an offset at
//      or beyond the end of the block)
//   language table: N record offsets, 0 when absent in that language
//   message record: identification, text, explanation (strings);
//   variable record: the value (a string).
// Texts and values are expressions: quoted strings ("" for a quote, %% for
// a percent sign) and variable names, separated by white space or "+".
//
// Functions return 0 or -1 and set the BSX result code.  Process-wide state
// for the program's one thread.
#ifndef KORVEL_BASE_MSGFILE_H
#define KORVEL_BASE_MSGFILE_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/bsxresult.h"

constexpr BsxResult MSG_E_BADARG = 0x080C000A;
constexpr BsxResult MSG_E_NOFAC = 0x080C0012;
constexpr BsxResult MSG_E_NOMSG = 0x080C001A;
constexpr BsxResult MSG_E_NOVAR = 0x080C002A;
constexpr BsxResult MSG_E_NOMEM = 0x080C0032;
constexpr BsxResult MSG_E_NOLANGMSG = 0x080C003A;
constexpr BsxResult MSG_E_NOLANG = 0x080C0042;
constexpr BsxResult MSG_E_NOCFG = 0x080C004A;
constexpr BsxResult MSG_W_DUPVAR = 0x080C00D8;
constexpr BsxResult MSG_W_INLIST = 0x080C00F8;
constexpr BsxResult MSG_E_NOTINLIST = 0x080C0102;
constexpr BsxResult MSG_W_DUPMSG = 0x080C0118;
constexpr BsxResult MSG_W_TRUNCATED = 0x080C0190;
constexpr BsxResult MSG_W_MANYPARAMS = 0x080C0198;
constexpr BsxResult MSG_W_NODEFLANG = 0x080C01A0;

// Parameter types of MsgReplaceParameter (1..6 by value, 7..11 through a
// pointer; a float by value is passed as double).
enum : int {
  MSG_PAR_END = 0,
  MSG_PAR_CHAR = 1,
  MSG_PAR_STRING = 2,
  MSG_PAR_INT = 3,
  MSG_PAR_LONG = 4,
  MSG_PAR_FLOAT = 5,
  MSG_PAR_DOUBLE = 6,
  MSG_PAR_PCHAR = 7,
  MSG_PAR_PINT = 8,
  MSG_PAR_PLONG = 9,
  MSG_PAR_PFLOAT = 10,
  MSG_PAR_PDOUBLE = 11,
  // Followed by the first type and a va_list* positioned at the first
  // value; the rest of the pairs come from that list.
  MSG_PAR_FORWARD = 128,
};

// Loads the settings and the indexes once (every lookup calls it).
int MsgInit();
// Forgets files and facilities; the default language stays.
int MsgEnd();

// Looks up a message.  Each size is the capacity on entry and the length of
// the expanded field on return.  Identification and explanation are
// optional (null buffer or size).  A field cut to its buffer gives
// MSG_W_TRUNCATED (-1) after all fields were filled.
int MsgGet(int facility, const char* name, char* identification, int* identification_size,
           char* text, int* text_size, char* explanation, int* explanation_size);
int MsgGetText(int facility, const char* name, char* text, int* size);
// The value of a variable: one set at run time first, else the file's.
int MsgGetVariable(int facility, const char* name, char* buffer, int* size);
// Sets a run-time value of a variable that the facility's files define.
int MsgSetVariable(int facility, const char* name, const char* value);
// The expanded description (optional) and the name of a facility.
int MsgGetFacility(int facility, char* description, int* description_size, char* name,
                   int* name_size);

// The full text of a result code: "FACILITY-S-IDENT, text".
int MsgBsxMsg(BsxResult code, char* buffer, int size);

// Replaces "%1%", "%2%" ... in text (capacity *size) by the values given as
// (type, value) pairs ending with type 0.  At most 20 parameters.
int MsgReplaceParameter(char* text, int* size, ...);
int MsgReplaceParameterV(char* text, int* size, va_list args);

// Handlers receive (facility, message name, context, MSG_PAR_FORWARD, first
// type, va_list* at the first value).
using MsgHandler = int (*)(int facility, const char* name, const void* context, ...);
MsgHandler MsgInstallHandler(MsgHandler handler);
MsgHandler MsgGetHandler();
// Calls the installed handler (MsgHandlerVOID when none) with the pairs
// that follow the context.
int MsgPrintMessage(int facility, const char* name, const void* context, ...);
// Writes the filled text as a debug message at level 0.
int MsgHandlerASCII(int facility, const char* name, const void* context, ...);
// Shows the filled text in a message box (see MsgBoxContext).
int MsgHandlerMSWin(int facility, const char* name, const void* context, ...);
// Does nothing; 0.
int MsgHandlerVOID(int facility, const char* name, const void* context, ...);

// Context of MsgHandlerMSWin: caption, style bits and owner window.
struct MsgBoxContext {
  const char* caption;
  unsigned style;
  void* owner;
};
// What a message box shows, for the installed box hook.
struct MsgBoxRequest {
  const char* caption;
  const char* text;
  int buttons;         // 0..6 as in the style's low bits (0 is OK)
  int default_button;  // 0, 1 or 2
  int icon;            // 0 none, 1 stop, 2 question, 3 exclamation, 4 information
  int system_modal;    // 1 for the system-modal kind
  void* owner;
};
// Buttons a hook answers with.
enum : int {
  MSG_BUTTON_OK = 1,
  MSG_BUTTON_CANCEL,
  MSG_BUTTON_ABORT,
  MSG_BUTTON_RETRY,
  MSG_BUTTON_IGNORE,
  MSG_BUTTON_YES,
  MSG_BUTTON_NO,
};
// The function that shows message boxes and returns the button pressed (0:
// cannot be shown).  Without one no box can be shown.
using MsgBoxHook = int (*)(const MsgBoxRequest& request);
MsgBoxHook MsgInstallBoxHook(MsgBoxHook hook);

// Message file access.  Modes: 1 "rb", 2 "wb+", 3 "ab", 4 "wb+"; null for
// another mode or a file that cannot be opened (FILE_E_OPEN).
std::FILE* MsgFileOpen(const char* name, int mode);
// Moves to *offset from the start (origin 1), the current position (2) or
// the end (4); FILE_E_PARAM for another origin, FILE_E_READ on failure.
int MsgFileSetPos(std::FILE* file, const long* offset, int origin);
// Exactly *length bytes, or FILE_E_READ / FILE_E_WRITE.
int MsgFileRead(std::FILE* file, void* buffer, const std::size_t* length);
int MsgFileWrite(std::FILE* file, const void* buffer, const std::size_t* length);
// 1 at the end of the file (after a read reached it), else 0.
int MsgFileAtEOF(std::FILE* file);
// FILE_E_CLOSE when closing fails.
int MsgFileClose(std::FILE* file);
// 32-bit little-endian integers.
int ReadUlong(std::FILE* file, std::uint32_t* value);
int WriteUlong(std::FILE* file, std::uint32_t value);
std::uint32_t UlongFromBytes(const unsigned char* bytes);
void UlongToBytes(std::uint32_t value, unsigned char* bytes);

// Positioning and reading in a message file (FILE_E_READ when the file
// does not hold what the layout promises).
struct MsgFacilityEntry {
  std::uint32_t number;
  std::uint32_t variables;  // offset of the variable index block, 0: none
  std::uint32_t messages;   // offset of the message index block
  char description[700];    // the description expression (cut to 699)
  char name[32];            // the facility name (cut to 31)
};
int MoveToFirstFacility(std::FILE* file);                     // position 20
int ReadFacilityCount(std::FILE* file, std::uint32_t* n);     // offset 8
int ReadLanguageCount(std::FILE* file, std::uint32_t* n);     // offset 12
int ReadFacilityBlockLen(std::FILE* file, std::uint32_t* n);  // offset 16
// Positions at the entry of facility `number` (MSG_E_NOFAC when absent).
int MoveToFacility(std::FILE* file, unsigned number);
// Reads the facility entry at the current position and moves behind it.
int ReadFacility(std::FILE* file, MsgFacilityEntry* entry);
int ReadLanguageBlockLen(std::FILE* file, std::uint32_t* n);
int MoveToFirstLangDef(std::FILE* file);  // position 20 + D
// *position receives the offset of the definition of `language` (compared
// without case over 32 characters), 0 when absent.
int MoveToLangDef(std::FILE* file, const char* language, long* position);
// Reads the language name at the current position (31 characters kept) and
// moves behind it; *next (may be null) receives that position.
int ReadLangDef(std::FILE* file, char* name, long* next);
int ReadMsgIndBlockLen(std::FILE* file, std::uint32_t offset, std::uint32_t* n);
// Searches the index tree at `index` for `name` (32 characters, with case)
// and positions at its record in language `language`.  MSG_E_NOMSG /
// MSG_E_NOVAR when absent, MSG_E_NOLANGMSG / MSG_E_NOVAR when absent in
// that language.
int MoveToMessage(std::FILE* file, std::uint32_t index, const char* name, unsigned language);
int MoveToVariable(std::FILE* file, std::uint32_t index, const char* name, unsigned language);
// Read the record at the current position: three fields of 700 bytes (any
// may be null), or the variable's value.
int ReadMessage(std::FILE* file, char* identification, char* text, char* explanation);
int ReadVariable(std::FILE* file, char* value);

void MsgSaveBSXresult();
void MsgRestoreBSXresult();

int MsgGetMsgInitialised();
// The 32-character default language buffer (writable).
char* MsgGetMsgDefaultLanguage();
// Addresses of two process-wide file positions kept for callers.
long* MsgGetMsgInFilePosPtr();
long* MsgGetMsgOutFilePosPtr();

#endif  // KORVEL_BASE_MSGFILE_H
