// Copying, moving and deleting files; creating, deleting and changing
// directories; the current directory and free disk space.
//
// Names are read with "/" or "\" as separators.  Every function sets the BSX
// result code and returns 0 when it counts as success, -1 otherwise.
#ifndef KORVEL_BASE_FILESACC_H
#define KORVEL_BASE_FILESACC_H

#include <cstddef>

#include "base/bsxresult.h"
#include "base/fname.h"

// Prepares a name for the copy, move and delete functions: splits it into
// `components` and builds it into `output` (each may be null).
int File_Idelvers(const char* name, FlnComponents* components, char* output, int size);

// Copies a plain file (contents only; times and attributes are not copied).
// The same file as source and destination is success without copying.
int FileCopy(const char* from, const char* to);
// Renames a file, copying and deleting across file systems.  An existing
// destination other than the source itself is refused (FILE_E_RENAME).
int FileMove(const char* from, const char* to);
int FileDelete(const char* name);

// Creates the directory and every missing level above it; an existing
// directory is success.
int FileCreateDir(const char* name);
// Removes an empty directory.
int FileDeleteDir(const char* name);
// Removes a directory with everything in it, as much as can be removed.
// Symbolic links are removed as links, never followed.
int FileDeleteDirTree(const char* name);
int FileChangeDir(const char* name);
// The current directory.  FILE_E_PARAM for a size outside 1..63000,
// FILE_E_TRUNC when it does not fit.
int FileGetDir(char* buffer, int size);

// Free space in kilobytes of the file system holding `name` (the current
// directory for null) available to this user; 0 with FILE_E_SYSERR on
// failure.
unsigned long FileGetDiskSpace(const char* name);

// Truncates an existing file to length 0.  FILE_E_OPEN when it is missing or
// cannot be opened, FILE_E_TRUNC otherwise.
int File_Itrunc0(const char* name);

#endif  // KORVEL_BASE_FILESACC_H
