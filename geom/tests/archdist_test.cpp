// Distances between archive objects: the analytic methods against closed
// forms, general pairs against Open CASCADE on shapes of the same geometry,
// groups against measuring every pair, and the failures.
#include "geom/archdist.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Geom_Plane.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/tests/modeller_fixture.h"

namespace KORVEL_UNITY_ID {

struct Result {
  long status = 1;
  double d = -1, dx = 0, dy = 0, dz = 0;
  unsigned long ida = 0, idb = 0;
  SPAposition pa, pb;
};

Result Measure(unsigned long a, unsigned long b, int stop = 0) {
  Result r;
  double x[6];
  r.status = KGS_GtmpArchCompDistance(a, b, stop, &r.dx, &r.dy, &r.dz, &r.d, &r.ida, &r.idb, &x[0],
                                      &x[1], &x[2], &x[3], &x[4], &x[5]);
  r.pa = SPAposition(x[0], x[1], x[2]);
  r.pb = SPAposition(x[3], x[4], x[5]);
  return r;
}

class ArchDistance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  void TearDown() override {
    KGS_GtmpArchDeleteGtmpArch();
    for (unsigned long id : made_)
      if (gm_->Id(id) != nullptr) gm_->DeleteObject(id);
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  // A store object of the entity, entered into the archive.
  unsigned long Add(ENTITY* e, KORVELTypes kind) {
    ID* r = gm_->CreateObject(e, kind, true);
    EXPECT_NE(r, nullptr);
    made_.push_back(r->Identifier());
    EXPECT_EQ(KGS_GtmpArchAddGeomObject(0, r->Identifier()), static_cast<long>(r->Identifier()));
    return r->Identifier();
  }
  unsigned long Point(double x, double y, double z) {
    return Add(new APOINT(x, y, z), KORVEL_POINT);
  }
  unsigned long Line(const SPAposition& root, const SPAvector& dir,
                     SPAinterval range = SPAinterval(-HUGE_VAL, HUGE_VAL)) {
    auto* s = new STRAIGHT(root, SPAunit_vector(dir));
    s->limit(range);
    return Add(s, KORVEL_LINE);
  }
  unsigned long Segment(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    api_mk_ed_line(a, b, e);
    return Add(e, KORVEL_LINE_SEGMENT);
  }
  unsigned long Plane(const SPAposition& root, const SPAvector& n) {
    return Add(new PLANE(root, SPAunit_vector(n)), KORVEL_PLANE);
  }
  unsigned long Sphere(const SPAposition& c, double r) {
    return Add(new SPHERE(c, r), KORVEL_SPHERE);
  }
  unsigned long Group(const std::vector<unsigned long>& members) {
    ID* g = gm_->CreateObject(KORVEL_GROUP, "", 0);
    made_.push_back(g->Identifier());
    for (unsigned long m : members) gm_->AddToGroup(g->Identifier(), m);
    EXPECT_EQ(KGS_GtmpArchAddGeomObject(0, g->Identifier()), static_cast<long>(g->Identifier()));
    return g->Identifier();
  }
  GEOMETRY_MANAGER* gm_ = nullptr;
  std::vector<unsigned long> made_;
};

// L1 to L5 and Q1 to Q4 against closed forms; the outputs agree with each
// other and the two closest points become archive points.
TEST_F(ArchDistance, AnalyticMethodsAgreeWithClosedForms) {
  const SPAposition O(0, 0, 0);
  struct Case {
    const char* name;
    std::function<std::pair<unsigned long, unsigned long>()> make;
    double distance;
    SPAposition pa, pb;  // checked when `points`
    bool points;
  };
  const double s2 = std::sqrt(2.0);
  const std::vector<Case> cases = {
      {"L1 skew lines",
       [&] {
         return std::pair{Line(SPAposition(5, 0, 0), SPAvector(1, 0, 0)),
                          Line(SPAposition(0, 1, 3), SPAvector(0, 1, 0))};
       },
       3.0, SPAposition(0, 0, 0), SPAposition(0, 0, 3), true},
      {"L1 crossing lines",
       [&] {
         return std::pair{Line(SPAposition(0, 2, 0), SPAvector(1, 0, 0)),
                          Line(SPAposition(1, 0, 0), SPAvector(0, 1, 0))};
       },
       0.0, SPAposition(1, 2, 0), SPAposition(1, 2, 0), true},
      {"L1 parallel lines",
       [&] {
         return std::pair{Line(O, SPAvector(1, 1, 0)),
                          Line(SPAposition(0, 0, 4), SPAvector(-2, -2, 0))};
       },
       4.0, O, SPAposition(0, 0, 4), true},
      {"L1 bounded line ends before the crossing",
       [&] {
         return std::pair{Line(O, SPAvector(1, 0, 0), SPAinterval(5.0, HUGE_VAL)),
                          Line(SPAposition(0, 0, 1), SPAvector(0, 1, 0))};
       },
       std::sqrt(26.0), SPAposition(5, 0, 0), SPAposition(0, 0, 1), true},
      {"L1 second line bounded above",
       [&] {
         return std::pair{
             Line(O, SPAvector(1, 0, 0)),
             Line(SPAposition(3, 0, 2), SPAvector(0, 1, 0), SPAinterval(-HUGE_VAL, -4.0))};
       },
       std::sqrt(20.0), SPAposition(3, 0, 0), SPAposition(3, -4, 2), true},
      {"L2 line and point",
       [&] {
         return std::pair{Line(O, SPAvector(0, 0, 1)), Point(3, 4, 7)};
       },
       5.0, SPAposition(0, 0, 7), SPAposition(3, 4, 7), true},
      {"L3 line and segment",
       [&] {
         return std::pair{Line(O, SPAvector(1, 0, 0)),
                          Segment(SPAposition(2, 3, 0), SPAposition(6, 1, 0))};
       },
       1.0, SPAposition(6, 0, 0), SPAposition(6, 1, 0), true},
      {"L4 line crossing a plane",
       [&] {
         return std::pair{Line(SPAposition(1, 1, 1), SPAvector(1, 2, 3)),
                          Plane(SPAposition(0, 0, 4), SPAvector(0, 0, 1))};
       },
       0.0, SPAposition(2, 3, 4), SPAposition(2, 3, 4), true},
      {"L4 bounded line ending before a plane",
       [&] {
         return std::pair{Line(O, SPAvector(0, 0, 1), SPAinterval(-HUGE_VAL, 1.5)),
                          Plane(SPAposition(0, 0, 4), SPAvector(0, 0, 1))};
       },
       2.5, SPAposition(0, 0, 1.5), SPAposition(0, 0, 4), true},
      {"L5 line and sphere",
       [&] {
         return std::pair{Sphere(SPAposition(0, 10, 0), 2.0), Line(O, SPAvector(1, 0, 0))};
       },
       8.0, SPAposition(0, 8, 0), SPAposition(0, 0, 0), true},
      {"Q1 parallel planes",
       [&] {
         return std::pair{Plane(SPAposition(1, 2, 3), SPAvector(0, 0, 1)),
                          Plane(SPAposition(9, 9, -2), SPAvector(0, 0, -1))};
       },
       5.0, SPAposition(1, 2, 3), SPAposition(1, 2, -2), true},
      {"Q1 crossing planes",
       [&] {
         return std::pair{Plane(O, SPAvector(0, 0, 1)),
                          Plane(SPAposition(3, 0, 0), SPAvector(1, 1, 0))};
       },
       0.0, O, O, false},
      {"Q2 point on a plane",
       [&] {
         return std::pair{Point(3, -2, 5), Plane(SPAposition(0, 0, 5), SPAvector(0, 0, 2))};
       },
       0.0, SPAposition(3, -2, 5), SPAposition(3, -2, 5), true},
      {"Q3 plane and segment",
       [&] {
         return std::pair{Plane(O, SPAvector(0, 0, 1)),
                          Segment(SPAposition(0, 0, 2), SPAposition(4, 0, 6))};
       },
       2.0, O, SPAposition(0, 0, 2), true},
      {"Q3 plane and upright segment",
       [&] {
         return std::pair{Plane(O, SPAvector(0, 0, 1)),
                          Segment(SPAposition(1, 1, 7), SPAposition(1, 1, 3))};
       },
       3.0, SPAposition(1, 1, 0), SPAposition(1, 1, 3), true},
      {"Q4 plane and sphere",
       [&] {
         return std::pair{Plane(O, SPAvector(0, 1, 1)), Sphere(SPAposition(0, 5, 5), 1.0)};
       },
       5.0 * s2 - 1.0, O, O, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [a, b] = c.make();
    const Result r = Measure(a, b);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.d, c.distance, 1e-7);
    EXPECT_NEAR(r.dx, r.pb.x() - r.pa.x(), 1e-15);
    EXPECT_NEAR(r.d, distance_to_point(r.pa, r.pb), 1e-12);
    if (c.points) {
      EXPECT_NEAR(distance_to_point(r.pa, c.pa), 0.0, 1e-7);
      EXPECT_NEAR(distance_to_point(r.pb, c.pb), 0.0, 1e-7);
    }
    // The closest points are new archive points.
    const ID_ptr qa = getGeometryTmpArchiv()->get_object(static_cast<std::uint32_t>(r.ida));
    ASSERT_TRUE(qa);
    EXPECT_EQ(qa->Type(), KORVEL_POINT);
    EXPECT_EQ(distance_to_point(static_cast<APOINT*>(qa->Entity())->coords(), r.pa), 0.0);
    // The same pair the other way round measures the same.
    const Result back = Measure(b, a);
    ASSERT_EQ(back.status, 0);
    EXPECT_NEAR(back.d, r.d, 1e-9);
  }
  // Crossing lines meet exactly.
  const Result x = Measure(Line(SPAposition(0.1, 0.7, 0.3), SPAvector(0.3, 1.1, -0.2)),
                           Line(SPAposition(0.4, 1.8, 0.1), SPAvector(1.0, 0.0, 0.5)));
  EXPECT_EQ(x.pa.x(), x.pb.x());
  EXPECT_EQ(x.pa.y(), x.pb.y());
  EXPECT_EQ(x.pa.z(), x.pb.z());
}

// General pairs agree with Open CASCADE's distance on its own shapes.
TEST_F(ArchDistance, GeneralPairsAgreeWithOcct) {
  auto face_entity = [](const TopoDS_Shape& f) {
    ENTITY* e = nullptr;
    EXPECT_TRUE(entity_of_occt(f, e).ok());
    return e;
  };
  const gp_Ax2 circle_axes(gp_Pnt(1, 2, 0), gp_Dir(0, 1, 1));
  const TopoDS_Shape square =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, -3), gp_Dir(0, 0, 1)), -2, 2, -1, 1).Face();
  struct Item {
    std::function<unsigned long()> ours;
    TopoDS_Shape occt;
  };
  std::vector<Item> items = {
      {[&] { return Point(4, 5, 6); }, BRepBuilderAPI_MakeVertex(gp_Pnt(4, 5, 6)).Shape()},
      {[&] { return Segment(SPAposition(-3, 0, 1), SPAposition(2, 4, 2)); },
       BRepBuilderAPI_MakeEdge(gp_Pnt(-3, 0, 1), gp_Pnt(2, 4, 2)).Shape()},
      {[&] {
         EDGE* e = nullptr;
         auto* el =
             new ELLIPSE(SPAposition(1, 2, 0), SPAunit_vector(0, 1, 1),
                         1.5 * SPAvector(circle_axes.XDirection().X(), circle_axes.XDirection().Y(),
                                         circle_axes.XDirection().Z()),
                         1.0);
         api_make_edge_from_curve(el, e);
         el->lose();
         return Add(e, KORVEL_CIRCLE);
       },
       BRepBuilderAPI_MakeEdge(gp_Circ(circle_axes, 1.5)).Shape()},
      {[&] {
         return Add(new INTCURVE(bs3_curve_of(modeller_test::Curve3())), KORVEL_BSPLINE_CURVE);
       },
       BRepBuilderAPI_MakeEdge(modeller_test::Curve3()).Shape()},
      {[&] {
         return Add(new SPLINE(bs3_surface_of(modeller_test::Surface3())), KORVEL_BSPLINE_SURFACE);
       },
       BRepBuilderAPI_MakeFace(modeller_test::Surface3(), 1e-7).Shape()},
      {[&] { return Add(face_entity(square), KORVEL_FACE); }, square},
      {[&] { return Sphere(SPAposition(6, -1, 2), 1.25); },
       BRepPrimAPI_MakeSphere(gp_Pnt(6, -1, 2), 1.25).Shape()},
  };
  std::vector<unsigned long> ids;
  for (Item& i : items) ids.push_back(i.ours());
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
      BRepExtrema_DistShapeShape want(items[i].occt, items[j].occt);
      ASSERT_TRUE(want.IsDone());
      const Result r = Measure(ids[i], ids[j]);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.d, want.Value(), 1e-6);
    }
}

