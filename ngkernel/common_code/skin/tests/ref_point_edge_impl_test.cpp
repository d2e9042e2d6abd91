// Edge reference points: the fit rules on hand-made geometry, the choice of
// edge (border, shared and over-shared edges, distance limit, body part,
// ties), the cache, a collapsed wing, persistence and copies, and on the
// fixture skin the derivatives against central differences, the fit round
// trip and the independence from where the manikin stands.
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/ref_point_edge_impl.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/finite_diff.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::BPBasedTriangleRenderId;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SimpleBodyPart;
using namespace skin_testing;

// A body point at a world position that the test sets.
class WorldPoint : public BodyPoint {
 public:
  // The point is registered under its part like any body point, but its position comes from world_
  // and doesn't follow the part.
  WorldPoint(SimpleBodyPart& part, const std::string& name, const Point3d& world)
      : BodyPoint(part, name, ""), world_(world) {}
  // Moves the point and reports it as body points do.
  void moveTo(const Point3d& world) {
    // The new position is stored before the invalidation, so whoever recomputes because of it
    // reads the new value.
    world_ = world;
    invalidateCoords();
  }
  // Moves the point without telling anyone.
  void moveSilently(const Point3d& world) { world_ = world; }
  // The position is also handed to the base class's cache on each call.
  Point3d getWorldCoordinates() const override {
    cacheWorldCoordinates(world_);
    return world_;
  }
  // No degree of freedom moves this point, so fits on the hand-made mesh have nothing to
  // differentiate; derivatives are tested on the fixture skin.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type) const override { return {}; }
  DOFPointMap getDerivatives(const DOFSet&) const override { return {}; }
  WorldPoint* clone() const override { return new WorldPoint(*this); }
  void save(OModelNode& node, OModelNode::SaveType type, bool full) const override {
    BodyPoint::save(node, type, full);
  }
  void restore(const IModelNode& node) override { BodyPoint::restore(node); }

 private:
  Point3d world_;
};

