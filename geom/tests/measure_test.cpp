// Boxes, ray tests, closest points, mass properties and areas of store
// objects, against closed forms and Open CASCADE on the same geometry.
#include "geom/measure.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"
#include "platform/modeller/construct.h"

namespace KORVEL_UNITY_ID {

// The flat sheet of the parallelogram a, b, a + (b - a) + (d - a), d (u
// along a→b, v along a→d), of degree 1 on a 3 × 3 net.
Handle(Geom_BSplineSurface) Quad(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& d) {
  // The array counts from 1, so (i − 1) / 2 runs through 0, 0.5 and 1 and the poles are evenly
  // spaced.
  TColgp_Array2OfPnt poles(1, 3, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      poles(i, j) = a.Translated(gp_Vec(a, b) * ((i - 1) / 2.0) + gp_Vec(a, d) * ((j - 1) / 2.0));
  // The multiplicities 2, 1, 2 add up to 5, which must equal 3 poles + degree 1 + 1. Doubling the
  // end knots makes the sheet reach its corners.
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0;
  knots(2) = 0.5;
  knots(3) = 1;
  mults(1) = mults(3) = 2;
  mults(2) = 1;
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
}

// Builds store objects straight through the geometry manager and measures them through the KGS
// interface. Both work on the same store, so an identifier from either side is valid on the other.
class Measure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  // The archive goes first, then the objects, then the reference taken in SetUp; KGS_End comes
  // last and must still return 0.
  void TearDown() override {
    KGS_GtmpArchDeleteGtmpArch();
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  unsigned long Adopt(ENTITY* e, KORVELTypes kind) {
    ID* r = gm_->CreateObject(e, kind, true);
    EXPECT_NE(r, nullptr);
    return r->Identifier();
  }
  unsigned long Surface(const Handle(Geom_BSplineSurface) & g) {
    // The spline gets a copy, so the caller's handle stays independent and can be given to Open
    // CASCADE afterwards. Copy returns the base geometry type, hence the cast.
    return Adopt(new SPLINE(bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(g->Copy()))),
                 KORVEL_BSPLINE_SURFACE);
  }
  unsigned long Point(double x, double y, double z) {
    return Adopt(new APOINT(x, y, z), KORVEL_POINT);
  }
  unsigned long Segment(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    api_mk_ed_line(a, b, e);
    return Adopt(e, KORVEL_LINE_SEGMENT);
  }
  unsigned long Group(const std::vector<unsigned long>& members) {
    // An empty member list gives an empty group.
    ID* g = gm_->CreateObject(KORVEL_GROUP, "", 0);
    for (unsigned long m : members) gm_->AddToGroup(g->Identifier(), m);
    return g->Identifier();
  }
  // A triangle list of the points with triangles (i, j, k).
  unsigned long Mesh(const std::vector<t3DPoint>& points,
                     const std::vector<std::array<int, 3>>& tris) {
    long changed = 0;
    unsigned long local = 0, id = 0;
    char* name = nullptr;
    EXPECT_EQ(KGS_Create(GT_TRIANGLE_LIST, 0, "", &changed, &local, &id, &name), 0);
    StrFreeF2(&name, __FILE__, __LINE__);
    // A copy, because the record takes pointers to changeable points. It must not grow once the
    // triangles below point into it.
    std::vector<t3DPoint> pts = points;
    std::vector<t3DTriangle> ts(tris.size());
    for (std::size_t i = 0; i < tris.size(); ++i) {
      // Zeroes the fields of the triangle that are not set here.
      std::memset(&ts[i], 0, sizeof ts[i]);
      for (int k = 0; k < 3; ++k) ts[i].vertices[k] = &pts[tris[i][k]];
    }
    kvs_geometry_object rec;
    std::memset(&rec, 0, sizeof rec);
    rec.type = GT_TRIANGLE_LIST;
    rec.data.triangleList.numOfPoints = static_cast<int>(pts.size());
    // The record merely points into the local vectors, which end with this function; they have to
    // last until KGS_SetData returns.
    rec.data.triangleList.listOfPoints = pts.data();
    rec.data.triangleList.numOfTriangles = static_cast<int>(ts.size());
    rec.data.triangleList.listOfTriangles = ts.data();
    EXPECT_EQ(KGS_SetData(id, &rec), 0);
    return id;
  }
  // The six sides of the unit cube as B-spline surfaces, in one group.
  unsigned long CubeSides() {
    std::vector<unsigned long> sides;
    for (int axis = 0; axis < 3; ++axis)
      for (double at : {0.0, 1.0}) {
        // The coordinate along axis is fixed, and s and t go to the next two in cyclic order. For
        // axis 1 at 1.0, P(1, 0) is (0, 1, 1). Both sides across an axis therefore have u × v
        // along its positive direction.
        auto P = [&](double s, double t) {
          double c[3];
          c[axis] = at;
          c[(axis + 1) % 3] = s;
          c[(axis + 2) % 3] = t;
          return gp_Pnt(c[0], c[1], c[2]);
        };
        sides.push_back(Surface(Quad(P(0, 0), P(1, 0), P(0, 1))));
      }
    return Group(sides);
  }
  GEOMETRY_MANAGER* gm_ = nullptr;
};

TEST_F(Measure, BoundingBoxOfGroupsWidenedByPointsAndSegments) {
  // The sheet covers x 0 to 2 and y 0 to 3 at z = 1. The point moves the lower x to −1, and the
  // segment in the second group moves the upper y to 4 and the lower z to −2.
  const unsigned long sheet = Surface(Quad(gp_Pnt(0, 0, 1), gp_Pnt(2, 0, 1), gp_Pnt(0, 3, 1)));
  const unsigned long g1 = Group({sheet, Point(-1, 1, 1)});
  const unsigned long g2 = Group({Segment(SPAposition(1, 1, -2), SPAposition(1, 4, 0))});
  const unsigned long groups[2] = {g1, g2};
  double lo[3], hi[3];
  ASSERT_EQ(KGSU_CalcBoundingBox(2, groups, lo, hi), 0);
  const double want_lo[3] = {-1, 0, -2}, want_hi[3] = {2, 4, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lo[i], want_lo[i], 1e-6) << i;
    EXPECT_NEAR(hi[i], want_hi[i], 1e-6) << i;
  }
  // Only points: no body at all, the box of the points.
  const unsigned long pts = Group({Point(3, 4, 5), Point(-3, 0, 2)});
  ASSERT_EQ(KGSU_CalcBoundingBox(1, &pts, lo, hi), 0);
  // Point coordinates come back exactly, so no tolerance is needed here, unlike for the sheet.
  EXPECT_EQ(lo[0], -3);
  EXPECT_EQ(hi[2], 5);
  // No groups, or nothing the mask selects (a plane): 1 and the origin.
  EXPECT_EQ(KGSU_CalcBoundingBox(0, groups, lo, hi), 1);
  const unsigned long planes =
      Group({Adopt(new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)), KORVEL_PLANE)});
  EXPECT_EQ(KGSU_CalcBoundingBox(1, &planes, lo, hi), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lo[i] + hi[i], 0.0);
}

