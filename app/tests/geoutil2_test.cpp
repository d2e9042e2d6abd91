// Copies of objects, faces and groups; faces from a surface and curves;
// distances between objects.
#include "app/geometry/geoutil2.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "geom/groupobjects.h"

namespace KORVEL_UNITY_ID {

// Reads results back from the store through the KGS calls, so the tests compare what was stored
// and not only return codes.
class GeoUtil2Test : public GeoEnvTest {
 protected:
  // The point is returned by value, so it does not depend on the record r after the return. A
  // failed read is reported but does not stop the test.
  static t3DPoint PointOf(unsigned long id) {
    ScopedGeoObject r;
    EXPECT_EQ(KGS_GetData(GT_POINT, id, &r.r), 0);
    return r.r.data.point;
  }
  // KGS_GetChildren fills an array of identifiers that is released here; only the count leaves the
  // function. The list starts as zero and null.
  static int Children(unsigned long group) {
    tIDList members{0, nullptr};
    EXPECT_EQ(KGS_GetChildren(group, &members), 0);
    const int n = members.count;
    MemFreeF2(&members.ids, __FILE__, __LINE__);
    return n;
  }
};

TEST_F(GeoUtil2Test, CopiesGroupsObjectsAndFacesWithTheirSupport) {
  const unsigned long g = MakeGroup("TRIO");
  for (const char* n : {"PA", "PB", "PC"}) {
    // The second letter's character code becomes the x coordinate: in ASCII PA gets 65, PB 66 and
    // PC 67. The distinct values let the later check on the copy of PB tell it from its
    // neighbours.
    const unsigned long p = MakePoint(n, n[1] * 1.0);
    ASSERT_EQ(KV_AddElementToGeoGroup(NameOf(p).c_str(), static_cast<long>(g)), 0);
  }
  char* out = nullptr;
  // The copy's identifier comes back as a signed long, while the store lookups take unsigned long,
  // hence the casts below.
  long global = 0;
  ASSERT_EQ(KV_CopyGeometry(NameOf(g).c_str(), "TRIO_COPY", 0, nullptr, &out, &global), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(out), "TRIO_COPY");
  StrFreeF2(&out, __FILE__, __LINE__);
  ASSERT_EQ(TypeOf(static_cast<unsigned long>(global)), GT_GROUP);
  EXPECT_EQ(Children(static_cast<unsigned long>(global)), 3);
  EXPECT_EQ(Children(g), 3) << "the source keeps its members";

  // A single object without a new name: a variant of its own name, same data.
  ASSERT_EQ(KV_CopyGeometry("PB", nullptr, 2, nullptr, &out, &global), 0);
  ASSERT_NE(out, nullptr);
  // The name is needed after the buffer is freed, so it is kept in a string first.
  const std::string copy = out;
  StrFreeF2(&out, __FILE__, __LINE__);
  EXPECT_NE(copy, "PB");
  EXPECT_EQ(IdOf(copy), static_cast<unsigned long>(global));
  EXPECT_EQ(LayerOf(static_cast<unsigned long>(global)), 2);
  EXPECT_EQ(PointOf(static_cast<unsigned long>(global)).x, PointOf(IdOf("PB")).x);

  // A face: its surface and boundary curves are copied onto the
  // construction layer and the copy refers to them, not to the originals.
  std::string face;
  const unsigned long source = MakeFace(&face);
  ASSERT_EQ(KV_CopyGeometry(face.c_str(), "FACE_COPY", 1, nullptr, &out, &global), 0);
  StrFreeF2(&out, __FILE__, __LINE__);
  ScopedGeoObject a, b;
  ASSERT_EQ(KGS_GetData(GT_FACE, source, &a.r), 0);
  ASSERT_EQ(KGS_GetData(GT_FACE, static_cast<unsigned long>(global), &b.r), 0);
  EXPECT_EQ(LayerOf(static_cast<unsigned long>(global)), 1);
  const long s = b.r.data.face.actualSurface.objGlobalID;
  EXPECT_NE(s, a.r.data.face.actualSurface.objGlobalID);
  EXPECT_EQ(LayerOf(static_cast<unsigned long>(s)), KV_LAYER_CONSTRUCTION);
  // These two counts are asserted, not just expected, because the loop below indexes boundary 0
  // and its parts 0 to 3.
  ASSERT_EQ(b.r.data.face.numOfBoundaries, 1);
  ASSERT_EQ(b.r.data.face.boundaries[0].numOfCurveOnSurface, 4);
  for (int k = 0; k < 4; ++k) {
    const long c = b.r.data.face.boundaries[0].curveOnSurfaceParts[k].curveOnSurfaceId.objGlobalID;
    EXPECT_NE(c, a.r.data.face.boundaries[0].curveOnSurfaceParts[k].curveOnSurfaceId.objGlobalID);
    EXPECT_EQ(LayerOf(static_cast<unsigned long>(c)), KV_LAYER_CONSTRUCTION);
    ScopedGeoObject cons;
    ASSERT_EQ(KGS_GetData(GT_CONS, static_cast<unsigned long>(c), &cons.r), 0);
    // A new curve could still lie on the source's surface. This check ties each copied curve to
    // the copied surface s, the same one the new face refers to.
    EXPECT_EQ(cons.r.data.cons.actualSurface.objGlobalID, s);
  }

  EXPECT_EQ(KV_CopyGeometry("NO_SUCH", "X", 0, nullptr, &out, &global), 132);
  EXPECT_EQ(out, nullptr);
  // The group exists but has no members, which gives 23, unlike the 132 for a name that is not
  // found.
  const unsigned long empty = MakeGroup("EMPTY");
  EXPECT_EQ(KV_CopyGeometry(NameOf(empty).c_str(), "X", 0, nullptr, &out, &global), 23);
}

TEST_F(GeoUtil2Test, FaceFromSurfaceOuterAndInnerCurvesWithAndWithoutUndo) {
  // Builds a flat patch of order 2 with 2 by 2 control points, 100 apart. Each direction has 2 + 2
  // = 4 knots: 0, 0, 1, 1, of which only the last two are set because the zeroed allocation
  // supplies the others. Parameters (0.1, 0.9) therefore lie at (10, 90, 0).
  auto surface = [](kvs_geometry_object* r) {
    r->type = GT_BSPLINE_SURFACE;
    tBSplineSurface& s = r->data.bsplineSurface;
    s.bspType = BT_POLYNOMIAL;
    s.ordU = s.ordV = 2;
    s.numOfKnotsU = s.numOfKnotsV = 4;
    s.knotsU = static_cast<double*>(MemAlloc0F2(4 * sizeof(double), __FILE__, __LINE__));
    s.knotsV = static_cast<double*>(MemAlloc0F2(4 * sizeof(double), __FILE__, __LINE__));
    s.knotsU[2] = s.knotsU[3] = s.knotsV[2] = s.knotsV[3] = 1;
    s.numOfControlPtsU = s.numOfControlPtsV = 2;
    s.controlPts = static_cast<t3DPoint**>(MemAlloc0F2(2 * sizeof(t3DPoint*), __FILE__, __LINE__));
    for (int i = 0; i < 2; ++i) {
      s.controlPts[i] =
          static_cast<t3DPoint*>(MemAlloc0F2(2 * sizeof(t3DPoint), __FILE__, __LINE__));
      for (int j = 0; j < 2; ++j) s.controlPts[i][j] = t3DPoint{i * 100.0, j * 100.0, 0};
    }
    s.umax = s.vmax = 1;
  };
  // Builds a straight line in the parameter plane from (u0, v0) to (u1, v1). The record's
  // actualSurface stays unset; the surface is a separate argument of the face creation.
  auto curve = [](kvs_geometry_object* r, double u0, double v0, double u1, double v1) {
    r->type = GT_CONS;
    tCurveOnSurface& c = r->data.cons;
    c.order = 2;
    c.numKnots = 4;
    c.knots = static_cast<double*>(MemAlloc0F2(4 * sizeof(double), __FILE__, __LINE__));
    c.knots[2] = c.knots[3] = 1;
    c.numCtrlPoints = 2;
    c.ctrlPoints =
        static_cast<tParamPoint*>(MemAlloc0F2(2 * sizeof(tParamPoint), __FILE__, __LINE__));
    c.ctrlPoints[0] = tParamPoint{u0, v0};
    c.ctrlPoints[1] = tParamPoint{u1, v1};
  };
  // The fifth corner repeats the first, so piece k runs from corner k to k + 1 and piece 3 closes
  // the loop from (0.1, 0.9) to (0.1, 0.1).
  const double outer[5][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.1}};
  for (int undo = 0; undo <= 1; ++undo) {
    SCOPED_TRACE(undo);
    ScopedGeoObject s;
    surface(&s.r);
    kvs_geometry_object outerRecords[4]{}, innerRecords[1]{};
    for (int k = 0; k < 4; ++k)
      curve(&outerRecords[k], outer[k][0], outer[k][1], outer[k + 1][0], outer[k + 1][1]);
    curve(&innerRecords[0], 0.4, 0.4, 0.6, 0.6);
    if (undo) {
      // The record must be open before the face is created, since adding an object without one
      // fails with 23.
      ASSERT_EQ(KV_GeoUndoInit(KV_GEOUNDO_CREATED), 0);
    }
    long global = 0, local = 0;
    // The face of the first pass is not removed, so the second pass needs a name of its own.
    const std::string name = undo ? "FACE_U" : "FACE_N";
    ASSERT_EQ(KV_UtilCreateFaceWithNameOnAnyLayer(&s.r, 4, outerRecords, 1, innerRecords, 0,
                                                  &global, &local, name.c_str(), 0, undo),
              0);
    ScopedGeoObject f;
    ASSERT_EQ(KGS_GetData(GT_FACE, static_cast<unsigned long>(global), &f.r), 0);
    ASSERT_EQ(f.r.data.face.numOfBoundaries, 2);
    EXPECT_EQ(f.r.data.face.boundaries[0].numOfCurveOnSurface, 4);
    // The outer curves form boundary 0 and the inner curve a boundary of its own after it.
    EXPECT_EQ(f.r.data.face.boundaries[1].numOfCurveOnSurface, 1);
    // Kept now because the undo below takes the face away, and the surface can then be looked up
    // only by this identifier.
    const auto surfaceId = static_cast<unsigned long>(f.r.data.face.actualSurface.objGlobalID);
    EXPECT_EQ(LayerOf(surfaceId), KV_LAYER_CONSTRUCTION);
    EXPECT_EQ(NameOf(static_cast<unsigned long>(global)), name);
    // These arrays are plain records rather than ScopedGeoObject, so the knots and control points
    // allocated by the curve helper are released by hand in each pass.
    for (auto& r : outerRecords) DestroyGeoObjCont(&r);
    DestroyGeoObjCont(&innerRecords[0]);
    if (undo) {
      // The surface and five curves are in the record; undo removes them
      // (the face is the caller's) and the face with them is no longer whole.
      ASSERT_EQ(KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(global)), 0);
      ASSERT_EQ(KV_GeoUndoSetUndo("TX_KV_CreateGeo"), 0);
      ASSERT_EQ(KV_Undo(1), 0);
      EXPECT_EQ(IdOf(name), 0u);
      EXPECT_EQ(TypeOf(surfaceId), 0);
    }
  }
}

