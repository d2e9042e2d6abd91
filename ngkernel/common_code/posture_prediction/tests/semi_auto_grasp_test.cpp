// Semi-automatic grasping on the fixture hands (testsupport/fixture_hand.h)
// with a sliced skin on both hands, one capsule approximation per simple
// part, grasp files in a private GRASP_POSTURE_PATH and the "sag:"
// parameters in a private copy of the numerical parameters.
//
// Geometry of the left hand: the wrist sits at (0, 20, 0); the hand reaches
// down to z = -8, the index finger hangs from (0, 23, -10) along -z and
// closes towards -x, the thumb hangs from (0, 17, -5).  The box in front of
// the index finger stops it while closing and never touches it open.
#include "ngkernel/common_code/posture_prediction/semi_auto_grasp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/fixture_hand.h"
#include "testsupport/fixture_skin.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CDApproxFactory;
using NSCommonCode::CollisionDetectApproximation;
using NSCommonCode::CollisionTest;
using NSCommonCode::HandPosture;
using NSCommonCode::NSPosturePrediction::SemiAutoGrasp;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::TriangleMesh;

const std::string kHeader =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";

std::string PostureFile(const std::vector<std::pair<std::string, double>>& values) {
  std::string text = kHeader + "<BPosture><BDOFBackup-double->";
  for (const auto& v : values) {
    text += "<MDOFInfo Name=\"" + v.first + "\" Value=\"" + std::to_string(v.second) + "\"/>";
  }
  return text + "<MAttrList/></BDOFBackup-double-></BPosture></KORVELModelNode>";
}

std::string PartFile(const std::vector<std::string>& names) {
  std::string text = kHeader + "<BParts>";
  for (const auto& n : names) text += "<MAbstractBodyPart Name=\"" + n + "\"/>";
  return text + "</BParts></KORVELModelNode>";
}

long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// One capsule per simple part of the hands, along the part's local -z.
class CapsuleFactory : public CDApproxFactory {
 public:
  ApproxList createApproximations(const BasicManikin& manikin, bool) const override {
    ApproxList list;
    const std::vector<std::pair<std::string, double>> parts = {
        {"HAL", 8}, {"LIndex1", 4}, {"LIndex2", 3}, {"LThumb1", 3},
        {"HAR", 8}, {"RIndex1", 4}, {"RIndex2", 3}, {"RThumb1", 3}};
    for (const auto& p : parts) {
      const auto* part = manikin.find<SimpleBodyPart>(p.first);
      const double r = p.first[0] == 'H' ? 1.5 : 1.0;
      list.push_back(new CollisionDetectApproximation(Point3d(0, 0, 0), Point3d(0, 0, -p.second), r,
                                                      r, r, r, r, r, part, p.first));
    }
    return list;
  }
  CDApproxFactory* clone() const override { return new CapsuleFactory; }
};

// A closed axis-aligned box as twelve triangles.
TriangleMesh Box(const Point3d& lo, const Point3d& hi) {
  TriangleMesh mesh;
  for (int k = 0; k < 8; ++k) {
    mesh.points.emplace_back((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                             (k & 4) ? hi.z() : lo.z());
  }
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    mesh.triangles.push_back({f[0], f[1], f[2]});
    mesh.triangles.push_back({f[0], f[2], f[3]});
  }
  return mesh;
}

const char* kSag =
    "avoidStartCollision.accuracyDistance = 0.2\n"
    "avoidStartCollision.maxIteration = 30\n"
    "avoidStartCollision.offsetMaximum = 5.0\n"
    "closeDOF.accuracyAngle = 0.5\n"
    "closeDOF.maxIteration = 30\n"
    "general.avoidSelfCollision = 0\n"
    "general.showRefPoint = 0\n"
    "ik.fixedPointRestrictionTolerance = 0.05\n"
    "ik.usePostureModel = 0\n";

