// The standard bodies Man, Woman and Child of the repository's installation
// (runtime/), built through the kernel: their skeletons stand where the
// ANSUR II landmarks of their base bodies put them, their frames are proper
// rotations, and reading, saving and reading again keeps every body point.
#include <gtest/gtest.h>
#include "korvel_source_dir.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/percentile_range.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSKorvel::KorvelManikin;

const std::string kRuntime = std::string(KORVEL_SOURCE_DIR) + "/runtime";

// {dimension: value in mm} of a body's row in the committed source tables.
std::map<std::string, double> BaseBody(const std::string& body) {
  std::map<std::string, double> result;
  for (const auto& row : korvel_test::ReadSourceTable(body == "Child" ? "ansur2_child_body.csv"
                                                                      : "ansur2_base_bodies.csv")) {
    if (row.at("gender") == body) result[row.at("dimension")] = std::stod(row.at("value_mm"));
  }
  return result;
}

// The repository's installation as shipped.
class StandardBodies : public ::testing::TestWithParam<std::string> {
 protected:
  static Point3d World(const BasicManikin& manikin, const std::string& point) {
    return manikin.findRef<BodyPoint>(point).getWorldCoordinates();
  }

  korvel_test::StandardBodyInstallation installation_;
};

// The names the other parts of the system look up by a fixed spelling.
const char* const kPoints =
    "GHZ GHUR GLK GHUL PHPT GLL GBL GBB GHB PTN GHH GBRK GKH POBE GSBR GSBL GSR GELR GHAR GD1R "
    "GZ1R GM1R GR1R GK1R GD2R GD3R PDSR GZ2R GZ3R PZSR GM2R GM3R PMSR GR2R GR3R PRSR GK2R GK3R "
    "PKSR GSL GELL GHAL GD1L GZ1L GM1L GR1L GK1L GD2L GD3L PDSL GZ2L GZ3L PZSL GM2L GM3L PMSL "
    "GR2L GR3L PRSL GK2L GK3L PKSL PKSP GAUM GAUR GAUL PFIX GKNR GSPR GFBR PFSR GKNL GSPL GFBL "
    "PFSL";
const char* const kCompounds =
    "C_TORSO C_LLEG C_RLEG C_LHAND C_RHAND C_LTHUMB C_RTHUMB C_LINDEX C_RINDEX C_LMIDDLE "
    "C_RMIDDLE C_LRING C_RRING C_LLITTLE C_RLITTLE";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST_P(StandardBodies, BuildsWithEveryNamedPartJointAndPoint) {
  KorvelManikin manikin("M", GetParam());
  EXPECT_EQ(manikin.getGender(), GetParam());
  int parts = 0, joints = 0;
  for (auto it = manikin.getInnerModel().begin<SimpleBodyPart>();
       it != manikin.getInnerModel().end<SimpleBodyPart>(); ++it) {
    ++parts;
  }
  for (auto it = manikin.getInnerModel().begin<BodyPoint>();
       it != manikin.getInnerModel().end<BodyPoint>(); ++it) {
    if (dynamic_cast<const Joint*>(&*it)) ++joints;
  }
  EXPECT_EQ(parts, 57);
  EXPECT_EQ(joints, 56);
  for (const std::string& point : Words(kPoints)) {
    EXPECT_NE(manikin.find<BodyPoint>(point), nullptr) << point;
  }
  for (const std::string& compound : Words(kCompounds)) {
    EXPECT_NE(manikin.find<CompoundBodyPart>(compound), nullptr) << compound;
  }
  EXPECT_NE(manikin.find<DegreeOfFreedom>("LFIX"), nullptr);
  EXPECT_NE(manikin.findAttachedObject("TamberPointContainer"), nullptr);
}

