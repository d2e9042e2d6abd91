// The belt calculator on a fixture body whose belt-relevant part carries an
// open circular cylinder of triangles about a vertical axis: with both
// anchors at one height on a line through the axis the shortest belt lies in
// the horizontal plane and has a closed form (two tangents and an arc).  The
// body's pelvis frame is tilted, so the search has to turn the plane away
// from its start.  Further: invariance under moving the whole scene, the
// errors, the angle buckets of the taut chain, and the standard Man seated.
#include "ngkernel/common_code/analysis/belt_calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/coord_sys.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/model_error.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSKorvel::BeltCalculator;

constexpr double kPi = 3.14159265358979323846;
constexpr double kHeight = 1000.0;        // the anchors' height and the upper body's origin
const double kTilt = 20.0 * kPi / 180.0;  // the pelvis frame's turn about x

// A triangle given in the frame of a body part, drawn where the part is.
class LocalTriangle : public RenderId<Triangle3d> {
 public:
  LocalTriangle(const SimpleBodyPart& part, const Point3d& a, const Point3d& b, const Point3d& c)
      : RenderId<Triangle3d>(-1), part_(&part), a_(a), b_(b), c_(c) {}
  Triangle3d get() const override {
    const CoordSys& f = part_->getCoordSys();
    return Triangle3d(f * a_, f * b_, f * c_);
  }
  const SimpleBodyPart& getBodyPart() const override { return *part_; }

 private:
  const SimpleBodyPart* part_;
  Point3d a_, b_, c_;
};

// An attached object drawn with triangles on body parts.
class TriangleBag : public manikin_testing::PointBag {
 public:
  explicit TriangleBag(BasicManikin& manikin) : PointBag("Shell", manikin) {
    info_ = new RenderInfo<Triangle3d>;
    addRenderInfo(*info_);
  }
  void add(const std::string& part, const Point3d& a, const Point3d& b, const Point3d& c) {
    addRenderId(*info_, new LocalTriangle(
                            getManikin().getInnerModel().findRef<SimpleBodyPart>(part), a, b, c));
  }

 private:
  RenderInfo<Triangle3d>* info_;
};

// STE (free translations) → BEC (turned by kTilt about x at height kHeight)
// → UBW (turned back, so its frame is the world's axes at (0, 0, kHeight))
// → the parts of the selection lists, all at UBW's origin.  Parts named in
// `renamed` get a trailing "_" and so are missing under their own name;
// parts named in `on_root` hang on STE instead, beside "BEC".
std::unique_ptr<BasicManikin> MakeBeltBody(const std::vector<std::string>& renamed = {},
                                           const std::vector<std::string>& on_root = {}) {
  auto name = [&](const std::string& n) {
    return std::find(renamed.begin(), renamed.end(), n) == renamed.end() ? n : n + "_";
  };
  auto dof = [](const std::string& n, double v) {
    return DOFDefinition{n, DegreeOfFreedom::kPosture, -kPi, kPi, v};
  };
  auto* ste = new StartBodyPart(
      "STE", {DOFDefinition{"Translation-x", DegreeOfFreedom::kPosture, -1e4, 1e4, 0},
              DOFDefinition{"Translation-y", DegreeOfFreedom::kPosture, -1e4, 1e4, 0},
              DOFDefinition{"Translation-z", DegreeOfFreedom::kPosture, -1e4, 1e4, 0}});
  auto* ghz = new SimpleJoint(*ste, "GHZ", {dof("GHZ-x", kTilt)}, 0, -1, -1);
  ghz->setLocalCoordinates(Point3d(0, 0, kHeight));
  auto* bec = new SimpleBodyPart(name("BEC"), {}, ghz);
  auto* lws = new SimpleJoint(*bec, "LWS", {dof("LWS-x", -kTilt)}, 0, -1, -1);
  auto* ubw = new SimpleBodyPart(name("UBW"), {}, lws);
  CompoundBodyPart::Children parts{ste, bec, ubw};
  for (const char* n : {"OSR", "OSL", "OHW", "SBR", "SBL", "OAR", "OAL", "USR", "USL"}) {
    const bool beside = std::find(on_root.begin(), on_root.end(), n) != on_root.end();
    auto* joint = new SimpleJoint(beside ? static_cast<SimpleBodyPart&>(*ste) : *ubw,
                                  std::string("J") + n, {}, -1, -1, -1);
    parts.push_back(new SimpleBodyPart(name(n), {}, joint));
  }
  return std::make_unique<BasicManikin>("Belted", "Body", parts);
}

