// The window "W_KV_IntersectObjects": intersects two surface objects
// (planes, B-spline surfaces, faces, or groups holding one of them) picked
// in the name entries "GB_Object1" and "GB_Object2" and stores the
// intersection curves as new objects, one geometry undo step.  Results 0 or
// a message number.  GUI thread only.
#ifndef KORVEL_APP_GEOMETRY_INTEROBJ_H
#define KORVEL_APP_GEOMETRY_INTEROBJ_H

#include "base/baseutils.h"

extern "C" {

int KV_InterObjInit();
int KV_InterObjCompute();

// 1 for planes, B-spline surfaces and faces, the group flag for groups,
// else 0.
int KV_InterObjTypeAllowed(int type, int groupFlag);
// Stores the results: one as "INTER_OBJS_%02ld", several in the group
// "INTER_OBJS_" with the counter and as "INTER_OBJS_%02ld_%02d" members;
// one undo step "TX_KV_CalcIntersectionObjects"; the counter grows.  No
// results: nothing at all.
void KV_InterObjCreateResultObjects(kvs_geometry_object* records, int count);
// The check of a candidate name: 0 accepted, 132, 907 or 909 (shown).
int KV_InterObjCheckName(const char* name);
// The result counter (for tests).
long KV_InterObjCounter();
void KV_InterObjSetCounter(long counter);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_INTEROBJ_H