// The standing body reproduces the ANSUR II landmark heights its joints are
// placed at (computed here from the base body, not from the generator).
TEST_P(StandardBodies, StandingJointHeightsAreTheLandmarkHeights) {
  KorvelManikin manikin("M", GetParam());
  std::map<std::string, double> d = BaseBody(GetParam());
  ASSERT_FALSE(d.empty());
  const double eye = d["stature"] - (d["sittingheight"] - d["eyeheightsitting"]);
  const double elbow = d["acromialheight"] - d["acromionradialelength"];
  const std::map<std::string, double> heights = {
      {"PKSP", d["stature"]},
      {"GKH", d["stature"] - d["tragiontopofhead"]},
      {"GAUM", eye},
      {"GAUR", eye},
      {"GHB", d["cervicaleheight"]},
      {"GBRK", d["suprasternaleheight"]},
      {"GBL", d["tenthribheight"]},
      {"GLK", d["iliocristaleheight"]},
      {"GHZ", d["trochanterionheight"]},
      {"GHUR", d["trochanterionheight"]},
      {"GHUL", d["trochanterionheight"]},
      {"GSR", d["acromialheight"] - 0.17 * d["biacromialbreadth"]},
      {"GELL", elbow},
      {"GHAR", elbow - d["radialestylionlength"]},
      {"GKNR", d["lateralfemoralepicondyleheight"]},
      {"GKNL", d["lateralfemoralepicondyleheight"]},
      {"GSPR", d["lateralmalleolusheight"]},
      {"GSPL", d["lateralmalleolusheight"]},
      {"PFSR", 0.0},
      {"PFSL", 0.0},
      // Tamber points: the landmarks themselves.
      {"Vertex", d["stature"]},
      {"Cervicale", d["cervicaleheight"]},
      {"Suprasternale", d["suprasternaleheight"]},
      {"Omphalion", d["waistheightomphalion"]},
      {"AcromionL", d["acromialheight"]},
      {"RadialeR", elbow},
      {"IliocristaleL", d["iliocristaleheight"]},
      {"TrochanterionR", d["trochanterionheight"]},
      {"TibialeL", d["tibialheight"]},
      {"LateralMalleolusR", d["lateralmalleolusheight"]},
      {"PternionL", 0.0},
      {"AcropodionR", 0.0}};
  for (const auto& [point, z] : heights) {
    EXPECT_NEAR(World(manikin, point).z(), z, 1.0) << point;
  }
  // Mirror image: every left point is its right partner with y negated.
  EXPECT_NEAR(World(manikin, "GHUL").y(), -World(manikin, "GHUR").y(), 1e-9);
  EXPECT_NEAR(World(manikin, "PKSL").y(), -World(manikin, "PKSR").y(), 1e-9);
  EXPECT_NEAR(World(manikin, "GAUL").y() - World(manikin, "GAUR").y(),
              d["interpupillarybreadth"] / 10.0, 1e-3);
  // The wrist lands within 15 mm of the survey's wrist height, the middle
  // fingertip a hand length below the wrist within 2 %.
  EXPECT_NEAR(World(manikin, "GHAR").z(), d["wristheight"], 15.0);
  EXPECT_NEAR(World(manikin, "GHAR").z() - World(manikin, "PMSR").z(), d["handlength"],
              0.02 * d["handlength"]);
  // The line of vision looks forward, 1000 mm long.
  const Vector3d gaze = World(manikin, "PFIX") - World(manikin, "GAUM");
  EXPECT_NEAR(gaze.x(), 1000.0, 1e-6);
  EXPECT_NEAR(gaze.y(), 0.0, 1e-9);
  EXPECT_NEAR(gaze.z(), 0.0, 1e-9);
}

// Every simple part's frame is a proper rotation (right-handed and
// orthonormal); standing, each part but the start element and the line of
// vision has x up, y backwards and z to the right.
TEST_P(StandardBodies, FramesAreRightHanded) {
  KorvelManikin manikin("M", GetParam());
  for (auto it = manikin.getInnerModel().begin<SimpleBodyPart>();
       it != manikin.getInnerModel().end<SimpleBodyPart>(); ++it) {
    const CoordSys frame = it->getCoordSys();
    const Vector3d x = frame.getXAxis(), y = frame.getYAxis(), z = frame.getZAxis();
    EXPECT_NEAR((x ^ y) * z, 1.0, 1e-12) << it->getName();
    EXPECT_NEAR(x * y, 0.0, 1e-12) << it->getName();
    const std::string name = it->getName();
    if (name == "STE" || name == "SEH") continue;
    EXPECT_NEAR(x.z(), 1.0, 1e-12) << name;
    EXPECT_NEAR(y.x(), -1.0, 1e-12) << name;
    EXPECT_NEAR(z.y(), -1.0, 1e-12) << name;
  }
}

