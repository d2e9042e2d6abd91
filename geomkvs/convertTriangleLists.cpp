/*
 * Copies triangle meshes between the facet list and the triangle-list payload by walking triangles
 * and corners in order; each direction gives every corner its own point and normal, so corners
 * that shared a record come out as separate copies.
 */
#include "geomkvs/convertTriangleLists.h"

#include <cstring>

#include "geomkvs/gk_alloc.h"

extern "C" {

void tGeoTriangleList2t3DTriangleList(const tGeoTriangleList* in, t3DTriangleList* out) {
  std::memset(out, 0, sizeof(*out));
  const int n = in->numOfTriangles;
  out->numOfTriangles = n;
  out->numOfPoints = 3 * n;
  out->numOfNormals = 3 * n;
  out->listOfTriangles = GK_NEW0(t3DTriangle, n);
  out->listOfPoints = GK_NEW(t3DPoint, 3LL * n);
  out->listOfNormals = GK_NEW(t3DVector, 3LL * n);
  for (int i = 0; i < n; ++i) {
    t3DTriangle& t = out->listOfTriangles[i];
    for (int k = 0; k < 3; ++k) {
      const tShadingPointWithNormale* v = in->triangles[i].vertices[k];
      // Corner k of triangle i owns slot 3i + k in both lists, so corner 2 of triangle 1 uses slot
      // 5.
      t3DPoint* p = &out->listOfPoints[3 * i + k];
      t3DVector* nrm = &out->listOfNormals[3 * i + k];
      *p = {v->x, v->y, v->z};
      *nrm = {v->nx, v->ny, v->nz};
      t.vertices[k] = p;
      t.normals[k] = nrm;
      t.texCoords[k] = nullptr;
    }
  }
}

void t3DTriangleList2tGeoTriangleList(const t3DTriangleList* in, tGeoTriangleList* out) {
  const int n = in->numOfTriangles;
  out->numOfTriangles = n;
  out->triangles = GK_NEW(tGeoTriangle, n);
  for (int i = 0; i < n; ++i) {
    const t3DTriangle& t = in->listOfTriangles[i];
    for (int k = 0; k < 3; ++k) {
      tShadingPointWithNormale* v = GK_NEW(tShadingPointWithNormale, 1);
      v->x = t.vertices[k]->x;
      v->y = t.vertices[k]->y;
      v->z = t.vertices[k]->z;
      // A corner may lack a normal but not a point: vertices[k] is read without a test.
      const t3DVector* nrm = t.normals[k];
      v->nx = nrm ? nrm->x : 0.0;
      v->ny = nrm ? nrm->y : 0.0;
      v->nz = nrm ? nrm->z : 0.0;
      out->triangles[i].vertices[k] = v;
    }
  }
}

}  // extern "C"
