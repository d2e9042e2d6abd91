// The skin of a manikin as environment geometry, and small services of the
// data-set loading: the list of invalid skin points of a loaded skin point
// set, the flag that a manikin from a manikin data file is loaded, the
// question what becomes of old environment geometry before a load, and
// the removal of the active manikin before a manikin data file is read.
// GUI thread only.
//
// The skin triangle list of a manikin as triangle meshes by body part and
// material; the invalid skin points window, the manikin data file flag, the
// question before a load into a non-empty environment.
//
// Calls upwards: `posture/kvdelman` (a folder above) calls
// `KV_SkinTriListSetDeleteActiveManikin` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_SKINTRILIST_H
#define KORVEL_APP_GEOMETRY_SKINTRILIST_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// Splits the kernel's skin triangle list by body part and, inside each,
// by material index (both ascending) and makes every piece one triangle
// mesh object named "<prefix><manikin>_<generic part>_<index>" (prefix the
// manikin's name, or "KORVEL" for a manikin the kernel does not list) on
// the layer, coloured like the manikin.  filter (null: all): generic part
// names whose triangles are taken.  group (0: none): the meshes go into
// it.  display: shown in the environment; undo: added to the open geometry
// undo record.  A piece the store refuses is skipped.  0, or the code of
// the manikin's display look-up.
long KV_CreateGeoTriangleList(long manikin, const tTriangleList* list, const tNameList* filter,
                              unsigned long group, long layer, int display, int undo);

// The invalid skin points of a load (count, then one text of each array
// per point) into W_KV_InvalidSkinPoints.TF_InvalidSkinPoints; 0.
struct tInvalidSkinPoints {
  int count;
  char** first;
  char** second;
};
int KV_ListInvalidSkinPoints(const tInvalidSkinPoints* list);
// Shows W_KV_InvalidSkinPoints; 0.
int KV_ShowInvalidSkinPoints(void);

// Whether the active manikin came from a manikin data file; 0.
int KV_SetKDFManikinCurrentlyLoaded(long value);
int KV_GetKDFManikinCurrentlyLoaded(long* value);

// Before a load into a non-empty environment: asks Replace, Merge or
// Cancel.  0 to go on (Merge, or nothing to ask), 118 for Cancel, after
// Replace the result of clearing the environment.
long KV_HandleOldGeometry(void);
// Removes the active manikin (which asks) before a manikin data file is
// loaded: the deletion's code when it is not 0, else 1.
long KV_LoadKDFFileWithGfx(void);

}  // extern "C"

// Who deletes the active manikin before a triangle-list file is loaded with
// its graphics (the posture windows install it while the program loads).
void KV_SkinTriListSetDeleteActiveManikin(int (*deleteActive)());

#endif  // KORVEL_APP_GEOMETRY_SKINTRILIST_H