Vector3d Direction(const std::string& word) {
  const double sign = word[0] == '-' ? -1.0 : 1.0;
  return Vector3d(word[1] == 'X' ? sign : 0.0, word[1] == 'Y' ? sign : 0.0,
                  word[1] == 'Z' ? sign : 0.0);
}

// Rotation of v about the unit axis u by a (Rodrigues).
Vector3d Turn(const Vector3d& v, const Vector3d& u, double a) {
  return v * std::cos(a) + (u ^ v) * std::sin(a) + u * ((u * v) * (1.0 - std::cos(a)));
}

// In the standing posture every joint turns about the axes of the joint
// table, in the kernel's order (z, y, x; the reverse joint x, y, z), each
// later axis carried along by the earlier rotations at their zero angles;
// and every part runs the way the table's segment direction says.  With the
// table's movements checked against the joint-limit rows, this carries them
// through the kernel.
TEST_P(StandardBodies, JointAxesAndSegmentsAreThoseOfTheJointTables) {
  KorvelManikin manikin("M", GetParam());
  std::map<std::string, std::map<char, double>> zeros;
  for (const auto& row : korvel_test::ReadSourceTable("joints.csv")) {
    if (row.at("unit") == "deg") {
      zeros[row.at("joint")][row.at("axis")[0]] = std::stod(row.at("zero_deg")) * M_PI / 180.0;
    }
  }
  // The point each part runs to: the first joint it holds, else its tip.
  std::map<std::string, std::string> end = {{"BEC", "GLK"},  {"KO", "PKSP"},  {"SEH", "PFIX"},
                                            {"BRK", "POBE"}, {"HAR", "GM1R"}, {"HAL", "GM1L"},
                                            {"FBR", "PFSR"}, {"FBL", "PFSL"}};
  const auto frames = korvel_test::ReadSourceTable("joint_frames.csv");
  for (const auto& f : frames) {
    if (!end.count(f.at("holder"))) end[f.at("holder")] = f.at("joint");
  }
  for (const char* side : {"R", "L"}) {
    for (const char* finger : {"D", "Z", "M", "R", "K"}) {
      end[std::string(finger) + "G3" + side] = std::string("P") + finger + "S" + side;
    }
  }
  for (const auto& f : frames) {
    const std::string name = f.at("joint");
    const auto& joint = manikin.findRef<SimpleJoint>(name);
    const bool reverse = f.at("class") == "SimpleReverseJoint";
    const std::vector<int> order = reverse ? std::vector<int>{0, 1, 2} : std::vector<int>{2, 1, 0};
    const int index[3] = {joint.getXIndex(), joint.getYIndex(), joint.getZIndex()};
    Vector3d axes[3] = {Direction(f.at("axis_x")), Direction(f.at("axis_y")),
                        Direction(f.at("axis_z"))};
    for (int axis : order) {
      if (index[axis] < 0) continue;
      const Vector3d kernel = joint.getTransformationAxis(index[axis]);
      EXPECT_LT((kernel - axes[axis]).length(), 1e-9) << name << " axis " << axis;
      // The later axes turn with this rotation at its zero angle.
      const double zero = zeros[name][static_cast<char>('x' + axis)];
      for (Vector3d& other : axes) other = Turn(other, axes[axis], zero);
    }
    const std::string part = f.at("part");
    const Vector3d run = World(manikin, end.at(part)) -
                         manikin.findRef<SimpleBodyPart>(part).getCoordSys().getOrigin();
    EXPECT_GT(run * Direction(f.at("segment")), 0.7 * run.length()) << part;
  }
}

