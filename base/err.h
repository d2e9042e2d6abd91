// Result code texts: facility and severity names, the constant name of a BSX
// result code, operating-system error texts and pointer texts for
// diagnostic messages.
//
// Buffers are given with their size including the terminating zero; a text
// cut to its buffer gives ERR_W_TRUNCATED (and -1).  Process-wide state (the
// rotating pointer-text buffers) is unprotected.
#ifndef KORVEL_BASE_ERR_H
#define KORVEL_BASE_ERR_H

#include <cstddef>

#include "base/bsxresult.h"

// The facility number whose short name ("BSX", "BSXMEM", ...) equals `name`
// (case-sensitive); result normal.  Unknown: 0 with ERR_E_UNKNOWN.
int ErrGetFacilityCode(const char* name);

// Copies the short name and the description of facility `number` into the
// buffers (either may be null).  Unknown number: "UNKNOWN" and "Unknown
// facility %d", ERR_E_UNKNOWN, -1.  0 on success.
int ErrGetFacility(int number, char* name, std::size_t name_size, char* description,
                   std::size_t description_size);

// Copies the name of `severity` (0 "WARNING", 1 "BSX_SUCCESS", 2 "ERROR",
// 3 "INFORMATIONAL", 4 "BSX_FAILURE").  Unknown: empty buffer,
// ERR_E_UNKNOWN, -1.
int ErrGetSeverity(int severity, char* buffer, std::size_t size);

// The system's text for the errno value `error`, or "ErrGetSyserrMsg: error
// %ld - message not found" when it has none.  0/-1.
int ErrGetSyserrMsg(long error, char* buffer, std::size_t size);

// The constant name of `code` ("MEM_I_MOVE" for 0x080B019B), or
// "== UNKNOWN_BSX_ERROR ==".
const char* BsxUtil_ErrorString(BsxResult code);

// The name of the current result code.
const char* BsxUtil_GetErrorString();

// "<NULL>" for a null pointer, else "0x" and the pointer in upper-case
// hexadecimal with all its digits (16 on 64-bit).  The text lives in one of
// 21 rotating buffers and stays valid for the next 20 calls.
const char* BsxUtil_GetHexPointerString(const void* pointer);

#endif  // KORVEL_BASE_ERR_H
