// Command-line options: the program installs a table of the options it
// accepts, hands over its argument vector, and asks for option values and
// plain arguments by name and position.
//
// Options are written -name, /name, -name=value, -name=(v1,v2,...) or
// -noname (negated); a value in double quotes may hold commas and
// parentheses ("" stands for one double quote).  Names are compared
// without case.  State is process-wide; functions set the BSX result code
// and return 0 or -1 unless stated otherwise.
#ifndef KORVEL_BASE_PARAMS_H
#define KORVEL_BASE_PARAMS_H

#include "base/bsxresult.h"

constexpr BsxResult PARAM_E_NOMEM = 0x080D0012;
constexpr BsxResult PARAM_E_INDEX = 0x080D0022;      // position outside the vector
constexpr BsxResult PARAM_E_NOARG = 0x080D002A;      // no plain argument there
constexpr BsxResult PARAM_E_UNKNOWN = 0x080D003A;    // option neither given nor in the table
constexpr BsxResult PARAM_W_TRUNCATED = 0x080D0040;  // value cut to the buffer
constexpr BsxResult PARAM_E_SYNTAX = 0x080D004A;     // text not accepted

// Option flags.
enum : unsigned {
  PARA_TYPE_MASK = 0x000F,  // 1 or 4 switch, 2 integer, others text
  PARA_SWITCH = 1,
  PARA_INTEGER = 2,
  PARA_SWITCH2 = 4,
  PARA_ARGUMENT = 0x0100,    // plain argument
  PARA_FROM_TABLE = 0x0200,  // option from the table, not the command line
  PARA_NEGATED = 0x1000,
  PARA_SINGLE = 0x2000,  // has a single value
  PARA_LIST = 0x4000,    // has a value list; in a table entry: a list is allowed
};

extern "C" {

struct ParaTableEntry {
  long unused;
  const char* name;
  unsigned flags;
  const char* defaultValue;  // null for none
};

// Installs the table (entries parsed as "name=default"); both reserved
// arguments must be null.  Clears the report flag.
int ParaInstallParaTable(const ParaTableEntry* entries, int count, const void* reserved1,
                         const void* reserved2);
// Parses argv[1 .. argc-1]; stops at the first refused argument
// (PARAM_E_SYNTAX), keeping the ones before.  With report set, refusals are
// printed on standard output.
int ParaSetArgcArgv(int argc, const char* const* argv, int report);
// Value number `pos` (beyond the list: the last) of the option: *value gets
// 1/0 for a switch (0 when negated), the number for an integer option, else
// 0; buf gets the text (PARAM_W_TRUNCATED and -1 when cut).  Options given
// on the command line are found before the table's.
int ParaGetOption(const char* name, int pos, int* value, char* buf, int size);
// Flags and number of values; both 0 and PARAM_E_UNKNOWN when not found.
int ParaGetOptionAttr(const char* name, unsigned* flags, int* count);
// Number of plain arguments.
int ParaGetArgCount();
// Plain argument number pos (from 0); PARAM_E_NOARG beyond the last.
int ParaGetArg(int pos, char* buf, int size);
void ParaFreeArgcArgv();
void ParaFreeParaTable();
// Does nothing (result normal).
int ParaDumpParams();
// Not available: -1 with BSX_NOTYET.
int ParaParseString();
// Prints "<program>: parameter error." and the message of code 1 .. 7.
void Para_PrintErrMsg(int code, const char* text, const char* text2);

}  // extern "C"

#endif  // KORVEL_BASE_PARAMS_H
