// The discomfort, collision-test and seat-belt facades' operations on the
// standard Man: each reaches its kernel object (values and names as the
// kernel gives them), refuses what it cannot do, and frees what it owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/ergonomics/discomfort.h"
#include "ngkernel/common_code/ergonomics/force_based_discomfort.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/seats.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::ICollisionTest;
using NSKorvel::NSInterface::IDiscomfort;
using NSKorvel::NSInterface::IForceBasedDiscomfort;
using NSKorvel::NSInterface::ISeatBelt;
using NSKorvel::NSInterface::ITriangleMesh;
using NSModelFoundation::TriangleMesh;

// The base fixture is built first and torn down last, so the resets run while the man and its
// installation exist. The discomfort instance is shared by the whole process; without a reset on
// both sides, a test could see what an earlier one loaded.
class AnalysisFacadesTest : public interface_test::StandardManTest {
 protected:
  AnalysisFacadesTest() { NSKorvel::Discomfort::resetInstance(); }
  ~AnalysisFacadesTest() override {
    NSKorvel::Discomfort::resetInstance();
    NSCommonCode::PostureModel::resetRegistry();
  }
};

TEST_F(AnalysisFacadesTest, DiscomfortOfAProbabilityModel) {
  EXPECT_FALSE(IDiscomfort("no such model").isValid());
  EXPECT_FALSE(IDiscomfort("kraft").isValid());  // not probability based
  const IDiscomfort h30("h30");
  ASSERT_TRUE(h30.isValid());
  std::vector<std::string> names;
  // Names are collected in the kernel's iteration order, so the comparison below checks the order
  // as well as the content.
  for (const auto& f : *h30.getObject()) names.push_back(f->getName());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(h30.getListOfValueNames(), names);
  const auto* first = h30.getObject()->find(names.front());
  EXPECT_EQ(h30.getValue(names.front(), facade_), first->eval(*man_));
  // "Nacken" is a value of the force-based discomfort in the next test, but not of h30, so looking
  // it up here must fail instead of returning a number.
  EXPECT_EQ(ErrorOf([&] { h30.getValue("Nacken", facade_); }), 90035);
  // An empty handle must report 90018 rather than follow its null pointer.
  const IDiscomfort none(nullptr, false);
  EXPECT_EQ(ErrorOf([&] { none.getListOfValueNames(); }), 90018);
}

TEST_F(AnalysisFacadesTest, ForceBasedDiscomfortIsOwnedAndNotCopied) {
  facade_.setPostureModel("kraft");
  // The medium typology: the strength data take the age class from it.
  NSKorvel::NSInterface::Manikin::tLeadingMeasures medium{};
  const int classes[3] = {2, 1, 1};
  for (int i = 0; i < 3; ++i) medium.measures[i].typeClass = classes[i];
  // The typology is in place before the discomfort is created and evaluated, because the strength
  // values depend on it.
  facade_.setTypology(medium, "USA", "18-70", 2012, nullptr);
  const IForceBasedDiscomfort discomfort;
  ASSERT_TRUE(discomfort.isValid());
  EXPECT_EQ(discomfort.getListOfValueNames(),
            (std::vector<std::string>{"Nacken", "Schultern", "Ruecken", "Gesaesz", "Linkes Bein",
                                      "Rechtes Bein", "Linker Arm", "Rechter Arm"}));
  const double kernel = discomfort.getObject()->find("Linkes Bein")->getValue(*man_);
  EXPECT_EQ(discomfort.getValue("Linkes Bein", facade_), kernel);
  EXPECT_EQ(ErrorOf([&] { discomfort.getValue("Gesundheit", facade_); }), 90035);
  // The default-constructed handle owns its kernel object. A plain pointer copy would give that
  // object two owners, so copying is refused with 20003.
  EXPECT_EQ(ErrorOf([&] { IForceBasedDiscomfort copy(discomfort); }), 20003);
  IForceBasedDiscomfort target(nullptr, false);
  // The target is empty here, so the refusal depends on the owning source alone. The same target
  // then accepts the non-owning handle.
  EXPECT_EQ(ErrorOf([&] { target = discomfort; }), 20003);
  // Locals are destroyed in reverse order, so the owner, declared before both sharing handles,
  // outlives them.
  const IForceBasedDiscomfort shared(discomfort.getObject(), false);
  target = shared;
  EXPECT_EQ(target.getObject(), discomfort.getObject());
}