TEST_F(GeoUtil2Test, DistanceBetweenObjectsWithAndWithoutPoints) {
  const unsigned long a = MakePoint("DA", 0);
  const unsigned long b = MakePoint("DB", 30);
  t3DPoint pa{}, pb{};
  double d = 0;
  ASSERT_EQ(KV_CalcDistance(a, b, &pa, &pb, &d), 0);
  EXPECT_NEAR(d, 30, 1e-9);
  EXPECT_NEAR(pa.x, 0, 1e-9);
  EXPECT_NEAR(pb.x, 30, 1e-9);
  // Cleared so that the next check cannot pass on the 30 left by the first measure.
  d = 0;
  ASSERT_EQ(KV_CalcDistance(a, b, nullptr, nullptr, &d), 0);
  EXPECT_NEAR(d, 30, 1e-9);
  // Repeated measures leave nothing behind: the archive is empty again, so
  // a measure against an unknown object fails as the first did.
  EXPECT_EQ(KV_CalcDistance(a, 999999, &pa, &pb, &d), 1);
  // The assertion stops at the first measure that fails, so all 50 must succeed.
  for (int k = 0; k < 50; ++k) ASSERT_EQ(KV_CalcDistance(a, b, nullptr, nullptr, &d), 0);
}

}  // namespace KORVEL_UNITY_ID
