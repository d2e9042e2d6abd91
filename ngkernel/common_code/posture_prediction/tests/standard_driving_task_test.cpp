// The standard driving task on the installation's standard bodies: the
// 5th, 50th and 95th stature percentile of Man and of Woman (typology rows
// of body-height classes 1, 3 and 5 with the middle waist and sitting-height
// classes) in one car package, model "auto".  Each prediction must meet the
// whole task; the test prints one markdown row per body with the seat-track
// position, degrees of freedom and angles measured from joint centres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSCommonCode::NSPosturePrediction;
using NSCommonCode::PostureModel;
using NSKorvel::KorvelManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;

constexpr double kDeg = M_PI / 180.0;
constexpr double kTolerance = 0.5;  // mm

// The car package, world millimetres (x forward, y to the left, z up), its
// origin the accelerator heel point (AHP) on the floor; names of the SAE
// J1100 dimensions where one applies.  Where the figures come from:
// - H30 300 mm: the middle one of the three imposed seat heights (250, 300
//   and 350 mm) of Peng, Wang & Denninger 2018, "Effects of anthropometric
//   variables and seat height on automobile drivers' preferred posture with
//   the presence of the clutch", Human Factors 60(2) (abstract).
// - W9 380 mm: "most vehicles averaging around 38 cm", a public
//   question-and-answer page (us.ok.com/ask/what-is-the-diameter-of-a-
//   steering-wheel-in-centimeters); not an SAE figure.
// - Torso 25 degrees rearward of vertical: the seat-back setting of the
//   European type-approval texts for the test dummy "in the absence of any
//   particular recommendation by the manufacturer".
// - L6, H17, the pedal plane's angle, the seat's lateral offset and the
//   track's front end: no published mid-size values could be reached; they
//   are this task's own choices, not published figures.
// A18 (the wheel's tilt about the lateral axis) does not enter: the 9 and 3
// o'clock points lie on the rim's horizontal diameter, which that tilt
// leaves in place.
struct Package {
  // H30: the hip point's height above the heel point.
  static constexpr double kH30 = 300.0;
  // W9: steering-wheel diameter.
  static constexpr double kW9 = 380.0;
  // The accelerator pedal's plane: through the heel point, rising forward
  // at this angle to the floor.
  static constexpr double kPedalDeg = 45.0;
  // L6: the ball of foot (on the pedal plane 200 mm from the heel point) to
  // the wheel centre, horizontally rearward.
  static constexpr double kL6 = 550.0;
  // H17: the wheel centre's height above the heel point.
  static constexpr double kH17 = 650.0;
  // The seat back: the torso line (pelvis to thorax) this far rearward of
  // vertical.
  static constexpr double kTorsoDeg = 25.0;
  // The seat's centre plane: this far to the left of the heel point.
  static constexpr double kSeatY = 100.0;
  // The front end of the seat track, relative to the heel point (negative:
  // behind it); the track runs rearward without end.
  static constexpr double kTrackFront = -400.0;

  static Point3d WheelCentre() {
    const double bof = 200.0 * std::cos(kPedalDeg * kDeg);
    return Point3d(bof - kL6, kSeatY, kH17);
  }
};

struct Body {
  const char* label;
  const char* gender;
  const char* table;
  const char* code;
};

class StandardDrivingTask : public ::testing::Test {
 protected:
  StandardDrivingTask() : installation_(true) {
    NSModelFoundation::NumericalParamFile::resetCache();
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    GeometryArchive::getInstance().clear();
  }
  ~StandardDrivingTask() override {
    GeometryArchive::getInstance().clear();
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  korvel_test::StandardBodyInstallation installation_;
};

struct Driver {
  std::unique_ptr<KorvelManikin> man;
  std::unique_ptr<RestrSet> task;

