// What the point, direction and geometry-name selection models share: the
// record in a selection object's `.userdata`, the entry style, showing and
// reading three values in the style's edit texts, children shown and
// hidden, the geometry type bits of the pick masks, and the status text of
// a geometry-name pick.  GUI thread only.
//
// What the three selection models share: the record in an entry's `.userdata`,
// its style, three values shown and read, the geometry type bits of the pick
// masks, the status texts of geometry-name picks.
//
// The entries are made from the dialog's models "M_PointSelect",
// "M_PointSelectCoords", "M_DirSelect", "M_DirSelectCoords" and
// "M_GeoNameSelect" (toolkit.dlg).  The dialog file cannot give a group a
// `.userdata`, so an entry whose "GB_Style" carries none takes its style from
// its fields ("ET_Coords", "ET_Direction": one text).  The direction of a
// polynomial curve starts at the curve's first breakpoint.
#ifndef KORVEL_APP_TOOLKIT_SELECTUTIL_H
#define KORVEL_APP_TOOLKIT_SELECTUTIL_H

#include "platform/dialog/dm.h"

extern "C" {

// Geometry type bits of the environment pick masks, by type code (0 for a
// code without one); all types 0x3fff00; 0x400000 also chooses the parent
// group in a geometry-name pick.
enum { KV_GEOMASK_ALL = 0x3fff00, KV_GEOMASK_GROUP = 0x400000 };
int KV_SelectUtilTypeBit(long type);

// The record a model keeps in the object's `.userdata` (null when none).
void* KV_SelectUtilGetRecord(DM_ID object);
int KV_SelectUtilSetRecord(DM_ID object, void* record);

// The style of an entry: the `.userdata` of its "GB_Style" when that is 1
// or 2; otherwise 2 when the entry has the one edit text of style 2
// (`single`), else 1.
int KV_SelectUtilStyle(DM_ID object, const char* single);

// Writes three values (null: empties) with `decimals` decimals into the
// three edit texts (style 1, each a number) or the one text (style 2, "x, y,
// z").  0, or 1 when an edit text is missing.
int KV_SelectUtilShow(DM_ID object, int style, const char* const fields[3], const char* single,
                      const double* values, int decimals);
// Reads them back: 0 with three finite values, else 1 (nothing stored).
int KV_SelectUtilRead(DM_ID object, int style, const char* const fields[3], const char* single,
                      double* values);

// The records the models made, kept for the life of the program (an entry's
// `.userdata` is no owner: a destroyed entry's record stays here); Forget
// takes a freed one out.
void KV_SelectUtilKeep(void* record);
void KV_SelectUtilForget(void* record);

// Shows or hides the child (nothing when there is none).
void KV_SelectUtilSetVisible(DM_ID object, const char* child, int visible);
// 1 when the window holding the object is shown.
int KV_SelectUtilWindowShown(DM_ID object);

// The status text number of a geometry-name pick for its type mask.
int KV_SelectUtilNameStatus(int mask);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_SELECTUTIL_H
