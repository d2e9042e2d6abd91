// The create-geometry tool: one window per construction mode, whose inputs
// (typed coordinates and names, picked points and objects) are evaluated
// after every change; the results are shown at once as highlighted
// preview objects, and Create makes them ordinary geometry in one undo
// step (TX_KV_CreateGeo).  Cancel removes every preview.
//
// Modes: 1 point from coordinates, 2 indexed point, 3 end points of a
// curve, 4 vertex points of a surface, 5 projected point, 6 line through
// two points, 7 parallel line, 8 line segment, 9 plane through three
// points, 10 axis plane, 11 parallel plane, 12 normal plane, 13 surface
// from four points, 15 circle through three points, 16 circle, 17 trim
// line, 18 triangle mesh from three points, 20 triangle meshes of
// surfaces.
//
// Callbacks return 0 or a message number; evaluation failures show no
// message, they keep Create disabled (rule "CreateGeoAllowCreate").
// GUI thread only.
//
// The create-geometry tool "W_KV_CADTools" (main window: Geometry) and its
// twenty mode windows: inputs typed or picked, previews highlighted at once,
// Create as one undo step `TX_KV_CreateGeo` (trimming with the source line:
// `TX_KV_Trim`), Cancel removes every preview.
//
// The boxes of a create window are found by the module's table of modes (the
// dialog manager has no model instances to tell their roles); the result of a
// box is kept by the module while its mode is active.  Scroll bars are edit
// texts holding the position (the quality of the surface meshes, the
// smoothness of the hull surface).  The hull-surface calculator of the small
// geometry services computes nothing, so Apply ends at warning 34, and the
// kernel's force and support point functions return 3050, so the force editor
// ends at message 204; both modules are tested against doubles of their
// tables. The force editor writes a file through a temporary file beside it
// renamed into place, so a failing save keeps the previous file; replacing an
// edited force removes the old force's arrow.
#ifndef KORVEL_APP_GEOMETRY_CREATEGEO_H
#define KORVEL_APP_GEOMETRY_CREATEGEO_H

#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// A create window opened: its inputs start empty, the pick starts.
int KV_InitSelectGeoElement(int mode);
// An input edit text changed: evaluate and rebuild the previews.
int KV_CreateGeoInputETChanged(void);
// An output edit text was edited: rebuild the previews from the texts.
int KV_CreateGeoOutputETChanged(void);
// The name field of an input box was edited.
int KV_CreateGeoInputNameChanged(DM_ID box);
// The input point box that receives the next picked point.
int KV_CreateGeoSetFocus(DM_ID box);
// Create: the previews become geometry.
int KV_CreateGeoElement(void);
// The window closes or the tool is cancelled.
int KV_CancelCollectingGeomEl(void);
// The selection's work function (also for tests and macros).
int KV_CreateGeoWorkFunc(KDS_InputList* selection);

// The preview objects that exist now (global indices in box order); for
// tests and the benchmark.
int KV_CreateGeoPreviewCount(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_CREATEGEO_H