// Runs f and returns the number of the SlicedSkinException it throws, or 0 when it returns
// normally. Other exceptions pass through and fail the test. The numbers are 60000 plus the code,
// so code 16 arrives as 60016.
long SkinError(const std::function<void()>& f) {
  try {
    f();
  } catch (const SlicedSkinException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// Points and triangles made by hand on the parts of the fixture manikin.
struct Mesh {
  Mesh() : manikin(MakeManikin()) {}
  // Triangles refer to points and points to parts of the manikin, so they are released in that
  // order. The manikin is declared first and is therefore destroyed last.
  ~Mesh() {
    triangles.clear();
    points.clear();
  }
  SimpleBodyPart& part(const std::string& name) {
    return manikin->getInnerModel().findRef<SimpleBodyPart>(name);
  }
  // The points belong to the manikin's registry scope: a look-up by name
  // finds them only in a creation for the manikin.
  WorldPoint& add(const std::string& name, const Point3d& world) {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    // Every point hangs on the Trunk, whatever part its triangles are given later.
    points.push_back(std::make_unique<WorldPoint>(part("Trunk"), name, world));
    // order stands in for the skin's point list, which decides ties; a test may refill it to
    // change the ranking.
    order.push_back(points.back().get());
    // The reference stays good while more points are added: a growing vector moves the
    // unique_ptrs, not the points they own.
    return *points.back();
  }
  // The order of the vertices matters. The tests pass (a, b, w1) and (a, w2, b), so the shared
  // edge runs a to b in one triangle and b to a in the other, as in a consistently oriented
  // surface.
  void triangle(WorldPoint& a, WorldPoint& b, WorldPoint& c, const std::string& parent = "Trunk") {
    triangles.push_back(
        std::make_unique<BPBasedTriangleRenderId>(a, b, c, &part(parent), 0, false));
  }
  // The pointers are borrowed from the mesh, which must outlive the returned list.
  RefPointEdgeImpl::Triangles list() const {
    RefPointEdgeImpl::Triangles out;
    for (const auto& t : triangles) out.push_back(t.get());
    return out;
  }
  // part works both ways: null on entry accepts triangles of whatever part and receives the part
  // of the edge found, while a given part restricts the search. The raw pointer from create is
  // owned by the caller, hence the unique_ptr.
  std::unique_ptr<RefPointEdgeImpl> fit(const Point3d& world, SimpleBodyPart*& part,
                                        double& rating) const {
    return std::unique_ptr<RefPointEdgeImpl>(
        RefPointEdgeImpl::create(list(), order, part, world, rating));
  }

  std::unique_ptr<BasicManikin> manikin;
  std::vector<std::unique_ptr<WorldPoint>> points;
  std::vector<const BodyPoint*> order;
  std::vector<std::unique_ptr<BPBasedTriangleRenderId>> triangles;
};

// An edge (0,0,0)-(8,0,0) with the wings (4,10,0) and (4,0,-10): n1 = z,
// n2 = -y, so that X = (8x, -z, y) holds exactly in floating point.
const Point3d kP0(0, 0, 0), kP1(8, 0, 0), kP2(4, 10, 0), kP3(4, 0, -10);

// Turns local coordinates on this edge into the world point p0 + x·e + y·n1 + z·n2. For example
// (0.5, 2, 1) becomes (4, -1, 2).
Point3d Square(double x, double y, double z) { return Point3d(8 * x, -z, y); }

// Checks both sides of each limit. The bounds -1 and 2 for LocalX and 100 for |LocalY| and
// |LocalZ| themselves still pass. Large y and z that nearly cancel are refused: 30 / -27 sums to 3
// and -21 / 25 to 4, whereas a sum of exactly 5 passes.
TEST(RefPointEdgeImpl, FitRules) {
  struct Case {
    const char* label;
    double x, y, z;
    bool accepted;
    // The squared distance to the edge as a segment. Between the vertices it is y² + z², here 9 +
    // 16 = 25. Beyond them it is taken to the nearer vertex: LocalX -1 with y = 1 lies 8 before
    // the start and 1 above it, so 64 + 1 = 65.
    double rating;  // when accepted
  } cases[] = {
      {"between the vertices", 0.25, 3, -4, true, 25},
      {"LocalX -1", -1, 1, 0, true, 65},
      {"LocalX 2", 2, 1, 0, true, 65},
      {"LocalX below -1", -1.0000001, 1, 0, false, 0},
      {"LocalX above 2", 2.0000001, 1, 0, false, 0},
      {"|LocalY| 100", 0.5, 100, 0, true, 10000},
      {"|LocalY| above 100", 0.5, 100.000001, 0, false, 0},
      {"|LocalZ| 100", 0.5, 0, -100, true, 10000},
      {"|LocalZ| above 100", 0.5, 0, -100.000001, false, 0},
      {"30 / -27", 0.5, 30, -27, false, 0},
      {"30 / -20", 0.5, 30, -20, true, 1300},
      {"30 / -25: sum exactly 5", 0.5, 30, -25, true, 1525},
      {"-21 / 25", 0.5, -21, 25, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RefPointEdgeImpl::EdgeFit fit;
    const bool accepted =
        RefPointEdgeImpl::edgeLocalCoords(kP0, kP1, kP2, kP3, Square(c.x, c.y, c.z), fit);
    EXPECT_EQ(accepted, c.accepted);
    // A wrong verdict has been reported by now, and a refused fit has no coordinates worth
    // comparing.
    if (!accepted || !c.accepted) continue;
    EXPECT_NEAR(fit.local.x(), c.x, 1e-12);
    EXPECT_NEAR(fit.local.y(), c.y, 1e-12);
    EXPECT_NEAR(fit.local.z(), c.z, 1e-12);
    EXPECT_DOUBLE_EQ(fit.rating, c.rating);
  }

  // Wings whose normals point against each other, a collapsed wing.
  RefPointEdgeImpl::EdgeFit fit;
  // With the second wing at (4, 10, 0.5) both wings lie on the same side of the edge. Its normal
  // is along (0, 4, -80), against n1 = z, so the fit is refused.
  EXPECT_FALSE(
      RefPointEdgeImpl::edgeLocalCoords(kP0, kP1, kP2, Point3d(4, 10, 0.5), Point3d(4, 0, 1), fit));
  // The wing vertex (12, 0, 0) lies on the edge's line, so the cross product is zero and there is
  // no direction for n1.
  EXPECT_FALSE(
      RefPointEdgeImpl::edgeLocalCoords(kP0, kP1, Point3d(12, 0, 0), kP3, Point3d(4, 0, 1), fit));
}

TEST(RefPointEdgeImpl, FitRecoversLocalCoordinatesOfTiltedWings) {
  // Wings at an angle, away from the origin: the fit recovers the local
  // coordinates that built the point.
  const Point3d p0(31, -17, 12), p1(40, -15, 13), p2(36, -5, 14), p3(34, -20, 2);
  const Vector3d e = p1 - p0;
  // The operands are swapped for the second wing because it lies across the edge; this way both
  // normals point to the same side of the surface.
  Vector3d n1 = e ^ (p2 - p0), n2 = (p3 - p0) ^ e;
  n1.normalize();
  n2.normalize();
  std::mt19937 random(7);
  // The ranges keep clear of the limits -1 and 2 for x and 100 for y and z, so rounding can't push
  // a draw over one.
  std::uniform_real_distribution<double> x(-0.9, 1.9), yz(-15, 15);
  for (int i = 0; i < 200; ++i) {
    const Point3d local(x(random), yz(random), yz(random));
    const Point3d world = p0 + local.x() * e + local.y() * n1 + local.z() * n2;
    RefPointEdgeImpl::EdgeFit fit;
    const bool folded_sum = std::abs(local.y()) > 20 && std::abs(local.z()) > 20;
    ASSERT_TRUE(RefPointEdgeImpl::edgeLocalCoords(p0, p1, p2, p3, world, fit) || folded_sum);
    EXPECT_NEAR(fit.local.x(), local.x(), 1e-9);
    EXPECT_NEAR(fit.local.y(), local.y(), 1e-9);
    EXPECT_NEAR(fit.local.z(), local.z(), 1e-9);
    // Both normals are perpendicular to the edge, so their combination measures the distance to
    // its line. They aren't perpendicular to each other here, so y² + z² would give the wrong
    // length.
    const double expected = local.x() < 0   ? (world - p0).sqrlen()
                            : local.x() > 1 ? (world - p1).sqrlen()
                                            : (local.y() * n1 + local.z() * n2).sqrlen();
    EXPECT_NEAR(fit.rating, expected, 1e-9 * (1 + expected));
  }
}

// In each mesh the edge from EdgeA to EdgeB is the sole candidate. The sides that run to a wing
// vertex belong to one triangle each and count as border edges, so when the middle edge is ruled
// out nothing else can be found.
TEST(RefPointEdgeImpl, OnlyEdgesOfExactlyTwoNearTrianglesQualify) {
  struct Case {
    const char* label;
    int triangles;  // 1: border edge, 2: shared, 3: over-shared
    Point3d end;
    Point3d world;
    bool found;
  } cases[] = {
      {"shared edge", 2, kP1, Point3d(4, 0, 1), true},
      {"border edge", 1, kP1, Point3d(4, 0, 1), false},
      {"edge of three triangles", 3, kP1, Point3d(4, 0, 1), false},
      // Strict distance limit: 200 from the start vertex is too far.
      {"corner at 199.5", 2, Point3d(300, 0, 0), Point3d(199.5, 0, 0), true},
      {"corner at exactly 200", 2, Point3d(300, 0, 0), Point3d(200, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Mesh mesh;
    WorldPoint& a = mesh.add("EdgeA", kP0);
    WorldPoint& b = mesh.add("EdgeB", c.end);
    // The wings stand at half the edge's length, so they stay beside the edge when it grows from 8
    // to 300.
    WorldPoint& w1 = mesh.add("Wing1", Point3d(c.end.x() / 2, 10, 0));
    WorldPoint& w2 = mesh.add("Wing2", Point3d(c.end.x() / 2, 0, -10));
    WorldPoint& w3 = mesh.add("Wing3", Point3d(c.end.x() / 2, 5, 5));
    mesh.triangle(a, b, w1);
    if (c.triangles >= 2) mesh.triangle(a, w2, b);
    // The third triangle brings the count on the edge to three, which disqualifies it although two
    // of its triangles would form a proper pair.
    if (c.triangles >= 3) mesh.triangle(b, a, w3);
    SimpleBodyPart* part = nullptr;
    double rating = -1;
    const auto impl = mesh.fit(c.world, part, rating);
    ASSERT_EQ(impl != nullptr, c.found);
    if (!impl) {
      // A failed search leaves both output arguments as they were, so a caller can keep an earlier
      // best result in them.
      EXPECT_EQ(rating, -1);
      EXPECT_EQ(part, nullptr);
      continue;
    }
    // Addresses are compared, not names: the fit must refer to the mesh's own points.
    EXPECT_EQ(&impl->getStartVertex(), &a);
    EXPECT_EQ(&impl->getEndVertex(), &b);
    EXPECT_EQ(&impl->getWing1Vertex(), &w1);
    EXPECT_EQ(&impl->getWing2Vertex(), &w2);
    // part went in as null and comes back as the part of the edge's triangles.
    EXPECT_EQ(part, &mesh.part("Trunk"));
    EXPECT_NEAR(dist(impl->getWorldCoordinates(), c.world), 0, 1e-12);
  }
}

// The vertices belong to the Trunk but the triangles to the LThigh. Asking for the Trunk finds
// nothing, which shows that the filter goes by the part of the triangle and not by that of its
// points.
TEST(RefPointEdgeImpl, GivenBodyPartFiltersTheTriangles) {
  Mesh mesh;
  WorldPoint& a = mesh.add("EdgeA", kP0);
  WorldPoint& b = mesh.add("EdgeB", kP1);
  WorldPoint& w1 = mesh.add("Wing1", kP2);
  WorldPoint& w2 = mesh.add("Wing2", kP3);
  mesh.triangle(a, b, w1, "LThigh");
  mesh.triangle(a, w2, b, "LThigh");
  SimpleBodyPart* trunk = &mesh.part("Trunk");
  double rating = -1;
  EXPECT_EQ(mesh.fit(Point3d(4, 0, 1), trunk, rating), nullptr);
  EXPECT_EQ(trunk, &mesh.part("Trunk"));
  SimpleBodyPart* thigh = &mesh.part("LThigh");
  EXPECT_NE(mesh.fit(Point3d(4, 0, 1), thigh, rating), nullptr);
  EXPECT_EQ(thigh, &mesh.part("LThigh"));
  // The point (4, 0, 1) lies 1 straight above the middle of the edge, so the squared distance is
  // 1.
  EXPECT_DOUBLE_EQ(rating, 1);
}

// Two edges rate exactly alike; the one whose vertices come first in the
// skin's point list wins, wherever the points lie in memory.
TEST(RefPointEdgeImpl, TiesGoToTheEdgeFirstInThePointList) {
  for (bool upper_first : {true, false}) {
    SCOPED_TRACE(upper_first ? "upper edge first" : "lower edge first");
    Mesh mesh;
    std::vector<WorldPoint*> lower, upper;
    for (int k = 0; k < 2; ++k) {
      // The second set is the first one lifted by 6. The query at height 3 lies midway, 3 above
      // one edge and 3 below the other, so both rate 9.
      const Vector3d up(0, 0, 6.0 * k);
      std::vector<WorldPoint*>& set = k == 0 ? lower : upper;
      const std::string tag = k == 0 ? "Low" : "Up";
      set.push_back(&mesh.add(tag + "0", kP0 + up));
      set.push_back(&mesh.add(tag + "1", kP1 + up));
      set.push_back(&mesh.add(tag + "2", kP2 + up));
      set.push_back(&mesh.add(tag + "3", kP3 + up));
      // The lower set's points and triangles are made first in both runs, so neither creation
      // order nor triangle order can explain a win of the upper edge.
      mesh.triangle(*set[0], *set[1], *set[2]);
      mesh.triangle(*set[0], *set[3], *set[1]);
    }
    // The order recorded by add is dropped and rebuilt, which makes the point list the one
    // difference between the two runs.
    mesh.order.clear();
    for (WorldPoint* p : upper_first ? upper : lower) mesh.order.push_back(p);
    for (WorldPoint* p : upper_first ? lower : upper) mesh.order.push_back(p);
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    const auto impl = mesh.fit(Point3d(4, 0, 3), part, rating);
    ASSERT_NE(impl, nullptr);
    EXPECT_DOUBLE_EQ(rating, 9);
    EXPECT_EQ(&impl->getStartVertex(), upper_first ? upper[0] : lower[0]);
  }
}

TEST(RefPointEdgeImpl, CacheFollowsVertexMovesAndCollapsedWingsFail) {
  Mesh mesh;
  WorldPoint& a = mesh.add("EdgeA", kP0);
  WorldPoint& b = mesh.add("EdgeB", kP1);
  WorldPoint& w1 = mesh.add("Wing1", kP2);
  WorldPoint& w2 = mesh.add("Wing2", kP3);
  mesh.triangle(a, b, w1);
  mesh.triangle(a, w2, b);
  SimpleBodyPart* part = nullptr;
  double rating = 0;
  const auto impl = mesh.fit(Square(0.5, 2, 1), part, rating);
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->getWorldCoordinates(), Square(0.5, 2, 1));
  // The normal is LocalY·n1 + LocalZ·n2 and isn't scaled to length 1: 2·(0, 0, 1) + 1·(0, -1, 0) =
  // (0, -1, 2).
  EXPECT_EQ(impl->getNormal() - Vector3d(), Square(0, 2, 1) - Point3d());

  // Unannounced moves leave the cached point; an announced one renews it.
  a.moveSilently(Point3d(0, 0, 100));
  EXPECT_EQ(impl->getWorldCoordinates(), Square(0.5, 2, 1));
  // The start vertex goes back before the announced move of b; otherwise the recomputation would
  // pick up its height of 100.
  a.moveSilently(kP0);
  b.moveTo(Point3d(16, 0, 0));
  // The local coordinates stay fixed while the edge doubles to 16: x = 0.5 now gives 8, and the
  // unit normals, and with them -1 and 2, are unchanged.
  EXPECT_EQ(impl->getWorldCoordinates(), Point3d(8, -1, 2));

  // A wing that collapses onto the edge line leaves the point without
  // normals: an error instead of NaN.
  w1.moveTo(Point3d(4, 0, 0));
  // The points here have no degrees of freedom, so an empty set is passed; the collapsed wing must
  // be reported even when there is nothing to differentiate.
  const DOFSet none;
  EXPECT_EQ(SkinError([&] { impl->getWorldCoordinates(); }), 60004);
  EXPECT_EQ(SkinError([&] { impl->getNormal(); }), 60004);
  EXPECT_EQ(SkinError([&] { impl->getDerivatives(none); }), 60004);
  EXPECT_EQ(SkinError([&] { impl->getNormalDer(none); }), 60004);
  w1.moveTo(kP2);
  // The failure leaves nothing behind: once the wing is back, the same object gives its old point
  // again.
  EXPECT_EQ(impl->getWorldCoordinates(), Point3d(8, -1, 2));
}

TEST(RefPointEdgeImpl, SavedReadBackCopiedAndPrinted) {
  Mesh mesh;
  WorldPoint& a = mesh.add("EdgeA", kP0);
  WorldPoint& b = mesh.add("EdgeB", kP1);
  WorldPoint& w1 = mesh.add("Wing1", kP2);
  WorldPoint& w2 = mesh.add("Wing2", kP3);
  mesh.triangle(a, b, w1);
  mesh.triangle(a, w2, b);
  SimpleBodyPart* part = nullptr;
  double rating = 0;
  // The local coordinates come out near (1/24, 0.7, 0.1), values without an exact binary form, so
  // digits lost in the text would show up after reading back.
  const Point3d world(1.0 / 3, -0.1, 0.7);
  const auto impl = mesh.fit(world, part, rating);
  ASSERT_NE(impl, nullptr);
  // The influence is gathered from the four vertices, and each WorldPoint reports none.
  EXPECT_EQ(impl->getInfluencingDOFs(DegreeOfFreedom::Type(3)), DOFSet());

  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  impl->save(out, OModelNode::Member, false);
  // save appends its element below the root. The reference points into doc, which must therefore
  // outlive node and each read from it.
  const xercesc::DOMElement& saved = *doc.element().getFirstElementChild();
  const IModelNode node(saved);
  EXPECT_EQ(node.getNodeName(), "RefPointEdgeImpl");
  EXPECT_EQ(node.getStringAttribute("EdgeVertex1"), "EdgeA");
  EXPECT_EQ(node.getStringAttribute("EdgeVertex2"), "EdgeB");
  EXPECT_EQ(node.getStringAttribute("TriVertex1"), "Wing1");
  EXPECT_EQ(node.getStringAttribute("TriVertex2"), "Wing2");
  // Seventeen significant digits are enough to restore a double bit for bit; the exact comparison
  // of the local coordinates further down relies on this.
  EXPECT_EQ(node.getStringAttribute("LocalX"), "0.041666666666666664");
  EXPECT_EQ(node.getStringAttribute("LocalY"), "0.69999999999999996");
  // Creation goes through the registry by class name, so the test also covers the registration of
  // the class.
  auto readBack = [&] {
    return std::unique_ptr<NSModelFoundation::Storable>(
        SaveRestoreRegistry::getInstance().create("RefPointEdgeImpl", node, ""));
  };
  {
    // The vertices are stored by name, and the names resolve while this guard makes the manikin
    // the scope of the look-up.
    SaveRestoreRegistry::CreationGuard scope(mesh.manikin.get(), false);
    const auto read = readBack();
    auto* back = dynamic_cast<RefPointEdgeImpl*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getLocalCoords(), impl->getLocalCoords());
    EXPECT_EQ(&back->getStartVertex(), &a);
    EXPECT_EQ(&back->getWing2Vertex(), &w2);
    EXPECT_EQ(back->getWorldCoordinates(), impl->getWorldCoordinates());
    // An existing object can't be refilled: restore reports code 2, and reading has to create a
    // new object.
    EXPECT_EQ(SkinError([&] { back->restore(node); }), 60002);
    // A copy binds by name.
    std::unique_ptr<RefPointEdgeImpl> copy(impl->clone());
    EXPECT_EQ(&copy->getEndVertex(), &b);
    EXPECT_EQ(copy->getWorldCoordinates(), impl->getWorldCoordinates());
  }
  // Where the registry does not know the vertex names: reading fails with
  // 16, copying with 2.
  EXPECT_EQ(SkinError([&] { readBack(); }), 60016);
  // clone is expected to throw before delete runs; should it return a copy after all, the copy is
  // still freed.
  EXPECT_EQ(SkinError([&] { delete impl->clone(); }), 60002);

  std::ostringstream line;
  line << *impl;
  std::ostringstream coords;
  coords << impl->getLocalCoords();
  // The coordinates are printed with their own operator, so the test fixes the layout of the line
  // but not the number format.
  EXPECT_EQ(line.str(),
            "EDGE: Start = EdgeA, End = EdgeB, T1 = Wing1, T2 = Wing2, Coords = " + coords.str());
}

// ------------------------------------------------------------ on the skin

// Points just off the middle of skin triangle edges, where an edge fit is
// expected: the midpoint of the first edge of every `stride`-th triangle
// of `part`, lifted along the triangle's normal.
std::vector<Point3d> EdgePoints(const SlicedSkin& skin, const std::string& part, int stride) {
  std::vector<Point3d> out;
  int i = 0;
  for (const BPBasedTriangleRenderId* t : skin.getTriangles()) {
    // The counter advances only for triangles of the wanted part, since || stops at a name that
    // differs. A stride of 3 thus takes that part's triangles 0, 3, 6 and so on.
    if (t->getBodyPart().getName() != part || i++ % stride != 0) continue;
    const Point3d p1 = t->getBodyPoint1().getWorldCoordinates();
    const Point3d p2 = t->getBodyPoint2().getWorldCoordinates();
    const Point3d p3 = t->getBodyPoint3().getWorldCoordinates();
    Vector3d n = (p2 - p1) ^ (p3 - p1);
    n.normalize();
    // Half of the first edge plus 0.4 along the unit normal: close enough to the edge for a small
    // rating, yet off the surface so that LocalY and LocalZ matter.
    out.push_back(p1 + 0.5 * (p2 - p1) + 0.4 * n);
  }
  return out;
}

TEST(RefPointEdgeImplOnSkin, DerivativesMatchCentralDifferences) {
  korvel_test::FixtureSkinOptions options;
  options.parts = {"BEC", "LThigh", "LShank"};
  options.stations = 3;
  options.points = 6;
  SkinFixture f(options);
  ASSERT_NE(f.skin, nullptr);
  const DOFSet dofs = AllDOFs(*f.manikin);
  std::mt19937 random(20261217);
  korvel_test::FiniteDiffOptions tolerance;
  tolerance.rel_tol = 1e-5;
  tolerance.abs_floor = 1e-3;
  int checked = 0;
  for (int trial = 0; trial < 2; ++trial) {
    RandomPosture(*f.manikin, random);
    for (const char* part_name : {"LThigh", "LShank", "BEC"}) {
      for (const Point3d& world : EdgePoints(*f.skin, part_name, 5)) {
        // With part null the search covers the whole skin, so the edge found may belong to a
        // neighbouring part.
        SimpleBodyPart* part = nullptr;
        double rating = 0;
        std::unique_ptr<RefPointEdgeImpl> impl(
            RefPointEdgeImpl::create(*f.skin, part, world, rating));
        // Not each of these points has a usable edge. Those without are passed over, and the count
        // at the end keeps the test from succeeding with next to nothing checked.
        if (!impl) continue;
        ++checked;
        EXPECT_FALSE(impl->getInfluencingDOFs(DegreeOfFreedom::kPosture).empty());
        EXPECT_FALSE(impl->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry).empty());
        // Both sets are taken before the loop changes a degree of freedom, so they belong to the
        // posture in which the fit was made.
        const DOFPointMap derivatives = impl->getDerivatives(dofs);
        const DOFPointMap normal_derivatives = impl->getNormalDer(dofs);
        // Each requested degree of freedom gets an entry, including those that don't move the
        // point.
        ASSERT_EQ(derivatives.size(), dofs.size());
        for (const DegreeOfFreedom& dof : dofs) {
          // Read before the lambdas change the value, so both comparisons are centred where the
          // derivatives were taken.
          const double x = dof.getCurrentValue();
          const std::string what = std::string(part_name) + " by " + dof.getName();
          EXPECT_TRUE(korvel_test::MatchesCentralDifference(
              Flat(Entry(derivatives, dof)),
              [&](double v) {
                dof.setCurrentValue(v);
                // The point is asked for again after each change, so a cache that misses a change
                // of the skin would show up here as a wrong difference.
                return Flat(impl->getWorldCoordinates());
              },
              x, what, tolerance));
          EXPECT_TRUE(korvel_test::MatchesCentralDifference(
              Flat(Entry(normal_derivatives, dof)),
              [&](double v) {
                dof.setCurrentValue(v);
                return Flat(impl->getNormal());
              },
              x, what + " (normal)", tolerance));
        }
      }
    }
  }
  EXPECT_GE(checked, 6);
}

TEST(RefPointEdgeImplOnSkin, FitRoundTripAndTranslationInvariance) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  std::mt19937 random(11);
  RandomPosture(*f.manikin, random);
  struct Fit {
    std::unique_ptr<RefPointEdgeImpl> impl;
    Point3d world;
    double rating;
    SimpleBodyPart* part;
  };
  std::vector<Fit> fits;
  for (const char* part_name : {"Trunk", "RThigh", "LShank"}) {
    for (const Point3d& world : EdgePoints(*f.skin, part_name, 3)) {
      Fit fit{nullptr, world, 0, nullptr};
      // create fills fit.part and fit.rating by reference, and reset takes over the new object.
      fit.impl.reset(RefPointEdgeImpl::create(*f.skin, fit.part, world, fit.rating));
      if (!fit.impl) continue;
      // Putting the local coordinates back into the frame must return the point that was fitted.
      EXPECT_NEAR(dist(fit.impl->getWorldCoordinates(), world), 0, 1e-9);
      fits.push_back(std::move(fit));
    }
  }
  ASSERT_GE(fits.size(), 6u);

  const Vector3d offset(5000, -3000, 800);
  int well_conditioned = 0;
  // The whole manikin moves, and the stored fits with it, because they refer to the vertices and
  // hold no world position of their own beyond the cache.
  f.manikin->getInnerModel().translate(offset);
  for (const Fit& before : fits) {
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    // A fresh search at the shifted point must choose the same edge with the same four vertices,
    // although the coordinates are now in the thousands and round more coarsely.
    std::unique_ptr<RefPointEdgeImpl> moved(
        RefPointEdgeImpl::create(*f.skin, part, before.world + offset, rating));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(part, before.part);
    EXPECT_EQ(&moved->getStartVertex(), &before.impl->getStartVertex());
    EXPECT_EQ(&moved->getEndVertex(), &before.impl->getEndVertex());
    EXPECT_EQ(&moved->getWing1Vertex(), &before.impl->getWing1Vertex());
    EXPECT_EQ(&moved->getWing2Vertex(), &before.impl->getWing2Vertex());
    // Where the wings are nearly coplanar only y + z is well determined
    // (the frame's condition grows as 1 / |n1 × n2|); elsewhere all three
    // coordinates are the same.
    const Point3d p0 = moved->getStartVertex().getWorldCoordinates();
    const Vector3d e = moved->getEndVertex().getWorldCoordinates() - p0;
    // The frame is rebuilt from the vertices, with the operands swapped for the second wing, to
    // learn how far apart the two normals are.
    Vector3d n1 = e ^ (moved->getWing1Vertex().getWorldCoordinates() - p0);
    Vector3d n2 = (moved->getWing2Vertex().getWorldCoordinates() - p0) ^ e;
    n1.normalize();
    n2.normalize();
    const Point3d& a = moved->getLocalCoords();
    const Point3d& b = before.impl->getLocalCoords();
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    // When n1 and n2 almost coincide, y·n1 + z·n2 is close to (y + z)·n1, so y = 5, z = 2 and y =
    // 4, z = 3 describe nearly the same point.
    EXPECT_NEAR(a.y() + a.z(), b.y() + b.z(), 1e-9);
    // For unit vectors this length is the sine of the angle between them, so 1e-3 corresponds to
    // about 0.06 degrees. Checking y is enough, as z then follows from the sum.
    if ((n1 ^ n2).length() > 1e-3) {
      EXPECT_NEAR(a.y(), b.y(), 1e-9);
      ++well_conditioned;
    }
    // The rating is a squared distance and so doesn't depend on where the manikin stands.
    EXPECT_NEAR(rating, before.rating, 1e-9);
    // The old fit moved with the skin.
    EXPECT_NEAR(dist(before.impl->getWorldCoordinates(), before.world + offset), 0, 1e-9);
  }
  // Ensures that the separate check of y was reached for at least three edges.
  EXPECT_GE(well_conditioned, 3);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
