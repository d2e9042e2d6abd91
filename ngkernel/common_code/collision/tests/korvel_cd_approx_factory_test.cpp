// The system's factory of collision approximations on a manikin with a skin
// whose stations lie along the parts' local x axes: the approximations
// between stations and across joints with their centres and radii, the
// merging of approximations that line up, and the explicitly defined
// approximations with the points they name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CollisionDetectApproximation;
using NSCommonCode::NSSkin::SkinSlice;
using NSCommonCode::NSSkin::SlicedSkin;
using NSKorvel::KorvelCDApprox;
using NSKorvel::KorvelCDApproxFactory;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::SimpleBodyPart;
using Approx = CollisionDetectApproximation;

// The fixture skin with its stations along local x and every scale degree
// of freedom at 1, so that each ring is the ellipse (7, 6) on a thigh,
// (5, 4.5) on a shank, (16, 11) on the pelvis and (15, 10) on the trunk,
// centred on its slice centre (t·length, 0, 0.2) with t = 1/6, 1/2, 5/6
// and the lengths 10 (BEC), 50 (Trunk) and -40 (thighs and shanks).
korvel_test::FixtureSkinOptions AlongX() {
  korvel_test::FixtureSkinOptions options;
  options.along_x = true;
  options.effects = false;
  return options;
}

void UnitScales(SlicedSkin& skin) {
  for (SkinSlice* slice : skin.getSlices()) {
    for (int i = 0; i < 6; ++i) slice->setCurrentValue(i, 1.0);
  }
}

std::vector<std::string> Names(const std::vector<Approx*>& list) {
  std::vector<std::string> names;
  for (const Approx* a : list) names.push_back(a->getName());
  return names;
}

struct Owned {
  explicit Owned(std::vector<Approx*> list) {
    for (Approx* a : list) items.emplace_back(a);
  }
  const Approx& operator()(const std::string& name) const {
    for (const auto& a : items) {
      if (a->getName() == name) return *a;
    }
    throw std::runtime_error("no approximation " + name);
  }
  std::vector<std::unique_ptr<Approx>> items;
};

void ExpectPoint(const Point3d& actual, const Point3d& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
  EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

void ExpectRadii(const Approx& a, const std::vector<double>& start,
                 const std::vector<double>& end) {
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(a.getStartRadius(axis), start[axis], 1e-9) << a.getName() << " start " << axis;
    EXPECT_NEAR(a.getEndRadius(axis), end[axis], 1e-9) << a.getName() << " end " << axis;
  }
}

class FactoryTest : public ::testing::Test {
 protected:
  FactoryTest() : fixture_(AlongX()) { UnitScales(*fixture_.skin); }

  BasicManikin& manikin() { return *fixture_.manikin; }
  const SimpleBodyPart& part(const std::string& name) {
    return manikin().findRef<SimpleBodyPart>(name);
  }
  // A hand-made approximation on `parent` with the same radii at both ends.
  std::unique_ptr<Approx> make(const std::string& name, const Point3d& start, const Point3d& end,
                               double ry, double rz, const std::string& parent = "Trunk") {
    return std::make_unique<Approx>(start, end, 1, ry, rz, 1, ry, rz, &part(parent), name);
  }

  korvel_test::KernelInstallation installation_;
  NSCommonCode::NSSkin::skin_testing::SkinFixture fixture_;
};

