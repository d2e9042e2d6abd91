// Skin slices and their points: the mapping from local to world
// coordinates and back, the effects of joints (rotations, clamped stretch,
// interpolated scales and blends, SkipEffects), influencing degrees of
// freedom, the ring order of points and the argument checks.
#include "ngkernel/common_code/skin/skin_slice.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/model_error.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::FixtureSkinOptions;
using NSModelFoundation::Joint;
using namespace skin_testing;

constexpr double kTol = 1e-9;

::testing::AssertionResult Near(const Point3d& a, const Point3d& b, double tol = kTol) {
  if ((a - b).length() <= tol * (1 + Point3d().operator-(a).length())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs ("
                                       << b.x() << ", " << b.y() << ", " << b.z() << ")";
}

SkinSlice::EffectDOF Record(BasicManikin& manikin, const std::string& joint, const std::string& dof,
                            double wmin, double wmax, double min_at, double max_at) {
  SkinSlice::EffectDOF r;
  r.joint = manikin.getInnerModel().find<Joint>(joint);
  r.dof = *SkinSlice::findJointDOF(r.joint, dof);
  r.weightMin = wmin;
  r.weightMax = wmax;
  r.minAt = min_at;
  r.maxAt = max_at;
  return r;
}

// The slice frame computed from its parts: the body part's axes with the
// centre as origin.
Matrix3x4 Frame(const SkinSlice& slice) {
  Matrix3x4 c = slice.getBodyPart()->getCoordSys();
  c.setCol(3, slice.getCenter().getWorldCoordinates());
  return c;
}

TEST(SkinSliceTest, MapsBackAndForthAtRandomPostures) {
  SkinFixture f;
  std::mt19937 random(11);
  for (int trial = 0; trial < 5; ++trial) {
    RandomPosture(*f.manikin, random);
    for (const SkinSlice* slice : f.skin->getSlices()) {
      for (const SkinSlicePoint* point : slice->getPoints()) {
        const Point3d p = point->getLocalCoordinates();
        EXPECT_TRUE(Near(slice->worldToLocal(slice->localToWorld(p), false), p))
            << point->getName();
        EXPECT_TRUE(Near(slice->worldToLocal(slice->localToWorldRigid(p), true), p));
      }
    }
  }
}

TEST(SkinSliceTest, EffectsOfJointsAsTheyAreDefined) {
  FixtureSkinOptions options;
  options.parts = {"Trunk", "LThigh", "LShank"};
  options.stations = 2;
  SkinFixture f(options);
  Joint& hip = *f.manikin->getInnerModel().find<Joint>("HipL");
  Joint& knee = *f.manikin->getInnerModel().find<Joint>("KneeL");
  SkinSlice& trunk = *f.skin->findSlice("Trunk_1");

  // Without effect records: C · (s ∘ p), blend factor 0.
  hip.setCurrentValue(1, 0.4);
  const Point3d p(0.5, -2, 3);
  EXPECT_TRUE(Near(trunk.localToWorld(p), Frame(trunk) * Point3d(trunk.getCurrentValue(0) * 0.5,
                                                                 trunk.getCurrentValue(3) * -2,
                                                                 trunk.getCurrentValue(4) * 3)));
  EXPECT_EQ(trunk.getBlendFactor(), 0);

  // A Y rotation of 2.0 is clamped to 1.562 with its stretch of z; a sum of
  // exactly 0 stretches nothing.
  ASSERT_TRUE(trunk.addEffectDOF(Record(*f.manikin, "HipL", "HipL-y", 1, 1, 0, 0), SkinSlice::Y));
  hip.setCurrentValue(1, 2.0);
  EXPECT_EQ(trunk.getEffectValue(SkinSlice::Y), 1.562);
  const Point3d centre = trunk.getCenter().getWorldCoordinates();
  const double sz = trunk.getCurrentValue(4);
  const double stretch = 1 / std::sin(M_PI / 2 - 1.562);  // about 113.685
  EXPECT_NEAR(stretch, 113.685, 1e-3);
  EXPECT_NEAR((trunk.localToWorld(Point3d(0, 0, 1)) - centre).length(), stretch * sz,
              1e-9 * stretch);
  hip.setCurrentValue(1, 0.0);
  EXPECT_NEAR((trunk.localToWorld(Point3d(0, 0, 1)) - centre).length(), sz, 1e-12);

  // SkipEffects freezes blends (halfway) and scale factors (1), not the
  // rotations; switching back restores them.
  SkinSlice& thigh = *f.skin->findSlice("LThigh_2");
  hip.setCurrentValue(1, 0.5);
  knee.setCurrentValue(0, 0.3);
  const double gamma = thigh.getEffectValue(SkinSlice::Z);
  const double blend = thigh.getBlendFactor();
  const double psz = thigh.getEffectValue(SkinSlice::PSZ);
  EXPECT_NEAR(blend, 0.3 / (M_PI / 2), 1e-12);
  EXPECT_NEAR(psz, 1 + 0.25 * (0.5 + M_PI / 4) / (M_PI / 2), 1e-12);
  f.skin->setSkipEffects(true);
  EXPECT_EQ(thigh.getBlendFactor(), 0.5);
  EXPECT_EQ(thigh.getEffectValue(SkinSlice::PSZ), 1);
  EXPECT_EQ(thigh.getEffectValue(SkinSlice::Z), gamma);
  for (const SkinSlicePoint* point : thigh.getPoints()) {
    if (const auto* b = dynamic_cast<const BlendSkinSlicePoint*>(point)) {
      EXPECT_TRUE(
          Near(b->getWorldCoordinates(), thigh.localToWorld((b->getP1() + b->getP2()) * 0.5)));
    }
  }
  f.skin->setSkipEffects(false);
  EXPECT_EQ(thigh.getBlendFactor(), blend);
  EXPECT_EQ(thigh.getEffectValue(SkinSlice::PSZ), psz);

  // Two records of one DOF and type merge: the later weights, the first
  // range.  Blend records below, inside and above their ranges average
  // weightMin, the interpolated weight and weightMax.
  SkinSlice& shank = *f.skin->findSlice("LShank_1");
  ASSERT_EQ(shank.getEffectDOFs(SkinSlice::Blend).size(), 1u);
  const SkinSlice::EffectDOF& merged = shank.getEffectDOFs(SkinSlice::Blend)[0];
  EXPECT_EQ(merged.weightMin, 0.5);
  EXPECT_EQ(merged.weightMax, 0.5);
  EXPECT_DOUBLE_EQ(merged.maxAt, M_PI / 4);
  SkinSlice& other = *f.skin->findSlice("LShank_2");
  ASSERT_TRUE(other.addEffectDOF(Record(*f.manikin, "HipL", "HipL-x", 0.2, 0.4, 0.5, 1.0),
                                 SkinSlice::Blend));
  ASSERT_TRUE(other.addEffectDOF(Record(*f.manikin, "HipL", "HipL-y", 0.1, 0.9, 0.0, 1.0),
                                 SkinSlice::Blend));
  ASSERT_TRUE(other.addEffectDOF(Record(*f.manikin, "HipL", "HipL-z", 0.3, 0.6, -1.0, -0.5),
                                 SkinSlice::Blend));
  hip.setCurrentValue(0, 0.1);   // below: 0.2
  hip.setCurrentValue(1, 0.25);  // inside: 0.3
  hip.setCurrentValue(2, 0.0);   // above: 0.6
  // A record without range ([0, 0]) is a step at 0: weightMin up to it,
  // weightMax beyond; the zero posture gives numbers, not 0/0.
  ASSERT_TRUE(
      other.addEffectDOF(Record(*f.manikin, "HipL", "HipL-x", 1.5, 2.0, 0, 0), SkinSlice::PSY));
  hip.setCurrentValue(0, 0.0);
  EXPECT_EQ(other.getEffectValue(SkinSlice::PSY), 1.5);
  for (const SkinSlicePoint* point : other.getPoints()) {
    EXPECT_TRUE(std::isfinite(point->getWorldCoordinates().y())) << point->getName();
  }
  hip.setCurrentValue(0, 0.1);
  EXPECT_EQ(other.getEffectValue(SkinSlice::PSY), 2.0);
  // With the fixture's record of the knee (0.5 at every angle).
  EXPECT_NEAR(other.getBlendFactor(), (0.5 + 0.2 + 0.3 + 0.6) / 4, 1e-12);
}

TEST(SkinSliceTest, ScalesOfHalfAxesAndTheirDegreesOfFreedom) {
  FixtureSkinOptions options;
  options.parts = {"LThigh"};
  SkinFixture f(options);
  SkinSlice& slice = *f.skin->findSlice("LThigh_3");
  auto& points = slice.getPoints();
  // A simple point in the (+x, −y, +z) octant depends on scales 0, 3, 4; a
  // point at x = 0 on the positive one; a blend point on all six.
  const SkinSlicePoint& simple = *points[6];  // k = 7: y < 0, z ≈ 0
  ASSERT_EQ(dynamic_cast<const BlendSkinSlicePoint*>(&simple), nullptr);
  const_cast<SkinSlicePoint&>(simple).setLocalCoords(Point3d(0.25, -3, 2));
  DOFSet anthro = simple.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(anthro.count(slice.getDOF(i)), i == 0 || i == 3 || i == 4 ? 1u : 0u) << i;
  }
  const_cast<SkinSlicePoint&>(simple).setLocalCoords(Point3d(0, -3, 2));
  anthro = simple.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(anthro.count(slice.getDOF(0)), 1u);
  EXPECT_EQ(anthro.count(slice.getDOF(1)), 0u);
  const SkinSlicePoint& blend = *points[1];
  ASSERT_NE(dynamic_cast<const BlendSkinSlicePoint*>(&blend), nullptr);
  anthro = blend.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(anthro.count(slice.getDOF(i)), 1u);
  EXPECT_EQ(AnyErrorOf([&] { slice.getInfluencingDOFs(DegreeOfFreedom::kGeometry); }), 60011);

  // The centre keeps of its part's own DOFs those of axes it lies off.
  const DegreeOfFreedom& thigh_sz = *slice.getBodyPart()->getDOFForAxis(2);
  SkinSliceCenter& centre = slice.getCenter();
  centre.setLocalCoords(Point3d(0, 0, 5));
  EXPECT_EQ(centre.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry).count(thigh_sz), 1u);
  centre.setLocalCoords(Point3d(0.2, 0, 0));
  EXPECT_EQ(centre.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry).count(thigh_sz), 0u);

  // A scale of 0 collapses its coordinate, except in the rigid mapping and
  // the inverse, where it counts as 1.
  slice.setLimits(3, 0, 20);
  slice.setCurrentValue(3, 0);
  const Point3d p(0.25, -3, 2);
  const Point3d w = slice.localToWorld(p);
  EXPECT_TRUE(Near(w, slice.localToWorld(Point3d(0.25, 0, 2))));
  EXPECT_TRUE(Near(
      slice.localToWorldRigid(p),
      Frame(slice) * Point3d(0.25 * slice.getCurrentValue(0), -3, 2 * slice.getCurrentValue(4))));
  EXPECT_TRUE(Near(slice.worldToLocal(slice.localToWorldRigid(p), true), p));

  // Argument checks change nothing.
  EXPECT_EQ(AnyErrorOf([&] { slice.setCurrentValue(6, 1); }), 60011);
  EXPECT_EQ(AnyErrorOf([&] { slice.setLimits(-1, 0, 1); }), 60011);
  EXPECT_EQ(AnyErrorOf([&] { slice.setLimits(2, 2, 1); }), 60011);
  double lower, upper;
  slice.getLimits(2, lower, upper);
  EXPECT_EQ(lower, 0.05);
  EXPECT_EQ(AnyErrorOf([&] { slice.findEffectDOF(nullptr, 0); }), 60002);
  EXPECT_EQ(AnyErrorOf([&] { SkinSlice::findJointDOF(nullptr, "x"); }), 60011);
}

