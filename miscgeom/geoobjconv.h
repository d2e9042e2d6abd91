// Store geometry prepared for the kernel's target objects.
//
// A geometry record read from the store (KGS_GetData) speaks the store's
// language: circle angles in radians and references by store identifier.
// The kernel's target objects want degrees and references by the
// identifier of the target object of the same name.
#ifndef KORVEL_MISCGEOM_GEOOBJCONV_H
#define KORVEL_MISCGEOM_GEOOBJCONV_H

#include "base/baseutils.h"

// Converts the record in place:
//  - a circle's start and end angle from radians to degrees;
//  - a curve on surface's surface reference; its secondary curve reference
//    becomes type 0, identifiers -1 (name released);
//  - a face's surface reference, then every boundary reference, loop by
//    loop;
//  - a group's member references in order;
//  - any other type: nothing.
// A reference is converted through the store name of its global identifier
// and the active manikin's target object of that name: its global
// identifier becomes the target's, its type is kept, its local identifier
// stays -1 (a kernel identifier is an address and has no 32-bit form).  The
// first failing look-up ends the call with its code: that reference is left
// with type 0 and identifiers -1, the references after it unconverted.
// 0 on success; 3000 for a null record.
int ConvertGeoBaseObjectToTempArchObject(kvs_geometry_object* object);

#endif  // KORVEL_MISCGEOM_GEOOBJCONV_H