TEST_F(Measure, RayTests) {
  const unsigned long sphere = Adopt(new SPHERE(SPAposition(0, 0, 0), 2.0), KORVEL_SPHERE);
  const unsigned long plane =
      Adopt(new PLANE(SPAposition(0, 0, -3), SPAunit_vector(0, 0, 1)), KORVEL_PLANE);
  // Two triangles stacked along z: the ray meets the lower one first.
  const unsigned long mesh =
      Mesh({{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {0, 0, 4}, {2, 0, 4}, {0, 2, 4}},
           {{{3, 4, 5}}, {{0, 1, 2}}});
  // The parameter's unit depends on the object. For the sphere and the plane it is a length,
  // whatever the length of dir: −3 for the plane although dir is (0, 0, 2). For the mesh it counts
  // multiples of dir: from z = −1 to z = 1 with a step of 2 gives 1. A plane is also hit behind
  // the start, a mesh is not.
  struct Case {
    const char* name;
    unsigned long id;
    double start[3], dir[3];
    int result;
    double param, hit[3];
  };
  // At y = 0.5 the sphere of radius 2 is crossed at x = ±√(4 − 0.25), about ±1.94. From x = −5 the
  // nearer crossing is 5 − h away.
  const double h = std::sqrt(3.75);
  const Case cases[] = {
      {"sphere, nearer of two", sphere, {-5, 0.5, 0}, {2, 0, 0}, 1, 5 - h, {-h, 0.5, 0}},
      {"sphere missed", sphere, {-5, 2.5, 0}, {1, 0, 0}, 0, DBL_MAX, {0, 0, 0}},
      {"plane behind the start", plane, {1, 1, 0}, {0, 0, 2}, 1, -3, {1, 1, -3}},
      {"mesh, nearer triangle, parameter in multiples of the direction",
       mesh,
       {0.5, 0.5, -1},
       {0, 0, 2},
       1,
       1,
       {0.5, 0.5, 1}},
      {"mesh hit at the start", mesh, {0.5, 0.5, 1}, {0, 0, 1}, 1, 0, {0.5, 0.5, 1}},
      {"mesh behind the ray", mesh, {0.5, 0.5, 5}, {0, 0, 1}, 0, DBL_MAX, {0, 0, 0}},
      {"unknown object", 999999, {0, 0, 0}, {1, 0, 0}, 0, DBL_MAX, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double hit[3] = {0, 0, 0}, param = 0;
    ASSERT_EQ(KGS_RayTest(c.start, c.dir, c.id, hit, &param), c.result);
    // A miss sets the parameter to DBL_MAX; the hit point is not checked then.
    if (c.result == 0) {
      EXPECT_EQ(param, DBL_MAX);
      continue;
    }
    EXPECT_NEAR(param, c.param, 1e-7);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(hit[i], c.hit[i], 1e-7);
  }
  double hit[3];
  // The parameter is optional: with null the hit is still reported.
  EXPECT_EQ(KGS_RayTest(cases[0].start, cases[0].dir, sphere, hit, nullptr), 1);
}

// A ray past a sphere: the sphere's point nearest the line; the temporary
// line and the archive entries are gone afterwards.
TEST_F(Measure, ClosestPointInDirection) {
  const unsigned long sphere = Adopt(new SPHERE(SPAposition(0, 0, 0), 2.0), KORVEL_SPHERE);
  // The line y = 5 passes 3 above the sphere, whose nearest point is (0, 2, 0).
  const double start[3] = {-10, 5, 0}, dir[3] = {1, 0, 0};
  double p[3] = {0, 0, 0};
  ASSERT_EQ(KGSU_CalcClosestPointInDirection(start, dir, sphere, p), 0);
  EXPECT_NEAR(p[0], 0, 1e-5);
  EXPECT_NEAR(p[1], 2, 1e-5);
  EXPECT_NEAR(p[2], 0, 1e-5);
  // At y = 1 the line meets the sphere at x = ±√3, and the crossing met first along the direction
  // is returned.
  const double through[3] = {-10, 1, 0};
  ASSERT_EQ(KGSU_CalcClosestPointInDirection(through, dir, sphere, p), 0);
  EXPECT_NEAR(p[0], -std::sqrt(3.0), 1e-7);
  EXPECT_NEAR(p[1], 1, 1e-7);
  long changed = 0;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 0;
  // Looks for the helper line by its name; the lookup must report it as not found.
  KGS_GetTypeAndIdsByName("TMP_LINE_FOR_INDEXING", &local, &type, &global, &notFound);
  EXPECT_EQ(notFound, 1);
  (void)changed;
  EXPECT_TRUE(getGeometryTmpArchiv()->get_IDlist().empty());
}

TEST_F(Measure, MassPropertiesOfSheetsAndMeshes) {
  double v, c[3], m[3], ax[9], acc;
  // The cube's sides as sheets of thickness 0.1 (closed form in the
  // modeller's test): volume 0.6, centroid in the middle, moments 0.1·5/3.
  const unsigned long cube = CubeSides();
  ASSERT_EQ(KGSU_CalcMassProperties(cube, 0.1, 1e-6, 0, &v, c, m, ax, &acc), 0);
  // Six sides of area 1 times the thickness 0.1.
  EXPECT_NEAR(v, 0.6, 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c[i], 0.5, 1e-9);
    // Per unit of thickness, the two sides across an axis through the middle give 1/6 each and the
    // four along it 1/12 + 1/4 = 1/3 each: together 5/3, times 0.1.
    EXPECT_NEAR(m[i], 0.5 / 3.0, 1e-9);
  }
  // A unit square of two triangles: thickness 1 gives its area; the centroid
  // is the mean of the four vertices, moments of unit masses at the corners.
  const unsigned long square =
      Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
  ASSERT_EQ(KGSU_CalcMassProperties(square, 1.0, 0.0, 0, &v, c, m, ax, &acc), 0);
  EXPECT_NEAR(v, 1.0, 1e-12);
  EXPECT_NEAR(c[0], 0.5, 1e-12);
  EXPECT_NEAR(c[1], 0.5, 1e-12);
  // Sorted, so that the check does not depend on the order in which the principal moments are
  // returned.
  std::vector<double> moments(m, m + 3);
  std::sort(moments.begin(), moments.end());
  EXPECT_NEAR(moments[0], 1.0, 1e-12);  // about x or y: 4 · 0.25
  EXPECT_NEAR(moments[1], 1.0, 1e-12);
  EXPECT_NEAR(moments[2], 2.0, 1e-12);  // about z: 4 · 0.5
  // Selector 2: the volume only.
  double c2[3] = {7, 7, 7};
  // Thickness 2 on area 1 gives 2. The centroid array was filled with 7 beforehand, and finding 7
  // again shows that it was not written.
  ASSERT_EQ(KGSU_CalcMassProperties(square, 2.0, 0.0, 2, &v, c2, m, ax, &acc), 0);
  EXPECT_NEAR(v, 2.0, 1e-12);
  EXPECT_EQ(c2[0], 7);
  // Refusals.
  const unsigned long mixed = Group({Surface(korvel_test::WavySurface(0)),
                                     Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}})});
  // Surfaces and meshes in one group cannot be measured together; the volume is set to 0 on this
  // failure.
  EXPECT_EQ(KGSU_CalcMassProperties(mixed, 1, 0, 0, &v, c, m, ax, &acc), -6);
  EXPECT_EQ(v, 0.0);
  // The refusals have codes of their own: −1 for an object of the wrong kind, −2 for a negative
  // tolerance, −3 for selector 3 and, below, −7 for a mesh without triangles.
  EXPECT_EQ(KGSU_CalcMassProperties(Point(0, 0, 0), 1, 0, 0, &v, c, m, ax, &acc), -1);
  EXPECT_EQ(KGSU_CalcMassProperties(square, 1, -1, 0, &v, c, m, ax, &acc), -2);
  EXPECT_EQ(KGSU_CalcMassProperties(square, 1, 0, 3, &v, c, m, ax, &acc), -3);
  const unsigned long empty = Mesh({}, {});
  EXPECT_EQ(KGSU_CalcMassProperties(empty, 1, 0, 0, &v, c, m, ax, &acc), -7);
}

