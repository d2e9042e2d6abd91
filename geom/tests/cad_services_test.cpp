// Edges of curves on surfaces, and the identifier lists of handle lists.
#include <gtest/gtest.h>

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "base/memory.h"
#include "geom/cad_services.h"
#include "geom/tests/surface_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Line2d;
using korvel_test::Near;
using korvel_test::SurfacePoint;
using korvel_test::WavySurface;

TEST(InsertEdge, EndsLieOnTheSurfaceAtTheCurvesEnds) {
  const Handle(Geom_BSplineSurface) s = WavySurface(0.0);
  struct Case {
    const char* what;
    double start, end;
    bool reversed;
    double tol;  // exact at the curve's ends, interpolated between
  };
  const Case cases[] = {{"forward", 0.0, 1.0, false, 1e-9},
                        {"reversed", 1.0, 0.0, true, 1e-9},
                        {"inner part", 0.25, 0.75, false, 1e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* coedge = new COEDGE();
    coedge->set_sense(true);
    coedge->set_geometry(new PCURVE(bs2_curve_of(Line2d(0.1, 0.2, 0.9, 0.7)), bs3_surface_of(s)));
    ASSERT_EQ(insertEdge(coedge, c.start, c.end, nullptr, nullptr), 0);
    EDGE* e = coedge->edge();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sense(), c.reversed);
    EXPECT_FALSE(coedge->sense());
    EXPECT_EQ(e->coedge(), coedge);
    // Start and end vertices at the surface points of the curve's values.
    const auto at = [&](double t) { return SurfacePoint(s, 0.1 + 0.8 * t, 0.2 + 0.5 * t); };
    EXPECT_TRUE(Near(e->start()->geometry()->coords(), at(c.start), c.tol));
    EXPECT_TRUE(Near(e->end()->geometry()->coords(), at(c.end), c.tol));
    // Rebuilding replaces the edge.
    ASSERT_EQ(insertEdge(coedge, c.start, c.end, nullptr, nullptr), 0);
    EXPECT_NE(coedge->edge(), nullptr);
    api_del_entity(coedge->edge());
    coedge->set_edge(nullptr);
    coedge->lose();
  }

  // Without a parameter-space curve nothing happens.
  auto* bare = new COEDGE();
  bare->set_sense(true);
  EXPECT_EQ(insertEdge(bare, 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(bare->edge(), nullptr);
  EXPECT_TRUE(bare->sense());
  bare->lose();
}

TEST(InsertEdge, GivenVerticesAreShared) {
  const Handle(Geom_BSplineSurface) s = WavySurface(0.0);
  auto* a = new COEDGE();
  auto* b = new COEDGE();
  a->set_geometry(new PCURVE(bs2_curve_of(Line2d(0.1, 0.1, 0.9, 0.1)), bs3_surface_of(s)));
  b->set_geometry(new PCURVE(bs2_curve_of(Line2d(0.9, 0.1, 0.9, 0.9)), bs3_surface_of(s)));
  ASSERT_EQ(insertEdge(a, 0, 1, nullptr, nullptr), 0);
  ASSERT_EQ(insertEdge(b, 0, 1, a->end(), nullptr), 0);
  EXPECT_EQ(b->start(), a->end());
  // Rebuilding the first keeps the vertex the second still uses.
  VERTEX* shared = a->end();
  a->set_next(b);
  b->set_previous(a);
  ASSERT_EQ(insertEdge(a, 0, 1, nullptr, shared), 0);
  EXPECT_EQ(a->end(), shared);
  EXPECT_TRUE(Near(shared->geometry()->coords(), SurfacePoint(s, 0.9, 0.1), 1e-9));
  ENTITY_LIST all;
  all.add(a->edge());
  all.add(b->edge());
  api_del_entity_list(all);
  a->set_edge(nullptr);
  b->set_edge(nullptr);
  a->lose();
  b->lose();
}

TEST(ConvertLists, HandlesBecomeIdentifierLists) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list list;
  list.push_back(ID_ptr(gm->CreateObject(KORVEL_POINT, "P", 0)));
  list.push_back(ID_ptr(gm->CreateObject(KORVEL_PLANE_NO_ENTITY, "E", 0)));
  ID_ptr_list copy = list;
  tGeoIDList geo{7, nullptr, nullptr, nullptr};
  convert_geo_list(list, &geo);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(geo.count, 2);
  EXPECT_EQ(geo.types[0], korvel_type_to_kgs_type(KORVEL_POINT));
  EXPECT_EQ(geo.types[1], 20306);
  EXPECT_EQ(kgs_type_to_korvel_type(20306), KORVEL_PLANE);
  EXPECT_EQ(kgs_type_to_korvel_type(1), 0);
  EXPECT_EQ(geo.localIDs[0], static_cast<long>(copy.front()->Identifier()));
  EXPECT_EQ(geo.globalIDs[1], static_cast<long>(copy.back()->Identifier()));
  EXPECT_EQ(geo.types[2], 0);  // the zeroed element beyond
  tIDList ids{5, nullptr};
  convert_list(copy, &ids);
  EXPECT_TRUE(copy.empty());
  ASSERT_EQ(ids.count, 2);
  EXPECT_EQ(ids.ids[0], geo.localIDs[0]);
  EXPECT_EQ(ids.ids[2], 0);
  MemFreeF2(&geo.types, __FILE__, __LINE__);
  MemFreeF2(&geo.localIDs, __FILE__, __LINE__);
  MemFreeF2(&geo.globalIDs, __FILE__, __LINE__);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  // Empty sources: count 0 and null arrays.
  convert_geo_list(list, &geo);
  EXPECT_EQ(geo.count, 0);
  EXPECT_EQ(geo.types, nullptr);
  convert_list(list, &ids);
  EXPECT_EQ(ids.count, 0);
  EXPECT_EQ(ids.ids, nullptr);
  GEOMETRY_MANAGER::Shutdown();
}

}  // namespace KORVEL_UNITY_ID
