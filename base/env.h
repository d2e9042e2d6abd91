// Environment variables of the process and of the programs it starts.
//
// Names are case-sensitive and used as written.  Reading falls back where a
// variable of the original platform has no counterpart here: TEMP to TMPDIR,
// then "/tmp"; USERPROFILE and HOMEPATH to HOME; HOMEDRIVE to an empty value
// (so that HOMEDRIVE followed by HOMEPATH names the home directory).
//
// Strings handed to the environment are allocated here and kept until the
// variable is set again or deleted.  Process-wide, unprotected state.
#ifndef KORVEL_BASE_ENV_H
#define KORVEL_BASE_ENV_H

#include <cstddef>

#include "base/bsxresult.h"

// Copies the value of `name` into buffer (size 1 ... 63000 with the
// terminator).  0 when the variable is set and its whole value was copied (an
// empty value counts as set).  -1 otherwise, with ENV_W_TRUNCATED (the cut
// value is in the buffer), ENV_E_NOTFOUND (buffer empty) or ENV_E_PARAM (bad
// name or size).
int EnvGet(const char* name, char* buffer, std::size_t size);

// Sets `name` to `value` (null counts as empty) for this process and the
// programs it starts.  0, or -1 with ENV_E_PARAM for an empty name or one
// holding "=", ENV_E_NOMEM when memory is short or the system refuses.
int EnvSet(const char* name, const char* value);
int EnvSetExt(const char* name, const char* value);

// Removes `name`.  -1 with ENV_E_NOTFOUND when it is neither set nor set by
// this module, ENV_E_NOMEM when the system refuses.
int EnvDelete(const char* name);

// 1 when `name` is set (also when its value is longer than 40 characters),
// else 0.
int BsxUtil_EnvIsSet(const char* name);

// Variants kept for portable callers: the same as EnvSet and EnvDelete;
// Env_UNIXGet reads without emptying the buffer first and without fallbacks.
int Env_UNIXSet(const char* name, const char* value);
int Env_UNIXGet(const char* name, char* buffer, std::size_t size);
int Env_UNIXDelete(const char* name);

#endif  // KORVEL_BASE_ENV_H
