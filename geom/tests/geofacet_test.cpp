// Facetting of the store's geometry: the quality table, surfaces and spheres
// against Open CASCADE's geometry, trimmed faces, group lists, polylines of
// curves and isolines, and the ownership of what is handed out.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>

#include <cmath>
#include <vector>

#include "base/memory.h"
#include "geom/geofacet.h"
#include "geom/geofacet_detail.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"
#include "platform/modeller/facet.h"

namespace KORVEL_UNITY_ID {

using korvel_test::WavySurface;

class GeoFacet : public ::testing::Test {
 protected:
  void SetUp() override {
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    GeoFacet_SetTriangulationQuality(0);
    GeoFacet_SetMaxEdgeLength(0.0);
  }
  void TearDown() override {
    GeoFacet_End();
    GEOMETRY_MANAGER::Shutdown();
  }
  ID* Surface(double lift = 0.0) {
    return gm->CreateObject(new SPLINE(bs3_surface_of(WavySurface(lift))), KORVEL_BSPLINE_SURFACE,
                            true);
  }
  // The triangles of the object at the quality (with Init and End).
  tGeoTriangleList* Facets(unsigned long id, long quality, long expect = 0) {
    GeoFacet_SetTriangulationQuality(quality);
    EXPECT_EQ(GeoFacet_Init(), 0);
    tGeoTriangleList* list = nullptr;
    EXPECT_EQ(GeoFacet_GetTriangles(id, &list), expect);
    GeoFacet_End();
    return list;
  }
  GEOMETRY_MANAGER* gm = nullptr;
};

gp_Pnt Pnt(const tShadingPointWithNormale* v) { return gp_Pnt(v->x, v->y, v->z); }

TEST_F(GeoFacet, QualityTableAndSettings) {
  struct Case {
    long set, quality;
    double normal, surface;
  } const cases[] = {
      {-3, 0, 40.0, 10.0}, {42, 10, 5.0, 0.5}, {5, 5, 22.5, 5.25}, {7, 7, 15.5, 3.35}};
  for (const Case& c : cases) {
    EXPECT_EQ(GeoFacet_SetTriangulationQuality(c.set), 0);
    long q = -1;
    GeoFacet_GetTriangulationQuality(&q);
    EXPECT_EQ(q, c.quality);
    GeoFacet_SetMaxEdgeLength(2.5 * c.set);
    ASSERT_EQ(GeoFacet_Init(), 0);
    const REFINEMENT* r = geofacet_detail::InstalledRefinement();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(get_default_refinement(), r);
    EXPECT_DOUBLE_EQ(r->get_normal_tol(), c.normal);
    EXPECT_DOUBLE_EQ(r->get_surface_tol(), c.surface);
    EXPECT_DOUBLE_EQ(r->get_max_edge_length(), 2.5 * c.set);
    EXPECT_EQ(r->get_triang_mode(), AF_TRIANG_MODE_1);
    EXPECT_EQ(r->get_adjust_mode(), AF_ADJUST_MODE_2);
    EXPECT_EQ(r->get_grid_mode(), AF_GRID_MODE_2);
    EXPECT_EQ(GeoFacet_End(), 0);
    EXPECT_EQ(geofacet_detail::InstalledRefinement(), nullptr);
    EXPECT_EQ(get_default_refinement(), nullptr);
  }
  double d = 0;
  GeoFacet_GetMaxEdgeLength(&d);
  EXPECT_DOUBLE_EQ(d, 17.5);
}

// Every vertex on the surface, normals of unit length along the surface's
// normal, triangle centres within the surface tolerance; finer with quality.
TEST_F(GeoFacet, SurfacesAndSpheresAtThreeQualities) {
  ID* patch = Surface(0.0);
  // A large wave, so that the qualities differ on the patch.
  {
    TColgp_Array2OfPnt poles(1, 6, 1, 6);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        poles(i, j) = gp_Pnt(50.0 * (i - 1) / 5, 50.0 * (j - 1) / 5,
                             15.0 * std::sin(i * 1.3) * std::cos(j * 0.7));
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    for (int k = 1; k <= 4; ++k) {
      knots(k) = (k - 1) / 3.0;
      mults(k) = (k == 1 || k == 4) ? 4 : 1;
    }
    dynamic_cast<SPLINE*>(patch->Entity())
        ->set_def(bs3_surface_of(new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3)));
  }
  const Handle(Geom_BSplineSurface) surface =
      dynamic_cast<SPLINE*>(patch->Entity())->def()->surface;
  GeomAPI_ProjectPointOnSurf project(gp_Pnt(0, 0, 0), surface, Extrema_ExtAlgo_Tree);
  ID* sphere = gm->CreateObject(new SPHERE(SPAposition(5, -2, 1), 20.0), KORVEL_SPHERE, true);
  for (ID* object : {patch, sphere}) {
    int previous = 0;
    for (long quality : {0L, 5L, 10L}) {
      SCOPED_TRACE(object == patch ? "patch" : "sphere");
      SCOPED_TRACE(quality);
      const double tol = geofacet_detail::SurfaceTolerance(quality);
      const double angle = geofacet_detail::NormalDeviation(quality) * M_PI / 180.0;
      tGeoTriangleList* list = Facets(object->Identifier(), quality);
      ASSERT_NE(list, nullptr);
      ASSERT_GT(list->numOfTriangles, previous);
      previous = list->numOfTriangles;
      double worst_centre = 0.0;
      for (int t = 0; t < list->numOfTriangles; ++t) {
        gp_XYZ centre(0, 0, 0);
        for (const tShadingPointWithNormale* v : list->triangles[t].vertices) {
          ASSERT_NE(v, nullptr);
          const gp_Vec n(v->nx, v->ny, v->nz);
          EXPECT_NEAR(n.Magnitude(), 1.0, 1e-9);
          gp_Vec want;
          if (object == patch) {
            project.Perform(Pnt(v));
            ASSERT_GT(project.NbPoints(), 0);
            EXPECT_LT(project.LowerDistance(), 1e-6);
            double u, w;
            project.LowerDistanceParameters(u, w);
            GeomLProp_SLProps props(surface, u, w, 1, 1e-9);
            ASSERT_TRUE(props.IsNormalDefined());
            want = gp_Vec(props.Normal());
          } else {
            want = gp_Vec(gp_Pnt(5, -2, 1), Pnt(v));
            EXPECT_NEAR(want.Magnitude(), 20.0, 1e-6);
          }
          EXPECT_LE(n.Angle(want), angle);
          centre += Pnt(v).XYZ() / 3.0;
        }
        double off = 0.0;
        if (object == patch) {
          project.Perform(gp_Pnt(centre));
          off = project.LowerDistance();
        } else {
          off = 20.0 - gp_Pnt(centre).Distance(gp_Pnt(5, -2, 1));
        }
        worst_centre = std::max(worst_centre, off);
      }
      EXPECT_LE(worst_centre, tol);
      EXPECT_EQ(GeoFacet_DeleteTriangleList(&list), 0);
      EXPECT_EQ(list, nullptr);
    }
  }
}

