// Offset surfaces, intersections, trimming and straightness of store
// objects, checked on the geometry with Open CASCADE.
#include "geom/offsets.h"

#include <gtest/gtest.h>
#include <BSplCLib.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "geom/geom_manager.h"
#include "geom/tests/surface_fixture.h"
#include "platform/modeller/tests/modeller_fixture.h"

namespace KORVEL_UNITY_ID {

// Gives each test a started KGS and the geometry manager, through which the helpers register
// entities and hand back the identifiers that the tested functions take.
class Offsets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the objects go while the manager is still
    // usable, then the manager is released, and KGS ends last.
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  // Registers an entity under the given kind and returns its identifier. The tests don't delete
  // adopted entities themselves; DeleteAll in TearDown clears the manager.
  unsigned long Adopt(ENTITY* e, KORVELTypes kind, const char* name = nullptr) {
    ID* r = gm_->CreateObject(e, kind, true);
    EXPECT_NE(r, nullptr);
    if (name != nullptr) gm_->SetName(r, name);
    return r->Identifier();
  }
  unsigned long Surface(const Handle(Geom_BSplineSurface) & g, const char* name = nullptr) {
    // The store gets a copy, so g stays an independent reference that results can be measured
    // against.
    return Adopt(new SPLINE(bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(g->Copy()))),
                 KORVEL_BSPLINE_SURFACE, name);
  }
  unsigned long Plane(const SPAposition& root, const SPAvector& n) {
    // SPAunit_vector normalises, so callers may pass a normal of any nonzero length.
    return Adopt(new PLANE(root, SPAunit_vector(n)), KORVEL_PLANE);
  }
  unsigned long Group(const std::vector<unsigned long>& members) {
    ID* g = gm_->CreateObject(KORVEL_GROUP, "", 0);
    for (unsigned long m : members) gm_->AddToGroup(g->Identifier(), m);
    return g->Identifier();
  }
  GEOMETRY_MANAGER* gm_ = nullptr;
};

void FreeRecords(int count, kvs_geometry_object* records) {
  // The contents of each record go before the array that holds them. An empty result, with count 0
  // and a null array, passes through without doing anything.
  for (int i = 0; i < count; ++i) DestroyGeoObjCont(&records[i]);
  if (records != nullptr) MemFreeF2(&records, __FILE__, __LINE__);
}

// Evaluates a returned curve record with Open CASCADE, independently of the library under test.
// The + 1 offsets are there because its arrays are indexed from 1 here.
gp_Pnt CurvePoint(const tBSplineCurve& c, double t) {
  TColgp_Array1OfPnt poles(1, c.numOfControlPts);
  TColStd_Array1OfReal weights(1, c.numOfControlPts);
  for (int i = 0; i < c.numOfControlPts; ++i) {
    poles(i + 1) = gp_Pnt(c.controlPts[i].x, c.controlPts[i].y, c.controlPts[i].z);
    weights(i + 1) = c.weights[i];
  }
  TColStd_Array1OfReal flat(1, c.numOfKnots);
  for (int i = 0; i < c.numOfKnots; ++i) flat(i + 1) = c.knots[i];
  // Open CASCADE wants distinct knots with multiplicities: a flat 0, 0, 0, 1, 1, 1 becomes knots
  // 0, 1 with multiplicities 3, 3.
  const int n = BSplCLib::KnotsLength(flat);
  TColStd_Array1OfReal knots(1, n);
  TColStd_Array1OfInteger mults(1, n);
  BSplCLib::Knots(flat, knots, mults);
  Geom_BSplineCurve g(poles, weights, knots, mults, c.order - 1);
  return g.Value(t);
}

