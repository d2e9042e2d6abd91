// Translating environment geometry: by function (KV_TranslateObject, for
// macros and other modules) and in the window W_KV_TranslateGeoObject (pick
// objects, then drag them, give a new centre of their bounding box, or a
// vector).  One routine performs every translation: it refuses a selection
// holding geometry connected to a manikin as a whole (168, nothing moved),
// skips objects protected against translation (one warning 41), records
// one geometry undo step titled TX_KV_TranslateGeoTitle and the macro
// commands, and marks the geometry modified.  Calls by function record
// neither undo nor macro lines.
//
// The helpers for a selection of display objects (bounding box, rubber box
// segments) serve the rotate window as well.  GUI thread only.
//
// `KV_TranslateObject` and the window "W_KV_TranslateGeoObject" (Geometry,
// "Translate geometry..."; macro command `TranslateGeometry`): a selection
// holding connected geometry refused whole (168), objects protected against
// translation skipped with one warning, one undo step per move; the bounding
// box and the rubber box (12 edges and 4 space diagonals, the projected
// outline when looking along an axis).
#ifndef KORVEL_APP_GEOMETRY_TRANSLATEGEO_H
#define KORVEL_APP_GEOMETRY_TRANSLATEGEO_H

#include "graphic/kdsinput.h"

struct tWspContext;

extern "C" {

// Moves the object (a group: every member, faces with their surfaces) by
// the vector.  0, 1, 168, or the graphic administration's code.
int KV_TranslateObject(unsigned long globalIndex, double dx, double dy, double dz);
int KV_TranslateSwitchBypassFlag(int on);

// Translates the objects of the display list by v (the routine above).
int KV_TranslateGeoPerform(KDS_InputList* list, const double* v);
// The display list of an object or of every member of a group, expanded
// by supporting surfaces.  0, 1 or the graphic administration's code.
int KV_GeoObjectDisplayList(unsigned long globalIndex, KDS_InputList* list);

// The bounding box (min x, y, z, max x, y, z) of the listed display
// objects; objects without a box are skipped; start values `start` and
// -`start`.  0 or 1.
int KV_GeoSelectionBox(const KDS_InputList* list, double start, float* box);
// The box's segments in window pixels of the workspace (x1, y1, x2, y2
// each): the 12 edges and 4 space diagonals, or the 8 segments of its
// outline when the view looks along an axis.  *count 16 or 8.  0 or 1.
int KV_GeoBoxSegments(tWspContext* workspace, const float* box, const double* transform,
                      int segments[16][4], int* count);

// Dialog callbacks.
int KV_TranslateGeoInit(void);
int KV_TranslateSwitchMode(int mode);
int KV_TranslateGeoByVal(void);
int KV_TranslateGeoOk(void);
int KV_TranslateGeoCancel(void);
// The pick (a click) and the end of a drag from the window pixel (sx, sy)
// to (cx, cy) of the workspace (for the selection framework and tests).
int KV_TranslateGeoPicked(KDS_InputList* selection);
int KV_TranslateGeoDrag(tWspContext* workspace, int sx, int sy, int cx, int cy);
// The selection of the window (never freed by the caller).
KDS_InputList* KV_TranslateGeoSelection(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_TRANSLATEGEO_H