TEST_F(Measure, AreaOfSurfaceAndFace) {
  const Handle(Geom_BSplineSurface) g = korvel_test::WavySurface(0.0);
  const unsigned long surface = Surface(g);
  ID *face = nullptr, *bound[4], *free[2];
  // The reference area below uses the parameter range 0.2 to 0.8 in both directions for this face.
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm_, gm_->Id(surface), face, bound, free));
  // With density 1 the mass of the surface properties is the area.
  auto occtArea = [](TopoDS_Face f) {
    GProp_GProps p;
    BRepGProp::SurfaceProperties(f, p, 1e-9);
    return p.Mass();
  };
  double area = -1;
  ASSERT_EQ(KGS_CalculateArea(surface, 1e-8, &area), 0);
  // The whole surface first, then the face, which must give just the area inside its bounds.
  EXPECT_NEAR(area, occtArea(BRepBuilderAPI_MakeFace(g, 1e-7).Face()), 1e-6);
  ASSERT_EQ(KGS_CalculateArea(face->Identifier(), 1e-8, &area), 0);
  EXPECT_NEAR(area, occtArea(BRepBuilderAPI_MakeFace(g, 0.2, 0.8, 0.2, 0.8, 1e-7).Face()), 1e-6);
  EXPECT_EQ(KGS_CalculateArea(Point(0, 0, 0), 0, &area), -1);
  // The failed call has overwritten the face's area with 0, so no old value is left to be taken
  // for a result.
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(KGS_CalculateArea(surface, -1, &area), -2);
}

}  // namespace KORVEL_UNITY_ID