// An open cylinder of radius r about UBW's z axis on "OHW", from 100 below
// to 200 above the origin, n segments turned by half a segment, so that the
// x axis meets two faces in their lower triangles.
void AddCylinder(TriangleBag& bag, double r, int n) {
  auto corner = [&](int k, double z) {
    const double a = 2.0 * kPi * k / n + kPi / n;
    return Point3d(r * std::cos(a), r * std::sin(a), z);
  };
  for (int k = 0; k < n; ++k) {
    bag.add("OHW", corner(k, -100), corner(k + 1, -100), corner(k, 200));
    bag.add("OHW", corner(k + 1, -100), corner(k + 1, 200), corner(k, 200));
  }
}

void Translate(BasicManikin& manikin, const Vector3d& by) {
  InnerModel& model = manikin.getInnerModel();
  model.findRef<DegreeOfFreedom>("Translation-x").setCurrentValue(by.x());
  model.findRef<DegreeOfFreedom>("Translation-y").setCurrentValue(by.y());
  model.findRef<DegreeOfFreedom>("Translation-z").setCurrentValue(by.z());
}

struct Belt {
  std::vector<Point3d> polygon;
  double length = 0.0;
  std::vector<Point3d> contacts;
};

Belt Calc(const BeltCalculator& calculator) {
  Belt belt;
  calculator.calcSeatBelt(belt.polygon, belt.length, belt.contacts);
  return belt;
}

