// Configurations: a numeric id bound to a list of INI files searched in
// order (the first file is the one written), with an optional table of
// default values.  Up to 10 ids (1 .. 32000) are bound at a time.
//
// Functions return 0 or -1 and set the BSX result code.  A section argument
// may be given with or without brackets ("Main" or "[Main]"); at most 79
// characters of it are used.
#ifndef KORVEL_BASE_CFG3_H
#define KORVEL_BASE_CFG3_H

#include "base/bsxresult.h"

constexpr BsxResult CFG_E_WINPOS = 0x0803000A;    // stored window position unreadable
constexpr BsxResult CFG_E_NOTBOUND = 0x08030012;  // id not bound, or no file
constexpr BsxResult CFG_E_WRITE = 0x0803001A;     // writing the INI file failed
constexpr BsxResult CFG_E_NOMEM = 0x08030022;     // no memory, or the table is full
constexpr BsxResult CFG_E_BADARG = 0x0803002A;    // bad argument
constexpr BsxResult CFG_I_TABLEDEF = 0x08030043;  // value from the default table
constexpr BsxResult CFG_I_OWNDEF = 0x0803004B;    // value is the function's own default
constexpr BsxResult CFG_E_BOUND = 0x08030052;     // id already bound

extern "C" {

// One pair of a default table.  A name in brackets ("[Window]") starts a
// section; the table ends with a pair whose name is null.
struct CFGDefaultEntry {
  const char* name;
  const char* value;
};

// One (key, value) pair of CFGGetSectionContents, or (name, null) of
// CFGGetSectionNames; lists end with (null, null).
struct CFGEntry {
  char* key;
  char* value;
};

// Binds id (1 .. 32000) to files separated by "|"; white space is removed.
int CFGDefineFile(int id, const char* files);
int CFGUndefineFile(int id);
// Nothing to flush; 0 (-1 with CFG_E_BADARG for an id above 32000).
int CFGFlushFile(int id);
// The table is kept by reference, not copied.
int CFGSetDefaultTable(int id, const CFGDefaultEntry* table);

// The first file having the key gives the value (cut to size - 1): normal;
// else the table default (CFG_I_TABLEDEF) or "" (CFG_I_OWNDEF), returning 0.
int CFGGetString(int id, const char* section, const char* key, char* buf, int size);
// As CFGGetString, converted as atoi / atol / "%lf"; own default 0.
int CFGGetInteger(int id, const char* section, const char* key, int* value);
int CFGGetLong(int id, const char* section, const char* key, long* value);
int CFGGetDouble(int id, const char* section, const char* key, double* value);

// Writes into the first file.  A null key removes the section, a null value
// the key.
int CFGPutString(int id, const char* section, const char* key, const char* value);
int CFGPutInteger(int id, const char* section, const char* key, int value);
int CFGPutLong(int id, const char* section, const char* key, long value);
int CFGPutDouble(int id, const char* section, const char* key, double value);

// Key names of the section from every file, then from the table, each once,
// with their values as CFGGetString gives them.  Release with
// CFGFreeCfgEntryList.
int CFGGetSectionContents(int id, const char* section, int* count, CFGEntry** list);
// Frees keys, values and the array; nulls *list; returns 0.
int CFGFreeCfgEntryList(CFGEntry** list, int count);
// Section names of every file that opens, each once, in order of first
// occurrence (the table's sections are not listed).
int CFGGetSectionNames(int id, int* count, CFGEntry** list);

// "x,y,width,height,state": x, y in -100 .. 10000, width, height in
// 0 .. 10000, state in 0 .. 3.  Outputs stay unchanged on failure.
int CFGGetWindowPos(int id, const char* section, const char* key, int* x, int* y, int* width,
                    int* height, int* state);
int CFGPutWindowPos(int id, const char* section, const char* key, int x, int y, int width,
                    int height, int state);
// Stores 0.
int CFGGetChara(short* value);

}  // extern "C"

#endif  // KORVEL_BASE_CFG3_H