TEST_F(GeoFacet, TrimmedFacesKeepTheirFacetsInside) {
  ID* surface = Surface(0.5);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
  const Handle(Geom_BSplineSurface) s = dynamic_cast<SPLINE*>(surface->Entity())->def()->surface;
  tGeoTriangleList* list = Facets(face->Identifier(), 10);
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->numOfTriangles, 2);
  double lo = 1, hi = 0;
  for (int t = 0; t < list->numOfTriangles; ++t)
    for (const tShadingPointWithNormale* v : list->triangles[t].vertices) {
      GeomAPI_ProjectPointOnSurf on(Pnt(v), s);
      double u, w;
      on.LowerDistanceParameters(u, w);
      lo = std::min({lo, u, w});
      hi = std::max({hi, u, w});
    }
  EXPECT_NEAR(lo, 0.2, 1e-6);
  EXPECT_NEAR(hi, 0.8, 1e-6);
  GeoFacet_DeleteTriangleList(&list);
  // The store's face keeps no facets once they are read.
  EXPECT_EQ(GetSequentialMesh(face->Entity()), nullptr);
}

TEST_F(GeoFacet, RefusalsAndReleases) {
  ID* line = gm->CreateObject(KORVEL_LINE, "L", 0);
  tGeoTriangleList* list = nullptr;
  EXPECT_EQ(GeoFacet_GetTriangles(line->Identifier(), &list), 2);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(GeoFacet_GetTriangles(987654, &list), 1);
  EXPECT_EQ(list, nullptr);
  // A surface object without data: the modeller fails.
  ID* empty = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "EMPTY", 0);
  EXPECT_EQ(GeoFacet_GetTriangles(empty->Identifier(), &list), 3);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(GeoFacet_DeleteTriangleList(&list), 0);
  EXPECT_EQ(GeoFacet_DeleteTriangleList(nullptr), 0);
  // Outside Init and End the modeller's defaults facet the surface.
  ID* surface = Surface();
  EXPECT_EQ(GeoFacet_GetTriangles(surface->Identifier(), &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->numOfTriangles, 0);
  GeoFacet_DeleteTriangleList(&list);
  // A second Init replaces the first one's refinement.
  GeoFacet_Init();
  GeoFacet_SetTriangulationQuality(10);
  GeoFacet_Init();
  EXPECT_DOUBLE_EQ(get_default_refinement()->get_surface_tol(), 0.5);
}