// Each part but the start element and the line of vision has a scale
// degree of freedom per axis, at 1 in the definition; the one along a
// segment stretches it and carries the rest of the limb along.  Side items
// mirror: parts, joints, points and degrees of freedom, with the rotations
// whose sign differs between the sides inverted.
TEST_P(StandardBodies, ScalingStretchesASegmentAndSideItemsMirror) {
  KorvelManikin manikin("M", GetParam());
  int scalings = 0;
  for (auto it = manikin.getInnerModel().begin<DegreeOfFreedom>();
       it != manikin.getInnerModel().end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kAnthropometry) continue;
    ++scalings;
    EXPECT_EQ(it->getCurrentValue(), 1.0) << it->getName();
    double lower = 0, upper = 0;
    it->getLimits(lower, upper);
    EXPECT_LT(lower, 0.95) << it->getName();
    EXPECT_GT(upper, 1.05) << it->getName();
  }
  EXPECT_EQ(scalings, 3 * 55);
  const Point3d hip = World(manikin, "GHUR"), knee = World(manikin, "GKNR");
  const Vector3d ankle_from_knee = World(manikin, "GSPR") - knee;
  const Point3d left_knee = World(manikin, "GKNL");
  // The thigh runs down its local -x.
  manikin.findRef<DegreeOfFreedom>("OSR-sx").setCurrentValue(1.1);
  EXPECT_LT(dist(World(manikin, "GKNR"), hip + (knee - hip) * 1.1), 1e-9);
  EXPECT_LT(((World(manikin, "GSPR") - World(manikin, "GKNR")) - ankle_from_knee).length(), 1e-9);
  EXPECT_LT(dist(World(manikin, "GKNL"), left_knee), 1e-12);

  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"OSL-sx", "OSR-sx"}, {"OAL-sz", "OAR-sz"}, {"GSL-y", "GSR-y"},
      {"GHUL-x", "GHUR-x"}, {"GD1L-x", "GD1R-x"}, {"GKNL-y", "GKNR-y"}};
  for (const auto& [left, right] : pairs) {
    EXPECT_EQ(manikin.findSymmetricItem<DegreeOfFreedom>(left),
              manikin.find<DegreeOfFreedom>(right))
        << left;
  }
  const auto* mirror = manikin.findSymmetryInfo<DegreeOfFreedom>("GHUL-x");
  ASSERT_NE(mirror, nullptr);
  const std::vector<std::pair<std::string, bool>> inverted = {
      {"GHUL-x", true}, {"GHUR-y", true}, {"GHUL-z", false}, {"GKNL-y", false}, {"GSL-x", false}};
  for (const auto& [name, expected] : inverted) {
    EXPECT_EQ(mirror->isRangeInvertedForSymmetricItem(manikin.findRef<DegreeOfFreedom>(name)),
              expected)
        << name;
  }
  EXPECT_EQ(manikin.findSymmetricItem<BodyPoint>("GELL"), manikin.find<BodyPoint>("GELR"));
  EXPECT_EQ(manikin.findSymmetricItem<BodyPoint>("PKSL"), manikin.find<BodyPoint>("PKSR"));
  EXPECT_EQ(manikin.findSymmetricItem<SimpleBodyPart>("SBL"), manikin.find<SimpleBodyPart>("SBR"));
}

std::map<std::string, Point3d> AllPoints(const BasicManikin& manikin) {
  std::map<std::string, Point3d> result;
  for (auto it = manikin.getInnerModel().begin<BodyPoint>();
       it != manikin.getInnerModel().end<BodyPoint>(); ++it) {
    result[it->getName()] = it->getWorldCoordinates();
  }
  return result;
}

// The thumb's parts on either side: the points these hold move with the
// thumb's carpometacarpal joint.
bool OnThumb(const BodyPoint& point) {
  const std::string part = point.getParent().getName();
  return part.size() == 4 && part.compare(0, 2, "DG") == 0;
}

