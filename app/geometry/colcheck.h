// The window "W_KV_CheckCollisions": collisions between the active manikin
// and a chosen list of geometry objects, checked once per frame while the
// in-between animation plays.  The list box "GB_Geometry.LB_UsedGeometry"
// holds the objects' names, a parallel object list their identifiers and
// types; the table "GB_Collisions.TF_Collisions" collects one row per
// collision (frame, individual part name, object, distance, permitted
// distance, their difference).  The colliding body parts are highlighted.
// Results are 0 or a message number.  GUI thread only.
//
// Calls upwards: `motion/inbetween` (a folder above) calls
// `KV_ColCheckSetAnimationHooks` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_COLCHECK_H
#define KORVEL_APP_GEOMETRY_COLCHECK_H

extern "C" {

int KV_CheckCollisionsInit();
// Precision 1 to 3; any other value is taken as 3.
int KV_CheckCollisionsSetPrecision(int precision);
int KV_CheckCollisionsGeomSelect();
int KV_CheckCollisionsSelectCancel();
// Removes the named object from the list box and the object list; 23 on
// failure (shown as its message).
int KV_CheckCollisionsDelGeomFromLB(const char* name);
// Removes the collision highlight from the checked manikin.  0.
int KV_CheckCollisionsReset();
// The check of one shown frame: *stop becomes 1 when "CB_StopOnCollision"
// is checked and the frame collided.  0, or the check's code when the user
// aborted after a check error (the check is then switched off).
int KV_CheckCollisionsAtMove(int frame, int* stop);
int KV_CheckCollisionsRegisterForNew();
// Drops list entries whose objects are gone or changed.  0 or 23.
int KV_CheckCollisionsUpdate();

// For tests and the benchmark: the toggle step of one picked name (a group
// adds or removes all of its members), the list step of a display
// selection, the listed count, and the precision.
int KV_CheckCollisionsToggleName(const char* name);
struct KDS_InputList;
int KV_CheckCollisionsToggleList(KDS_InputList* list);
int KV_CheckCollisionsCount();
int KV_CheckCollisionsPrecision();
// The error list text of the failed objects (names each followed by ",\n",
// the last by "\n", cut with "..." at 64 characters).
int KV_CheckCollisionsErrorText(const unsigned long* ids, int count, char* text);

}  // extern "C"

// The in-between animation's collision check follows the list: a changed
// list is checked against its frame, an emptied one switches the check off
// (flag 1).  The animation installs these while the program loads.
void KV_ColCheckSetAnimationHooks(int (*addCheck)(), int (*disableCheck)(int flag));

#endif  // KORVEL_APP_GEOMETRY_COLCHECK_H