// A whole surface gives a new surface, a trimmed face a new face; both
// named after the source and lying at the distance from it.
TEST_F(Offsets, OffsetSurfaceNamedAndAtTheDistance) {
  const Handle(Geom_BSplineSurface) g = korvel_test::WavySurface(0.0);
  const unsigned long source = Surface(g, "HOOD");
  ID *face = nullptr, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm_, gm_->Id(source), face, bound, free));
  struct Case {
    unsigned long id;
    double distance;
    long type;
    const char* name;
  };
  // The name carries the distance with one decimal. -1.25 is exact in binary, and the tie rounds
  // to the even digit, giving -1.2. A distance of zero still makes a new, named surface.
  for (const Case& c : {Case{source, 2.0, GT_BSPLINE_SURFACE, "HOOD_OFFSET_2.0"},
                        Case{source, 0.0, GT_BSPLINE_SURFACE, "HOOD_OFFSET_0.0"},
                        Case{face->Identifier(), -1.25, GT_FACE, "F_OFFSET_-1.2"}}) {
    SCOPED_TRACE(c.name);
    unsigned long made = 0;
    tGeoIDList created{0, nullptr, nullptr, nullptr};
    // Starts as a non-null dummy, so finding null afterwards proves that the call wrote it.
    char* error = reinterpret_cast<char*>(1);
    ASSERT_EQ(KGSU_CalcOffsetSurface(c.id, c.distance, &made, &created, &error), 0);
    EXPECT_EQ(error, nullptr);
    ASSERT_GT(created.count, 0);
    bool listed = false;
    // The list may hold further objects besides the result, so made is searched for rather than
    // expected at a fixed place.
    for (long i = 0; i < created.count; ++i)
      listed = listed || static_cast<unsigned long>(created.globalIDs[i]) == made;
    EXPECT_TRUE(listed);
    // The three arrays of the list are separate allocations that the caller has to free one by
    // one.
    MemFreeF2(&created.types, __FILE__, __LINE__);
    MemFreeF2(&created.localIDs, __FILE__, __LINE__);
    MemFreeF2(&created.globalIDs, __FILE__, __LINE__);
    long type = 0;
    unsigned long local = 0;
    KGS_GetLocalIndex(made, &type, &local);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(gm_->Name(made), c.name);
    const ENTITY* e = gm_->GetEntity(made);
    // For a face the check moves on to the surface beneath it, so both kinds of result are
    // measured in the same way.
    if (const auto* f = dynamic_cast<const FACE*>(e)) e = f->geometry();
    const auto* spline = dynamic_cast<const SPLINE*>(e);
    ASSERT_NE(spline, nullptr);
    const Handle(Geom_BSplineSurface)& o = spline->def()->surface;
    double u0, u1, v0, v1;
    o->Bounds(u0, u1, v0, v1);
    for (double u : {0.25, 0.5, 0.75})
      for (double v : {0.3, 0.6}) {
        // Projects a point of the offset onto the source; the nearest foot must be as far away as
        // the offset distance. The sign, which only picks the side, drops out through fabs.
        GeomAPI_ProjectPointOnSurf proj(o->Value(u0 + (u1 - u0) * u, v0 + (v1 - v0) * v), g);
        ASSERT_GT(proj.NbPoints(), 0);
        EXPECT_NEAR(proj.LowerDistance(), std::fabs(c.distance), 1e-4);
      }
  }
  unsigned long made = 0;
  char* error = nullptr;
  const unsigned long point = Adopt(new APOINT(0, 0, 0), KORVEL_POINT);
  // A point has no offset surface: the call returns 2, leaves no error text and accepts a null
  // list.
  EXPECT_EQ(KGSU_CalcOffsetSurface(point, 1.0, &made, nullptr, &error), 2);
  EXPECT_EQ(error, nullptr);
}