TEST_F(FactoryTest, SlicesGiveOneApproximationPerStationStepAndJoint) {
  // The neutral posture turns no frame, so ring extents are the ring radii
  // in every part's frame.
  for (const char* name : {"BEC", "Trunk", "LThigh", "LShank"}) {
    const Matrix3x4 frame = part(name).getCoordSys();
    for (int r = 0; r < 3; ++r) ASSERT_NEAR(frame.getElem(r, r), 1, 1e-12) << name;
  }
  KorvelCDApproxFactory factory;
  const Owned result(factory.createApproximations(manikin(), true));
  std::vector<Approx*> raw;
  for (const auto& a : result.items) raw.push_back(a.get());
  // Parents in the order in which they first got an approximation; within a
  // parent, the stations ascending by local x, then the joints from the
  // predecessor's last station to the part's first (the legs run towards
  // -x, so their first station by x is their last slice).  The trunk's
  // first slice lies straight above the pelvis's last (Δx = 0): no joint
  // approximation.
  const std::vector<std::string> expected = {
      "BEC_1-BEC_2",       "BEC_2-BEC_3",       "BEC_3-LThigh_3",    "BEC_3-RThigh_3",
      "Trunk_1-Trunk_2",   "Trunk_2-Trunk_3",   "LThigh_3-LThigh_2", "LThigh_2-LThigh_1",
      "LThigh_1-LShank_3", "RThigh_3-RThigh_2", "RThigh_2-RThigh_1", "RThigh_1-RShank_3",
      "LShank_3-LShank_2", "LShank_2-LShank_1", "RShank_3-RShank_2", "RShank_2-RShank_1"};
  EXPECT_EQ(Names(raw), expected);
  for (const auto& a : result.items) {
    const std::string parent = a->getName().substr(0, a->getName().find('_'));
    EXPECT_EQ(a->getParent(), &part(parent)) << a->getName();
  }

  // Along a thigh: from centre to centre; x radius half the axial distance
  // 40/3 but no more than the smaller ring radius 6.
  const Approx& thigh = result("LThigh_3-LThigh_2");
  ExpectPoint(thigh.getStart(), Point3d(-40 * 5.0 / 6, 0, 0.2));
  ExpectPoint(thigh.getEnd(), Point3d(-20, 0, 0.2));
  ExpectRadii(thigh, {6, 7, 6}, {6, 7, 6});
  // Along the pelvis the x radius 10/6 is below both ring radii.
  ExpectRadii(result("BEC_1-BEC_2"), {10.0 / 6, 16, 11}, {10.0 / 6, 16, 11});
  // Across the hip in the pelvis frame: the thigh's first station sits at
  // the hip (0, 10, 0) plus (-200/6, 0, 0.2); Δx = 250/6, x radius capped.
  const Approx& hip = result("BEC_3-LThigh_3");
  ExpectPoint(hip.getStart(), Point3d(50.0 / 6, 0, 0.2));
  ExpectPoint(hip.getEnd(), Point3d(-200.0 / 6, 10, 0.2));
  ExpectRadii(hip, {11, 16, 11}, {6, 7, 6});
  // Across the knee in the thigh frame: Δ = (80/3, 0, 40), x radius 40/3
  // capped by each end's rings.
  const Approx& knee = result("LThigh_1-LShank_3");
  ExpectPoint(knee.getEnd(), Point3d(-100.0 / 3, 0, -39.8));
  ExpectRadii(knee, {6, 7, 6}, {4.5, 5, 4.5});
}

TEST_F(FactoryTest, SlicesApartMostlyAcrossTheAxisGiveNone) {
  // Centres differing by (Δx, Δy, Δz): none when |Δy| or |Δz| >= 3|Δx|.
  struct Case {
    Point3d centre;  // of Trunk_2, local; Trunk_1 sits at (50/6, 0, 0.2)
    bool made;
  };
  const double x0 = 50.0 / 6;
  const Case cases[] = {
      {Point3d(x0 + 10, 29.9, 0.2), true}, {Point3d(x0 + 10, 30.1, 0.2), false},
      {Point3d(x0 - 10, 0, 30.3), false},  {Point3d(x0 - 10, -29.9, 30.1), true},
      {Point3d(x0, 0.001, 0.2), false},    {Point3d(x0 + 1e-9, 0, 0.2), true},
  };
  for (const Case& c : cases) {
    // A fresh skin: the slices take their centres' places on first use.
    NSCommonCode::NSSkin::skin_testing::SkinFixture f(AlongX());
    UnitScales(*f.skin);
    SkinSlice& a = *f.skin->findSlice("Trunk_1");
    SkinSlice& b = *f.skin->findSlice("Trunk_2");
    b.getCenter().setLocalCoordinates(c.centre);
    const std::unique_ptr<Approx> made = KorvelCDApproxFactory::createSliceApproximation(a, b);
    EXPECT_EQ(made != nullptr, c.made) << c.centre;
    if (made) {
      EXPECT_EQ(made->getName(), "Trunk_1-Trunk_2");
      ExpectPoint(made->getEnd(), c.centre, 1e-9);
      EXPECT_NEAR(made->getStartRadius(0), std::min(0.5 * std::fabs(c.centre.x() - x0), 10.0),
                  1e-9);
    }
  }
}

