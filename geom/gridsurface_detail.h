// The record form of a modeller B-spline surface, as the grid surfaces
// hand it out.
#ifndef KORVEL_GEOM_GRIDSURFACE_DETAIL_H
#define KORVEL_GEOM_GRIDSURFACE_DETAIL_H

#include "base/baseutils.h"
#include "platform/modeller/kinds.h"

// Fills the record (no name, type GT_BSPLINE_SURFACE, orders, full knot
// vectors, the net one array per u index, weights copied when the surface
// is rational and 1 otherwise with the polynomial flag, ranges from the
// first and last knots).  False for a null surface (record untouched).
bool surfaceToGridRecord(bs3_surface surface, kvs_geometry_object& record);

#endif  // KORVEL_GEOM_GRIDSURFACE_DETAIL_H
