// Readable dump of a geometry object for diagnostic output.
#ifndef KORVEL_BASE_GEOAUSG_H
#define KORVEL_BASE_GEOAUSG_H

#include <stdio.h>

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Writes an empty line, the title, the object's name and type and, for the
// free-form types (polynomial and B-spline curves and surfaces, curves on
// surfaces, faces), its payload with all arrays.  Returns the result of
// writing the last line break: positive on success, negative on a write
// error.
int GEOAUSG_KVSGeoObject(FILE* out, const char* title, const kvs_geometry_object* obj);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_GEOAUSG_H