TEST_F(FactoryTest, ExtentIsTheWorldBoxCentreAndTheLargestLocalOffsets) {
  // In a turned posture the extent in the part's own frame still is the
  // ring; in another part's frame the radii are those of the turned ring.
  std::mt19937 random(3);
  NSCommonCode::NSSkin::skin_testing::RandomPosture(manikin(), random);
  const SkinSlice& slice = *fixture_.skin->findSlice("LThigh_2");
  const Matrix3x4 frame = part("LThigh").getCoordSys();
  Point3d centre;
  double ry = 0, rz = 0;
  KorvelCDApproxFactory::getSliceExtent(slice, frame, centre, ry, rz);
  // The world box of a turned ring is centred on the ring's centre only in
  // the ring plane's symmetric directions; the points are (±0.3 in x)
  // symmetric in y and z, so the centre lies within 0.3 of the slice centre.
  EXPECT_LT(dist(centre, Point3d(-20, 0, 0.2)), 0.3 + 1e-9);
  double expected_y = 0, expected_z = 0;
  const Point3d world_centre = frame * centre;
  for (const auto* point : slice.getPoints()) {
    const Vector3d l = frame.inverse() * (point->getWorldCoordinates() - world_centre);
    expected_y = std::max(expected_y, std::fabs(l.y()));
    expected_z = std::max(expected_z, std::fabs(l.z()));
  }
  EXPECT_NEAR(ry, expected_y, 1e-9);
  EXPECT_NEAR(rz, expected_z, 1e-9);
  EXPECT_GE(ry, 7 - 1e-9);
  EXPECT_GE(rz, 6 - 1e-9);
}

TEST_F(FactoryTest, MergingRunsThatLineUpGivesOneLongApproximation) {
  KorvelCDApproxFactory factory;
  const Owned merged(factory.createApproximations(manikin(), false));
  // The two trunk pieces line up with equal radii: one piece, the names
  // run together.
  const Approx& trunk = merged("Trunk_1-Trunk_2Trunk_2-Trunk_3");
  ExpectPoint(trunk.getStart(), Point3d(50.0 / 6, 0, 0.2));
  ExpectPoint(trunk.getEnd(), Point3d(250.0 / 6, 0, 0.2));
  ExpectRadii(trunk, {50.0 / 6, 15, 10}, {50.0 / 6, 15, 10});
  // The thigh's two pieces merge; the knee piece ends 40 below the axis.
  EXPECT_NO_THROW(merged("LThigh_3-LThigh_2LThigh_2-LThigh_1"));
  EXPECT_NO_THROW(merged("LThigh_1-LShank_3"));
  for (const auto& a : merged.items) {
    EXPECT_NE(a->getName(), "LThigh_3-LThigh_2") << "merged away";
    EXPECT_NE(a->getName(), "Trunk_1-Trunk_2") << "merged away";
  }
}

TEST_F(FactoryTest, TryMergeStopsAtDistanceRadiusRatioAndParent) {
  // Three pieces along x, the middle one lifted by h and with y radius r
  // against 10 for the others (the joining radius is 10 everywhere).
  struct Case {
    double h;
    double r;
    std::string middle_parent;
    bool merged;
  };
  const Case cases[] = {
      {9.99, 10, "Trunk", true}, {10.01, 10, "Trunk", false}, {0, 8.4, "Trunk", true},
      {0, 8.3, "Trunk", false},  {0, 12.4, "Trunk", true},    {0, 12.6, "Trunk", false},
      {0, 10, "BEC", false},     {-9.99, 10, "Trunk", true},
  };
  for (const Case& c : cases) {
    KorvelCDApproxFactory::OwnedList list;
    list.push_back(make("A-B", Point3d(0, 0, 0), Point3d(10, 0, 0), 10, 10));
    list.push_back(make("C-D", Point3d(10, 0, c.h), Point3d(20, 0, c.h), c.r, 10, c.middle_parent));
    list.push_back(make("E-F", Point3d(20, 0, 0), Point3d(30, 0, 0), 10, 10));
    const bool merged = KorvelCDApproxFactory::tryMerge(list, 0, 2);
    EXPECT_EQ(merged, c.merged) << "h " << c.h << " r " << c.r << " " << c.middle_parent;
    EXPECT_EQ(list.size(), merged ? 1u : 3u);
    if (merged) {
      // The first and the last name run together; the middle one is dropped.
      EXPECT_EQ(list[0]->getName(), "A-BE-F");
      ExpectPoint(list[0]->getStart(), Point3d(0, 0, 0));
      ExpectPoint(list[0]->getEnd(), Point3d(30, 0, 0));
    }
  }
}

