// Geometry undo: every window or command that creates, changes or deletes
// CAD geometry of the environment makes the change undoable here.  The
// caller opens a record of one kind, adds the objects concerned while they
// still have their old state (created objects after they were created) and
// closes the record under the name of a dialog text; it becomes one step of
// the undo stack (app/core/undoredo.h).  Applying a step builds the
// opposite record in the same pass, which becomes the redo step.
//
// Kinds: 0 created objects (type and name), 1 modified objects, 2 deleted
// objects (data, colour material, layer, parent group, label; the objects a
// curve on surface or a face refers to are kept by name as well, since
// identifiers change when objects are deleted and created again).  One
// record is open at a time; applying a record opens the opposite one, so no
// caller may hold an open record while an undo or redo runs.
//
// Each closed step is also written as a modification file, from which
// KV_AutosaveRestoreMod replays the change: little-endian 32-bit integers,
// the kind and the count, then per entry of a created-objects record the
// type, the name length with its zero byte and the name; per entry of the
// other kinds the object record and the colour record (georec.h), the
// layer, the parent group's name (length with zero byte, 0 for none, and
// the bytes), the label as 40 bytes (8 without meaning, position x, y, z,
// visibility, font size) and the label text (length with zero byte, 0 for
// none, and the bytes).  Where the file goes is the autosave's business: it
// installs a target function; without one nothing is written.
//
// Results: 0; 1 a file that cannot be opened or read; 8 no memory; 23 no
// open record, a failed look-up while writing the modification file, or
// the opposite record could not be opened; 29 a display object could not be
// removed while undoing a creation; 54 re-created objects could not be put
// into the environment; 56 an object could not be resolved, read or given
// its layer while being added; 170 an object a curve on surface or face
// refers to has no name.  GUI thread only.
//
// The geometry undo records (created, modified, deleted objects), their
// application building the opposite step for redo, references of curves on
// surfaces and faces kept by name; the modification files that replay a step
// (`KV_AutosaveRestoreMod`).
//
// Modification files are written only where the autosave says
// (`KV_GeoUndoSetModFileTarget`; names `<directory>/geomod.NNN`,
// `KV_GeoUndoModFileName`), through a temporary file beside the target that is
// renamed into place; without a target (autosave not yet there, or switched
// off) nothing is written.  Trajectories and the mirror windows are not there
// yet: deleting everything deletes no trajectories, and New closes no mirror
// windows.
#ifndef KORVEL_APP_GEOMETRY_GEOUNDO_H
#define KORVEL_APP_GEOMETRY_GEOUNDO_H

#include "app/toolkit/geoops.h"

extern "C" {

// Opens a new record of the kind, discarding an open one.  0, 2 for another
// kind, 8, or the graphic administration's code (kinds 1 and 2 need
// environment 1).
int KV_GeoUndoInit(int kind);
// Records the object's present state.  0, 23 (no open record; nothing
// changes), 56, 8 or 170; an error stays in the record, which can then no
// longer be closed.
int KV_GeoUndoAddObjectByGlobInd(unsigned long globalIndex);
int KV_GeoUndoAddObjectByLocInd(long type, unsigned long localIndex);
// Records the group and, recursively, every object in it.  0, 23 or 56.
int KV_GeoUndoAddGroupByGlobInd(unsigned long globalIndex);
int KV_GeoUndoAddGroupByLocInd(long type, unsigned long localIndex);
// Closes the record as an undo step titled by the dialog text `title`.  An
// empty record registers nothing (0).  0, 23, the record's error (it stays
// open), or the undo stack's error (the record is discarded).
int KV_GeoUndoSetUndo(const char* title);
// Applies and discards the open record at once, registering nothing.  0,
// 23, the record's error, or the result of applying it.
int KV_GeoUndoUndoNow(void);
// Discards the open record.  0 or 23.
int KV_GeoUndoCancelUndo(void);
// 1 while a record is open.
int KV_GeoUndoIsOpen(void);

// Reads the record of a modification file and applies it at once.  0
// (whatever applying gives), 1 when the file cannot be opened or is short,
// damaged or longer than its record (nothing is applied then), 8.
int KV_AutosaveRestoreMod(const char* path);

// Where the next modification file goes: the function writes the path
// (at most size - 1 characters) and returns 1, or returns 0 when nothing is
// to be written (autosave switched off).  Null: nothing is written.
typedef int (*tGeoUndoModFileTarget)(char* path, int size);
void KV_GeoUndoSetModFileTarget(tGeoUndoModFileTarget target);
// The name of the numbered modification file `number` in the directory:
// directory "/" "geo" "mod." and the number in three digits.  0, or 3 when
// it does not fit.
int KV_GeoUndoModFileName(const char* directory, int number, char* path, int size);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEOUNDO_H