// Groups: the minimum over every pair, found with fewer pairs measured;
// nested groups give their members; a group against its own member is 0.
TEST_F(ArchDistance, GroupsFindTheClosestPairWithFewerMeasurements) {
  std::mt19937 rng(79);
  std::uniform_real_distribution<double> u(-40.0, 40.0);
  std::vector<unsigned long> a, b;
  for (int i = 0; i < 10; ++i) {
    a.push_back(Sphere(SPAposition(u(rng), u(rng), u(rng)), 1.0 + i % 3));
    const SPAposition s(u(rng) + 100.0, u(rng), u(rng));
    b.push_back(Segment(s, s + SPAvector(u(rng) / 8, u(rng) / 8, 2.0)));
  }
  const unsigned long inner = Group({b[7], b[8], b[9]});
  const unsigned long ga = Group(a);
  const unsigned long gb = Group({b[0], b[1], b[2], b[3], b[4], b[5], b[6], inner});
  // Every pair, measured here.
  double best = HUGE_VAL;
  SPAposition best_a, best_b;
  resetArchDistancePairsMeasured();
  for (unsigned long x : a)
    for (unsigned long y : b) {
      SPAposition pa, pb;
      ASSERT_EQ(computePairDistance(ID_ptr(gm_->Id(x)), ID_ptr(gm_->Id(y)), 0, pa, pb), 0);
      if (distance_to_point(pa, pb) < best) {
        best = distance_to_point(pa, pb);
        best_a = pa;
        best_b = pb;
      }
    }
  EXPECT_EQ(archDistancePairsMeasured(), 100u);
  resetArchDistancePairsMeasured();
  const Result r = Measure(ga, gb);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.d, best, 1e-9);
  EXPECT_NEAR(distance_to_point(r.pa, best_a), 0.0, 1e-9);
  EXPECT_NEAR(distance_to_point(r.pb, best_b), 0.0, 1e-9);
  EXPECT_LT(archDistancePairsMeasured(), 100u);
  // A group and one of its members.
  const Result self = Measure(gb, b[8]);
  ASSERT_EQ(self.status, 0);
  EXPECT_EQ(self.d, 0.0);
  std::set<ID_ptr> members;
  collectGroupMembers(ID_ptr(gm_->Id(gb)), members);
  EXPECT_EQ(members.size(), 10u);
  EXPECT_EQ(members.count(ID_ptr(gm_->Id(inner))), 0u);
}