// The measuring postures of the installation: standing is the definition's
// own posture with the arms turned outwards a few degrees in the frontal
// plane, about the shoulder joints (so that they clear trunk and thighs),
// and the thumbs turned forwards in the hand plane out of the palm; sitting
// flexes hips and knees by 90 degrees besides, so that the thighs
// lie horizontal and point forward and the lower legs hang vertical.
TEST_P(StandardBodies, MeasuringPosturesStandAndSit) {
  KorvelManikin manikin("M", GetParam());
  const std::map<std::string, Point3d> zero = AllPoints(manikin);
  std::map<std::string, double> shoulder_zero;
  for (const char* s : {"R", "L"}) {
    shoulder_zero[s] =
        manikin.findRef<DegreeOfFreedom>(std::string("GS") + s + "-y").getCurrentValue();
  }
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("standing", manikin);
  const std::map<std::string, Point3d> standing = AllPoints(manikin);
  for (const std::string s : {"R", "L"}) {
    const double outwards = s == "R" ? -1 : 1;
    for (const std::string end : {"GEL", "GHA"}) {
      const Point3d shoulder = zero.at("GS" + s);
      const Point3d before = zero.at(end + s), after = standing.at(end + s);
      EXPECT_NEAR(dist(after, shoulder), dist(before, shoulder), 1e-9) << end + s;
      EXPECT_NEAR(after.x(), before.x(), 1e-9) << end + s;
      const double turned = dist(after, before) / dist(before, shoulder);  // 2 sin(angle / 2)
      EXPECT_GT((after.y() - before.y()) * outwards, 0) << end + s;
      EXPECT_GT(turned, 0.01) << end + s;
      EXPECT_LT(turned, 0.2) << end + s;
    }
    // The shoulder back at its zero: of the whole body only the thumb has
    // moved.
    const DegreeOfFreedom& abduction = manikin.findRef<DegreeOfFreedom>("GS" + s + "-y");
    abduction.setCurrentValue(shoulder_zero.at(s));
  }
  int thumb_points = 0;
  for (auto it = manikin.getInnerModel().begin<BodyPoint>();
       it != manikin.getInnerModel().end<BodyPoint>(); ++it) {
    const Point3d before = zero.at(it->getName()), now = it->getWorldCoordinates();
    if (!OnThumb(*it)) {
      EXPECT_LT(dist(now, before), 1e-9) << it->getName();
    } else if (it->getName().compare(0, 3, "PDS") == 0) {
      // The thumb tip: forwards and up, in the hand plane.
      ++thumb_points;
      EXPECT_GT(now.x(), before.x() + 20.0) << it->getName();
      EXPECT_GT(now.z(), before.z()) << it->getName();
      EXPECT_NEAR(now.y(), before.y(), 1e-9) << it->getName();
    }
  }
  EXPECT_EQ(thumb_points, 2);
  NSCommonCode::BodyMeasureAdmin::applyMeasurePosture("sitting", manikin);
  for (const char* side : {"R", "L"}) {
    const std::string s(side);
    const Point3d hip = World(manikin, "GHU" + s), knee = World(manikin, "GKN" + s);
    const Point3d ankle = World(manikin, "GSP" + s);
    const double thigh = dist(standing.at("GHU" + s), standing.at("GKN" + s));
    EXPECT_NEAR(knee.x() - hip.x(), thigh, 1e-9) << s;
    EXPECT_NEAR(knee.z(), hip.z(), 1e-9) << s;
    EXPECT_NEAR(ankle.x(), knee.x(), 1e-9) << s;
    EXPECT_LT(ankle.z(), knee.z()) << s;
    // The foot points forward, the upper body is unmoved.
    EXPECT_GT(World(manikin, "PFS" + s).x(), ankle.x() + 100.0) << s;
  }
  EXPECT_LT(dist(World(manikin, "PKSP"), standing.at("PKSP")), 1e-9);
}

