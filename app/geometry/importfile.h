// The least form of the CAD import of the program: KV_ImportFile, which
// the macro commands ImportIGES, ImportVDAFS and ImportOBJ call.  Format 0
// IGES, 1 VDA-FS (each checked first, then read by its reader), 6 OBJ (one
// triangle mesh per group of the file, named after it, in the colour of its
// MTL material).  New objects and groups enter the environment
// (app/toolkit/kvgeoutil.h) and the geometry status becomes modified.
//
// The IGES and VDA-FS readers are the geometry library's (KGS_ImportIGESFile,
// KGS_ImportVDAFSFile, each after the line-numbering check CheckVdaFile);
// KV_ImportFileSetReader plugs in others (a null reader with a check: the
// format answers 2; both null: the library's own again).
//
// Results: 0; 1 the file failed its check or could not be read (nothing
// imported; the message "%1% cannot be imported: %2%." names the file and
// the cause, except after a cancel); 2 a format without a reader; 3 a
// missing name.  A file is imported whole or not at all: one of which the
// reader read nothing, or only a part, is refused.  The library's IGES
// reader translates in the program $KORVEL_BIN/igesreader (without
// KORVEL_BIN: the one beside the running program, or in bin/ beside its
// folder), so that a
// translator failing on a file leaves the study as it was; unless a macro
// plays, the progress window "W_KV_UpdateProgress" shows its translation
// and its abort button cancels it (1, no message).  GUI thread only.
//
// `KV_ImportFile` is the least form of the import subsystem, which has no
// description of its own: format 6 reads an OBJ file with the curve library's
// reader (one triangle mesh per group, named after it, in millimetres as the
// file gives them); formats 0 (IGES) and 1 (VDA-FS) check the file and read it
// through the check and reader that the geometry library plugs in with
// `KV_ImportFileSetReader` (until then they answer 2).  The readers' log and
// report go to `%TEMP%/korvel_iges_%KORVEL_PID%.log` and
// `%TEMP%/korvel_vdafs_%KORVEL_PID%.rep`, removed when the import ends
// (what a refusal needs from them stands in its message).  Export (`KV_ExportFile`) is not
// there yet.
#ifndef KORVEL_APP_GEOMETRY_IMPORTFILE_H
#define KORVEL_APP_GEOMETRY_IMPORTFILE_H

#include "geom/kgs.h"

extern "C" {

enum { KV_IMPORT_IGES = 0, KV_IMPORT_VDAFS = 1, KV_IMPORT_OBJ = 6 };

// A file check: (file name, mode) 0 when the file may be read (the
// VDA-FS check takes mode 1 before IGES, 0 before VDA-FS).
typedef int (*tImportFileCheck)(const char* name, int mode);
// A reader: (file name, log or report file, out new objects, out new
// groups) 0 when it read the file; the lists are the caller's to free.
typedef int (*tImportFileReader)(const char* name, const char* logFile, tGeoIDList* objects,
                                 tIDList* groups);
// Plugs the check and reader of format 0 or 1 in (both null: the geometry
// library's own).  0, or 2 for another format.
int KV_ImportFileSetReader(int format, tImportFileCheck check, tImportFileReader reader);

// Told of the new objects and groups of every import once they are in the
// environment (global identifiers; null: no one): the autosave keeps a copy,
// so that a restore after a crash brings the imported geometry back.
typedef void (*tImportFileNotice)(const long* ids, int count);
void KV_ImportFileSetNotice(tImportFileNotice notice);

// Imports the file in the format.  0, 1, 2 or 3 (above).
int KV_ImportFile(const char* name, int format);

// An import as one step of the undo stack, whichever reader made it: the
// mark notes the objects and groups of the store and the geometry status
// (with its data set) before the import; ending it after a successful import
// registers the objects that are new since then as one step titled by the
// dialog text `title`, which deletes them and gives the environment its
// status back (Redo brings both back again), the status line saying
// "Undone: ..." or "Redone: ..." with `file`.  Ending it after a failed
// import only frees the mark.  End: 0 (also when nothing new was there), 8,
// or the geometry undo's or the undo stack's code (nothing registered).
struct KV_ImportUndoMark;
KV_ImportUndoMark* KV_ImportUndoBegin(void);
int KV_ImportUndoEnd(KV_ImportUndoMark* mark, int imported, const char* title, const char* file);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_IMPORTFILE_H
