// The geometry-name selection model: an entry ("ET_Name", "PB_Select",
// "PB_Stop") for the name of a geometry object, typed (upper-cased) or
// picked in a 3D workspace; while a pick runs the named object is
// highlighted.  The type mask holds the geometry type bits of the objects
// that may be named (selectutil.h); with 0x400000 a pick lets the user
// choose the picked object's group level.  At most one pick runs at a time.
//
// Results: 0, 1 no record or nothing picked, 3 missing argument, 8 no
// memory, or a message number (23 lookup, 47 type not in the mask, 132 no
// such object).  GUI thread only.
//
// The geometry-name entry (`KV_GeometryNameSelect…`): typed names upper-cased
// and looked up by the type mask, picked names highlighted, the parent group
// offered with bit 0x400000.
#ifndef KORVEL_APP_TOOLKIT_KVGEONAMESELECT_H
#define KORVEL_APP_TOOLKIT_KVGEONAMESELECT_H

#include "platform/dialog/dm.h"

extern "C" {

typedef void (*tGeoNameSelectNameFunc)(const char* name, void* user);
typedef void (*tGeoNameSelectErrorFunc)(int number, void* user);

typedef struct tGeoNameSelectRecord {
  tGeoNameSelectNameFunc name;
  tGeoNameSelectErrorFunc error;
  long highlighted;  // global index of the highlighted object, -1 for none
  int mask;
  int running;
  void* user;
} tGeoNameSelectRecord;

int KV_GeometryNameSelectInit(DM_ID object, tGeoNameSelectNameFunc name,
                              tGeoNameSelectErrorFunc error, void* user, int mask);
int KV_GeometryNameSelectInitSel(DM_ID object);
int KV_GeometryNameSelectCancel();
// The trimmed text of "ET_Name" (the dialog access layer's buffer, valid
// until its next read); 3 for a null output.
int KV_GeometryNameSelectGetGeoName(DM_ID object, const char** name);
int KV_AutonomTopologySelectGetName(DM_ID object, const char** name);
int KV_GeometryNameSelectSetGeoName(DM_ID object, const char* name);
int KV_GeometryNameSelectClearGeoName(DM_ID object);
int KV_GeometryNameSelectIsInit(DM_ID object);
int KV_GeometryNameSelectETModified(DM_ID object);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVGEONAMESELECT_H
