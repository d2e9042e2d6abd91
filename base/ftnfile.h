// Text units, dates and file names for the numeric routines.
//
// Small routines in the argument convention of the numeric routines: every
// argument by address, and each text as its address followed by its length
// (ftnlen), blank-padded and without a terminating zero.  They open and close
// files on numbered units (base/ftnunits.h), read environment variables,
// format the date and time, measure and search texts, read an integer, check
// data-set names and compose file names.
//
// The environment switches TX_VERBOSE and TX_PROTO (value ON, any case) add
// protocol lines on unit 6; they are read once, by the first txinit.
#ifndef KORVEL_BASE_FTNFILE_H
#define KORVEL_BASE_FTNFILE_H

#include "base/ftnunits.h"

extern "C" {

// Reads the switches once.  *ierr = 0.
void txinit(int* ierr);

// Opens the file fname on *iunit.  A file already open for sequential access
// is rewound and its unit returned instead.  A unit outside 1..99 makes it
// search a free one from 21.  recl >= 1: direct access; formsel chooses the
// form; mode: 1 read, 2 write, 4 read, other read and write; statsel: 1 old,
// 2 new, other unknown.  *ierr: 0, 3 blank name, 40004 no free unit, 40501
// the open failed.
void txopen(int* iunit, const char* fname, ftnlen fname_len, int* recl, int* formsel, int* mode,
            int* statsel, int* unused, int* ierr);

// Closes *iunit (0..100): statsel 0 plain, 1 keep, 2 delete.  *ierr: 0,
// 40005 bad unit, 40006 bad status, 40101 the close failed.
void txclos(int* iunit, int* statsel, int* ierr);

// The first unit from *iunit (11 for 0) up to 90 that is not open; 40004
// when there is none.
void trfrun(int* iunit, int* ierr);

// The environment variable named by `name` (up to its first "=" or blank),
// blank-padded into value; *vlen its length.  *ierr 30401 when it is unset,
// empty or begins with a blank.
void trgets(const char* name, ftnlen name_len, char* value, ftnlen value_len, int* vlen, int* ierr);

// The local date as DDMMYYYY / the time as HHMMSS00, blank-padded or cut.
// Return 0.
int trdate(char* text, ftnlen text_len);
int trtime(char* text, ftnlen text_len);

// Length or position in text (characters up to the blank count as blank):
// mode > 0 characters before the first blank, mode < 0 position of the last
// non-blank, mode 0 position of the first non-blank (0 for a blank text).
void trtlen(const char* text, ftnlen text_len, int* l, int* mode);

// Searches sep in text from position *pos, forwards for dir > 0, backwards
// for dir < 0 (nothing for 0).  *pos becomes the 1-based position of the
// match or 0.  A sep of "/" also matches a backslash.
void trfipo(const char* text, ftnlen text_len, const char* sep, ftnlen sep_len, int* pos, int* dir);

// Reads a decimal integer from the first 99 characters of text.  *ierr and
// the result: 0, or 4161 when no integer could be read (*ivalue unchanged).
int trrdi4(const char* text, ftnlen text_len, int* ivalue, int* ierr);

// *ierr = 0 when name is a valid data-set name, else -1: at least one
// character before trailing blanks, the first A..Z or 0..9, the others A..Z,
// 0..9, "_", "+" or "-".
void tprdsn(const char* name, ftnlen name_len, int* ierr);

// Composes directory, name and extension into result (modes: 0 left out, 1
// the text, 2 the environment variable the text names).  The directory ends
// in "/"; a point joins name and extension.  *ierr: 0; 1 no memory; 2 bad
// mode; 3 unset variable; 4 too long; 5 copy failed; 7 a length outside
// 1..1024.  On error result is all blanks.
void tcrfnx(int* dirmode, const char* dir, ftnlen dir_len, int* namemode, const char* name,
            ftnlen name_len, int* extmode, const char* ext, ftnlen ext_len, char* result,
            ftnlen result_len, int* ierr);
}

#endif  // KORVEL_BASE_FTNFILE_H