TEST_F(FactoryTest, TryMergeInterpolatesTheRadiiAndKeepsTheOuterEnds) {
  // A cone from y radius 10 to 20 and z radius 8 to 4 in two pieces.
  KorvelCDApproxFactory::OwnedList list;
  list.push_back(std::make_unique<Approx>(Point3d(0, 0, 0), Point3d(10, 0, 0), 2, 10, 8, 3, 15, 6,
                                          &part("Trunk"), "A-B"));
  list.push_back(std::make_unique<Approx>(Point3d(10, 0, 0), Point3d(20, 0, 0), 4, 15, 6, 5, 20, 4,
                                          &part("Trunk"), "C-D"));
  ASSERT_TRUE(KorvelCDApproxFactory::tryMerge(list, 0, 1));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->getName(), "A-BC-D");
  ExpectRadii(*list[0], {2, 10, 8}, {5, 20, 4});
  EXPECT_EQ(list[0]->getParent(), &part("Trunk"));
}

TEST_F(FactoryTest, ZeroRadiiAndZeroLengthDoNotMerge) {
  // A zero y radius on a piece makes a ratio 0/0 (or x/0): not finite,
  // so the pieces stay apart.
  for (double other : {0.0, 10.0}) {
    KorvelCDApproxFactory::OwnedList list;
    list.push_back(make("A-B", Point3d(0, 0, 0), Point3d(10, 0, 0), other, 10));
    list.push_back(make("C-D", Point3d(10, 0, 0), Point3d(20, 0, 0), 0, 10));
    EXPECT_FALSE(KorvelCDApproxFactory::tryMerge(list, 0, 1)) << other;
    EXPECT_EQ(list.size(), 2u);
  }
  // From a point back to itself: no axis to merge along.
  KorvelCDApproxFactory::OwnedList loop;
  loop.push_back(make("A-B", Point3d(0, 0, 0), Point3d(10, 0, 0), 10, 10));
  loop.push_back(make("C-D", Point3d(10, 0, 0), Point3d(0, 0, 0), 10, 10));
  EXPECT_FALSE(KorvelCDApproxFactory::tryMerge(loop, 0, 1));
}

TEST_F(FactoryTest, MergeSortsByStartAndTriesTheLongestRunFirst) {
  // Given out of order; the first piece reaches the third but a kink at the
  // fourth stops the run there; the kinked one stays alone.
  KorvelCDApproxFactory::OwnedList list;
  list.push_back(make("G-H", Point3d(30, 0, 0), Point3d(40, 0, 40), 10, 10));
  list.push_back(make("C-D", Point3d(10, 0, 0), Point3d(20, 0, 0), 10, 10));
  list.push_back(make("A-B", Point3d(0, 0, 0), Point3d(10, 0, 0), 10, 10));
  list.push_back(make("E-F", Point3d(20, 0, 0), Point3d(30, 0, 0), 10, 10));
  KorvelCDApproxFactory::mergeApproximations(list);
  std::vector<std::string> names;
  for (const auto& a : list) names.push_back(a->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"A-BE-F", "G-H"}));
}

// --- explicitly defined approximations ---------------------------------