// A published movement of 30 degrees, turned into the kernel's angle with
// the sign and zero of joints.csv, moves the part as the movement names it
// (the body faces +x, its left is +y).  The shoulder's z turns the arm about
// the vertical: its flexion is seen with the arm abducted to the horizontal
// (y at 0), as the joint-limit rows measure it.
TEST_P(StandardBodies, MovementsOfTheJointTableMoveThePartsAsNamed) {
  KorvelManikin manikin("M", GetParam());
  std::map<std::string, std::map<std::string, std::string>> rows;
  for (const auto& row : korvel_test::ReadSourceTable("joints.csv")) rows[row.at("dof")] = row;
  const struct {
    const char* dof;
    const char* movement;
    const char* point;
    Vector3d towards;
  } cases[] = {
      {"GHUR-z", "flexion", "GKNR", Vector3d(1, 0, 0)},
      {"GHUL-z", "extension", "GKNL", Vector3d(-1, 0, 0)},
      {"GHUR-y", "abduction", "GKNR", Vector3d(0, -1, 0)},
      {"GHUL-y", "abduction", "GKNL", Vector3d(0, 1, 0)},
      {"GKNR-y", "flexion", "GSPR", Vector3d(-1, 0, 0)},
      {"GSPL-z", "dorsiflexion", "PFSL", Vector3d(0, 0, 1)},
      {"GSPR-z", "plantarflexion", "PFSR", Vector3d(0, 0, -1)},
      {"GSR-y", "abduction", "GELR", Vector3d(0, -1, 0)},
      {"GSL-y", "abduction", "GELL", Vector3d(0, 1, 0)},
      {"GSR-z", "flexion", "GELR", Vector3d(1, 0, 0)},
      {"GELL-y", "flexion", "GHAL", Vector3d(1, 0, 0)},
      {"GHAR-y", "flexion", "PMSR", Vector3d(0, 1, 0)},
      {"GHAL-y", "flexion", "PMSL", Vector3d(0, -1, 0)},
      {"GLK-z", "flexion", "GHB", Vector3d(1, 0, 0)},
      {"GLL-y", "right lateral flexion", "GHB", Vector3d(0, -1, 0)},
      {"GHH-z", "extension", "PKSP", Vector3d(-1, 0, 0)},
      {"GKH-y", "left lateral flexion", "PKSP", Vector3d(0, 1, 0)},
      {"GAUM-z", "gaze down", "PFIX", Vector3d(0, 0, -1)},
      {"GAUM-x", "gaze left", "PFIX", Vector3d(0, 1, 0)},
      {"GZ1R-y", "flexion", "PZSR", Vector3d(0, 1, 0)},
  };
  for (const auto& c : cases) {
    const auto& row = rows.at(c.dof);
    const double direction = row.at("movement") == c.movement ? 1.0 : -1.0;
    ASSERT_TRUE(direction > 0 || row.at("opposite") == c.movement) << c.dof << " " << c.movement;
    DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(c.dof);
    DegreeOfFreedom* abduction =
        std::string(c.dof) == "GSR-z" ? manikin.find<DegreeOfFreedom>("GSR-y") : nullptr;
    const double hanging = abduction ? abduction->getCurrentValue() : 0.0;
    if (abduction) abduction->setCurrentValue(0.0);
    const double zero = std::stod(row.at("zero_deg")) * M_PI / 180.0;
    ASSERT_NEAR(dof.getCurrentValue(), zero, 1e-12) << c.dof;
    const Point3d before = World(manikin, c.point);
    dof.setCurrentValue(zero + direction * std::stod(row.at("sign")) * 30.0 * M_PI / 180.0);
    const Vector3d moved = World(manikin, c.point) - before;
    EXPECT_GT(moved * c.towards, 0.5 * moved.length()) << c.dof << " " << c.movement;
    dof.setCurrentValue(zero);
    if (abduction) abduction->setCurrentValue(hanging);
  }
}

