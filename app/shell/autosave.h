// Autosave: while the program runs, the dialog timer "T_Autosave" saves the
// state of the active manikin every few minutes into a private per-user
// directory ("ras-" and the login name under the autosave directory of the
// options, %TEMP% when none is set), and the geometry modules drop a copy of
// every geometry file loaded and of every geometry change there, numbered
// "geofile.NNN" and "geomod.NNN" in one sequence (the new objects of every
// CAD import are saved there as a "geofile." archive as well).  A normal end removes the
// directory; the next start after a crash finds it, asks, and rebuilds the
// manikin (as an additional one) and the geometry from it.
//
// The manikin file "manikin.ras" holds the kernel's memory record field by
// field, native little-endian: a header int (0), then per array of the
// record in its order (ints, floats, doubles, words) its capacity and count
// as 32-bit ints and the elements (4 bytes for ints and floats, 8 for
// doubles and words), and the tail bytes as the trailer int.  A file whose
// counts are negative, exceed their capacities or the file is refused whole.
//
// The directory is made with mode 0700; an existing one is used only when it
// is a directory of the user and no symbolic link.  GUI thread only.
//
// The timer "T_Autosave" (both modes) saving the active manikin into
// "manikin.ras" of the private directory "ras-<login name>" under the options'
// autosave directory (`%TEMP%` when none is set; made with mode 0700, an
// existing one used only when it is a directory of the user and no link, else
// warning 8 and autosave off); copies of loaded geometry files ("geofile.NNN")
// and the geometry modules' modification files ("geomod.NNN") in one sequence;
// at start-up after a crash query 33: Yes restores the manikin as an
// additional one and replays the geometry files in their order, No deletes the
// directory; a normal end removes it;
// `KV_AutosaveDeactivate`/`KV_AutosaveActivate` pause and resume it.
// "manikin.ras": a header int 0, then per array of the kernel's memory record
// (ints, floats, doubles, words) its capacity and count as 32-bit ints and the
// elements, and the tail bytes; a file whose counts are negative, exceed their
// capacities or the file is refused whole (warning 10).
#ifndef KORVEL_APP_SHELL_AUTOSAVE_H
#define KORVEL_APP_SHELL_AUTOSAVE_H

#include "base/baseutils.h"

extern "C" {

// Once per process: reads the options, asks whether to restore what a
// previous run left, creates the directory and starts the timer.  0, or 1
// when the directory cannot be had (warning 8, autosave off).
int KV_AutosaveInit(void);
// The timer's save of the active manikin ("manikin.ras"; no manikin: the
// stale file is removed).  0, or 24 when the state cannot be saved.
int KV_AutosaveTimerCallback(void);
// Applies an interval changed in the options.  0, or 1 when the directory
// cannot be created (warning 8, autosave stays off).
int KV_AutosaveReInit(void);
// Restores the manikin ("manikin.ras", or the ".bak" a save cut short left)
// and the geometry of the directory.  0; 14 when nothing could be restored
// (no manikin file that reads, no geometry file that applies; warning 14
// names the directory); else the code of the first failing step.
int KV_AutosaveRestore(void);
// Removes the directory tree (normal end).  0.
int KV_AutosaveCleanup(void);
// The next numbered geometry file: kind 0 "geofile.", 1 "geomod.".  0, or 1
// for a null path or another kind.  `path` holds 256 characters.
int KV_AutosaveNextFileName(char* path, int kind);
// The scratch file "geotmp" of the directory.  0 or 1 (null path).
int KV_AutosaveTmpFileName(char* path);
// Unless autosave is off, copies the file the user loaded to the next
// "geofile." name.  0, or 1 when it cannot be copied.
int KV_AutosaveNoticeFileSel(const char* path);
int KV_AutosaveNoticeImExp(const char* path);
// Sequence number 0 and every "geo…" file of the directory removed.  0, or 1
// when the directory cannot be listed.
int KV_AutosaveInfoClear(void);
// Removes "manikin.ras".  0.
int KV_AutosaveManClear(void);
// 1 while autosave is off.
int KV_AutosaveStatus(void);
// 1 while the timer runs and autosave is on.
int KV_AutosaveIsActive(void);
// Pauses autosave (timer stopped, off) and resumes it: for modules that
// change data in bulk.
int KV_AutosaveDeactivate(void);
int KV_AutosaveActivate(void);

// The autosave directory ("" before KV_AutosaveInit).
const char* KV_AutosaveDirectory(void);
// The current sequence number.
int KV_AutosaveSequenceNumber(void);

// The manikin file format.  Write: 0, or 1 when the file cannot be written
// (a previous file stays).  Read: 0 with the record filled (the caller frees
// it with DestroyDataRecordCont), 1 when the file cannot be opened, 10 when
// it is short, damaged or longer than its record (nothing is kept).
int KV_AutosaveWriteManikinFile(const char* path, const tDataRecord* record);
int KV_AutosaveReadManikinFile(const char* path, tDataRecord* record);
// The same reader on bytes in memory (for the fuzz target): 0 or 10.
int KV_AutosaveParseManikinBytes(const unsigned char* data, long size, tDataRecord* record);

// Forgets all state (tests): timer off, not initialised, no directory.
void KV_AutosaveReset(void);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_AUTOSAVE_H