class ExplicitTest : public FactoryTest {
 protected:
  ExplicitTest() {
    std::mt19937 random(11);
    NSCommonCode::NSSkin::skin_testing::RandomPosture(manikin(), random);
  }
  Point3d world(const std::string& point) { return manikin().getWorldCoordinates(point); }
  Point3d centre(const std::string& slice) {
    return fixture_.skin->findSlice(slice)->getCenter().getWorldCoordinates();
  }
  // The element with the given attributes; the radius points default to
  // the pelvis's hips and lumbar joint.
  std::string element(const std::string& attributes) {
    return "<MKorvelCDApprox " + attributes + "/>";
  }
  std::unique_ptr<KorvelCDApprox> read(const std::string& xml, bool with_skin = true) {
    korvel_test::XmlDocument doc(xml);
    KorvelCDApprox::ContextGuard context(&manikin(), with_skin ? fixture_.skin : nullptr);
    return std::make_unique<KorvelCDApprox>(NSModelFoundation::IModelNode(doc.element()), "");
  }
  static std::string radii(const std::string& end, const std::string& x1, const std::string& x2,
                           const std::string& y1, const std::string& y2, const std::string& z1,
                           const std::string& z2) {
    return end + "RadiusX1=\"" + x1 + "\" " + end + "RadiusX2=\"" + x2 + "\" " + end +
           "RadiusY1=\"" + y1 + "\" " + end + "RadiusY2=\"" + y2 + "\" " + end + "RadiusZ1=\"" +
           z1 + "\" " + end + "RadiusZ2=\"" + z2 + "\" ";
  }
};

TEST_F(ExplicitTest, RadiiPointsAndParentComeFromTheNamedPoints) {
  const std::string xml =
      element(radii("Start", "HipL", "HipR", "HipL", "LWS", "CenterBEC_1", "CenterBEC_3") +
              radii("End", "KneeL", "KneeR", "LAnkle", "RAnkle", "Head", "LWS") +
              "StartYFactor=\"0.5\" EndZFactor=\"3\" StartPoint1=\"HipL\" StartPoint2=\"Head\" "
              "StartFactor=\"0.25\" Parent=\"Trunk\" Description=\"Torso\"");
  const std::unique_ptr<KorvelCDApprox> a = read(xml);
  EXPECT_EQ(a->getName(), "Torso");
  EXPECT_EQ(a->getClassNameForObject(), "KorvelCDApprox");
  EXPECT_EQ(a->getParent(), &part("Trunk"));
  ExpectRadii(
      *a,
      {0.5 * dist(world("HipL"), world("HipR")), 0.25 * dist(world("HipL"), world("LWS")),
       0.5 * dist(centre("BEC_1"), centre("BEC_3"))},
      {0.5 * dist(world("KneeL"), world("KneeR")), 0.5 * dist(world("LAnkle"), world("RAnkle")),
       1.5 * dist(world("Head"), world("LWS"))});
  // Start: 0.25·HipL + 0.75·Head; end: the centroid of its six radius
  // points.  Both kept in the trunk's frame.
  const Matrix3x4 frame = part("Trunk").getCoordSys();
  const Point3d start = 0.25 * world("HipL") + 0.75 * world("Head");
  const Point3d end = (world("KneeL") + world("KneeR") + world("LAnkle") + world("RAnkle") +
                       world("Head") + world("LWS")) /
                      6.0;
  ExpectPoint(frame * a->getStart(), start, 1e-9);
  ExpectPoint(frame * a->getEnd(), end, 1e-9);
  // Defaults: EndFactor 0.5; no Description gives an empty name.
  const std::unique_ptr<KorvelCDApprox> b =
      read(element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") +
                   radii("End", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") +
                   "EndPoint1=\"Head\" EndPoint2=\"LWS\" Parent=\"BEC\""));
  EXPECT_EQ(b->getName(), "");
  ExpectPoint(part("BEC").getCoordSys() * b->getEnd(), 0.5 * world("Head") + 0.5 * world("LWS"),
              1e-9);
  ExpectPoint(part("BEC").getCoordSys() * b->getStart(), 0.5 * world("HipL") + 0.5 * world("HipR"),
              1e-9);
}

TEST_F(ExplicitTest, GeometryIsCapturedOnceAndFollowsTheParent) {
  const std::unique_ptr<KorvelCDApprox> a =
      read(element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") +
                   radii("End", "KneeL", "LAnkle", "KneeL", "LAnkle", "KneeL", "LAnkle") +
                   "StartPoint1=\"KneeL\" StartPoint2=\"KneeL\" EndPoint1=\"LAnkle\" "
                   "EndPoint2=\"LAnkle\" Parent=\"LShank\""));
  const double radius = a->getStartRadius(1);
  std::mt19937 random(5);
  NSCommonCode::NSSkin::skin_testing::RandomPosture(manikin(), random);
  const Matrix3x4 frame = part("LShank").getCoordSys();
  ExpectPoint(frame * a->getStart(), world("KneeL"), 1e-9);
  ExpectPoint(frame * a->getEnd(), world("LAnkle"), 1e-9);
  EXPECT_EQ(a->getStartRadius(1), radius);
}

