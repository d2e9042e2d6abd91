// Deleting environment geometry: the deletion window "W_KV_DelEnvElement"
// in which the user collects objects (picked or typed) and deletes them as
// one undo step, the clearing of the whole environment (also for New), the
// deletion of all geometry, and the angle range test of the joint dialogs.
//
// The list TF_DeletedElements (heading row 1) holds per object its name
// (user data: global index), its type's display name (user data: type
// code) and its parent group's name (user data: display object).  Listed
// objects are highlighted.
//
// Messages: 13 and 76 the questions before deleting everything, 23 a
// failed look-up, 41 an object protected against deletion (property 4 of
// the property manager; skipped unless KV_DeleteSwitchBypassFlag is 1), 53
// a deletion failed, 132 an unknown or construction object, 135 the
// trajectories cannot be listed.  GUI thread only.
//
// The deletion window "W_KV_DelEnvElement" (main window: Geometry), clearing
// the environment (`KV_ClearEnvironment`, also for New and the data-set
// previews), deleting all geometry (`DeleteAllGeometry`), the joint dialogs'
// angle range test.
//
// Modification files are written only where the autosave says
// (`KV_GeoUndoSetModFileTarget`; names `<directory>/geomod.NNN`,
// `KV_GeoUndoModFileName`), through a temporary file beside the target that is
// renamed into place; without a target (autosave not yet there, or switched
// off) nothing is written.  Trajectories and the mirror windows are not there
// yet: deleting everything deletes no trajectories, and New closes no mirror
// windows.
//
// Calls upwards: `vehicle/saetempl_templ`, `motion/simulator` (a folder above)
// calls `KV_DeleteGeoSetHooks` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_DELETEGEO_H
#define KORVEL_APP_GEOMETRY_DELETEGEO_H

#include "graphic/kdsinput.h"

extern "C" {

// Whether there is geometry to delete: 0 when there is, else 1 after a
// message saying there is none (the window then stays closed).
int KV_DeleteEnvElementAvailable(void);
// Starts picking objects for the list.  0 or the selection's code.
int KV_DeleteEnvElementInit(void);
// A name was typed into ET_AddDelElement: entered when it names an object.
// 0, 132 or 23.
int KV_DeleteEnvElementETModified(void);
// Enters the object of the name (a group as all its members that are no
// groups and not construction geometry).  0, 132 or 23.
int KV_DeleteEnvElementEnterName(const char* name);
// Enters the picked objects one by one: a new one gets a row and is
// highlighted, a listed one is un-highlighted and its row selected.  0 or
// 53.
int KV_DeleteEnvElementEnterList(const KDS_InputList* list);
// Removes the selected rows, un-highlighting their objects.  0.
int KV_DeleteEnvElementRemEntries(void);
// Deletes every listed object (with what the store removes along) as one
// undo step titled TX_KV_DeleteGeo.  0, 53, or the graphic
// administration's code.
int KV_DeleteEnvElementOk(void);
// Ends the window's picking and un-highlights the list.  0.
int KV_DeleteEnvElementCancel(void);

// Deletes all environment geometry of the graph with its display objects,
// empties the graph, the property manager and both undo stacks; the
// geometry status becomes empty.  0, 1, or a graphic administration code.
int KV_ClearEnvironment(int envGraph);
// Asks (unless a macro plays) and deletes all geometry and trajectories.
int KV_DeleteWholeEnvironment(void);
// The same, asking and reporting only when interactive.  0 (also for No),
// 53 or 135.
int KV_DeleteWholeEnvironmentFunc(int interactive);
// Start-up: the geometry is cleared for New.  0.
int KV_DeleteGeoInit(void);
// 1 when -180 <= angle <= 180 (degrees), else 0.
int KV_MoveJointAngleInRange(double angle);

// The bypass flag that lets the deletion of environment elements skip
// their protection test while it is 1.  0.
int KV_DeleteSwitchBypassFlag(int flag);
int KV_DeleteGetBypassFlag();

// Calls upwards: the autosave's information that the deletion of the whole environment
// clears (the assembly installs it while the program loads).
void KV_DeleteGeoSetAutosaveInfoClear(int (*autosaveInfoClear)(void));

}  // extern "C"

// What the windows above the geometry clear with it (they install these
// while the program loads): the SAE template before the environment goes,
// while its objects are still there; the trajectories (whether any exist,
// and deleting them all: 0 on success).  Unset ones do nothing.
typedef struct KV_DeleteGeoHooks {
  void (*beforeClearEnvironment)(void);
  int (*trajectoriesExist)(void);
  int (*deleteAllTrajectories)(void);
} KV_DeleteGeoHooks;
// Sets the entries of `hooks` that are not null.
void KV_DeleteGeoSetHooks(const KV_DeleteGeoHooks* hooks);

#endif  // KORVEL_APP_GEOMETRY_DELETEGEO_H
