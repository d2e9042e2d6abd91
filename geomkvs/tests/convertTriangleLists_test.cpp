/*
 * Checks the conversion between facet lists, whose triangles point to separate vertex records, and
 * triangle payloads, whose triangles point into arrays of points and normals. Neither direction
 * keeps sharing: each corner gets an entry of its own. The tests also follow who owns the memory,
 * since converted payloads are released through DestroyGeoObjCont and facet lists through
 * FreeFacets.
 */
#include "geomkvs/convertTriangleLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory.h"

namespace KORVEL_UNITY_ID {

// Gives the elements as raw memory without running constructors, so T must be a plain struct or
// number. The payload test relies on the memory being zeroed.
template <class T>
T* Arr(int n) {
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), __FILE__, __LINE__));
}

// Releases a facet list built by the converter: every vertex record, then
// the triangle array.
void FreeFacets(tGeoTriangleList* l) {
  // The records are reached through the triangle array, so they go first. Each corner must have
  // its own record, or a shared one would be released twice.
  for (int i = 0; i < l->numOfTriangles; ++i)
    for (auto*& v : l->triangles[i].vertices) MemFreeF2(&v, __FILE__, __LINE__);
  if (l->triangles) MemFreeF2(&l->triangles, __FILE__, __LINE__);
}

TEST(TriangleLists, SharedFacetVerticesBecomeOnePointPerCorner) {
  // Two triangles sharing two vertex records.
  tShadingPointWithNormale v[4] = {
      {0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0.6, 0.8}, {0, 1, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 0}};
  tGeoTriangle tris[2] = {{{&v[0], &v[1], &v[2]}}, {{&v[1], &v[3], &v[2]}}};
  const tGeoTriangleList in{2, tris};
  kvs_geometry_object obj{};
  obj.type = GT_TRIANGLE_LIST;
  obj.data.triangleList.numOfTexCoords = 5;  // cleared by the converter
  t3DTriangleList& out = obj.data.triangleList;
  tGeoTriangleList2t3DTriangleList(&in, &out);
  ASSERT_EQ(out.numOfTriangles, 2);
  // Two triangles with three corners each give 6 points, although only 4 vertex records exist.
  EXPECT_EQ(out.numOfPoints, 6);
  EXPECT_EQ(out.numOfNormals, 6);
  EXPECT_EQ(out.numOfTexCoords, 0);
  EXPECT_EQ(out.listOfTexCoords, nullptr);
  EXPECT_EQ(out.textureFile, nullptr);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      const t3DTriangle& t = out.listOfTriangles[i];
      const tShadingPointWithNormale* src = tris[i].vertices[k];
      // Corner k of triangle i uses entry 3i + k, so the last corner of triangle 1 uses entry 5.
      // Comparing addresses shows that the triangles point into the output's own arrays and not at
      // the input.
      EXPECT_EQ(t.vertices[k], &out.listOfPoints[3 * i + k]);
      EXPECT_EQ(t.normals[k], &out.listOfNormals[3 * i + k]);
      EXPECT_EQ(t.texCoords[k], nullptr);
      EXPECT_EQ(t.vertices[k]->x, src->x);
      EXPECT_EQ(t.vertices[k]->y, src->y);
      EXPECT_EQ(t.normals[k]->y, src->ny);
      EXPECT_EQ(t.normals[k]->z, src->nz);
    }
  EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
}

TEST(TriangleLists, EmptyInputGivesEmptyPayload) {
  const tGeoTriangleList in{0, nullptr};
  t3DTriangleList out;
  // The output starts as garbage, so each zero and null checked below must have been written by
  // the converter.
  std::memset(&out, 0x5a, sizeof(out));
  tGeoTriangleList2t3DTriangleList(&in, &out);
  EXPECT_EQ(out.numOfTriangles, 0);
  EXPECT_EQ(out.numOfPoints, 0);
  EXPECT_EQ(out.numOfNormals, 0);
  EXPECT_EQ(out.listOfTriangles, nullptr);
  EXPECT_EQ(out.listOfPoints, nullptr);
  EXPECT_EQ(out.listOfNormals, nullptr);
}

TEST(TriangleLists, PayloadToFacetsAndBack) {
  // A payload whose two triangles share points; the second has no normals.
  kvs_geometry_object obj{};
  obj.type = GT_TRIANGLE_LIST;
  t3DTriangleList& in = obj.data.triangleList;
  in.numOfPoints = 4;
  in.listOfPoints = Arr<t3DPoint>(4);
  for (int i = 0; i < 4; ++i) in.listOfPoints[i] = {double(i), 2.0 * i, -1.0 * i};
  in.numOfNormals = 1;
  in.listOfNormals = Arr<t3DVector>(1);
  in.listOfNormals[0] = {0, 0, 1};
  in.numOfTexCoords = 1;
  // One texture coordinate is a pair of doubles, so a count of 1 needs an array of 2.
  in.listOfTexCoords = Arr<double>(2);
  in.numOfTriangles = 2;
  in.listOfTriangles = Arr<t3DTriangle>(2);
  const int idx[2][3] = {{0, 1, 2}, {2, 1, 3}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      in.listOfTriangles[i].vertices[k] = &in.listOfPoints[idx[i][k]];
      // Triangle 1 keeps the null pointers it got from the zeroed memory, which makes it the
      // triangle without normals.
      if (i == 0) {
        in.listOfTriangles[i].normals[k] = &in.listOfNormals[0];
        in.listOfTriangles[i].texCoords[k] = in.listOfTexCoords;
      }
    }
  tGeoTriangleList facets{};
  t3DTriangleList2tGeoTriangleList(&in, &facets);
  ASSERT_EQ(facets.numOfTriangles, 2);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      const tShadingPointWithNormale* v = facets.triangles[i].vertices[k];
      EXPECT_EQ(v->x, in.listOfPoints[idx[i][k]].x);
      EXPECT_EQ(v->z, in.listOfPoints[idx[i][k]].z);
      // A corner without a normal gets the zero vector.
      EXPECT_EQ(v->nz, i == 0 ? 1.0 : 0.0);
      EXPECT_EQ(v->nx, 0.0);
    }
  // Every corner has its own record, also where the payload shared points.
  EXPECT_NE(facets.triangles[0].vertices[2], facets.triangles[1].vertices[0]);
  // And back: 3T points and normals.
  t3DTriangleList again{};
  tGeoTriangleList2t3DTriangleList(&facets, &again);
  EXPECT_EQ(again.numOfPoints, 6);
  // The zero normals of triangle 1 are counted like real ones, so there are again three per
  // triangle.
  EXPECT_EQ(again.numOfNormals, 6);
  // Entry 3 is the first corner of triangle 1, which used point 2 of the payload.
  EXPECT_EQ(again.listOfPoints[3].x, in.listOfPoints[2].x);
  kvs_geometry_object back{};
  back.type = GT_TRIANGLE_LIST;
  // This copies only the pointers, so back now stands for the arrays of again, and only one of the
  // two may be destroyed.
  back.data.triangleList = again;
  EXPECT_EQ(DestroyGeoObjCont(&back), 0);
  FreeFacets(&facets);
  EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
}

}  // namespace KORVEL_UNITY_ID