TEST_F(ExplicitTest, ErrorsNameTheirCause) {
  const std::string ends = radii("End", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR");
  struct Case {
    std::string xml;
    bool with_skin;
    long error;
  };
  const Case cases[] = {
      // A "Center" name needs the skin and a slice it holds.
      {element(radii("Start", "CenterBEC_1", "HipR", "HipL", "HipR", "HipL", "HipR") + ends +
               "Parent=\"BEC\""),
       false, 90072},
      {element(radii("Start", "HipL", "HipR", "HipL", "CenterNoSlice", "HipL", "HipR") + ends +
               "Parent=\"BEC\""),
       true, 90111},
      // Unknown body point or parent: the manikin's lookup error.
      {element(radii("Start", "HipL", "HipR", "HipL", "HipR", "Nose", "HipR") + ends +
               "Parent=\"BEC\""),
       true, 20001},
      {element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") + ends +
               "Parent=\"Tail\""),
       true, 20001},
      // A required attribute missing: the model node's error.
      {element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") + ends), true, 33},
      {element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") + ends +
               "StartPoint1=\"HipL\" Parent=\"BEC\""),
       true, 33},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { read(c.xml, c.with_skin); }), c.error) << c.xml;
    EXPECT_EQ(KorvelCDApprox::getContextManikin(), nullptr);
    EXPECT_EQ(KorvelCDApprox::getContextSkin(), nullptr);
  }
  // Without any context.
  const std::string valid = element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") +
                                    ends + "Parent=\"BEC\"");
  korvel_test::XmlDocument doc(valid);
  const NSModelFoundation::IModelNode node(doc.element());
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { KorvelCDApprox approx(node, ""); }), 90072);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { KorvelCDApprox::resolvePoint("HipL"); }), 90072);
  // Saving and restoring are refused.
  const std::unique_ptr<KorvelCDApprox> a = read(valid);
  korvel_test::XmlDocument out("<Root/>");
  NSModelFoundation::OModelNode root(out.element());
  EXPECT_EQ(
      korvel_test::AnyErrorOf([&] { a->save(root, NSModelFoundation::OModelNode::Member, true); }),
      90070);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { a->restore(node); }), 90070);
}

