// Two components of the geometry windows:
// - the topology object entry, a group box ("ET_Name", "PB_Select",
//   "PB_Stop") with which the autonomous manikin's windows name an
//   environment topology object of a required kind (a ladder, a seat, a
//   stair ...) by typing, choosing from a list or picking its geometry; the
//   owner receives the accepted name or an error code;
// - the individual geometry name window "W_KV_IndividualGeometryName":
//   an object's type, group structure and individual name, set or removed
//   with undo.
// The topology administration is reached through a provider table that the
// autonomous manikin installs; until then every name is unknown (617) and
// no kind has objects (628).
//
// Results: 0, 1 no entry record or nothing picked, 3 a name missing, 8 no
// memory, 23, 41, 56, 132, 133, 616, 617, 628, 8001.  GUI thread only.
//
// The topology object entry (typed, listed, picked; the topology
// administration through `KV_TopologySetProvider`, until then every name
// unknown 617 and no kind with objects 628) and the individual names window
// "W_KV_IndividualGeometryName" (main window: Geometry), set and removed with
// undo, both guarded by the rename protection 3.
#ifndef KORVEL_APP_GEOMETRY_TOPOINDNAME_H
#define KORVEL_APP_GEOMETRY_TOPOINDNAME_H

#include "app/toolkit/topologyselect.h"
#include "base/baseutils.h"
#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// The topology administration of the autonomous manikin.
struct KV_TopologyProvider {
  // The kind of the named topology object; *notFound 1 when there is none.
  int (*getType)(const char* name, long* kind, int* notFound);
  // New strings of all topology objects of the kind (DestroyListObjectCont
  // with LT_NAMES).
  int (*getObjList)(long kind, tNameList* list);
  // Shows the names for a choice that arrives as
  // KV_AutonomTopologyObjectSelected; the entry of the list shown last.
  int (*showObjList)(const tNameList* list);
  const char* (*getObjListEntry)(int index);
  // The topology object using the geometry (a new string) and its kind.
  int (*getName)(const char* geometry, long requiredKind, char** topology, long* kind);
};
// Copies the table; null restores the one that knows no objects.
void KV_TopologySetProvider(const KV_TopologyProvider* provider);

int KV_AutonomTopologySelectInit(DM_ID box, tTopologyAcceptFunc accept, tTopologyErrorFunc error,
                                 void* user, long requiredKind);
int KV_AutonomTopologySelectETModified(DM_ID box);
int KV_AutonomTopolSelectETModified(DM_ID box);
int KV_AutonomTopologySelectChoose(DM_ID box);
int KV_AutonomTopolSelectChoose(DM_ID box);
int KV_AutonomTopologyObjectSelected(int index);
int KV_AutonomTopolObjectSelected(int index);
int KV_AutonomTopologySelectInitSel(DM_ID box);
int KV_AutonomTopolSelectInitSel(DM_ID box);
int KV_AutonomTopologySelectCancel(void);
int KV_AutonomTopolSelectCancel(void);
int KV_AutonomTopologySelectClearName(DM_ID box);
// The selection function of the entry's pick (for tests and macros).
int KV_AutonomTopologySelectPicked(KDS_InputList* selected);

int KV_IndividualNameInit(void);
// The window's check function: shows the named object.
int KV_IndividualNameShow(const char* name);
int KV_SetIndividualGeoName(const char* objectName, const char* individualName);
int KV_RemoveIndividualGeoName(const char* objectName);
// The window's buttons: the typed individual name set, or removed.
int KV_IndividualNameApply(void);
int KV_IndividualNameRemove(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_TOPOINDNAME_H