  DegreeOfFreedom dof(const std::string& name) const {
    return man->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  Point3d at(const std::string& point) const {
    return man->findRef<BodyPoint>(point).getWorldCoordinates();
  }
};

void Attribute(KorvelManikin& man, const char* key, const std::string& value) {
  man.getAttrList().addAttribute(new NSModelFoundation::StringAttr(key, value), true);
}

// The package's target geometry in the archive.
void ArchivePackage() {
  auto& archive = GeometryArchive::getInstance();
  archive.addGeometryObject(new Plane("floor", Vector3d(0, 0, 1), 0.0));
  const double a = Package::kPedalDeg * kDeg;
  archive.addGeometryObject(new Plane("pedal", Vector3d(-std::sin(a), 0, std::cos(a)), 0.0));
  archive.addGeometryObject(new BoundedLine(
      "track", Vector3d(-1, 0, 0), Point3d(Package::kTrackFront, Package::kSeatY, Package::kH30)));
}

Driver MakeDriver(const Body& body) {
  Driver d;
  d.man = std::make_unique<KorvelManikin>("D", body.gender);
  d.man->getBMAdmin().adjustManikin(korvel_test::TypologyRow(body.table, body.code));
  PostureModel& model = *PostureModel::find("auto");
  model.setNeutralPosture(*d.man);
  auto& postures = PostureModel::getPreAdjustmentPostureList();
  if (!postures.contains("Fahren")) {
    // The start of the prediction: the model's neutral posture (hips,
    // knees, ankles and elbows at the preferred driving angles) with the
    // pelvis tilted 20 degrees rearward and the upper arms raised 45
    // degrees forward: the plane of elevation turned forward (z 90), the
    // arm raised in it (y 45) and turned back about itself (x 90) so that
    // the forearm stays in the side plane.
    d.dof("GHZ-z").setCurrentValue(-20 * kDeg);
    for (const char* side : {"R", "L"}) {
      d.dof(std::string("GS") + side + "-z").setCurrentValue(90 * kDeg);
      d.dof(std::string("GS") + side + "-y").setCurrentValue(45 * kDeg);
      d.dof(std::string("GS") + side + "-x").setCurrentValue(90 * kDeg);
    }
    postures.add("Fahren", new NSModelFoundation::Posture(*d.man, false));
    model.setNeutralPosture(*d.man);
  }
  Attribute(*d.man, NSModelFoundation::kAttrPostureModel, "auto");
  Attribute(*d.man, NSModelFoundation::kAttrPreadjustmentPosture, "Fahren");
  Attribute(*d.man, NSModelFoundation::kAttrPreadjustmentPoint, "FUR_3_6");
  d.task = std::make_unique<RestrSet>();
  d.task->setManikin(d.man.get());
  const Point3d wheel = Package::WheelCentre();
  const double r = Package::kW9 / 2;
  d.task->addRestriction(new FixedPointRestriction("FUR_3_6", Point3d(0, 0, 0)));
  d.task->addRestriction(new TargetRestriction("FBR_0_9", "pedal", false));
  d.task->addRestriction(new TargetRestriction("FUL_3_6", "floor", false));
  d.task->addRestriction(new TargetRestriction("FBL_0_9", "floor", false));
  d.task->addRestriction(new TargetRestriction(NSModelFoundation::kHPointName, "track", false));
  d.task->addRestriction(new FixedPointRestriction("RG1R_0_6", wheel + Vector3d(0, -r, 0)));
  d.task->addRestriction(new FixedPointRestriction("RG1L_0_6", wheel + Vector3d(0, r, 0)));
  for (Restriction& restriction : *d.task) restriction.setTolerance(kTolerance);
  // The seat holds the pelvis level and facing forward, and its back holds
  // the spine in its neutral curve at the seat-back angle.
  d.task->addRestriction(new StiffDOFRestriction("GHZ-x", 0.0));
  d.task->addRestriction(new StiffDOFRestriction("GHZ-y", 0.0));
  for (const char* joint : {"GLK", "GLL", "GBL", "GBB"}) {
    for (const char* axis : {"-x", "-y", "-z"}) {
      d.task->addRestriction(new StiffDOFRestriction(std::string(joint) + axis, 0.0));
    }
  }
  d.task->addRestriction(new TorsoAngleRestriction(-Package::kTorsoDeg * kDeg));
  return d;
}

// The angle at `at` between the lines to `a` and to `b`, in degrees; in
// the side view (x, z) when `sagittal`.
double Angle(const Driver& d, const char* at, const char* a, const char* b, bool sagittal) {
  Vector3d u = d.at(a) - d.at(at), w = d.at(b) - d.at(at);
  if (sagittal) {
    u = Vector3d(u.x(), 0, u.z());
    w = Vector3d(w.x(), 0, w.z());
  }
  return u.angle(w) / kDeg;
}

// The side-view angle of the line from `from` to `to` against the upward
// vertical, in degrees; positive when `to` lies behind `from`.
double FromVertical(const Point3d& from, const Point3d& to) {
  const Vector3d v = to - from;
  return std::atan2(-v.x(), v.z()) / kDeg;
}

double Value(const Driver& d, const char* dof) { return d.dof(dof).getCurrentValue() / kDeg; }

// The arms as a side view and a front view show them, right side.
struct ArmView {
  double elbowOut;       // mm, the elbow centre outside the shoulder joint centre
  double upperArm;       // mm, shoulder to elbow centre
  double elbowSide;      // degrees, the elbow angle in the side view
  double upperArmTrunk;  // degrees, upper arm against the trunk line in the side view
};

ArmView ViewArm(const Driver& d) {
  ArmView v{};
  v.elbowOut = d.at("GSR").y() - d.at("GELR").y();
  v.upperArm = (d.at("GELR") - d.at("GSR")).length();
  v.elbowSide = Angle(d, "GELR", "GSR", "GHAR", true);
  const Point3d mid = d.at("GHUR") + (d.at("GHUL") - d.at("GHUR")) * 0.5;
  Vector3d arm = d.at("GELR") - d.at("GSR"), trunk = mid - d.at("GHB");
  arm = Vector3d(arm.x(), 0, arm.z());
  trunk = Vector3d(trunk.x(), 0, trunk.z());
  v.upperArmTrunk = arm.angle(trunk) / kDeg;
  return v;
}

const Body kBodies[] = {
    {"Man 5th", "Man", "Man18-70.typology", "122"},
    {"Man 50th", "Man", "Man18-70.typology", "322"},
    {"Man 95th", "Man", "Man18-70.typology", "522"},
    {"Woman 5th", "Woman", "Woman18-70.typology", "122"},
    {"Woman 50th", "Woman", "Woman18-70.typology", "322"},
    {"Woman 95th", "Woman", "Woman18-70.typology", "522"},
};

// Each body meets the whole task (result 0, every restriction within its
// tolerance, every degree of freedom within its limits), and a taller body
// of a gender sits further back on the track.  The 50th percentile Man and
// Woman hold the wheel with their arms in front of the trunk: the side-view
// elbow and upper arm-trunk angles within the ranges of the preferred
// postures after real drives of Wolf et al. 2022 (from
// sagittal photographs of 127 drivers: elbow 77-155, upper arm-trunk 5-45
// degrees), and the elbow no further outside the shoulder than a 20 degree
// abduction of the upper arm puts it (the seated limit of ISO 11064-4 as
// NUREG-0700 reproduces it).  Prints a markdown table,
// even when a body fails (the rows of the bodies before it), one row per
// body: stature, the hip point's distance behind the heel point, degrees of
// freedom (degrees; spine and neck the sums of their flexions) and angles
// from joint centres (side view for the legs; in space for the arm).
TEST_F(StandardDrivingTask, EveryBodyMeetsTheTaskInOnePackage) {
  ArchivePackage();
  std::string table =
      "| body | stature mm | seat track mm | pelvis | hip | knee | ankle | shoulder x/y/z | elbow "
      "| spine | neck | knee ∠ | trunk–thigh ∠ | shank–foot ∠ | elbow ∠ | upper arm–trunk ∠ | "
      "trunk from vertical | neck from vertical | elbow out mm | elbow ∠ side | upper arm–trunk ∠ "
      "side |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  // The table goes to the standard output in one piece (ctest --verbose and
  // the test's own log show it) and into the test's XML report, also when
  // an assertion ends the test early.
  struct Print {
    const std::string& table;
    ~Print() {
      std::fputs(table.c_str(), stdout);
      std::fflush(stdout);
      ::testing::Test::RecordProperty("table", table);
    }
  } print{table};
  std::vector<double> track;
  for (const Body& body : kBodies) {
    Driver d = MakeDriver(body);
    PosturePrediction pp(d.task.get(), PostureModel::find("auto"));
    ASSERT_EQ(pp.computeCompletePosture(), 0) << body.label;
    int k = 0;
    for (Restriction& r : *d.task) {
      double miss = 0;
      for (double v : r.getValues()) miss += v * v;
      EXPECT_LE(std::sqrt(miss), kTolerance) << body.label << " restriction " << k;
      EXPECT_TRUE(r.isFulfilled()) << body.label << " restriction " << k++;
    }
    for (auto it = d.man->begin<DegreeOfFreedom>(); it != d.man->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() != DegreeOfFreedom::kPosture) continue;
      double lo = 0, hi = 0;
      it->getLimits(lo, hi);
      EXPECT_GE(it->getCurrentValue(), lo) << body.label << " " << it->getName();
      EXPECT_LE(it->getCurrentValue(), hi) << body.label << " " << it->getName();
    }
    track.push_back(-d.at(NSModelFoundation::kHPointName).x());
    const Point3d mid = d.at("GHUR") + (d.at("GHUL") - d.at("GHUR")) * 0.5;
    const double spine =
        Value(d, "GLK-z") + Value(d, "GLL-z") + Value(d, "GBL-z") + Value(d, "GBB-z");
    const double neck = Value(d, "GHB-z") + Value(d, "GHH-z") + Value(d, "GKH-z");
    const ArmView arm = ViewArm(d);
    char row[640];
    std::snprintf(
        row, sizeof row,
        "| %s | %.0f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f/%.1f/%.1f | %.1f | %.1f | %.1f | "
        "%.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
        body.label, d.man->getBMAdmin().getBodyMeasureValue("KPH", true), track.back(),
        Value(d, "GHZ-z"), Value(d, "GHUR-z"), Value(d, "GKNR-y"), Value(d, "GSPR-z"),
        Value(d, "GSR-x"), Value(d, "GSR-y"), Value(d, "GSR-z"), Value(d, "GELR-y"), spine, neck,
        Angle(d, "GKNR", "GHUR", "GSPR", true), Angle(d, "GHUR", "GHB", "GKNR", true),
        Angle(d, "GSPR", "GKNR", "GFBR", true), Angle(d, "GELR", "GSR", "GHAR", false),
        (d.at("GELR") - d.at("GSR")).angle(mid - d.at("GHB")) / kDeg,
        FromVertical(mid, d.at("GHB")), FromVertical(d.at("GHB"), d.at("GKH")), arm.elbowOut,
        arm.elbowSide, arm.upperArmTrunk);
    table += row;
    const std::string label = body.label;
    if (label == "Man 50th" || label == "Woman 50th") {
      EXPECT_GE(arm.elbowSide, 77.0) << label;
      EXPECT_LE(arm.elbowSide, 155.0) << label;
      EXPECT_GE(arm.upperArmTrunk, 5.0) << label;
      EXPECT_LE(arm.upperArmTrunk, 45.0) << label;
      EXPECT_LE(arm.elbowOut, arm.upperArm * std::sin(20 * kDeg)) << label;
    }
  }
  ASSERT_EQ(track.size(), 6u);
  for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_LT(track[i], track[i + 1]) << kBodies[i].label;
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The preferred driving angles observed by Porter & Gyi 1998 (Int J Vehicle
// Design 19:255-266, Table 2; inner angles, degrees), which model "auto"
// takes as its optima, measured from the joint centres as its angle map
// does: knee and trunk-thigh in the side view, the elbow in space (the arm
// reaches sideways to the rim), the foot-calf angle as 90 degrees plus the
// turn of the sole (ball of the foot to toe tip) against the shank from its
// direction at the ankle's anatomical zero.
struct DrivingAngles {
  double knee, hip, elbow, ankle;
};

DrivingAngles Measure(const Driver& d) {
  DrivingAngles a{};
  a.knee = Angle(d, "GKNR", "GHUR", "GSPR", true);
  a.hip = Angle(d, "GHUR", "GHB", "GKNR", true);
  a.elbow = Angle(d, "GELR", "GSR", "GHAR", false);
  auto sole = [&] {
    Vector3d shank = d.at("GKNR") - d.at("GSPR"), foot = d.at("PFSR") - d.at("GFBR");
    shank = Vector3d(shank.x(), 0, shank.z());
    foot = Vector3d(foot.x(), 0, foot.z());
    return shank.angle(foot) / kDeg;
  };
  DegreeOfFreedom ankle = d.dof("GSPR-z");
  const double value = ankle.getCurrentValue();
  const double now = sole();
  ankle.setCurrentValue(90 * kDeg);
  const double zero = sole();
  ankle.setCurrentValue(value);
  a.ankle = 90 + now - zero;
  return a;
}

// Prints the four angles of every body against Porter & Gyi's ranges, and
// the 50th percentile Man's lie inside them.
TEST_F(StandardDrivingTask, PreferredDrivingAnglesOfPorterAndGyi) {
  ArchivePackage();
  const DrivingAngles low{99, 90, 86, 80}, high{138, 115, 164, 113};
  std::printf(
      "| body | knee ∠ (99–138) | trunk–thigh ∠ (90–115) | elbow ∠ (86–164) | foot–calf ∠ "
      "(80–113) |\n|---|---|---|---|---|\n");
  for (const Body& body : kBodies) {
    Driver d = MakeDriver(body);
    PosturePrediction pp(d.task.get(), PostureModel::find("auto"));
    ASSERT_EQ(pp.computeCompletePosture(), 0) << body.label;
    const DrivingAngles a = Measure(d);
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", body.label, a.knee, a.hip, a.elbow,
                a.ankle);
    if (std::string(body.label) != "Man 50th") continue;
    EXPECT_GE(a.knee, low.knee);
    EXPECT_LE(a.knee, high.knee);
    EXPECT_GE(a.hip, low.hip);
    EXPECT_LE(a.hip, high.hip);
    EXPECT_GE(a.elbow, low.elbow);
    EXPECT_LE(a.elbow, high.elbow);
    EXPECT_GE(a.ankle, low.ankle);
    EXPECT_LE(a.ankle, high.ankle);
  }
}

}  // namespace KORVEL_UNITY_ID
