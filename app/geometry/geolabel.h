// The geometry label window "W_KV_GeometryLabel": the label of an object
// chosen by name or pick (text, offset from the centre of the object's
// box, visibility, font size), placed by picking a point object or a body
// point of the active manikin, applied as one geometry undo step.  Objects
// carrying the label protection keep their labels unless the bypass flag is
// set.  GUI thread only.
//
// The label window "W_KV_GeometryLabel" (main window: Geometry): text, offset
// from the object's box centre (a picked point object or body point minus the
// centre), visibility and font size (options 1 to 5 for 12 to 20 points), one
// undo step `TX_KV_Label`; label protection 7 with `KV_LabelSwitchBypassFlag`;
// refreshed on masks 2097168 so a deleted object is noticed.
#ifndef KORVEL_APP_GEOMETRY_GEOLABEL_H
#define KORVEL_APP_GEOMETRY_GEOLABEL_H

#include "graphic/kdsinput.h"

extern "C" {

int KV_GeomLabelInit(void);
// 0, 38 (empty name or window hidden), 324 (no such object) or the
// display's code.
int KV_GeomLabelGeomObjectModified(const char* name);
// 0 picks the object, 1 the label point.
int KV_GeomLabelSelectInit(int which);
int KV_GeomLabelSelectCancel(int which);
// Axis 0, 1, 2: the offset field read; 43 not a number, 3 another axis.
int KV_GeomLabelLabelPosModified(int axis);
int KV_GeomLabelLabelTextModified(const char* text);
int KV_GeomLabelSetVisibility(int visible);
// The font size in points.
int KV_GeomLabelSetFontSize(int size);
int KV_GeomLabelApply(void);
int KV_GeomLabelClose(void);
int KV_LabelSwitchBypassFlag(int flag);

// The option of the font size menu: 14 gives 2, 16 3, 18 4, 20 5, any
// other size 1; and back (1 and unknown options 12).
int KV_GeomLabelFontSizeOption(int size);
int KV_GeomLabelOptionFontSize(int option);
// The pick functions of the two selections (for tests and macros).
int KV_GeomLabelObjectPicked(KDS_InputList* selected);
int KV_GeomLabelPointPicked(KDS_InputList* selected);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEOLABEL_H