class SemiAutoGraspTest : public ::testing::Test {
 protected:
  SemiAutoGraspTest()
      : installation_(
            ini_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                           "/runtime\"\n"
                                           "ERR_MSG \"$RUNTIME/msg\"\n"
                                           "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                           "NUMERICAL_PARAMS \"" +
                                           params_.path() + "\"\nGRASP_POSTURE_PATH \"" +
                                           grasp_.path() + "\"\n")) {
    for (const char* name : {"bc.par", "bw.par", "discomfort.par", "ik.par", "reach.par"}) {
      std::ifstream in(korvel_test::SourceDir() + "/runtime/numerical_params/" + name);
      params_.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    steps(3, 1, 1, 1);
    grasp_.write("GraspDefinitions.def",
                 kHeader +
                     "<BGraspDefinitions><MGraspingType Name=\"GripWithHand\">"
                     "<MGraspingFinger Name=\"Index\"/><MNonGraspingFinger Name=\"Thumb\"/>"
                     "<MCenter BodyPoint1=\"GHA\" BodyPoint2=\"GD1\" Weight=\"0.5\"/>"
                     "</MGraspingType><MGraspingType Name=\"Press\">"
                     "<MGraspingFinger Name=\"Index\"/>"
                     "<MCenter BodyPoint1=\"GHA\" BodyPoint2=\"GD1\" Weight=\"1\"/>"
                     "</MGraspingType></BGraspDefinitions></KORVELModelNode>");
    for (const char* s : {"L", "R"}) {
      const std::string side = s;
      grasp_.write(side + "GP_GripWithHand.RDT", PostureFile({{"Index" + side + "1-y", 0.6},
                                                              {"Index" + side + "2-y", 0.4},
                                                              {"Thumb" + side + "1-x", 0.2}}));
      grasp_.write(side + "GP_Press.RDT", PostureFile({{"Index" + side + "1-y", 0.1}}));
      grasp_.write(side + "GP_TotalOpenHand.RDT", PostureFile({{"Index" + side + "1-y", 0.0},
                                                               {"Index" + side + "2-y", 0.0},
                                                               {"Thumb" + side + "1-x", 0.0}}));
    }
    grasp_.write("Joint2DOFToClose.def",
                 kHeader +
                     "<BJoints><MJoint2DOFToClose DOF=\"0\" JointName=\"Index1\"/>"
                     "<MJoint2DOFToClose DOF=\"0\" JointName=\"Index2\"/></BJoints>"
                     "</KORVELModelNode>");
    grasp_.write("ABPForSelfCollisionTest.def", PartFile({"HAL"}));
    grasp_.write("ABPForCollisionAvoiding1.def", PartFile({"HAL"}));
    grasp_.write("ABPForCollisionAvoiding2.def", PartFile({"C_LHAND"}));
    grasp_.write("ABPForCollisionAvoiding3.def", PartFile({"C_LHAND", "Nowhere"}));

    manikin_.reset(korvel_test::MakeFixtureHands()->clone());
    korvel_test::FixtureSkinOptions options;
    options.parts = {"HAL", "HAR"};
    options.effects = false;
    options.blend_points = false;
    options.symmetry = {};
    options.iso_surface = false;
    {
      korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml(options));
      NSModelFoundation::SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
      NSModelFoundation::SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
    }
    manikin_->getAttrList().addAttribute(
        new NSCommonCode::CDApproxFactoryAttr(NSModelFoundation::kAttrCDApproxFactory,
                                              new CapsuleFactory, false),
        true);
  }

  void steps(int tries, int reach, int avoid, int close, const std::string& extra = "") {
    params_.write(
        "sag.par",
        std::string(kSag) + "simulation.nrTries = " + std::to_string(tries) +
            "\nsimulation.reachCenter = " + std::to_string(reach) +
            "\nsimulation.avoidCollision = " + std::to_string(avoid) +
            "\nsimulation.closeHand = " + std::to_string(close) + "\n" +
            (with_direction_tolerance_ ? "ik.directionRestrictionTolerance = 1.0\n" : "") + extra);
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  DegreeOfFreedom dof(const std::string& name) {
    return manikin_->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  std::vector<double> values() {
    std::vector<double> out;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      out.push_back(it->getCurrentValue());
    }
    return out;
  }
  Point3d point(const std::string& name) { return manikin_->getWorldCoordinates(name); }

  // The box in front of the left index finger.
  static TriangleMesh FingerBox() { return Box(Point3d(-8, 15, -30), Point3d(-2.6, 30, -11)); }

  bool with_direction_tolerance_ = true;
  korvel_test::TempDir ini_;
  korvel_test::TempDir params_;
  korvel_test::TempDir grasp_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(SemiAutoGraspTest, ConstructionAndItsErrors) {
  const bool listened = manikin_->hasListeners();
  {
    SemiAutoGrasp grasp(*manikin_, 0, nullptr, FingerBox());
    ASSERT_NE(manikin_->findAttachedObject("TMP_GRASP_REF_POINT_CONTAINER"), nullptr);
    EXPECT_EQ(grasp.getApproximations().size(), 8u);
    // Joint names with the hand letter at the end, for the left hand.
    EXPECT_EQ(grasp.getDOFsToClose().count("Index1L"), 1u);
    EXPECT_EQ(grasp.getDOFsToClose().count("Index2L"), 1u);
    ASSERT_EQ(grasp.getSelfCollisionParts().size(), 1u);
    EXPECT_EQ(grasp.getSelfCollisionParts()[0]->getName(), "HAL");
    EXPECT_EQ(ErrorOf([&] { SemiAutoGrasp copy(grasp); }), 30007);
  }
  // The destructor leaves nothing behind: no container, no listener.
  EXPECT_EQ(manikin_->findAttachedObject("TMP_GRASP_REF_POINT_CONTAINER"), nullptr);
  EXPECT_EQ(manikin_->hasListeners(), listened);
  // A manikin without a factory: error 7, and the manikin as it was.
  manikin_->getAttrList().addAttribute(new NSCommonCode::CDApproxFactoryAttr(
                                           NSModelFoundation::kAttrCDApproxFactory, nullptr, false),
                                       true);
  EXPECT_EQ(ErrorOf([&] { SemiAutoGrasp(*manikin_, 0, nullptr, FingerBox()); }), 30007);
  EXPECT_EQ(manikin_->findAttachedObject("TMP_GRASP_REF_POINT_CONTAINER"), nullptr);
  EXPECT_EQ(manikin_->hasListeners(), listened);
}

TEST_F(SemiAutoGraspTest, BodyPartFilesByHand) {
  SemiAutoGrasp left(*manikin_, 0, nullptr, FingerBox());
  SemiAutoGrasp::PartList parts;
  // The left hand takes the names as they stand and skips unknown ones.
  left.loadABP(0, parts, "ABPForCollisionAvoiding3.def");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->getName(), "C_LHAND");
  // The right hand takes mirror images: the fixture has no symmetry
  // information, so a known part is skipped and an unknown name is the
  // manikin's error 1.
  left.loadABP(1, parts, "ABPForCollisionAvoiding1.def");
  EXPECT_TRUE(parts.empty());
  EXPECT_EQ(ErrorOf([&] { left.loadABP(1, parts, "ABPForCollisionAvoiding3.def"); }), 20001);
}

