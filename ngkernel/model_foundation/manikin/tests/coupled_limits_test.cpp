// The body's coupled limits: the file reader, and on the standard bodies
// with the shipped limits the published ranges they keep when one joint is
// moved by hand (the neck's joints together, AAOS 1965; the hamstrings
// across hip and knee, Gajdosik et al. 1993), measured from the joint
// centres against the same body upright.
#include "ngkernel/model_foundation/manikin/coupled_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/inverse_kinematics.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::CoupledLimits;
using NSModelFoundation::DegreeOfFreedom;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::string WriteLimits(const std::string& name, const std::string& body) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvel_coupled_" + name);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Test_coupledlimits.def").string();
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode>"
                         "<VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
                      << body << "</KORVELModelNode>\n";
  return path;
}

TEST(CoupledLimitsFile, AValidFileIsReadAndAnUnusableOneRefused) {
  const korvel_test::StandardBodyInstallation installation;
  const auto limits = CoupledLimits::read(WriteLimits(
      "valid",
      "<BCoupledLimits><MLimit Name=\"a\" Source=\"s\" MaximumDegrees=\"90\">"
      "<MTerm DOFName=\"X-z\" Coefficient=\"1\"/><MTerm DOFName=\"Y-y\" Coefficient=\"-0.5\"/>"
      "</MLimit></BCoupledLimits>"));
  ASSERT_TRUE(limits.has_value());
  ASSERT_EQ(limits->size(), 1u);
  EXPECT_EQ((*limits)[0].terms.size(), 2u);
  EXPECT_NEAR((*limits)[0].upper, 90 * kDeg, 1e-12);
  EXPECT_TRUE(std::isinf((*limits)[0].lower) && (*limits)[0].lower < 0);
  EXPECT_FALSE(CoupledLimits::read("/nonexistent/Test_coupledlimits.def").has_value());
  const auto deviation = CoupledLimits::read(WriteLimits(
      "deviation",
      "<BCoupledLimits><MLimit Name=\"d\" MinimumDegrees=\"-20\" MaximumDegrees=\"30\">"
      "<MDeviation From=\"A\" To=\"B\" AgainstFrom=\"C\" AgainstTo=\"D\" SideFrom=\"E\" "
      "SideTo=\"F\" Towards=\"Normal\"/></MLimit></BCoupledLimits>"));
  ASSERT_TRUE(deviation.has_value() && deviation->size() == 1u);
  EXPECT_EQ((*deviation)[0].kind, NSModelFoundation::CoupledLimit::Kind::kDeviation);
  EXPECT_TRUE((*deviation)[0].towardsNormal);
  EXPECT_EQ((*deviation)[0].points, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
  const char* bad[] = {
      // no term
      "<BCoupledLimits><MLimit Name=\"a\" MaximumDegrees=\"1\"/></BCoupledLimits>",
      // lower above upper
      "<BCoupledLimits><MLimit Name=\"a\" MinimumDegrees=\"2\" MaximumDegrees=\"1\">"
      "<MTerm DOFName=\"X-z\" Coefficient=\"1\"/></MLimit></BCoupledLimits>",
      // a coefficient that is no number
      "<BCoupledLimits><MLimit Name=\"a\" MaximumDegrees=\"1\">"
      "<MTerm DOFName=\"X-z\" Coefficient=\"nan\"/></MLimit></BCoupledLimits>",
      // another element
      "<BArmCone AxisLateral=\"1\"/>",
      // a deviation towards neither the side nor the normal
      "<BCoupledLimits><MLimit Name=\"d\" MaximumDegrees=\"1\"><MDeviation From=\"A\" To=\"B\" "
      "AgainstFrom=\"C\" AgainstTo=\"D\" SideFrom=\"E\" SideTo=\"F\" Towards=\"Up\"/>"
      "</MLimit></BCoupledLimits>",
      // an elevation and a deviation in one limit
      "<BCoupledLimits><MLimit Name=\"d\" MaximumDegrees=\"1\"><MLine From=\"A\" To=\"B\" "
      "AxisFrom=\"C\" AxisTo=\"D\"/><MDeviation From=\"A\" To=\"B\" AgainstFrom=\"C\" "
      "AgainstTo=\"D\" SideFrom=\"E\" SideTo=\"F\"/></MLimit></BCoupledLimits>"};
  for (const char* body : bad) {
    try {
      CoupledLimits::read(WriteLimits("bad", body));
      ADD_FAILURE() << body;
    } catch (const NSModelFoundation::ModelBaseException& e) {
      // 51 names the file; a number that is not finite is refused by the
      // model file's reader itself (71), naming the element and attribute.
      EXPECT_TRUE(e.getErrorNum() == 51 || e.getErrorNum() == 71) << e.getErrorNum() << body;
    }
  }
}

// The angle (degrees) by which the line c->d turns forward against the line
// a->b in the sagittal plane (x forward, z up), less the same angle upright.
class Sagittal {
 public:
  explicit Sagittal(NSKorvel::KorvelManikin& man) : man_(man) {}
  double angle(const char* a, const char* b, const char* c, const char* d) const {
    const Point3d pa = p(a), pb = p(b), pc = p(c), pd = p(d);
    const double u = std::atan2(pb.x() - pa.x(), pb.z() - pa.z());
    const double v = std::atan2(pd.x() - pc.x(), pd.z() - pc.z());
    return (v - u) / kDeg;
  }

 private:
  Point3d p(const char* name) const { return man_.findRef<BodyPoint>(name).getWorldCoordinates(); }
  NSKorvel::KorvelManikin& man_;
};

class CoupledLimitsOfTheStandardBodies : public ::testing::TestWithParam<const char*> {
 protected:
  CoupledLimitsOfTheStandardBodies() : man_("M", GetParam()) { CoupledLimits::resetCache(); }
  DegreeOfFreedom dof(const std::string& name) { return *man_.find<DegreeOfFreedom>(name); }
  // Moves one degree of freedom as a manual joint move does.
  void move(const std::string& name, double degrees) {
    dof(name).setCurrentValue(degrees * kDeg);
    CoupledLimits::keepWithin(man_, {dof(name)});
  }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::KorvelManikin man_;
};

TEST_P(CoupledLimitsOfTheStandardBodies, TheNeckBendsBackNoFurtherThanItsPublishedRange) {
  const Sagittal s(man_);
  const double upright = s.angle("GBB", "GHB", "GKH", "GAUM");
  // Each joint of the neck as far back as it goes by itself.
  for (const char* joint : {"GHB-z", "GHH-z", "GKH-z"}) move(joint, -90);
  const double back = upright - s.angle("GBB", "GHB", "GKH", "GAUM");
  // AAOS 1965: the cervical spine extends 45 degrees.
  EXPECT_LE(back, 45.0 + 0.5);
  EXPECT_GE(back, 45.0 - 0.5) << "the neck still reaches its range";
  // And forward: 45 degrees of flexion.
  for (const char* joint : {"GHB-z", "GHH-z", "GKH-z"}) move(joint, 0);
  for (const char* joint : {"GHB-z", "GHH-z", "GKH-z"}) move(joint, 90);
  EXPECT_LE(s.angle("GBB", "GHB", "GKH", "GAUM") - upright, 45.0 + 0.5);
}

TEST_P(CoupledLimitsOfTheStandardBodies, AStraightKneeStopsTheHipsFlexionAsTheHamstringsDo) {
  const Sagittal s(man_);
  const double upright = s.angle("GHZ", "GLK", "GKNR", "GHUR");
  // The knee straight: the hip flexes no further than the straight-leg
  // raise (61 degrees, Gajdosik et al. 1993) however far it is moved.
  move("GKNR-y", 0);
  move("GHUR-z", 120);
  const double flexion = s.angle("GHZ", "GLK", "GKNR", "GHUR") - upright;
  EXPECT_NEAR(std::fabs(flexion), 61.0, 0.5);
  // The knee bent 31 degrees frees the hip to 90 (the passive knee
  // extension test at 90 degrees of hip flexion).
  move("GKNR-y", 31);
  move("GHUR-z", 120);
  EXPECT_NEAR(std::fabs(s.angle("GHZ", "GLK", "GKNR", "GHUR") - upright), 90.0, 0.5);
  // Straightening the knee again is stopped where the hamstrings hold it.
  move("GKNR-y", 0);
  EXPECT_NEAR(dof("GKNR-y").getCurrentValue() / kDeg, 31.0, 0.5);
}

// The clavicle's elevation against the thorax (the line from the
// sternoclavicular joint to the shoulder joint above the plane square to
// T12/L1 -> C7/T1), less the same upright, in degrees.
double ClavicleElevation(NSKorvel::KorvelManikin& man, const char* side) {
  const auto p = [&man](const std::string& n) {
    return man.findRef<BodyPoint>(n).getWorldCoordinates();
  };
  Vector3d line = p(std::string("GS") + side) - p(std::string("GSB") + side);
  Vector3d axis = p("GHB") - p("GBL");
  return std::asin((line * axis) / (line.length() * axis.length())) / kDeg;
}

// The thoracic spine turned and bent back under the clavicle, as a reach
// out of range leaves it, with the girdle dropped by hand as far as its
// joint goes: the clavicle drops no further against the thorax than the
// published 10 degrees (Neumann 2010), and rises no further than 45.
TEST_P(CoupledLimitsOfTheStandardBodies, TheClavicleKeepsItsRangeAgainstTheThorax) {
  const double upright = ClavicleElevation(man_, "L");
  move("GBB-x", 32);
  move("GBB-z", -25);
  move("GSBL-y", 10);
  EXPECT_GE(ClavicleElevation(man_, "L") - upright, -10.0 - 0.5);
  move("GSBL-y", -45);
  EXPECT_LE(ClavicleElevation(man_, "L") - upright, 45.0 + 0.5);
}

// The wrist's deviation as measured on a body: the forearm (elbow GEL to
// wrist GHA) seen in the hand's frame, whose axis runs along the third
// metacarpal (the wrist to the middle finger's knuckle GM1) and whose side
// along the knuckles from the little finger (GK1) to the index finger
// (GZ1): ulnar deviation +, degrees.
double WristDeviation(NSKorvel::KorvelManikin& man, const std::string& side) {
  const auto p = [&man, &side](const char* n) {
    return man.findRef<BodyPoint>(n + side).getWorldCoordinates();
  };
  Vector3d f = p("GHA") - p("GEL"), h = p("GM1") - p("GHA"), l = p("GZ1") - p("GK1");
  f = f * (1.0 / f.length());
  h = h * (1.0 / h.length());
  l = l - h * (l * h);
  l = l * (1.0 / l.length());
  return std::atan2(f * l, f * h) / kDeg;
}

// The wrist flexed and turned by hand to its joint's ulnar and radial
// limits: the hand's axis leaves the forearm's line by no more than the
// published 30 degrees of ulnar and 20 of radial deviation (AAOS, in Norkin
// & White's table), measured from the joint centres against the same body
// upright.  The joint's own angles alone let the angle reach 35 to 46
// degrees at 34 degrees of flexion.
TEST_P(CoupledLimitsOfTheStandardBodies, TheWristDeviatesNoFurtherThanItsPublishedRange) {
  for (const char* side : {"R", "L"}) {
    SCOPED_TRACE(side);
    const std::string s(side);
    const double upright = WristDeviation(man_, s);
    // Flexion is + on the right, - on the left.
    move("GHA" + s + "-y", (s == "R" ? 1 : -1) * 34.0);
    move("GHA" + s + "-z", 30.0);
    const double ulnar = WristDeviation(man_, s) - upright;
    EXPECT_LE(ulnar, 30.0 + 0.5);
    EXPECT_GE(ulnar, 30.0 - 0.5) << "the wrist still reaches its range";
    move("GHA" + s + "-z", -20.0);
    const double radial = WristDeviation(man_, s) - upright;
    EXPECT_GE(radial, -20.0 - 0.5);
    EXPECT_LE(radial, -20.0 + 0.5) << "the wrist still reaches its range";
  }
}

// The derivatives that the solvers take of a wrist's deviation agree with
// the deviation's own change (central differences), in a posture with the
// elbow, forearm and wrist all turned.
TEST_P(CoupledLimitsOfTheStandardBodies, AWristDeviationsDerivativesMatchItsChange) {
  const char* turned[][2] = {
      {"GELL-x", "40"}, {"GELL-y", "60"}, {"GHAL-y", "-30"}, {"GHAL-z", "12"}};
  for (const auto& [name, degrees] : turned) dof(name).setCurrentValue(std::stod(degrees) * kDeg);
  const std::vector<NSModelFoundation::BoundCoupledLimit> limits = CoupledLimits::bind(man_);
  const auto found = std::find_if(limits.begin(), limits.end(), [](const auto& b) {
    return b.limit->kind == NSModelFoundation::CoupledLimit::Kind::kDeviation &&
           b.limit->name.rfind("left", 0) == 0;
  });
  ASSERT_NE(found, limits.end());
  std::vector<std::pair<DegreeOfFreedom, double>> gradient;
  found->gradient(gradient);
  ASSERT_FALSE(gradient.empty());
  int turning = 0;
  for (const auto& [d, derivative] : gradient) {
    const double v = d.getCurrentValue(), h = 1e-6;
    d.setCurrentValue(v + h);
    const double up = found->value();
    d.setCurrentValue(v - h);
    const double down = found->value();
    d.setCurrentValue(v);
    EXPECT_NEAR(derivative, (up - down) / (2 * h), 1e-5) << d.getName();
    if (std::fabs(derivative) > 0.1) ++turning;
  }
  EXPECT_GE(turning, 2) << "the wrist's own joints turn it";
}

// The inverse kinematics drags the eyes to where they stand with each of
// the neck's joints at its own limit of extension, all but the neck's
// joints held: the neck stops at its published 45 degrees of extension
// (AAOS 1965).
TEST_P(CoupledLimitsOfTheStandardBodies, TheInverseKinematicsKeepsTheNecksRange) {
  using namespace NSCommonCode::NSPosturePrediction;
  const Sagittal s(man_);
  const double upright = s.angle("GBB", "GHB", "GKH", "GAUM");
  const char* neck[] = {"GHB-z", "GHH-z", "GKH-z"};
  for (const char* joint : neck) dof(joint).setCurrentValue(-90 * kDeg);
  const Point3d target = man_.findRef<BodyPoint>("GAUM").getWorldCoordinates();
  for (const char* joint : neck) dof(joint).setCurrentValue(0.0);
  RestrSet task;
  task.setManikin(&man_);
  std::vector<std::string> held;
  for (auto it = man_.begin<DegreeOfFreedom>(); it != man_.end<DegreeOfFreedom>(); ++it) {
    const std::string& name = it->getName();
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    if (name.rfind("GHB-", 0) == 0 || name.rfind("GHH-", 0) == 0 || name.rfind("GKH-", 0) == 0)
      continue;
    held.push_back(name);
  }
  for (const std::string& name : held)
    task.addRestriction(new StiffDOFRestriction(name, dof(name).getCurrentValue()));
  task.addRestriction(new FixedPointRestriction("GAUM", target));
  InverseKinematics ik(task, {}, {}, nullptr, false, true);
  const int result = ik.computeCompletePosture();
  const double back = upright - s.angle("GBB", "GHB", "GKH", "GAUM");
  EXPECT_LE(back, 45.0 + 0.5);
  EXPECT_GE(back, 40.0) << "the neck bends back towards the target: "
                        << dof("GHB-z").getCurrentValue() / kDeg << " "
                        << dof("GHH-z").getCurrentValue() / kDeg << " "
                        << dof("GKH-z").getCurrentValue() / kDeg << " result " << result;
}

// The hand on a point and turned to a direction that the left arm reaches
// only with the wrist at its ulnar limit (the posture they are taken from:
// elbow flexed and pronated, wrist flexed and deviated as far as it goes),
// every other joint held, the arm starting straight: the inverse
// kinematics fulfils the task within its budget, the hand on its point
// (measured from the joint centres) and the wrist within its published 30
// degrees of ulnar deviation.
TEST_P(CoupledLimitsOfTheStandardBodies, TheInverseKinematicsReachesATargetOnTheWristsLimit) {
  using namespace NSCommonCode::NSPosturePrediction;
  const double upright = WristDeviation(man_, "L");
  const char* arm[][2] = {{"GSL-x", "20"}, {"GSL-z", "30"}, {"GELL-x", "40"},
                          {"GELL-y", "60"}, {"GHAL-y", "-34"}, {"GHAL-z", "45"}};
  for (const auto& [name, degrees] : arm) move(name, std::stod(degrees));
  ASSERT_NEAR(WristDeviation(man_, "L") - upright, 30.0, 0.5) << "the target needs the limit";
  const BodyPoint& hand = man_.findRef<BodyPoint>("GM1L");
  const Point3d target = hand.getWorldCoordinates();
  const std::string part = hand.getParent().getName();
  // The hand's z axis, read through restrictions along the world's axes.
  Vector3d axis;
  {
    RestrSet probe;
    probe.setManikin(&man_);
    std::vector<DirectionRestriction*> along;
    for (const Vector3d& e : {Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1)}) {
      along.push_back(new DirectionRestriction(part, DirectionRestriction::ZAxis, e,
                                               DirectionRestriction::Parallel));
      probe.addRestriction(along.back());
    }
    axis = Vector3d(1.0 - along[0]->getValues()[0], 1.0 - along[1]->getValues()[0],
                    1.0 - along[2]->getValues()[0]);
  }
  for (const auto& [name, degrees] : arm) dof(name).setCurrentValue(0.0);
  RestrSet task;
  task.setManikin(&man_);
  for (auto it = man_.begin<DegreeOfFreedom>(); it != man_.end<DegreeOfFreedom>(); ++it) {
    const std::string& name = it->getName();
    if (name.rfind("GSL-", 0) == 0 || name.rfind("GELL-", 0) == 0 || name.rfind("GHAL-", 0) == 0)
      continue;
    task.addRestriction(new StiffDOFRestriction(name, it->getCurrentValue()));
  }
  // As the drag of a grip sets them: 0.1 mm and 1 degree.
  auto* fixed = new FixedPointRestriction("GM1L", target);
  fixed->setTolerance(0.1);
  fixed->setScale(0.1);
  task.addRestriction(fixed);
  auto* direction =
      new DirectionRestriction(part, DirectionRestriction::ZAxis, axis, DirectionRestriction::Parallel);
  const double one_degree = 1.0 - std::cos(kDeg);
  direction->setTolerance(one_degree);
  direction->setScale(one_degree);
  task.addRestriction(direction);
  InverseKinematics ik(task, {}, {}, nullptr, false, true);
  EXPECT_EQ(ik.computeCompletePosture(), InverseKinematics::Fulfilled)
      << ik.getUser().getEvaluationCount() << " evaluations";
  EXPECT_LT((hand.getWorldCoordinates() - target).length(), 0.2);
  EXPECT_LE(WristDeviation(man_, "L") - upright, 30.0 + 0.5);
}

INSTANTIATE_TEST_SUITE_P(Bodies, CoupledLimitsOfTheStandardBodies,
                         ::testing::Values("Man", "Woman"));

}  // namespace KORVEL_UNITY_ID
