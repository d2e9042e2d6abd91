// Inner model: angle computations, whole-body translation and rotation, and
// kinematic chains, on the two-legged test skeleton.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/tests/skeleton_test_support.h"
#include "testsupport/model_error.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using manikin_testing::MakeSkeleton;
using manikin_testing::Posture;

constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const Vector3d& a, const Vector3d& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x(), b.x(), tol);
  EXPECT_NEAR(a.y(), b.y(), tol);
  EXPECT_NEAR(a.z(), b.z(), tol);
}
void ExpectNear(const Point3d& a, const Point3d& b, double tol = 1e-9) {
  ExpectNear(a - Point3d(), b - Point3d(), tol);
}

TEST(InnerModelMotionTest, CalcAngle) {
  const struct {
    double x, y, scale, angle;
  } cases[] = {
      {1, 0, 1, 0},
      {-1, 0, 1, kPi},
      {0, 1, 1, kPi / 2},
      {0, -1, 1, -kPi / 2},
      {-1, -1, 1, -3 * kPi / 4},
      {1, 1e-6, 1, 0},  // dead band
      {-1, 1e-6, 1, kPi},
      {2, 2, 1, kPi / 4},
      {-2, 1, 0, std::atan2(1, -2)},
      {0.5, -1, 1, std::atan2(-1, 0.5)},
      {1, 1e-6, 0, std::atan2(1e-6, 1)},  // no dead band
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(InnerModel::calcAngle(c.x, c.y, c.scale), c.angle, 1e-12)
        << c.x << ", " << c.y << ", " << c.scale;
  }
  const double nan = std::nan("");
  EXPECT_EQ(AnyErrorOf([] { InnerModel::calcAngle(0, 0, 0); }), 10004);
  EXPECT_EQ(AnyErrorOf([&] { InnerModel::calcAngle(nan, 1, 1); }), 10004);
  EXPECT_EQ(AnyErrorOf([&] { InnerModel::calcAngle(1, nan, 1); }), 10004);
  EXPECT_EQ(AnyErrorOf([&] { InnerModel::calcAngle(nan, 0, 1); }), 10004);
}

TEST(InnerModelMotionTest, AnglesFromMatrix) {
  InnerModel model("Body", MakeSkeleton());
  SimpleReverseJoint* ghz = model.find<SimpleReverseJoint>("GHZ");
  ghz->setCurrentValue(0, 0.1);
  const struct {
    double a, b, c;     // the matrix Rx(a)·Ry(b)·Rz(c)
    double e0, e1, e2;  // the angles expected
  } cases[] = {
      {0, 0, 0, 0, 0, 0},
      {0.1, 0.2, 0.3, 0.1, 0.2, 0.3},
      {-2.5, 1.2, 3.0, -2.5, 1.2, 3.0},
      {0.3, kPi / 2, 0.2, 0.1, kPi / 2, 0.4},  // only a + c defined: a keeps 0.1
      {0.3, -kPi / 2, 0.2, 0.1, -kPi / 2, 0.0},
  };
  for (const auto& c : cases) {
    const Matrix3x4 m(Matrix3d::rotXYZ(c.a, c.b, c.c));
    double a0 = 0, a1 = 0, a2 = 0;
    InnerModel::getAnglesFromMat(ghz, m, a0, a1, a2);
    EXPECT_NEAR(a0, c.e0, 1e-9) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(a1, c.e1, 1e-9) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(a2, c.e2, 1e-9) << c.a << " " << c.b << " " << c.c;
    // Whatever the split, the angles give the matrix back.
    const Matrix3d back = Matrix3d::rotXYZ(a0, a1, a2);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.getElem(r, k), m.getElem(r, k), 1e-9);
  }
}

