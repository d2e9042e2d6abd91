// Directions and point pairs that geometry objects specify.
//
// The direction or the two points an object specifies (lines, segments,
// two-point polylines, planes, straight curves).
#ifndef KORVEL_APP_TOOLKIT_GEODIR_H
#define KORVEL_APP_TOOLKIT_GEODIR_H

#include "base/baseutils.h"

extern "C" {

// 1 with the direction (not normalised) when the object defines one: a
// line its direction, a polyline of two points and a line segment the
// second minus the first point, a plane its normal, and a polynomial curve,
// B-spline curve or curve on surface that the store finds by the record's
// name and judges straight (tolerance 10) its end minus its start point.
// Else 0.
int KV_ObjectSpecifiesDirection(const kvs_geometry_object* record, double* direction);
// 1 with the two points of a polyline of two points or of a line segment;
// else 0.
int KV_ObjectSpecifiesDistance(const kvs_geometry_object* record, double* first, double* second);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_GEODIR_H