// The percentile range of a point that stands for a landmark height: the
// 90 % interval of the vertex is stature -/+ 1.645 standard deviations.
TEST_P(StandardBodies, PercentileRangesOfTheLandmarkHeights) {
  KorvelManikin manikin("M", GetParam());
  NSKorvel::PercentileRangeReset();
  double low = 0, high = 0;
  NSKorvel::PercentileRangeCalcCoordRange(manikin, "PKSP-z", 0.9, low, high);
  const double stature = BaseBody(GetParam())["stature"];
  EXPECT_NEAR(0.5 * (low + high), stature, 1e-6);
  double spread = 0;
  for (const auto& row : korvel_test::ReadSourceTable("ansur2_percentile_spreads.csv")) {
    if (row.at("dimension") == "stature") spread = std::stod(row.at("rms_sd_mm"));
  }
  EXPECT_NEAR(high - stature, 1.6448536 * spread, 1e-3 * spread);
  for (const auto& [key, entry] : NSKorvel::PercentileRangeGetInfo(manikin)) {
    EXPECT_NE(manikin.find<BodyPoint>(entry.pointName), nullptr) << key;
  }
  NSKorvel::PercentileRangeReset();
}

std::string SaveToText(const BasicManikin& manikin) {
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(manikin, ModelFile::Plain);
  return text;
}

// The definition file read, saved and read again gives the same inner
// model: the second save writes what the first one wrote.
TEST_P(StandardBodies, DefinitionReadSavedAndReadGivesTheSameInnerModel) {
  ModelFile file(kRuntime + "/model_definition/" + GetParam() + ".def");
  std::unique_ptr<Storable> first(file.create(nullptr));
  auto* manikin = dynamic_cast<BasicManikin*>(first.get());
  ASSERT_NE(manikin, nullptr);
  std::string text = SaveToText(*manikin);
  ModelFile again(text, ModelFile::StringIO);
  std::unique_ptr<Storable> second(again.create(nullptr));
  auto* back = dynamic_cast<BasicManikin*>(second.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(SaveToText(*back), text);
  EXPECT_EQ(AllPoints(*back), AllPoints(*manikin));
}

// A body built by gender, turned into random postures, saved and restored:
// every body point stands where it stood.
TEST_P(StandardBodies, SavedAndRestoredKeepsEveryPointAtRandomPostures) {
  std::mt19937 random(29);
  for (int round = 0; round < 3; ++round) {
    std::string text;
    std::map<std::string, Point3d> before;
    {
      KorvelManikin manikin("M", GetParam());
      for (auto it = manikin.getInnerModel().begin<DegreeOfFreedom>();
           it != manikin.getInnerModel().end<DegreeOfFreedom>(); ++it) {
        if (it->getType() != DegreeOfFreedom::kPosture || it->getName() == "LFIX") continue;
        const bool translation = it->getName().rfind("Translation", 0) == 0;
        std::uniform_real_distribution<double> value(translation ? -500.0 : -0.6,
                                                     translation ? 500.0 : 0.6);
        it->setCurrentValue(it->getCurrentValue() + value(random));
      }
      before = AllPoints(manikin);
      text = SaveToText(manikin);
    }
    ModelFile file(text, ModelFile::StringIO);
    KorvelManikin back(file.getTopNode());
    const std::map<std::string, Point3d> after = AllPoints(back);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, point] : before) {
      EXPECT_LT(dist(after.at(name), point), 1e-9) << name;
    }
  }
}

// On the installation as shipped, with its own mass definitions: skipped
// until the installation has them.
TEST(StandardBodiesShipped, BuildOnTheShippedInstallation) {
  for (const char* body : {"Man", "Woman", "Child"}) {
    if (!std::ifstream(kRuntime + "/data/mass/" + body + "MassDefinition.def")) {
      GTEST_SKIP() << "no mass definition of " << body << " installed";
    }
  }
  korvel_test::KernelInstallation installation;
  NSKorvel::SeatDefinition::resetSeatDefinitions();
  for (const char* body : {"Man", "Woman", "Child"}) {
    KorvelManikin manikin("M", body);
    EXPECT_EQ(manikin.getGender(), body);
    EXPECT_NE(manikin.find<BodyPoint>("PFIX"), nullptr) << body;
  }
  NSKorvel::SeatDefinition::resetSeatDefinitions();
}

INSTANTIATE_TEST_SUITE_P(Installation, StandardBodies, ::testing::Values("Man", "Woman", "Child"),
                         [](const auto& info) { return info.param; });

}  // namespace KORVEL_UNITY_ID