// Upper convex hull (monotone chain) of points in the x-y plane, from the
// leftmost to the rightmost point; collinear points are dropped.
std::vector<Point3d> UpperHull(std::vector<Point3d> points) {
  std::sort(points.begin(), points.end(), [](const Point3d& a, const Point3d& b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  std::vector<Point3d> hull;
  for (const Point3d& p : points) {
    while (hull.size() >= 2) {
      const Point3d& a = hull[hull.size() - 2];
      const Point3d& b = hull.back();
      const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
      if (cross < -1e-9) break;  // a right turn keeps b
      hull.pop_back();
    }
    hull.push_back(p);
  }
  return hull;
}

double DistanceToPolyline(const Point3d& p, const std::vector<Point3d>& line) {
  double best = 1e300;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const Vector3d d = line[i] - line[i - 1];
    double t = ((p - line[i - 1]) * d) / (d * d);
    t = std::max(0.0, std::min(1.0, t));
    best = std::min(best, dist(p, line[i - 1] + t * d));
  }
  return best;
}

class BeltCalculatorTest : public ::testing::Test {
 protected:
  static constexpr double kR = 150.0;
  static constexpr int kN = 72;
  static constexpr double kDA = 400.0;
  static constexpr double kDB = 300.0;

  BeltCalculatorTest() : manikin_(MakeBeltBody()) {
    NumericalParamFile::resetCache();
    bag_ = new TriangleBag(*manikin_);
    AddCylinder(*bag_, kR, kN);
  }
  Point3d start() const { return Point3d(-kDA, 0, kHeight); }
  Point3d end() const { return Point3d(kDB, 0, kHeight); }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
  TriangleBag* bag_;  // owned by the manikin
};

TEST_F(BeltCalculatorTest, CylinderGivesTangentsAndArc) {
  const BeltCalculator calculator(start(), end(), *manikin_);
  EXPECT_EQ(calculator.getPolygon().getType(), BeltCalculator::BeltPolygon::Type0);
  const Belt belt = Calc(calculator);

  const double arc = kPi - std::acos(kR / kDA) - std::acos(kR / kDB);
  const double expected =
      std::sqrt(kDA * kDA - kR * kR) + std::sqrt(kDB * kDB - kR * kR) + kR * arc;
  const double chord_error = kR * (1.0 - std::cos(kPi / kN));
  EXPECT_NEAR(belt.length, expected, 2.0 * chord_error);
  ASSERT_GE(belt.polygon.size(), 4u);
  EXPECT_EQ(belt.polygon.front(), start());
  EXPECT_EQ(belt.polygon.back(), end());

  // First and last contact at the tangent points, within one segment.
  const Point3d tangent_a(-kR * kR / kDA, kR * std::sqrt(1 - kR * kR / (kDA * kDA)), kHeight);
  const Point3d tangent_b(kR * kR / kDB, kR * std::sqrt(1 - kR * kR / (kDB * kDB)), kHeight);
  ASSERT_EQ(belt.contacts.size(), 2u);
  EXPECT_LT(dist(belt.contacts[0], tangent_a), 2 * kPi * kR / kN);
  EXPECT_LT(dist(belt.contacts[1], tangent_b), 2 * kPi * kR / kN);

  // The search ends where a brute-force scan of the value finds its minimum:
  // where the plane is horizontal again.  The 0.001-degree buckets of the
  // taut chain keep, of two points on one ray from the end anchor, the one
  // farther from the start anchor, which can drop a body point of the chain:
  // the value has dips of about 0.01 mm a few tenths of a degree apart.
  const auto& polygon = calculator.getPolygon();
  double best_angle = 0.0, best_value = 1e300;
  for (int k = 0; k <= 2600; ++k) {
    const double angle = -65.0 + 0.05 * k;
    const double value = polygon.computeFunc({angle});
    if (value < best_value) {
      best_value = value;
      best_angle = angle;
    }
  }
  EXPECT_NEAR(std::fabs(best_angle), 20.0, 0.3);
  EXPECT_NEAR(calculator.findBestAngle(), best_angle, 0.3);
  EXPECT_NEAR(belt.length, best_value, 0.02);

  // In the horizontal plane the belt is the upper convex hull of the anchors
  // and the cut points (cylinder corners and the points where the diagonals
  // cross the plane, a third of the way from their lower end).
  std::vector<Point3d> cuts{start(), end()};
  for (int k = 0; k < kN; ++k) {
    const double a0 = 2.0 * kPi * k / kN + kPi / kN, a1 = a0 + 2.0 * kPi / kN;
    const Point3d p0(kR * std::cos(a0), kR * std::sin(a0), kHeight);
    const Point3d p1(kR * std::cos(a1), kR * std::sin(a1), kHeight);
    cuts.push_back(p0);
    cuts.push_back(p1 + (p0 - p1) / 3.0);
  }
  const std::vector<Point3d> hull = UpperHull(cuts);
  std::vector<Point3d> route;
  double length = 0.0;
  std::vector<Point3d> contacts;
  polygon.evaluate(best_angle > 0 ? 20.0 : -20.0, route, length, contacts);
  for (const Point3d& p : hull) {
    const bool found = std::any_of(route.begin(), route.end(),
                                   [&](const Point3d& q) { return dist(p, q) < 1e-6; });
    EXPECT_TRUE(found) << p.x() << " " << p.y();
  }
  for (const Point3d& q : route) EXPECT_LT(DistanceToPolyline(q, hull), 1e-6);
}

TEST_F(BeltCalculatorTest, SameBeltWhereverTheSceneLies) {
  const Belt here = Calc(BeltCalculator(start(), end(), *manikin_));
  // A far offset, and one that puts every cutting plane through the world
  // origin (the anchor line becomes the world x axis).
  for (const Vector3d& by : {Vector3d(1000, -500, 300), Vector3d(0, 0, -kHeight)}) {
    Translate(*manikin_, by);
    const BeltCalculator moved_calculator(start() + by, end() + by, *manikin_);
    const Belt moved = Calc(moved_calculator);
    EXPECT_NEAR(moved.length, here.length, 1e-6) << by.z();
    ASSERT_EQ(moved.contacts.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_LT(dist(moved.contacts[i], here.contacts[i] + by), 1e-6) << by.z();
    }
    Translate(*manikin_, Vector3d(0, 0, 0));
  }
}

TEST_F(BeltCalculatorTest, RepeatedAndCopiedCalculationsAgreeBitwise) {
  const BeltCalculator calculator(start(), end(), *manikin_);
  const Belt first = Calc(calculator);
  const BeltCalculator copy(calculator);
  // The triangles were copied: a posture change after construction does not
  // move the belt.
  Translate(*manikin_, Vector3d(0, 0, 500));
  for (const Belt& again : {Calc(calculator), Calc(copy)}) {
    EXPECT_EQ(again.length, first.length);
    EXPECT_EQ(again.polygon, first.polygon);
    EXPECT_EQ(again.contacts, first.contacts);
  }
}

TEST_F(BeltCalculatorTest, Errors) {
  auto make = [&](BasicManikin& m, const Point3d& a, const Point3d& b) {
    return korvel_test::AnyErrorOf([&] { BeltCalculator(a, b, m); });
  };
  EXPECT_EQ(make(*manikin_, start(), start()), 90047);  // equal anchors
  EXPECT_EQ(make(*manikin_, end(), start()), 90044);    // start above the upper body's origin
  EXPECT_EQ(make(*manikin_, Point3d(-kR / 2, 0, kHeight), end()), 90049);  // inside
  // Anchors on one side along UBW's z axis.
  EXPECT_EQ(make(*manikin_, start() + Vector3d(0, 0, 10), end() + Vector3d(0, 0, 10)), 90044);

  const struct {
    std::vector<std::string> renamed;
    long error;
  } missing[] = {{{"BEC"}, 90043}, {{"UBW"}, 90131}, {{"SBL"}, 90131}, {{"OHW"}, 90131}};
  for (const auto& c : missing) {
    auto other = MakeBeltBody(c.renamed);
    EXPECT_EQ(make(*other, start(), end()), c.error) << c.renamed[0];
  }
  // A listed part beside "BEC": the walk up its predecessors ends at the
  // root, and the cylinder on "OHW" still carries the belt.
  auto beside = MakeBeltBody({}, {"OSR"});
  AddCylinder(*new TriangleBag(*beside), kR, kN);
  EXPECT_EQ(make(*beside, start(), end()), -1);
  // A body without triangles between the anchors.
  auto bare = MakeBeltBody();
  EXPECT_EQ(make(*bare, start(), end()), 90044);
}

// The anchor line meets the edge shared by two triangles exactly (the
// numbers make every step of the hit point exact): the hit counts once,
// because the second triangle's edge between corners already met is not
// tested again.  One hit is odd: the start anchor lies inside.
TEST(BeltCalculatorEdgeTest, HitOnASharedEdgeCountsOnce) {
  korvel_test::KernelInstallation installation;
  auto manikin = MakeBeltBody();
  auto* bag = new TriangleBag(*manikin);
  const Point3d a(100, 0, -100), b(100, 0, 200);  // in the frame of "OHW"
  bag->add("OHW", a, b, a + Vector3d(-3, 4, 0));
  bag->add("OHW", a, b, a + Vector3d(-3, -4, 0));
  const Point3d start(100 - 512, 0, kHeight), end(300, 0, kHeight);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { BeltCalculator(start, end, *manikin); }), 90049);
}

