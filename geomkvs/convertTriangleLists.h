// Conversion between the two forms of triangle meshes: the store's facet
// list (tGeoTriangleList, triangles pointing to vertex records that carry
// point and normal) and the geometry object's triangle-list payload
// (t3DTriangleList, triangles pointing into separate point and normal lists).
//
// Both converters allocate their output with MemAllocF2, share no memory
// between input and output, overwrite the output without releasing what it
// held, and check no pointers.
#ifndef KORVEL_GEOMKVS_CONVERTTRIANGLELISTS_H
#define KORVEL_GEOMKVS_CONVERTTRIANGLELISTS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Facets to payload: 3T points and 3T normals, one per triangle corner (no
// shared points), no texture coordinates, no texture file.  An empty input
// gives all counts 0 and null lists.
void tGeoTriangleList2t3DTriangleList(const tGeoTriangleList* in, t3DTriangleList* out);

// Payload to facets: one new vertex record per triangle corner, its normal
// (0, 0, 0) where the corner has none.  Texture data are not carried over.
// The vertex records, the triangle array and nothing else are allocated; the
// caller's list record receives them.
void t3DTriangleList2tGeoTriangleList(const t3DTriangleList* in, tGeoTriangleList* out);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CONVERTTRIANGLELISTS_H