// Nothing measured is a failure: an identifier not in the archive, an empty
// group, a group whose pairs all fail, an empty mesh.  All outputs are 0
// and no point objects are added.
TEST_F(ArchDistance, NothingMeasuredFailsWithoutPoints) {
  const unsigned long p = Point(1, 2, 3);
  const unsigned long empty_group = Group({});
  ID* poly = gm_->CreateObject(KORVEL_POLYNOMIAL_CURVE, "poly", 0);
  made_.push_back(poly->Identifier());
  KGS_GtmpArchAddGeomObject(0, poly->Identifier());
  const unsigned long failing = Group({poly->Identifier()});
  const unsigned long mesh = Add(new TRIANGLEMESH(), KORVEL_TRIANGLE_MESH);
  const std::size_t before = getGeometryTmpArchiv()->get_IDlist().size();
  for (auto [a, b] : {std::pair{p, 999999ul}, std::pair{999998ul, p}, std::pair{empty_group, p},
                      std::pair{p, failing}, std::pair{mesh, p}}) {
    Result r;
    r.dx = r.dy = r.dz = r.d = 7.0;
    r = Measure(a, b);
    EXPECT_EQ(r.status, kArchDistanceFailed);
    EXPECT_EQ(r.d, 0.0);
    EXPECT_EQ(r.dx, 0.0);
    EXPECT_EQ(distance_to_point(r.pa, SPAposition()), 0.0);
    EXPECT_EQ(distance_to_point(r.pb, SPAposition()), 0.0);
  }
  EXPECT_EQ(getGeometryTmpArchiv()->get_IDlist().size(), before);
}

}  // namespace KORVEL_UNITY_ID
