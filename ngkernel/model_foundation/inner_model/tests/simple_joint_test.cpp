// Rotation convention, frames and axes of the two joint classes.
#include <cmath>

#include <gtest/gtest.h>

#include "base/matrix.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/finite_diff.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using testing_support::Posture;

// Compares element by element, so the tolerance bounds each entry. A failure prints row and column
// as two digits run together: "02" is row 0, column 2.
void ExpectNear(const Matrix3d& a, const Matrix3d& b, double tol = 1e-12) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.getElem(r, c), b.getElem(r, c), tol) << r << c;
  }
}
// Here the tolerance bounds the length of the difference, not each component.
void ExpectNear(const Vector3d& a, const Vector3d& b, double tol = 1e-12) {
  EXPECT_NEAR((a - b).length(), 0.0, tol) << a << " vs " << b;
}

// A start part with identity axes at the origin to hang joints on.
struct Base {
  // All three translations start at 0, so a joint's local and world positions agree until a test
  // moves the part.
  Base()
      : ste("STE", {Posture("tx", -9, 9, 0), Posture("ty", -9, 9, 0), Posture("tz", -9, 9, 0)}) {}
  StartBodyPart ste;
};

TEST(SimpleJointTest, RotationOrderOfBothClasses) {
  const double x = 0.3, y = -0.7, z = 1.1;
  Base base;
  // The three trailing integers give, for the x, y and z axis in turn, the index of the degree of
  // freedom that turns about it; -1 leaves that axis out.
  SimpleJoint* simple = new SimpleJoint(
      base.ste, "S", {Posture("x", -2, 2, x), Posture("y", -2, 2, y), Posture("z", -2, 2, z)}, 0, 1,
      2);
  SimpleReverseJoint* reverse = new SimpleReverseJoint(
      base.ste, "R", {Posture("x", -2, 2, x), Posture("y", -2, 2, y), Posture("z", -2, 2, z)}, 0, 1,
      2);
  ExpectNear(simple->getRotation(), Matrix3d::rotZ(z) * Matrix3d::rotY(y) * Matrix3d::rotX(x));
  ExpectNear(simple->getRotation(), Matrix3d::rotZYX(z, y, x));
  ExpectNear(reverse->getRotation(), Matrix3d::rotXYZ(x, y, z));
  // With x = y = 0 both are Rz(z).
  for (Joint* j : {static_cast<Joint*>(simple), static_cast<Joint*>(reverse)}) {
    j->setCurrentValue(0, 0);
    j->setCurrentValue(1, 0);
    ExpectNear(j->getRotation(), Matrix3d::rotZ(z));
  }
}

TEST(SimpleJointTest, SingleAxisJointWithFramesIsTheSameForBothClasses) {
  Base base;
  const double y = 0.8;
  // With one axis there is no order to reverse, so both classes must agree. The first two
  // direction strings set the entry frame, the last two the exit frame.
  SimpleJoint* simple =
      new SimpleJoint(base.ste, "S", {Posture("y", -2, 2, y)}, -1, 0, -1, "+y", "+z", "-x", "+z");
  SimpleReverseJoint* reverse = new SimpleReverseJoint(base.ste, "R", {Posture("y", -2, 2, y)}, -1,
                                                       0, -1, "+y", "+z", "-x", "+z");
  // The constructor takes columns, while the direction strings name rows. The third row is the
  // cross product of the two named ones: +y x +z = +x here, and -x x +z = +y for the exit frame.
  const Matrix3d in(Vector3d(0, 0, 1), Vector3d(1, 0, 0), Vector3d(0, 1, 0));  // rows +y, +z, +x
  const Matrix3d out(Vector3d(-1, 0, 0), Vector3d(0, 0, 1), Vector3d(0, 1, 0));
  ExpectNear(simple->getEntryPermutation(), in);
  EXPECT_EQ(simple->getEntryPermutation().getRow(0), Vector3d(0, 1, 0));
  EXPECT_EQ(simple->getEntryPermutation().getRow(2), Vector3d(1, 0, 0));
  ExpectNear(simple->getExitPermutation(), out);
  ExpectNear(simple->getRotation(), in * Matrix3d::rotY(y) * out);
  ExpectNear(reverse->getRotation(), simple->getRotation());
}

TEST(SimpleJointTest, RotationDerivativesAreElementwiseDerivatives) {
  Base base;
  for (bool reversed : {false, true}) {
    std::vector<DOFDefinition> dofs = {Posture("x", -2, 2, 0.4), Posture("y", -2, 2, -0.2),
                                       Posture("z", -2, 2, 0.9)};
    // The mapping 2, 0, 1 is deliberately not the identity: the x axis turns by the third value
    // (0.9), y by the first (0.4) and z by the second (-0.2). Mixing up axis and index would show
    // in the derivatives.
    SimpleJoint* j =
        reversed ? new SimpleReverseJoint(base.ste, "R", dofs, 2, 0, 1, "+z", "-y", "-y", "+x")
                 : new SimpleJoint(base.ste, "S", dofs, 2, 0, 1, "+z", "-y", "-y", "+x");
    for (int i = 0; i < 3; ++i) {
      // Taken before the differences below move the joint, so it belongs to the posture they are
      // centred on.
      const Matrix4d d = j->getRotationDerivative(j->getDOF(i));
      std::vector<double> analytic;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) analytic.push_back(d.getElem(r, c));
      }
      // Evaluating this changes the joint. Nothing sets the value back explicitly, but each pass
      // takes its derivative and its centre value anew from the current posture.
      auto rotation = [j, i](double v) {
        j->setCurrentValue(i, v);
        std::vector<double> flat;
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) flat.push_back(j->getRotation().getElem(r, c));
        }
        return flat;
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(analytic, rotation, j->getCurrentValue(i),
                                                        j->getName()));
      // The fourth row and column stay zero.
      for (int k = 0; k < 4; ++k) {
        // This includes the corner (3, 3), which is 1 in a homogeneous transform but vanishes in
        // its derivative.
        EXPECT_EQ(d.getElem(3, k), 0.0);
        EXPECT_EQ(d.getElem(k, 3), 0.0);
      }
    }
  }
}