// Two cut points seen from the end anchor at 12.3451° and 12.3459° from the
// perpendicular share the bucket 12.345; of all points in it only the one
// farthest from the start anchor enters the chain.
TEST(BeltCalculatorChainTest, OneBucketKeepsTheFarthestPoint) {
  korvel_test::KernelInstallation installation;
  auto manikin = MakeBeltBody();
  auto* bag = new TriangleBag(*manikin);
  const Point3d start(-400, 0, kHeight), end(300, 0, kHeight);
  // In the plane of angle 0 the perpendicular is the pelvis frame's y axis.
  const Vector3d perp(0, std::cos(kTilt), std::sin(kTilt));
  const Vector3d along(-1, 0, 0);
  auto ray = [&](double degrees, double r) {
    const double a = degrees * kPi / 180.0;
    return end + r * (std::cos(a) * perp + std::sin(a) * along);
  };
  // Each triangle has one edge across the plane at r1 and one at the middle
  // of r1 and r2 (its third edge lies beside the plane); all on one ray.
  std::vector<Point3d> cuts;
  const Vector3d up = perp ^ along;  // the plane's normal
  for (const auto& [degrees, r1, r2] : {std::tuple<double, double, double>{12.3451, 60, 100},
                                        std::tuple<double, double, double>{12.3459, 40, 70}}) {
    const Point3d p = ray(degrees, r1), q = ray(degrees, r2);
    // The frame of "OHW" is the world's axes at (0, 0, kHeight).
    auto local = [](const Point3d& w) { return Point3d() + (w - Point3d(0, 0, kHeight)); };
    bag->add("OHW", local(p - 10.0 * up), local(p + 10.0 * up), local(q + 10.0 * up));
    cuts.push_back(p);
    cuts.push_back(p + (q - p) / 2.0);
  }
  const Point3d farthest = *std::max_element(
      cuts.begin(), cuts.end(), [&](auto& a, auto& b) { return dist(a, start) < dist(b, start); });
  ASSERT_FALSE(farthest == cuts.back());  // the bucket keeps neither the last nor the nearest

  const BeltCalculator calculator(start, end, *manikin);
  std::vector<Point3d> route, contacts;
  double length = 0.0;
  calculator.getPolygon().evaluate(0.0, route, length, contacts);
  ASSERT_EQ(route.size(), 3u);
  EXPECT_LT(dist(route[1], farthest), 1e-9);
  EXPECT_EQ(contacts[0], contacts[1]);
  EXPECT_NEAR(length, dist(start, route[1]) + dist(route[1], end), 1e-12);
}

