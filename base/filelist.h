// Lists of the files that match a wildcard pattern, also with wildcards in
// directory levels, and the expansion of wildcard arguments of a command
// line.
//
// Patterns use the wildcards of StrMatch ("*", "?", "%", "[...]"); names
// are case-sensitive.  Every function sets the BSX result code and returns
// 0 when it counts as success, -1 otherwise.  Directory reading itself uses
// the system's opendir/readdir/closedir/rewinddir.
#ifndef KORVEL_BASE_FILELIST_H
#define KORVEL_BASE_FILELIST_H

#include "base/bsxresult.h"

constexpr BsxResult PARAM_I_NOEXPAND = 0x080D000B;  // no argument held a matching pattern
constexpr BsxResult PARAM_E_EXPAND = 0x080D0012;    // no memory, or a listing failed
constexpr BsxResult PARAM_E_WALK = 0x080D001A;      // walking a file list failed

struct FileListElement {
  char* name;  // tracked string
  FileListElement* next;
};

struct FileList {
  FileListElement* first;
  FileListElement* current;
};

// Lists the entries matching `pattern` (files and directories, "." and ".."
// never).  A missing directory part means "./", missing name and extension
// "*".  Names are the pattern's directory followed by the entry name,
// sorted within each directory; directories matched by a wildcard level
// come in sorted order.  A list is never empty: no match gives
// FILE_W_NOMATCH and -1.  FILE_I_INCOMPLETE (success) when a directory
// could not be read for lack of permission.
int FileGetList(const char* pattern, FileList** list, int* count);
// The first name (the current element becomes the first).  FILE_W_NOMORE
// for a null list.
int FileGetFirst(FileList** list, const char** name);
// The next name; FILE_W_NOMORE at the end and on every later call.
int FileGetNext(FileList** list, const char** name);
// Frees elements, names and header and nulls *list; returns 0.
int FileFreeList(FileList** list);

// Replaces each argument holding "*", "?" or "%" that matches files by the
// matching names, in list order; an argument matching nothing stays.  When
// something was replaced, *argc and *argv receive a new vector (tracked
// allocation, ending with a null entry; the old one is not freed).
// Otherwise they stay and the code is PARAM_I_NOEXPAND.
int ParaExpandArgv(int* argc, char*** argv);

#endif  // KORVEL_BASE_FILELIST_H