TEST_F(GeoFacet, GroupListsSurfacesThenFacesAndRestoresTheQuality) {
  ID* surface = Surface(0.0);
  ID* other = Surface(3.0);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, other, face, bound, free));
  ID* point = gm->CreateObject(KORVEL_POINT, "P", 0);
  ID* group = gm->CreateObject(KORVEL_GROUP, "G", 0);
  ID* inner = gm->CreateObject(KORVEL_GROUP, "INNER", 0);
  gm->AddToGroup(group, face);
  gm->AddToGroup(group, point);
  gm->AddToGroup(group, inner);
  gm->AddToGroup(inner, surface);
  GeoFacet_SetTriangulationQuality(3);
  tGeoTriangleList* alone[2] = {Facets(surface->Identifier(), 7), Facets(face->Identifier(), 7)};
  GeoFacet_SetTriangulationQuality(3);
  auto* all = static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), "test", 0));
  ASSERT_EQ(ExtGeoFacet_GetTriangles(group->Identifier(), 7, all), 0);
  long q = 0;
  GeoFacet_GetTriangulationQuality(&q);
  EXPECT_EQ(q, 3);
  EXPECT_EQ(get_default_refinement(), nullptr);
  ASSERT_EQ(all->numOfTriangles, alone[0]->numOfTriangles + alone[1]->numOfTriangles);
  int at = 0;
  for (tGeoTriangleList* one : alone)
    for (int t = 0; t < one->numOfTriangles; ++t, ++at)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Pnt(one->triangles[t].vertices[k]).Distance(Pnt(all->triangles[at].vertices[k])),
                  0.0);
        EXPECT_NE(one->triangles[t].vertices[k], all->triangles[at].vertices[k]);
      }
  GeoFacet_DeleteTriangleList(&all);
  for (tGeoTriangleList*& one : alone) GeoFacet_DeleteTriangleList(&one);
  // Quality -1 keeps the current one; a point gives an empty list.
  tGeoTriangleList* at3 = Facets(surface->Identifier(), 3);
  GeoFacet_SetTriangulationQuality(3);
  tGeoTriangleList record{};
  auto* kept = static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), "test", 0));
  ASSERT_EQ(ExtGeoFacet_GetTriangles(surface->Identifier(), -1, kept), 0);
  EXPECT_EQ(kept->numOfTriangles, at3->numOfTriangles);
  GeoFacet_DeleteTriangleList(&kept);
  GeoFacet_DeleteTriangleList(&at3);
  record.numOfTriangles = 5;
  EXPECT_EQ(ExtGeoFacet_GetTriangles(point->Identifier(), 2, &record), 0);
  EXPECT_EQ(record.numOfTriangles, 0);
  EXPECT_EQ(record.triangles, nullptr);
  EXPECT_EQ(ExtGeoFacet_GetTriangles(point->Identifier(), 2, nullptr), 0);
}

TEST_F(GeoFacet, VectorFormHoldsTheSameTriangles) {
  ID* surface = Surface(1.0);
  tGeoTriangleList* list = Facets(surface->Identifier(), 4);
  GeoFacet_SetTriangulationQuality(4);
  GeoFacet_Init();
  std::vector<Point3d> points{Point3d(9, 9, 9)};
  std::vector<Vector3d> normals;
  ASSERT_EQ(GeoFacet_GetGeoTriangleList(static_cast<long>(surface->Identifier()), points, normals),
            0);
  GeoFacet_End();
  ASSERT_EQ(points.size(), 3u * list->numOfTriangles);
  ASSERT_EQ(normals.size(), points.size());
  for (int t = 0; t < list->numOfTriangles; ++t)
    for (int k = 0; k < 3; ++k) {
      const tShadingPointWithNormale* v = list->triangles[t].vertices[k];
      EXPECT_EQ(points[3 * t + k].x(), v->x);
      EXPECT_EQ(points[3 * t + k].z(), v->z);
      EXPECT_EQ(normals[3 * t + k].y(), v->ny);
    }
  GeoFacet_DeleteTriangleList(&list);
  EXPECT_EQ(GeoFacet_GetGeoTriangleList(424242, points, normals), 1);
  EXPECT_TRUE(points.empty());
}