TEST(SimpleJointTest, TransformationAxesInTheirChainOrder) {
  Base base;
  // Shifts the start part by 3 along x, so the local point (1, 2, 3) set below lies at (4, 2, 3)
  // in the world.
  base.ste.setCurrentValue(0, 3);
  const double x = 0.5, y = -0.3, z = 0.9;
  std::vector<DOFDefinition> dofs = {Posture("x", -2, 2, x), Posture("y", -2, 2, y),
                                     Posture("z", -2, 2, z)};
  SimpleJoint* simple = new SimpleJoint(base.ste, "S", dofs, 0, 1, 2, "+y", "+z", "+x", "+y");
  SimpleReverseJoint* reverse =
      new SimpleReverseJoint(base.ste, "R", dofs, 0, 1, 2, "+y", "+z", "+x", "+y");
  simple->setLocalCoordinates(Point3d(1, 2, 3));
  Matrix3d in(Vector3d(0, 0, 1), Vector3d(1, 0, 0), Vector3d(0, 1, 0));

  // The rotation frame: the holder's axes times In, at the joint position.
  const CoordSys frame = simple->getRotationCoordSys();
  EXPECT_EQ(frame.getOrigin(), Point3d(4, 2, 3));
  // The start part's axes are the identity, which leaves the entry frame alone: the x axis is its
  // first column, (0, 0, 1). The joint's own angles do not enter.
  ExpectNear(frame.getXAxis(), in.getCol(0));

  // Simple joint: z first (independent of x and y), then y after Rz, then x
  // after Rz·Ry.
  ExpectNear(simple->getTransformationAxis(2), in.getCol(2));
  // An axis is carried along only by the factors to its left in the rotation product; the exit
  // frame, being rightmost, never affects it.
  ExpectNear(simple->getTransformationAxis(1), (in * Matrix3d::rotZ(z)).getCol(1));
  ExpectNear(simple->getTransformationAxis(0),
             (in * Matrix3d::rotZ(z) * Matrix3d::rotY(y)).getCol(0));
  // Reverse joint: x first, then y after Rx, then z after Rx·Ry.
  ExpectNear(reverse->getTransformationAxis(0), in.getCol(0));
  ExpectNear(reverse->getTransformationAxis(1), (in * Matrix3d::rotX(x)).getCol(1));
  ExpectNear(reverse->getTransformationAxis(2),
             (in * Matrix3d::rotX(x) * Matrix3d::rotY(y)).getCol(2));
  // The z axis of the simple joint does not depend on x and y.
  simple->setCurrentValue(0, -1.0);
  simple->setCurrentValue(1, 1.0);
  ExpectNear(simple->getTransformationAxis(2), in.getCol(2));
}

TEST(SimpleJointTest, AxesTheJointDoesNotHaveRaiseError8) {
  Base base;
  SimpleJoint* simple =
      new SimpleJoint(base.ste, "S", {Posture("a", -1, 1, 0), Posture("b", -1, 1, 0)}, 0, -1, 1);
  SimpleReverseJoint* reverse = new SimpleReverseJoint(
      base.ste, "R", {Posture("a", -1, 1, 0), Posture("b", -1, 1, 0)}, 0, -1, 1);
  for (SimpleJoint* j : {simple, static_cast<SimpleJoint*>(reverse)}) {
    // Index 2 is refused although the joint turns about z, so the index counts degrees of freedom
    // (a is 0, b is 1), not axes. Index -1 equals the marker for the absent y axis and must not be
    // matched to it.
    for (int index : {-1, 2, 7}) {
      try {
        j->getTransformationAxis(index);
        ADD_FAILURE() << j->getName() << " " << index;
      } catch (const InnerModelException& e) {
        EXPECT_EQ(e.getErrorcode(), InnerModelException::INVALID_AXIS);
        EXPECT_EQ(e.getErrorNum(), 10008);
        // The exception reports the name of the concrete class, even when called through the base
        // pointer.
        EXPECT_EQ(e.getFile(), j == simple ? "SimpleJoint" : "SimpleReverseJoint");
      }
    }
  }
}

TEST(SimpleJointTest, RotationIsComputedOnceAfterEachChange) {
  Base base;
  SimpleJoint* j = new SimpleJoint(base.ste, "S", {Posture("z", -1, 1, 0.5)}, -1, -1, 0);
  // Held across the value change to compare addresses later. A caller needing the old rotation
  // must copy the matrix, since the joint reuses this object.
  const Matrix3d& cached = j->getRotation();
  ExpectNear(cached, Matrix3d::rotZ(0.5));
  j->setCurrentValue(0, -0.25);
  ExpectNear(j->getRotation(), Matrix3d::rotZ(-0.25));
  // The reference stays the joint's cache.
  EXPECT_EQ(&j->getRotation(), &cached);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