TEST_F(Offsets, IntersectPlanes) {
  const unsigned long xy = Plane(SPAposition(0, 0, 1), SPAvector(0, 0, 1));
  const unsigned long xz = Plane(SPAposition(0, 2, 0), SPAvector(0, 1, 0));
  const unsigned long parallel = Plane(SPAposition(0, 0, 5), SPAvector(0, 0, -1));
  int count = -1;
  kvs_geometry_object* r = nullptr;
  ASSERT_EQ(KGSU_IntersectObjects(xy, xz, &count, &r), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(r[0].type, GT_LINE);
  EXPECT_EQ(r[0].name, nullptr);
  // The planes z = 1 and y = 2 meet in a line along x. The x of p1 is left open, as any point on
  // the line will do, and p2 is checked as a unit direction of either sign.
  EXPECT_NEAR(r[0].data.line.p1.z, 1.0, 1e-12);
  EXPECT_NEAR(r[0].data.line.p1.y, 2.0, 1e-12);
  EXPECT_NEAR(std::fabs(r[0].data.line.p2.x), 1.0, 1e-12);
  FreeRecords(count, r);
  ASSERT_EQ(KGSU_IntersectObjects(xy, parallel, &count, &r), 0);
  EXPECT_EQ(count, 0);
  // FreeRecords clears only its own copy of the pointer, so r still held the old address before
  // this call; null here shows that the call resets it.
  EXPECT_EQ(r, nullptr);
  // A group with itself: every pair, itself included (the pairs of a plane
  // with itself or its parallel give nothing): (xy, xz) and (xz, xy).
  const unsigned long g = Group({xy, xz, parallel});
  // Three planes give nine ordered pairs. Three are a plane with itself and two pair xy with its
  // parallel, which leaves four lines.
  ASSERT_EQ(KGSU_IntersectObjects(g, g, &count, &r), 0);
  EXPECT_EQ(count, 4);  // xy-xz, xz-xy, xz-parallel, parallel-xz
  for (int i = 0; i < count; ++i) EXPECT_EQ(r[i].type, GT_LINE);
  FreeRecords(count, r);
}

// A plane across a surface: one curve (the section's pieces joined) whose
// points lie on both.
TEST_F(Offsets, IntersectPlaneWithSurface) {
  const Handle(Geom_BSplineSurface) g = korvel_test::WavySurface(0.0);
  const unsigned long s = Surface(g);
  const unsigned long cut = Plane(SPAposition(4.3, 0, 0), SPAvector(1, 0, 0));
  int count = 0;
  kvs_geometry_object* r = nullptr;
  ASSERT_EQ(KGSU_IntersectObjects(cut, s, &count, &r), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(r[0].type, GT_BSPLINE_CURVE);
  const tBSplineCurve& c = r[0].data.bsplineCurve;
  for (int k = 0; k <= 8; ++k) {
    // Nine evenly spaced parameters, both ends of the section included.
    const gp_Pnt p = CurvePoint(c, c.tmin + (c.tmax - c.tmin) * k / 8);
    EXPECT_NEAR(p.X(), 4.3, 1e-5);
    EXPECT_LT(GeomAPI_ProjectPointOnSurf(p, g).LowerDistance(), 1e-4);
  }
  FreeRecords(count, r);
  // Surface against surface (its lifted copy tilted through it).
  ASSERT_EQ(KGSU_IntersectObjects(s, s, &count, &r), 0);
  // Only the return code matters for a surface with itself; whatever was found, possibly nothing,
  // is released.
  FreeRecords(count, r);
}

TEST_F(Offsets, TrimAndStraightness) {
  const Handle(Geom_BSplineCurve) g = modeller_test::Curve3();
  const unsigned long curve =
      Adopt(new INTCURVE(bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(g->Copy()))),
            KORVEL_BSPLINE_CURVE);
  // Trimming changes the stored curve in place, under the same identifier. The parameters aren't
  // rescaled, so the second call's 0.3 to 0.5 lies inside the 0.2 to 0.6 left by the first.
  ASSERT_EQ(TrimBSplineCurve(curve, 0.2, 0.6), 0);
  ASSERT_EQ(TrimBSplineCurve(curve, 0.3, 0.5), 0);  // on the shortened curve
  kvs_geometry_object rec;
  std::memset(&rec, 0, sizeof rec);
  ASSERT_EQ(KGSU_GetData(curve, &rec), 0);
  EXPECT_DOUBLE_EQ(rec.data.bsplineCurve.tmin, 0.3);
  EXPECT_DOUBLE_EQ(rec.data.bsplineCurve.tmax, 0.5);
  // At the same parameter the trimmed curve must still give the point of the untouched original.
  EXPECT_LT(CurvePoint(rec.data.bsplineCurve, 0.4).Distance(g->Value(0.4)), 1e-9);
  DestroyGeoObjCont(&rec);
  // The range 2 to 3 lies wholly outside what is left of the curve.
  EXPECT_EQ(TrimBSplineCurve(curve, 2.0, 3.0), KVSERR_INVALID_PARAMETER);
  const unsigned long point = Adopt(new APOINT(0, 0, 0), KORVEL_POINT);
  EXPECT_EQ(TrimBSplineCurve(point, 0.0, 1.0), KVSERR_INVALID_PARAMETER);

  TColgp_Array1OfPnt line(1, 3);
  // The poles (1, -1, 2), (2, -2, 4) and (3, -3, 6) are collinear, so this degree 2 curve is
  // straight although it isn't stored as a line.
  for (int i = 1; i <= 3; ++i) line(i) = gp_Pnt(i, -i, 2 * i);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 3;
  const unsigned long straight =
      Adopt(new INTCURVE(bs3_curve_of(new Geom_BSplineCurve(line, knots, mults, 2))),
            KORVEL_BSPLINE_CURVE);
  // Starts at neither answer, so a call that left it alone would fail the check.
  int flag = -1;
  ASSERT_EQ(KGS_CheckIfCurveIsStraight(straight, &flag, 1e-6), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(KGS_CheckIfCurveIsStraight(curve, &flag, 1e-6), 0);
  EXPECT_EQ(flag, 0);
  // A wrong kind of object is reported through the return value, not through the flag.
  EXPECT_EQ(KGS_CheckIfCurveIsStraight(point, &flag, 1e-6), -1);
}

}  // namespace KORVEL_UNITY_ID
