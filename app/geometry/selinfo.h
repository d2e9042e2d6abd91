// The selection information window "W_KV_SelectInfo" (environment objects
// and manikin elements and points, ten columns per row, names typed into a
// row) and the geometry information window "W_KV_SelectGeomInfo" (points of
// the environment with their coordinates, handed to the reports).  Both
// keep their rows up to date while the model changes.  GUI thread only.
//
// The selection information "W_KV_SelectInfo" (ten columns per environment
// object or manikin element or point, names typed into rows, protection 9,
// `KORVEL_GEOM_CHECK_LEVEL` for the store's check) and the geometry
// information "W_KV_SelectGeomInfo" (points handed out by `KV_GetSelGeomInfo`,
// sent to the reports with `KV_SendGeomInfo`) (main window: Geometry).
#ifndef KORVEL_APP_GEOMETRY_SELINFO_H
#define KORVEL_APP_GEOMETRY_SELINFO_H

#include "base/geomtypes.h"
#include "graphic/kdsinput.h"

extern "C" {

// The point list of the geometry information window: count points and
// names in tracked arrays (MemFreeF2, names StrFreeF2) the caller owns.
struct tSelGeomInfo {
  long count;
  t3DPoint* points;
  char** names;
};

int KV_SelectInfoNew(void);
int KV_SelectInfoCancel(void);
// The user edited a cell of the row; the typed text names an environment
// object or a manikin element.  0, 603, 132 or 1100.
int KV_SelectInfoModified(int row, int column, const char* oldText);
int KV_SelectInfoUpdateMan(void);
int KV_SelectInfoUpdateEnv(void);
int KV_SelectInfoRegisterForNew(void);
int KV_InfoSwitchBypassFlag(long flag);
// The picks as the window's pick function takes them; 3 for a null list.
int KV_SelectInfoEnterList(KDS_InputList* selected);

int KV_SelectGeomInfoNew(void);
int KV_SelectGeomInfoCancel(void);
int KV_SelectGeomInfoUpdateEnv(void);
int KV_SelectGeomInfoEnterList(KDS_InputList* selected);
// 0, or 3 without an output.  A table of the header alone: count 0, no
// arrays.  Cells that are not numbers give 0.0.
int KV_GetSelGeomInfo(tSelGeomInfo* info);
// Releases the arrays; 0.
int KV_SelGeomInfoFree(tSelGeomInfo* info);
// Hands the point list to the reports and remembers its count.
int KV_SendGeomInfo(void);
long KV_GetGeomCounter(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_SELINFO_H