TEST(InnerModelMotionTest, TranslateMovesTheWholeBody) {
  InnerModel model("Body", MakeSkeleton());
  const Point3d head = model.find<BodyPoint>("Head")->getWorldCoordinates();
  model.translate(Vector3d(5, -2, 7));
  ExpectNear(model.find<BodyPoint>("Head")->getWorldCoordinates(), head + Vector3d(5, -2, 7));
  SimpleBodyPart& ste = *model.find<SimpleBodyPart>("STE");
  EXPECT_DOUBLE_EQ(ste.getCurrentValue(0), 6);
  // Values are clamped to the limits of the translations.
  model.translate(Vector3d(0, 0, 1e6));
  EXPECT_DOUBLE_EQ(ste.getCurrentValue(2), 1e4);

  // A start part with a degree of freedom that is no translation.
  auto* odd = new StartBodyPart("STE", {Posture("Translation-x", -9, 9), Posture("Tilt", -1, 1),
                                        Posture("Translation-z", -9, 9)});
  InnerModel broken("Odd", {odd});
  EXPECT_EQ(AnyErrorOf([&] { broken.translate(Vector3d(1, 1, 1)); }), 10005);
  EXPECT_DOUBLE_EQ(odd->getCurrentValue(0), 1);  // moved before the bad one was met
  EXPECT_DOUBLE_EQ(odd->getCurrentValue(2), 0);
  // No start part at all.
  InnerModel no_start("Trunkless", {new SimpleBodyPart("BEC", {}, nullptr)});
  EXPECT_EQ(AnyErrorOf([&] { no_start.translate(Vector3d(1, 0, 0)); }), 10004);
  EXPECT_EQ(AnyErrorOf([&] { no_start.rotate(InnerModel::GLOBAL_Z, 1); }), 10004);
}

// A rotation about a world axis turns every point of the body about that
// axis through the world origin; one about a pelvis axis keeps the pelvis
// origin and turns the rest about it.
TEST(InnerModelMotionTest, RotationsTurnTheWholeBody) {
  const char* points[] = {"Head", "LAnkle", "RAnkle", "KneeL", "HipR", "LWS"};
  const struct {
    InnerModel::AxisType axis;
    double angle;
  } cases[] = {{InnerModel::GLOBAL_X, 0.7},       {InnerModel::GLOBAL_Y, -1.1},
               {InnerModel::GLOBAL_Z, 2.0},       {InnerModel::LOCAL_LONGITUDINAL, 0.4},
               {InnerModel::LOCAL_FRONTAL, -0.9}, {InnerModel::LOCAL_TRANSVERSAL, 1.3}};
  for (const auto& c : cases) {
    InnerModel model("Body", MakeSkeleton());
    // Some posture first, so that the pelvis is not aligned with the world.
    SimpleReverseJoint& ghz = *model.find<SimpleReverseJoint>("GHZ");
    ghz.setCurrentValue(0, 0.3);
    ghz.setCurrentValue(1, -0.2);
    ghz.setCurrentValue(2, 0.5);
    model.find<Joint>("HipL")->setCurrentValue(1, 0.6);
    model.find<SimpleBodyPart>("STE")->setCurrentValue(1, 4);
    const CoordSys pelvis = model.find<SimpleBodyPart>("BEC")->getCoordSys();
    std::vector<Point3d> before;
    for (const char* name : points)
      before.push_back(model.find<BodyPoint>(name)->getWorldCoordinates());

    model.rotate(c.axis, c.angle);

    Matrix3x4 turn;  // the expected motion of every point
    if (c.axis <= InnerModel::GLOBAL_Z) {
      const Matrix3d r = c.axis == InnerModel::GLOBAL_X   ? Matrix3d::rotX(c.angle)
                         : c.axis == InnerModel::GLOBAL_Y ? Matrix3d::rotY(c.angle)
                                                          : Matrix3d::rotZ(c.angle);
      turn = Matrix3x4(r);
    } else {
      const int k = c.axis - InnerModel::LOCAL_LONGITUDINAL;
      const Matrix3d local = k == 0   ? Matrix3d::rotX(c.angle)
                             : k == 1 ? Matrix3d::rotY(c.angle)
                                      : Matrix3d::rotZ(c.angle);
      turn = Matrix3x4(pelvis) * Matrix3x4(local) * pelvis.inverse();
    }
    const std::string label = std::to_string(c.axis);
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(label + " " + points[i]);
      ExpectNear(model.find<BodyPoint>(points[i])->getWorldCoordinates(), turn * before[i], 1e-9);
    }
  }
}