TEST_F(GeoFacet, PolylinesOfCurvesAndIsolines) {
  ID* surface = Surface(0.5);
  ID *face, *bound[4], *free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, surface, face, bound, free));
  const Handle(Geom_BSplineSurface) s = dynamic_cast<SPLINE*>(surface->Entity())->def()->surface;
  const tCurveFacetOptions fine{0.001, 0.0, 0.0, 0};
  long count = -7;
  t3DPoint* pts = nullptr;
  double* ts = nullptr;
  auto check = [&](const Handle(Geom_Curve) & c, double lo, double hi) {
    ASSERT_GE(count, 2);
    EXPECT_DOUBLE_EQ(ts[0], lo);
    EXPECT_DOUBLE_EQ(ts[count - 1], hi);
    for (long i = 0; i < count; ++i)
      EXPECT_LT(c->Value(ts[i]).Distance(gp_Pnt(pts[i].x, pts[i].y, pts[i].z)), 1e-12);
    MemFreeF2(&pts, "test", 0);
    MemFreeF2(&ts, "test", 0);
  };
  // A curve on the surface with bound attributes: exactly that interval.
  auto* c = dynamic_cast<COEDGE*>(free[0]->Entity());
  api_add_generic_named_attribute(c, "curveOnSurfaceLower", 0.25);
  api_add_generic_named_attribute(c, "curveOnSurfaceUpper", 0.75);
  const Handle(Geom_Curve) edge_curve =
      dynamic_cast<INTCURVE*>(c->edge()->geometry())->def()->curve;
  ASSERT_EQ(GeoFacet_GetDiscretizedCurve(free[0]->Identifier(), &fine, &count, &pts, &ts), 0);
  check(edge_curve, 0.25, 0.75);
  // Without them: the coedge's whole range.
  ASSERT_EQ(GeoFacet_GetDiscretizedCurve(free[1]->Identifier(), &fine, &count, &pts, &ts), 0);
  check(dynamic_cast<INTCURVE*>(dynamic_cast<COEDGE*>(free[1]->Entity())->edge()->geometry())
            ->def()
            ->curve,
        0.0, 1.0);
  // A B-spline curve: its whole range; only the count asked for.
  const Handle(Geom_BSplineCurve) iso = Handle(Geom_BSplineCurve)::DownCast(s->UIso(0.4));
  ID* curve = gm->CreateObject(new INTCURVE(bs3_curve_of(iso)), KORVEL_BSPLINE_CURVE, true);
  ASSERT_EQ(GeoFacet_GetDiscretizedCurve(curve->Identifier(), &fine, &count, nullptr, nullptr), 0);
  const long whole = count;
  ASSERT_EQ(GeoFacet_GetDiscretizedCurve(curve->Identifier(), &fine, &count, &pts, &ts), 0);
  EXPECT_EQ(count, whole);
  check(iso, iso->FirstParameter(), iso->LastParameter());
  // The isoline u = 0.4 is that curve; v = 0.3 the other direction.
  ASSERT_EQ(GeoFacet_GetDiscretizedSurfaceIsoline(surface->Identifier(), 1, 0.4, &fine, &count,
                                                  &pts, &ts),
            0);
  check(iso, 0.0, 1.0);
  ASSERT_EQ(GeoFacet_GetDiscretizedSurfaceIsoline(surface->Identifier(), 0, 0.3, nullptr, &count,
                                                  &pts, &ts),
            0);
  check(s->VIso(0.3), 0.0, 1.0);
  ASSERT_EQ(GeoFacet_GetDiscretizedSurfaceIsoline(surface->Identifier(), 5, 0.4, &fine, &count,
                                                  &pts, &ts),
            0);
  check(iso, 0.0, 1.0);
  // Refusals.
  count = 9;
  EXPECT_EQ(GeoFacet_GetDiscretizedSurfaceIsoline(surface->Identifier(), 1, 1.5, &fine, &count,
                                                  &pts, &ts),
            3);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(pts, nullptr);
  EXPECT_EQ(
      GeoFacet_GetDiscretizedSurfaceIsoline(curve->Identifier(), 1, 0.5, &fine, &count, &pts, &ts),
      2);
  EXPECT_EQ(GeoFacet_GetDiscretizedSurfaceIsoline(55555, 1, 0.5, &fine, &count, &pts, &ts), 1);
  count = 9;
  EXPECT_EQ(GeoFacet_GetDiscretizedCurve(surface->Identifier(), &fine, &count, &pts, &ts), 2);
  EXPECT_EQ(GeoFacet_GetDiscretizedCurve(55555, &fine, &count, &pts, &ts), 1);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(GeoFacet_GetDiscretizedCurve(curve->Identifier(), &fine, nullptr, &pts, &ts),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(pts, nullptr);
  EXPECT_EQ(ts, nullptr);
}

}  // namespace KORVEL_UNITY_ID