TEST_F(SemiAutoGraspTest, StepSwitchesAndTheLostManikin) {
  struct Case {
    int tries, reach, avoid, close;
    int expected;
  };
  // No tries and no steps both succeed without touching the manikin.
  for (const Case& c : {Case{0, 1, 1, 1, 0}, Case{3, 0, 0, 0, 0}}) {
    steps(c.tries, c.reach, c.avoid, c.close);
    SemiAutoGrasp grasp(*manikin_, 0, nullptr, FingerBox());
    const std::vector<double> before = values();
    EXPECT_EQ(grasp.grasp(HandPosture::GripWithHand, Point3d(0, 0, 0), nullptr, nullptr, nullptr),
              c.expected);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(grasp.getReachIK(), nullptr);
  }
  // After the manikin is gone every call reports 3.
  auto grasp = std::make_unique<SemiAutoGrasp>(*manikin_, 0, nullptr, FingerBox());
  manikin_.reset();
  EXPECT_EQ(grasp->grasp(HandPosture::GripWithHand, Point3d(0, 0, 0), nullptr, nullptr, nullptr),
            3);
  EXPECT_EQ(grasp->closeHand(HandPosture::GripWithHand), 3);
  grasp.reset();
}

TEST_F(SemiAutoGraspTest, ClosedFingerTouchesTheObject) {
  SemiAutoGrasp grasp(*manikin_, 0, nullptr, FingerBox());
  ASSERT_EQ(grasp.closeHand(HandPosture::GripWithHand), 0);
  // An independent test of the same capsules against the same box.
  const std::unique_ptr<CDApproxFactory> factory(new CapsuleFactory);
  std::vector<std::unique_ptr<CollisionDetectApproximation>> own;
  CollisionTest::ApproxList list;
  for (CollisionDetectApproximation* a : factory->createApproximations(*manikin_, true)) {
    own.emplace_back(a);
    // Only what a closing joint moves: the finger's two parts.
    if (a->getName() == "LIndex1" || a->getName() == "LIndex2") list.push_back(a);
  }
  CollisionTest oracle;
  oracle.addCollisionObjects(list, false, true);
  oracle.addCollisionMesh("Box", new TriangleMesh(FingerBox()));
  const double accuracy = 0.5 * M_PI / 180;
  // The distal joint was closed last: it collides just beyond its value
  // and is free just before it.
  const DegreeOfFreedom distal = dof("IndexL2-y");
  const double value = distal.getCurrentValue();
  EXPECT_GT(value, 0.0);
  distal.setCurrentValue(value + accuracy);
  EXPECT_TRUE(oracle.collidesAny());
  distal.setCurrentValue(value - accuracy);
  EXPECT_FALSE(oracle.collidesAny());
  distal.setCurrentValue(value);
  // The thumb is a non-grasping finger away from the box: it keeps its
  // grasp posture.
  EXPECT_DOUBLE_EQ(dof("ThumbL1-x").getCurrentValue(), 0.2);
}

