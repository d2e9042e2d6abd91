// Process-wide default colour materials of geometry objects, one per geometry
// type.  The store, the display and the GUI colour objects that have no
// colour of their own from this table.
//
// Polynomial curves share the entry of B-spline curves; polynomial surfaces
// and faces that of B-spline surfaces; every other type code is its own key.
// Curves on surfaces default to opaque yellow; a key without an entry reads
// as the base library's constant white.  Not synchronised: the system uses
// the table from one thread.
#ifndef KORVEL_GEOMKVS_DEFAULTCOLORS_H
#define KORVEL_GEOMKVS_DEFAULTCOLORS_H

#include "base/ColorMaterial.h"

extern "C" {

// The default material of a geometry type: the table's entry for the type's
// key, else the constant white.  The pointer stays valid for the life of the
// library; a later set of the same key changes what it points to.  The first
// call in a process adds the built-in yellow for curves on surfaces unless
// that entry was set before.
const ColorMaterial* DefCol_GetDefaultColorMaterial(int type);

// Stores a copy of `material` as the default of the type's key (replacing an
// existing entry in place, or adding and registering a new one).  0; 3000
// for a null material (nothing stored).
int DefCol_SetDefaultColorMaterial(int type, const ColorMaterial* material);

}  // extern "C"

#endif  // KORVEL_GEOMKVS_DEFAULTCOLORS_H