TEST(InnerModelMotionTest, QuarterTurnAboutTheWorldZAxis) {
  InnerModel world("Body", MakeSkeleton());  // standing at (1, 0, 0)
  world.rotate(InnerModel::GLOBAL_Z, kPi / 2);
  const CoordSys& ste = world.find<SimpleBodyPart>("STE")->getCoordSys();
  ExpectNear(ste.getOrigin(), Point3d(0, 1, 0));
  const CoordSys& pelvis = world.find<SimpleBodyPart>("BEC")->getCoordSys();
  ExpectNear(pelvis.getXAxis(), Vector3d(0, 1, 0));
  ExpectNear(pelvis.getYAxis(), Vector3d(-1, 0, 0));
  EXPECT_NEAR(world.find<SimpleReverseJoint>("GHZ")->getCurrentValue(2), kPi / 2, 1e-12);

  InnerModel local("Body", MakeSkeleton());
  local.rotate(InnerModel::LOCAL_TRANSVERSAL, kPi / 2);
  ExpectNear(local.find<SimpleBodyPart>("STE")->getCoordSys().getOrigin(), Point3d(1, 0, 0));
  ExpectNear(local.find<SimpleBodyPart>("BEC")->getCoordSys().getXAxis(), Vector3d(0, 1, 0));

  // An axis that does not exist changes nothing.
  for (int axis : {-1, 6}) {
    EXPECT_EQ(AnyErrorOf([&] { local.rotate(static_cast<InnerModel::AxisType>(axis), 1.0); }),
              10008);
  }
  ExpectNear(local.find<SimpleBodyPart>("BEC")->getCoordSys().getXAxis(), Vector3d(0, 1, 0));
}

TEST(InnerModelMotionTest, ChainsBetweenBodyPoints) {
  InnerModel model("Body", MakeSkeleton());
  auto names = [](const InnerModel::PartChain& chain) {
    std::vector<std::string> result;
    for (const SimpleBodyPart* part : chain) result.push_back(part->getName());
    return result;
  };
  using Names = std::vector<std::string>;
  const struct {
    const char* from;
    const char* to;
    Names parts;
  } cases[] = {
      {"LAnkle", "KneeR", {"LShank", "LThigh", "BEC", "RThigh"}},
      {"LAnkle", "LWS", {"LShank", "LThigh"}},  // the meeting part is left out
      {"LWS", "LAnkle", {"BEC", "LThigh", "LShank"}},
      {"HipL", "HipR", {}},
      {"Head", "RAnkle", {"Trunk", "BEC", "RThigh", "RShank"}},
      {"GHZ", "Head", {"STE", "BEC", "Trunk"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(model.getChainBetweenBodyPoints(*model.find<BodyPoint>(c.from),
                                                    *model.find<BodyPoint>(c.to))),
              c.parts)
        << c.from << " -> " << c.to;
  }
  // The chain to the start is appended to what the list holds.
  InnerModel::PartChain chain{model.find<SimpleBodyPart>("Trunk")};
  model.getBodyPartChainToStart(*model.find<BodyPoint>("LAnkle"), chain);
  EXPECT_EQ(names(chain), (Names{"Trunk", "LShank", "LThigh", "BEC", "STE"}));

  const struct {
    const char* joint;
    const char* point;
    bool moves;
  } moveable[] = {{"KneeL", "LAnkle", true}, {"HipL", "LAnkle", true},  {"GHZ", "Head", true},
                  {"KneeL", "KneeR", false}, {"KneeL", "KneeL", false}, {"KneeL", "HipL", false},
                  {"LWS", "LAnkle", false}};
  for (const auto& c : moveable) {
    EXPECT_EQ(
        model.isPartOfMoveableChain(*model.find<Joint>(c.joint), *model.find<BodyPoint>(c.point)),
        c.moves)
        << c.joint << " / " << c.point;
  }
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