TEST(SkinSliceTest, PointsOfTheRingAndTheirNormals) {
  FixtureSkinOptions options;
  options.parts = {"LThigh"};
  SkinFixture f(options);
  SkinSlice& slice = *f.skin->findSlice("LThigh_3");
  f.manikin->getInnerModel().find<Joint>("KneeL")->setCurrentValue(0, 0.4);
  // Two simple points that differ only in x have the same normal.
  auto& a = *slice.getPoints()[2];
  const Vector3d normal = a.getNormal();
  const Point3d local = a.getLocalCoordinates();
  a.setLocalCoords(Point3d(local.x() + 1.5, local.y(), local.z()));
  EXPECT_TRUE(Near(Point3d() + a.getNormal(), Point3d() + normal));
  // A blend point sits at p1 with factor 0, at p2 with 1; with p1 = p2 it
  // does not move when the factor changes.
  auto& b = dynamic_cast<BlendSkinSlicePoint&>(*slice.getPoints()[1]);
  Joint& knee = *f.manikin->getInnerModel().find<Joint>("KneeL");
  knee.setCurrentValue(0, -0.2);
  EXPECT_TRUE(Near(b.getWorldCoordinates(), slice.localToWorld(b.getP1())));
  knee.setCurrentValue(0, 2.0);
  EXPECT_TRUE(Near(b.getWorldCoordinates(), slice.localToWorld(b.getP2())));
  auto& c = dynamic_cast<BlendSkinSlicePoint&>(*slice.getPoints()[3]);
  const Point3d c_before = c.getWorldCoordinates();
  b.setLocalCoords(Point3d(0.1, 2, 3));
  const Point3d fixed = b.getWorldCoordinates();
  knee.setCurrentValue(0, 0.3);
  EXPECT_TRUE(Near(b.getWorldCoordinates(), fixed));
  EXPECT_FALSE(Near(c.getWorldCoordinates(), c_before, 1e-6)) << "a blending point moves";
}