TEST_F(ExplicitTest, RegisteredUnderItsClassName) {
  korvel_test::XmlDocument doc(
      element(radii("Start", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") +
              radii("End", "HipL", "HipR", "HipL", "HipR", "HipL", "HipR") + "Parent=\"BEC\""));
  KorvelCDApprox::ContextGuard context(&manikin(), fixture_.skin);
  std::unique_ptr<NSModelFoundation::Storable> created(
      NSModelFoundation::SaveRestoreRegistry::getInstance().create(
          "KorvelCDApprox", NSModelFoundation::IModelNode(doc.element()), ""));
  EXPECT_NE(dynamic_cast<KorvelCDApprox*>(created.get()), nullptr);
}

TEST_F(FactoryTest, PlainManikinGetsSkinApproximationsWithoutAnyDefinitionFile) {
  // No definition file exists in the installation's MODEL_DEFINITION; a
  // plain manikin never asks for one.
  KorvelCDApproxFactory factory;
  EXPECT_TRUE(KorvelCDApproxFactory::getBodyPartsForExplicitApproximation(manikin()).empty());
  const Owned unmerged(factory.createApproximations(manikin(), true));
  EXPECT_EQ(unmerged.items.size(), 16u);
  // A manikin without a skin gets nothing.
  const std::unique_ptr<BasicManikin> bare = NSCommonCode::NSSkin::skin_testing::MakeManikin();
  EXPECT_TRUE(factory.createApproximations(*bare, false).empty());
  // The copy is a factory of its own.
  const std::unique_ptr<NSCommonCode::CDApproxFactory> copy(factory.clone());
  EXPECT_NE(dynamic_cast<KorvelCDApproxFactory*>(copy.get()), nullptr);
  EXPECT_NE(copy.get(), &factory);
}

// --- the system manikin and its definition file --------------------------

// The fixture system manikin with the skin along x in place of its own
// (whose stations lie along z and so give no approximations), and a
// definition file of the test's own in a private MODEL_DEFINITION.
class DefinitionTest : public ::testing::Test {
 protected:
  DefinitionTest()
      : installation_({"MODEL_DEFINITION"}),
        manikin_(std::make_unique<NSKorvel::KorvelManikin>("Manikin", "Fixture")) {
    delete manikin_->findAttachedObject("Skin");
    skin_ = NSCommonCode::NSSkin::skin_testing::ReadSkin(*manikin_,
                                                         korvel_test::FixtureSkinXml(AlongX()));
    UnitScales(*skin_);
  }
  void define(const std::string& members) {
    installation_.write("MODEL_DEFINITION", "Fixture_AddCDApprox.def",
                        "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
                        "PATCHLVL=\"0\"/><BAddCDApprox>" +
                            members + "</BAddCDApprox></KORVELModelNode>");
  }
  static std::string explicitElement(const std::string& parent, const std::string& more) {
    return "<MKorvelCDApprox StartRadiusX1=\"HipL\" StartRadiusX2=\"HipR\" "
           "StartRadiusY1=\"HipL\" StartRadiusY2=\"HipR\" StartRadiusZ1=\"KneeL\" "
           "StartRadiusZ2=\"KneeR\" EndRadiusX1=\"KneeL\" EndRadiusX2=\"LAnkle\" "
           "EndRadiusY1=\"KneeL\" EndRadiusY2=\"LAnkle\" EndRadiusZ1=\"KneeL\" "
           "EndRadiusZ2=\"LAnkle\" Parent=\"" +
           parent + "\" " + more + "/>";
  }
  const SimpleBodyPart& part(const std::string& name) {
    return manikin_->findRef<SimpleBodyPart>(name);
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin_;
  SlicedSkin* skin_ = nullptr;
};

TEST_F(DefinitionTest, FileAddsSliceAndExplicitApproximationsAndExplicitParts) {
  define(
      "<MExplicitBodyPart name=\"LShank\"/><MExplicitBodyPart name=\"Tail\"/>"
      "<MKorvelSliceCDApprox startSlice=\"BEC_1\" endSlice=\"BEC_3\"/>"
      "<MKorvelSliceCDApprox startSlice=\"Trunk_1\" endSlice=\"BEC_3\"/>" +
      explicitElement("LShank", "Description=\"Shin\"") +
      explicitElement("Trunk",
                      "StartPoint1=\"CenterTrunk_1\" StartPoint2=\"Head\" "
                      "Description=\"Chest\""));
  EXPECT_EQ(KorvelCDApproxFactory::getBodyPartsForExplicitApproximation(*manikin_),
            (std::set<std::string>{"LShank", "Tail"}));
  KorvelCDApproxFactory factory;
  const Owned result(factory.createApproximations(*manikin_, true));
  std::vector<Approx*> raw;
  for (const auto& a : result.items) raw.push_back(a.get());
  // The left shank takes only its explicit approximation: none along it
  // and none across the knee towards it.  The file's slice approximation
  // joins the pelvis after its skin ones; Trunk_1 lies straight above
  // BEC_3 and gives none.  The explicit ones join their parents.
  const std::vector<std::string> expected = {
      "BEC_1-BEC_2",       "BEC_2-BEC_3",       "BEC_3-LThigh_3",    "BEC_3-RThigh_3",
      "BEC_1-BEC_3",       "Trunk_1-Trunk_2",   "Trunk_2-Trunk_3",   "Chest",
      "LThigh_3-LThigh_2", "LThigh_2-LThigh_1", "RThigh_3-RThigh_2", "RThigh_2-RThigh_1",
      "RThigh_1-RShank_3", "RShank_3-RShank_2", "RShank_2-RShank_1", "Shin"};
  EXPECT_EQ(Names(raw), expected);
  const Approx& pelvis = result("BEC_1-BEC_3");
  ExpectPoint(pelvis.getStart(), Point3d(10.0 / 6, 0, 0.2));
  ExpectPoint(pelvis.getEnd(), Point3d(50.0 / 6, 0, 0.2));
  ExpectRadii(pelvis, {10.0 / 3, 16, 11}, {10.0 / 3, 16, 11});
  const Approx& shin = result("Shin");
  EXPECT_NE(dynamic_cast<const KorvelCDApprox*>(&shin), nullptr);
  EXPECT_EQ(shin.getParent(), &part("LShank"));
  // "Center" + a slice name is that slice's centre.
  ExpectPoint(part("Trunk").getCoordSys() * result("Chest").getStart(),
              0.5 * skin_->findSlice("Trunk_1")->getCenter().getWorldCoordinates() +
                  0.5 * manikin_->getWorldCoordinates("Head"));
  EXPECT_EQ(KorvelCDApprox::getContextManikin(), nullptr);
  EXPECT_EQ(KorvelCDApprox::getContextSkin(), nullptr);

  // Merged: the trunk's pieces join, the explicit one does not line up.
  const Owned merged(factory.createApproximations(*manikin_, false));
  EXPECT_NO_THROW(merged("Trunk_1-Trunk_2Trunk_2-Trunk_3"));
  EXPECT_NO_THROW(merged("Chest"));
  EXPECT_NO_THROW(merged("Shin"));
}

TEST_F(DefinitionTest, FileErrorsPassAndLeaveNoContextBehind) {
  struct Case {
    std::string members;
    long error;
  };
  const Case cases[] = {
      {"<MKorvelSliceCDApprox startSlice=\"BEC_1\" endSlice=\"BEC_9\"/>", 90070},
      {"<MKorvelSliceCDApprox startSlice=\"BEC_0\" endSlice=\"BEC_1\"/>", 90070},
      {"<MKorvelSliceCDApprox startSlice=\"BEC_1\"/>", 33},
      {"<MExplicitBodyPart Name=\"LShank\"/>", 33},
      // The first element is made, the second fails: the first is deleted
      // and the reading context is cleared.
      {explicitElement("Trunk", "") + explicitElement("Trunk",
                                                      "EndPoint1=\"CenterNoSlice\" "
                                                      "EndPoint2=\"Head\""),
       90111},
      {explicitElement("Trunk", "") + explicitElement("Trunk",
                                                      "StartPoint1=\"Nose\" "
                                                      "StartPoint2=\"Head\""),
       20001},
      {explicitElement("Tail", ""), 20001},
  };
  KorvelCDApproxFactory factory;
  for (const Case& c : cases) {
    define(c.members);
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { factory.createApproximations(*manikin_, false); }),
              c.error)
        << c.members;
    EXPECT_EQ(KorvelCDApprox::getContextManikin(), nullptr) << c.members;
    EXPECT_EQ(KorvelCDApprox::getContextSkin(), nullptr) << c.members;
  }
  // No file, or no model file: the model file's errors.
  std::filesystem::remove(installation_.privateDir("MODEL_DEFINITION") +
                          "/Fixture_AddCDApprox.def");
  EXPECT_GT(korvel_test::AnyErrorOf([&] { factory.createApproximations(*manikin_, false); }), 0);
  installation_.write("MODEL_DEFINITION", "Fixture_AddCDApprox.def", "<KORVELModelNode>");
  EXPECT_GT(korvel_test::AnyErrorOf([&] { factory.createApproximations(*manikin_, false); }), 0);
}

TEST_F(DefinitionTest, PlainManikinIgnoresTheFile) {
  // A plain manikin with the same skin: the automatic approximations only,
  // the (here malformed) file of the gender is not read.
  installation_.write("MODEL_DEFINITION", "Fixture_AddCDApprox.def", "not a model file");
  NSCommonCode::NSSkin::skin_testing::SkinFixture plain(AlongX());
  plain.manikin->getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrGender, "Fixture"), true);
  KorvelCDApproxFactory factory;
  EXPECT_TRUE(KorvelCDApproxFactory::getBodyPartsForExplicitApproximation(*plain.manikin).empty());
  const Owned result(factory.createApproximations(*plain.manikin, true));
  EXPECT_EQ(result.items.size(), 16u);
  for (const auto& a : result.items) {
    EXPECT_EQ(dynamic_cast<const KorvelCDApprox*>(a.get()), nullptr) << a->getName();
  }
  // The system manikin reads it.
  EXPECT_GT(korvel_test::AnyErrorOf([&] { factory.createApproximations(*manikin_, true); }), 0);
}

}  // namespace KORVEL_UNITY_ID
