// Geometry object and colour material records on a byte stream: one
// geometry record (base/baseutils.h) or one colour material written field
// by field in little-endian order (4-byte integers, 8-byte doubles, 4-byte
// floats) and read back.  The geometry undo's modification files are made
// of them (app/geometry/geoundo.h).
//
// Object record: name length including its zero byte (0: no name), the
// name, the type code, then the body of the type: a point 24 bytes; a line
// or line segment 48; a polyline its count and points; a circle or plane
// twelve doubles; a B-spline curve type, order, knot count, knots, control
// point count, points, weights, parameter range; a B-spline surface type,
// orders, both knot vectors behind their counts, row and column counts,
// points and weights row after row, parameter ranges; a curve on surface
// its order, knot, point and weight counts (no weights: 0), the arrays, its
// surface's name, the 16-byte reference block of its 3D curve and its
// range; a face its boundaries, each segment as a 32-byte block (reference
// type, local and global index, a name place, range) followed by the
// segment's name, and last its surface's name.  Strings inside a body are
// a length without zero byte and the bytes.  Groups, polynomial geometry,
// triangle meshes and unknown codes have no body.
//
// Colour record: presence flag, the sixteen floats of the full material,
// texture name length and bytes, invisibility flag.
//
// The readers check every read: a stream that ends early, or a count that
// needs more bytes than the stream holds, gives 1 and leaves nothing
// allocated (the record's own fields untouched, the material output null).
// GUI thread only.
//
// One geometry record or one colour material on a byte stream, little-endian,
// field by field; the readers refuse a short stream or a count that needs more
// bytes than follow, leaving nothing allocated.
#ifndef KORVEL_APP_GEOMETRY_GEOREC_H
#define KORVEL_APP_GEOMETRY_GEOREC_H

#include <cstdio>

#include "base/baseutils.h"

class ColorMaterial;

extern "C" {

// Writes the record; 0 (1 for a null argument or a failed write).
int KV_GeoObjWrite(const kvs_geometry_object* record, FILE* stream);
// Fills the caller's record from the stream (name, type and, for the types
// with a body, the data; a group gets no members).  Arrays and strings come
// from the tracked allocator: release the record with DestroyGeoObjCont.
// 0, or 1 for a short or inconsistent stream (nothing kept).
int KV_GeoObjRead(kvs_geometry_object* record, FILE* stream);
// Writes the material's record (null: an absent one); 0 (1 on a failed
// write).
int KV_GeoColWrite(const ColorMaterial* material, FILE* stream);
// Reads a colour record: *material a new material (CM_Destroy) or null when
// the record holds none.  0; 8 the texture name cannot be allocated; 1 a
// short stream, or the material cannot be made.
int KV_GeoColRead(ColorMaterial** material, FILE* stream);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEOREC_H