double SegmentDistance(const Point3d& p, const Point3d& a, const Point3d& b) {
  const Vector3d d = b - a;
  const double t = std::max(0.0, std::min(1.0, ((p - a) * d) / (d * d)));
  return dist(p, a + t * d);
}

// Distance from p to the triangle (a, b, c).
double TriangleDistance(const Point3d& p, const Triangle3d& t) {
  const Vector3d n = t.getNormal();
  const double nn = n * n;
  const Point3d foot = p - ((n * (p - t.p1)) / nn) * n;
  const bool inside = (((t.p2 - t.p1) ^ (foot - t.p1)) * n) >= 0 &&
                      (((t.p3 - t.p2) ^ (foot - t.p2)) * n) >= 0 &&
                      (((t.p1 - t.p3) ^ (foot - t.p3)) * n) >= 0;
  if (inside) return dist(p, foot);
  return std::min({SegmentDistance(p, t.p1, t.p2), SegmentDistance(p, t.p2, t.p3),
                   SegmentDistance(p, t.p3, t.p1)});
}

// The names of the body parts whose drawn triangles pass within 1e-6 of p.
std::set<std::string> PartsAt(const BasicManikin& manikin, const Point3d& p) {
  std::set<std::string> names;
  for (const AttachedObject* object : manikin.getAttachedObjects()) {
    const RenderInfo<Triangle3d>* info = object->findRenderInfo<Triangle3d>();
    if (!info) continue;
    for (const RenderId<Triangle3d>* id : info->getRenderIds()) {
      if (TriangleDistance(p, id->get()) < 1e-6) names.insert(id->getBodyPart().getName());
    }
  }
  return names;
}

// The standard Man in the sitting posture with a shoulder belt from beside
// the right hip to above and behind the left shoulder, and its mirror image.
// The upper body's x axis points up, so the lower anchor is the start
// anchor: a caller that holds the anchors as (upper, lower) passes them
// swapped, and the other order fails the classification.
TEST(BeltCalculatorManTest, SeatedManShoulderBeltAndItsMirrorImage) {
  korvel_test::StandardBodyInstallation installation;
  NSKorvel::KorvelManikin man("M", "Man");
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("sitting", man);
  const Point3d lower(-50, -260, 880), upper(-150, 230, 1500);
  auto mirror = [](const Point3d& p) { return Point3d(p.x(), -p.y(), p.z()); };

  EXPECT_EQ(korvel_test::AnyErrorOf([&] { BeltCalculator(upper, lower, man); }), 90044);
  const Belt belt = Calc(BeltCalculator(lower, upper, man));
  const Belt mirrored = Calc(BeltCalculator(mirror(lower), mirror(upper), man));

  EXPECT_GE(belt.length, dist(lower, upper));
  // The skin is built mirror-symmetric; the searches of the two sides end a
  // little apart on a value that is not smooth.
  EXPECT_NEAR(mirrored.length, belt.length, 0.1);
  const std::set<std::string> allowed{"BEC", "ULW", "OLW", "UBW", "OBW",
                                      "BRK", "UHW", "OHW", "SBR", "SBL"};
  for (const Belt* b : {&belt, &mirrored}) {
    ASSERT_EQ(b->contacts.size(), 2u);
    for (const Point3d& contact : b->contacts) {
      const std::set<std::string> parts = PartsAt(man, contact);
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                              [&](const std::string& n) { return allowed.count(n) > 0; }))
          << contact.x() << " " << contact.y() << " " << contact.z();
    }
  }
}

// Body-part lookups the belt relies on: unqualified names through the
// default-name maps, a qualified name whose owner does not exist, and the
// empty body-part range of an attached object.
TEST(BeltCalculatorManTest, BodyPartLookups) {
  korvel_test::StandardBodyInstallation installation;
  NSKorvel::KorvelManikin man("M", "Man");
  const AbstractBodyPart* bec = man.find<AbstractBodyPart>("BEC");
  ASSERT_NE(bec, nullptr);
  EXPECT_EQ(bec, man.getInnerModel().find<AbstractBodyPart>("BEC"));
  EXPECT_EQ(man.find<SimpleBodyPart>("UBW"), man.getInnerModel().find<SimpleBodyPart>("UBW"));
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { man.find<AbstractBodyPart>("Nobody.BEC"); }), 20001);
  for (AttachedObject* object : man.getAttachedObjects()) {
    EXPECT_TRUE(object->begin<AbstractBodyPart>() == object->end<AbstractBodyPart>())
        << object->getName();
  }
}

}  // namespace KORVEL_UNITY_ID