TEST_F(SemiAutoGraspTest, ReachAndReuse) {
  steps(1, 1, 0, 0);
  SemiAutoGrasp grasp(*manikin_, 0, nullptr, Box(Point3d(100, 100, 100), Point3d(101, 101, 101)));
  const Point3d target(5, 30, -20);
  EXPECT_EQ(grasp.grasp(HandPosture::GripWithHand, target, nullptr, nullptr, nullptr), 0);
  const auto* first = grasp.getReachIK();
  ASSERT_NE(first, nullptr);
  // A second grasp of the same type moves only the target.
  EXPECT_EQ(grasp.grasp(HandPosture::GripWithHand, Point3d(6, 31, -20), nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(grasp.getReachIK(), first);
}

TEST_F(SemiAutoGraspTest, GraspingCentreReachesThePointAndTheBodyBeforeTheStartJointStays) {
  steps(3, 1, 1, 1);
  const Point3d target(4, 26, -15);
  {
    SemiAutoGrasp grasp(*manikin_, 0, nullptr, Box(Point3d(90, 90, 90), Point3d(91, 91, 91)));
    EXPECT_EQ(grasp.grasp(HandPosture::Press, target, nullptr, nullptr, nullptr), 0);
    const Point3d centre = HandPosture(0, HandPosture::Press).getGraspingCenter(*manikin_);
    EXPECT_LE((centre - target).length(), 5 * 0.05);
  }
  // From the wrist on only: the translations of the start part are held
  // bit for bit, so a point far away is not reached.
  const std::vector<std::string> held = {"Translation-x", "Translation-y", "Translation-z"};
  std::vector<double> before;
  for (const auto& name : held) before.push_back(dof(name).getCurrentValue());
  const auto& wrist = manikin_->getInnerModel().findRef<NSModelFoundation::Joint>("WristL");
  SemiAutoGrasp grasp(*manikin_, 0, &wrist, Box(Point3d(90, 90, 90), Point3d(91, 91, 91)));
  EXPECT_EQ(grasp.grasp(HandPosture::Press, Point3d(60, 60, 60), nullptr, nullptr, nullptr), 1);
  for (std::size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(dof(held[k]).getCurrentValue(), before[k]) << held[k];
  }
}

TEST_F(SemiAutoGraspTest, AnErrorAfterARestrictionChangeLeavesNoStaleSolver) {
  steps(1, 1, 0, 0);
  const Vector3d down(0, 0, -1);
  auto first = std::make_unique<SemiAutoGrasp>(*manikin_, 0, nullptr,
                                               Box(Point3d(90, 90, 90), Point3d(91, 91, 91)));
  EXPECT_EQ(first->grasp(HandPosture::GripWithHand, Point3d(3, 24, -12), nullptr, nullptr, nullptr),
            0);
  // Another grasp type replaces the fixed point; the missing direction
  // tolerance then stops the call before the solver is built again.
  with_direction_tolerance_ = false;
  steps(1, 1, 0, 0);
  EXPECT_NE(ErrorOf([&] {
              first->grasp(HandPosture::Press, Point3d(3, 24, -12), &down, nullptr, nullptr);
            }),
            0);
  EXPECT_EQ(first->getReachIK(), nullptr);
  with_direction_tolerance_ = true;
  steps(1, 1, 0, 0);
  const std::vector<double> start = values();
  const int result =
      first->grasp(HandPosture::Press, Point3d(2, 25, -13), nullptr, nullptr, nullptr);
  const std::vector<double> reached = values();
  first.reset();
  // A fresh object from the same posture gives the same answer.
  std::size_t k = 0;
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it) {
    it->setCurrentValue(start[k++]);
  }
  SemiAutoGrasp fresh(*manikin_, 0, nullptr, Box(Point3d(90, 90, 90), Point3d(91, 91, 91)));
  EXPECT_EQ(fresh.grasp(HandPosture::Press, Point3d(2, 25, -13), nullptr, nullptr, nullptr),
            result);
  EXPECT_EQ(values(), reached);
}

TEST_F(SemiAutoGraspTest, HandInsideTheObjectBacksOffUntilFree) {
  steps(1, 1, 1, 0);
  // The hand is sent into a box around the left hand's fingers.
  const TriangleMesh box = Box(Point3d(-4, 17, -30), Point3d(4, 29, -9));
  SemiAutoGrasp grasp(*manikin_, 0, nullptr, box);
  // The point was reached, but the hand's axis runs along the box: backing
  // out, the hand slides off its side, so the grasp point is no longer at
  // the box and no try counts (2; the point moved sideways by 4.6 mm).
  EXPECT_EQ(grasp.grasp(HandPosture::Press, Point3d(0, 23, -14), nullptr, nullptr, nullptr), 2);
  EXPECT_GT((point("GHAL") - Point3d(0, 23, -14)).length(), 1.0);
  // The avoiding parts of the try (the hand part) are free of the box.
  const std::unique_ptr<CDApproxFactory> factory(new CapsuleFactory);
  std::vector<std::unique_ptr<CollisionDetectApproximation>> own;
  CollisionTest::ApproxList list;
  for (CollisionDetectApproximation* a : factory->createApproximations(*manikin_, true)) {
    own.emplace_back(a);
    if (a->getName() == "HAL") list.push_back(a);
  }
  CollisionTest oracle;
  oracle.addCollisionObjects(list, false, true);
  oracle.addCollisionMesh("Box", new TriangleMesh(box));
  EXPECT_FALSE(oracle.collidesAny());
}

}  // namespace KORVEL_UNITY_ID
