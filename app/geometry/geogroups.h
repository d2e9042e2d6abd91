// The geometry groups window "W_KV_GeometryGroups": groups created, listed,
// shown with their elements, filled by picking, emptied and dissolved; each
// change is geometry undo and respects the group protections (10 adding
// to a group, 11 adding an object, 12 removing and dissolving) unless the
// bypass flag is set.  Results are message numbers.  GUI thread only.
//
// The groups window "W_KV_GeometryGroups" (main window: Geometry): create,
// list (not layer -99), fill by picks (the target or its root refused and
// counted, 161), remove, ungroup as one undo action; protections 10, 11, 12.
#ifndef KORVEL_APP_GEOMETRY_GEOGROUPS_H
#define KORVEL_APP_GEOMETRY_GEOGROUPS_H

#include "graphic/kdsinput.h"

extern "C" {

int KV_GeomGroupsInit(void);
int KV_TF_GeomGroupElemsInit(void);
int KV_TF_GeomGroupElem_Modified(void);
int KV_GeomGroup_CreateRequest(void);
int KV_GeomGroup_Create(void);
int KV_GeomGroup_Ungroup(void);
int KV_GeomGroupElemAdd_Init(void);
int KV_GeomGroupElemAdd_Cancel(void);
// The add pick's work function (for tests and macros).
int KV_GeomGroupElemAdd_Picked(KDS_InputList* selected);
int KV_GeomGroupElem_Remove(void);
int KV_GeomGroupsClose(void);
int KV_GeomGroupSwitchBypassFlag(long flag);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEOGROUPS_H
