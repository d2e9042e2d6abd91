// File-name arithmetic: expansion of %NAME% references, the standard form,
// splitting into components and building again, directory arithmetic,
// absolute and relative names, and temporary file names.
//
// Names are read with "/" or "\" as separators and written with "/".  There
// are no drive letters: a leading "/" makes a name absolute; drive fields are
// always empty.  Names are case-sensitive.  Sizes include the terminating
// zero and are accepted from 1 to 63000.  Results: 0 when the code left in
// the BSX result code counts as success, -1 otherwise.
#ifndef KORVEL_BASE_FNAME_H
#define KORVEL_BASE_FNAME_H

#include "base/bsxresult.h"

// Components of a file name (filled by FlnSplit, read by FlnBuild).
struct FlnComponents {
  char fnc_node[1];     // always empty
  char fnc_drive[4];    // always empty on this platform
  char fnc_dir[257];    // directory with its trailing "/"; absolute when it begins with "/"
  char fnc_name[257];   // last name without its extension
  char fnc_ext[257];    // extension with its dot, or empty
  char fnc_version[1];  // always empty
};

// Expands every %NAME% reference in place ("%%" is a literal "%").  Values
// are expanded in turn.  FNAME_E_BADPARAM: bad size or unterminated
// reference; FNAME_E_BADENV: variable unset or longer than 259 characters;
// FNAME_E_INTERNAL: the result does not fit (the buffer holds it cut), or
// the references expand without end.
int FlnEvaluatePath(char* buffer, int size);

// Standard form in place: white space trimmed, separators written "/", runs
// of separators joined, "." levels removed and ".." levels resolved.
// FNAME_E_SYNTAX for a ".." above the root.
int FlnStandardize(char* buffer, int size);

// Splits a name (1..260 characters in standard form; "" gives all empty).
// "." and ".." and names ending in them count as directories.
int FlnSplit(const char* name, FlnComponents* components);

// Builds a name from the components; each empty one is taken from
// `defaults` when given.  FNAME_W_TRUNCATE when cut to the buffer.
int FlnBuild(const FlnComponents* components, const FlnComponents* defaults, char* buffer,
             int size);

// Replaces the components whose arguments are not null.  An extension may
// be given with or without its dot.
int FlnReplace(char* buffer, int size, const char* node, const char* drive, const char* directory,
               const char* name, const char* extension);

// Appends a directory level (a plain name) to the name's directory.
int FlnDirAppend(char* buffer, int size, const char* subdirectory);
// Removes the last directory level ("" becomes "../", a root fails).
int FlnDirTruncate(char* buffer, int size);
// Makes the name absolute against the current directory; an absolute name
// stays as it is.
int FlnAbsolutePath(char* buffer, int size);
// Appends the directory part of `relative_path` to the name's directory (an
// empty buffer starts from the current directory).
int FlnPathAppend(char* buffer, int size, const char* relative_path);

// The last level of a directory name becomes name and extension; the
// directory keeps its parent.  FNAME_I_ABSOLUTE (success) when it was made
// absolute first; FNAME_E_TOPLEVEL for the root.
int FlnDirToFile(const char* directory_name, FlnComponents* components);
// The name (given as text or as components, exactly one of them) as a
// directory: name and extension become the last level.  At most one output.
int FlnFileToDir(const char* in_file, const FlnComponents* in_components, char* out_file, int size,
                 FlnComponents* out_components);

// 1 when the name is not empty and splits; the code is always BSX_NORMAL.
int FlnIsFilename(const char* name);
// The absolute name with symbolic links resolved where the file exists.
// FNAME_E_PATH on failure.  Input and output may be the same buffer.
int FlnResolveLinks(const char* input, char* output, int size);
// 1 when the names name different files, 0 for the same file, -1 on
// failure.
int FlnDifferent(const char* name1, const char* name2);

// Creates a new empty file "TW<hex>.tmp" in the temporary directory,
// exclusively (an existing name is never reused), and stores its name.
int FlnTmpName(char* buffer, int size);

// The file's name relative to the base file's directory, or its absolute
// name from the base file and a relative name.  New strings (tracked
// allocation, released with StrFreeF2); null for a null argument.
char* getRelativeFilename(const char* file, const char* base);
char* getAbsoluteFilename(const char* base, const char* relative);

// Blank-padded text fields of the numeric routines.
struct FtoCString {
  char* string;  // the zero-terminated copy
};
// Before a call: copies the field (length characters, up to a zero byte)
// without trailing blanks.  0, or 1 when no memory.
int FtoCdavor(FtoCString* conversion, char** field, int length);
// After a call: copies the string back into the field, blank-padded, and
// frees the copy; 1 when the string had to be cut.
int FtoCdanach(FtoCString* conversion, char** field, int length);
// After a call for a field the routine does not change: frees the copy.
int FtoCdanachConst(FtoCString* conversion, char** field, int length);
// The forms for fields that need no copy: nothing to do, 0.
int FtoCdavorTS(void* destination, const void* source);
int FtoCdanachTS();

// Floating-point exception state: no effect on this platform.
int FLOATP_AreExceptionFlagsEnabled();
int FLOATP_GetExceptionFlags();
int FLOATP_GetExceptionState();
void FLOATP_DisableExceptionFlags();
void FLOATP_EnableExceptionFlags();
void FLOATP_RestoreExceptionFlags();
void FLOATP_PrintExceptionFlagsAndState(int flags, const char* label);

#endif  // KORVEL_BASE_FNAME_H
