// The geometry names window "W_KV_GeometryNames": an environment object
// picked (or one of its groups) or named is shown with its type and top
// group and renamed; every rename is one undo step.  Objects carrying the
// rename protection keep their names unless the bypass flag is set.
// Results are 0 or the window's message numbers (3, 23, 56, 104, 131, 132,
// 133, 134, 156).  GUI thread only.
//
// The names window "W_KV_GeometryNames" (main window: Geometry) and
// `KV_RenameGeoObject` (trimmed, upper-cased, one undo step `TX_KV_Rename`;
// rename protection 3).
#ifndef KORVEL_APP_GEOMETRY_GEONAMES_H
#define KORVEL_APP_GEOMETRY_GEONAMES_H

extern "C" {

// Starts picking environment objects; 104 without an environment graph.
int KV_NameGeoObjectInit(void);
// Shows the named object (trimmed and upper-cased in place) and moves the
// highlight to it.
int KV_InsertGeoNameInfo(char* name);
// Renames the object; both texts are trimmed in place, the new one also
// upper-cased.  Equal names and a protected object: 0 and nothing changed.
int KV_RenameGeoObject(char* oldName, char* newName);
int KV_StopSelectGeoObjects(void);
int KV_CancelNameGeoObjects(void);
// 1 skips the protection check.  0.
int KV_RenameSwitchBypassFlag(long flag);

// The window's buttons: the typed old name shown, the typed new name
// applied to the shown object.
int KV_NameGeoOldNameModified(void);
int KV_NameGeoApply(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEONAMES_H