TEST(SkinSliceTest, RingOrderByTheLastNumber) {
  FixtureSkinOptions options;
  options.parts = {"BEC"};
  options.stations = 1;
  options.points = 3;
  options.triangles = options.slice_lines = options.iso_surface = false;
  std::string xml = korvel_test::FixtureSkinXml(options);
  auto rename = [&](const std::string& from, const std::string& to) {
    xml.replace(xml.find("Name=\"" + from + "\""), from.size() + 7, "Name=\"" + to + "\"");
  };
  rename("BEC_1_1", "BEC_1_10");
  rename("BEC_1_3", "BEC_7_3");
  auto manikin = MakeManikin();
  SlicedSkin* skin = ReadSkin(*manikin, xml);
  ASSERT_NE(skin, nullptr);
  const auto& points = skin->findSlice("BEC_1")->getPoints();
  EXPECT_EQ(points[0]->getName(), "BEC_1_2");
  EXPECT_EQ(points[1]->getName(), "BEC_7_3");
  EXPECT_EQ(points[2]->getName(), "BEC_1_10");
  // Equal numbers keep the file order.
  std::string equal = korvel_test::FixtureSkinXml(options);
  equal.replace(equal.find("Name=\"BEC_1_1\""), 14, "Name=\"BEC_9_2\"");
  auto second = MakeManikin("Second");
  skin = ReadSkin(*second, equal);
  EXPECT_EQ(skin->findSlice("BEC_1")->getPoints()[0]->getName(), "BEC_9_2");
  EXPECT_EQ(skin->findSlice("BEC_1")->getPoints()[1]->getName(), "BEC_1_2");
  // A slice of one point accepts any name.
  options.points = 1;
  std::string single = korvel_test::FixtureSkinXml(options);
  single.replace(single.find("Name=\"BEC_1_1\""), 14, "Name=\"odd\"");
  auto third = MakeManikin("Third");
  EXPECT_NE(ReadSkin(*third, single), nullptr);
}

