// Targets on the body: reference points of the active manikin, fixed to a
// body segment.  The window "W_KV_TargetDef" creates one at a position
// picked freely in the workspace (just in front of the segment's skin),
// taken from a geometric point or typed; "W_KV_TargetMod" (targetmod.h)
// moves an existing one.  A temporary unnamed point of the geometry store
// shows the pending position until the change is applied.
//
// Callbacks return 0 or the number of the message shown.  GUI thread only.
#ifndef KORVEL_APP_VEHICLE_TARGETDEF_H
#define KORVEL_APP_VEHICLE_TARGETDEF_H

#include "base/baseutils.h"
#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// The temporary point of a window: a GT_POINT object of the store.
struct tTargetTmpPoint {
  long localIndex;
  long globalIndex;
  int exists;
};

// Fills a GT_POINT record from the three coordinate fields of `coordGroup`
// ("ET_x", "ET_y", "ET_z"); the field check's code (43 for a field that is
// no number), 3 for a null argument.
int KV_TargetCompGeoEle(DM_ID coordGroup, kvs_geometry_object* record);
// Shows the record's point as the temporary point (a previous one is
// removed first): an unnamed object on the default layer of kind 1, in the
// environment, highlighted when asked.  54 when the store refuses it.
int KV_TargetCreateGeoEle(kvs_geometry_object* record, int highlight, tTargetTmpPoint* point);
// Removes the temporary point (display and store object); 0 also when
// there is none.
int KV_TargetDelTmpGeoEle(tTargetTmpPoint* point);
// The direction n towards the viewer and the projection reference point of
// the current view for `point`: a parallel view gives its view direction
// and prp = c·n (c the third coordinate of the projection centre); a
// perspective view the projection centre in world coordinates and
// n = normalise(prp − point).  0; 3 for a missing output; 1 when there is
// no view or the view cannot be asked.
int KV_TargetGetNormalAndPRP(const double* point, double* n, double* prp);
// The geometric point named `typed` (upper-cased) into the coordinate
// fields and its name into `nameField`; its identifier.  546 (shown over
// the main window, the name field emptied) when it names no point.
int KV_TargetTakeGeomPoint(const char* typed, DM_ID nameField, DM_ID coords, long* globalIndex);

int KV_TargetDefInitDialoIDs(void);
int KV_TargetDefInit(void);
// The body segment chosen in the list (`highlight` 1) is highlighted, else
// its highlight is removed.  169 when the manikin's display cannot do it.
int KV_TargetDefBodySegment(DM_ID list, int highlight);
// 0 free in the workspace, 1 via a geometric point, 2 the body segment.
int KV_TargetDefSetSelectionMode(int mode);
int KV_TargetDefInitSelect(int mode);
int KV_TargetDefGeomPointSpecified(void);
int KV_TargetDefETChanged(void);
int KV_TargetDefRadiusActivate(void);
int KV_TargetDefRadiusChanged(void);
int KV_TargetDefCreate(void);
int KV_TargetDefSelectCancel(void);
int KV_TargetDefCancel(void);
// The selection's work function of the three modes.
int KV_TargetDefPicked(KDS_InputList* selected);
// The free position for the world point `picked` (mode 0): written into
// the coordinate fields and shown.  248 when the segment's skin gives no
// point.
int KV_TargetDefFreePosition(const double* picked);
// The temporary point of the definition window (0 when none).
long KV_TargetDefTmpPoint(void);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_TARGETDEF_H