// A plate through the whole body, then one far away: collides() and the
// pair listing agree, and every pair names a body part of the Man.  The
// caller's mesh may go at once.
TEST_F(AnalysisFacadesTest, CollisionTestOfTheManAndAPlate) {
  // The man alone must be free of collisions, or a hit at 1000 would say nothing about the plate.
  ICollisionTest test;
  test.addCollisionObjects(facade_, false);
  EXPECT_FALSE(test.collides());
  for (double z : {1000.0, 5000.0}) {
    // A new test for each height keeps the plate at 1000 from still being present when the one at
    // 5000 is checked.
    ICollisionTest with_plate;
    with_plate.addCollisionObjects(facade_, false);
    {
      TriangleMesh plate;
      plate.points = {{-1000, -1000, z}, {1000, -1000, z}, {1000, 1000, z}, {-1000, 1000, z}};
      TriangleMesh::TriangleInfo a, b;
      // Corners 0, 1, 2 and 0, 2, 3 share the diagonal 0-2 and together fill the horizontal square
      // of 2000 by 2000 at height z.
      a.vertex1 = 0, a.vertex2 = 1, a.vertex3 = 2;
      b.vertex1 = 0, b.vertex2 = 2, b.vertex3 = 3;
      plate.triangles = {a, b};
      with_plate.addCollisionObjects("Plate", ITriangleMesh(&plate, false));
    }
    std::vector<ICollisionTest::BodyPartPair> bodies;
    // The entry put in beforehand shows whether collides() clears the list. At 1000 the list must
    // grow beyond one entry; at 5000 it stays at one and the loop below does not run.
    std::vector<ICollisionTest::BodyPartObjectPair> objects{{BodyPart(nullptr, false), "kept"}};
    const bool hit = with_plate.collides(bodies, objects);
    EXPECT_EQ(hit, z == 1000.0);
    EXPECT_EQ(with_plate.collides(), hit);
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(objects.front().second, "kept");  // appended to, not cleared
    EXPECT_EQ(objects.size() > 1, hit);
    for (std::size_t i = 1; i < objects.size(); ++i) {
      EXPECT_EQ(objects[i].second, "Plate");
      EXPECT_TRUE(facade_.belongsToManikin(objects[i].first));
    }
  }
}

TEST_F(AnalysisFacadesTest, SeatBeltIsFreedByDestroyOnly) {
  // The posture is set before the belt is created and does not change afterwards, so the facade
  // and the kernel calculate from the same body and can be compared exactly.
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("sitting", *man_);
  ISeatBelt belt =
      ISeatBelt::createSeatBelt(Point3d(-50, -260, 880), Point3d(-150, 230, 1500), facade_);
  ASSERT_TRUE(belt.isValid());
  std::vector<Point3d> points, contacts;
  double length = 0;
  belt.calcSeatBelt(points, length, contacts);
  std::vector<Point3d> kernel_points, kernel_contacts;
  double kernel_length = 0;
  belt.getObject()->calcSeatBelt(kernel_points, kernel_length, kernel_contacts);
  EXPECT_EQ(points, kernel_points);
  EXPECT_EQ(length, kernel_length);
  EXPECT_EQ(contacts, kernel_contacts);
  // destroy() must also empty the handle: the second call then has nothing to free, and a
  // calculation reports 90029.
  belt.destroy();
  EXPECT_FALSE(belt.isValid());
  belt.destroy();  // nothing
  EXPECT_EQ(ErrorOf([&] { belt.calcSeatBelt(points, length, contacts); }), 90029);
  // Two identical points cannot span a belt. Any error will do here; the number is not fixed by
  // the test.
  EXPECT_NE(
      ErrorOf([&] { ISeatBelt::createSeatBelt(Point3d(0, 0, 900), Point3d(0, 0, 900), facade_); }),
      0);
}

}  // namespace KORVEL_UNITY_ID