TEST(SkinSliceTest, SwitchesAreWrittenOnlyWhenOff) {
  FixtureSkinOptions options;
  options.parts = {"BEC", "Trunk"};
  options.stations = 1;
  options.skip_effects = true;
  SkinFixture f(options);
  const std::string text = SavedText(*f.skin);
  EXPECT_NE(text.find("<MEffectingDOFs AutoScaleY=\"0\">"), std::string::npos);
  EXPECT_EQ(text.find("AutoScaleX"), std::string::npos);
  EXPECT_EQ(text.find("AutoScaleZ"), std::string::npos);
  // Restored in place, SkipEffects stays on.
  korvel_test::XmlDocument doc(text);
  SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
  f.skin->restore(doc.root());
  EXPECT_TRUE(f.skin->findSlice("BEC_1")->getSkipEffects());
}

// Slices that nobody asks for go stale again and again while the posture
// changes; whenever they are asked at last they stand where they stood the
// first time the manikin held that posture, and a listener of a skin point
// hears every move after it last asked.
TEST(SkinSliceTest, SlicesLeftStaleFollowEveryLaterPostureChange) {
  SkinFixture f;
  std::mt19937 random(5);
  const auto dofs = PostureDOFs(*f.manikin);
  auto values = [&] {
    std::vector<double> v;
    for (const DegreeOfFreedom& dof : dofs) v.push_back(dof.getCurrentValue());
    return v;
  };
  auto set = [&](const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) dofs[i].setCurrentValue(v[i]);
  };
  // Every point and centre of the slices with index % step == rest.
  auto world = [&](std::size_t step, std::size_t rest) {
    std::vector<Point3d> w;
    std::size_t index = 0;
    for (const SkinSlice* slice : f.skin->getSlices()) {
      if (index++ % step != rest) continue;
      w.push_back(slice->getCenter().getWorldCoordinates());
      for (const SkinSlicePoint* point : slice->getPoints()) w.push_back(point->getWorldCoordinates());
    }
    return w;
  };
  RandomPosture(*f.manikin, random);
  const std::vector<double> a = values();
  const std::vector<Point3d> at_a = world(1, 0);
  RandomPosture(*f.manikin, random);
  const std::vector<double> b = values();
  const std::vector<Point3d> at_b = world(1, 0);
  ASSERT_GT(at_a.size(), 10u);

  struct Moves : NSModelFoundation::ChangeListener {
    void receiveMsg(const NSModelFoundation::ChangeSender&,
                    const NSModelFoundation::Change& change) override {
      if (change == NSModelFoundation::Change(NSModelFoundation::BodyPoint::kObjectMoved)) ++count;
    }
    int count = 0;
  } moves;
  SkinSlicePoint* watched = f.skin->getSlices().back()->getPoints().front();
  watched->addListener(&moves, NSModelFoundation::BodyPoint::kObjectMoved);

  // Postures nobody asks for, then only every other slice asked, then back.
  for (int k = 0; k < 3; ++k) RandomPosture(*f.manikin, random);
  EXPECT_EQ(moves.count, 1);
  world(2, 0);
  RandomPosture(*f.manikin, random);
  world(2, 1);
  watched->getWorldCoordinates();
  for (const auto& [posture, expected] : {std::make_pair(&a, &at_a), std::make_pair(&b, &at_b)}) {
    const int heard = moves.count;
    set(*posture);
    const std::vector<Point3d> now = world(1, 0);
    ASSERT_EQ(now.size(), expected->size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(Near(now[i], (*expected)[i], 1e-12)) << i;
    EXPECT_EQ(moves.count, heard + 1);
  }
  watched->removeListener(&moves);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
