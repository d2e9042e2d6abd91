// The free functions of the object interface on the standard Man: the
// collision bodies as display meshes, the torso-angle, lumbar-curvature and
// percentile-range queries (equal to the kernel functions they stand for),
// re-reading the numerical parameters and the log controls.
#include "ngkernel/interface/kernel_misc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/percentile_range.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CDApproxFactory;
using NSCommonCode::CollisionDetectApproximation;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::CollisionObject;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SimpleBodyPart;
namespace If = NSKorvel::NSInterface;

using interface_test::ErrorOf;

class KernelMiscTest : public ::testing::Test {
 protected:
  KernelMiscTest() {
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    NSKorvel::PercentileRangeReset();
  }
  ~KernelMiscTest() override {
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    NSKorvel::PercentileRangeReset();
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  void setFactory(CDApproxFactory* factory) {
    man_.getAttrList().addAttribute(
        new NSCommonCode::CDApproxFactoryAttr(NSModelFoundation::kAttrCDApproxFactory, factory),
        true);
  }

  korvel_test::StandardBodyInstallation installation_{true};
  KorvelManikin man_{"Adam", "Man"};
  const Manikin facade_{&man_, false};
};

// How far `v` (local coordinates) lies off the cap of `a` at its start
// or end: the half ellipsoid around that end point with the end's three
// radii, bulging away from the other end.  Off means |1 - ellipsoid
// equation|; a cap flattened to zero along some axes holds the points of
// its remaining ellipse or segment (equation at most 1, nothing along the
// flat axes).  A point on the wrong side of the rim misses by 1e9.
double CapMiss(const CollisionDetectApproximation& a, const Point3d& v, bool at_start) {
  const Point3d& centre = at_start ? a.getStart() : a.getEnd();
  const double sigma = a.getEnd().x() < a.getStart().x() ? -1.0 : 1.0;
  const Vector3d o = v - centre;
  const double outward = (at_start ? -sigma : sigma) * o.x();
  if (outward < -1e-9) return 1e9;
  double sum = 0;
  bool flat = false;
  for (int axis = 0; axis < 3; ++axis) {
    const double r = at_start ? a.getStartRadius(axis) : a.getEndRadius(axis);
    const double c = axis == 0 ? o.x() : axis == 1 ? o.y() : o.z();
    if (r == 0) {
      if (std::fabs(c) > 1e-9) return 1e9;
      flat = true;
      continue;
    }
    sum += (c / r) * (c / r);
  }
  if (flat) return sum <= 1.0 + 1e-9 ? 0.0 : sum - 1.0;
  return std::fabs(sum - 1.0);
}

TEST_F(KernelMiscTest, OneMeshPerApproximationOnItsSurface) {
  for (const bool unmerged : {false, true}) {
    SCOPED_TRACE(unmerged);
    const NSKorvel::KorvelCDApproxFactory factory;
    std::vector<std::unique_ptr<CollisionDetectApproximation>> approximations;
    for (CollisionDetectApproximation* a : factory.createApproximations(man_, unmerged)) {
      approximations.emplace_back(a);
    }
    ASSERT_FALSE(approximations.empty());
    const std::list<CollisionObject> objects = If::getCollisionObjects(facade_, unmerged, 12);
    ASSERT_EQ(objects.size(), approximations.size());
    auto object = objects.begin();
    for (const auto& a : approximations) {
      SCOPED_TRACE(a->getName());
      EXPECT_EQ(object->second.getObject(), a->getParent());
      const NSModelFoundation::TriangleMesh* mesh = object->first.getObject();
      ASSERT_NE(mesh, nullptr);
      EXPECT_FALSE(mesh->points.empty());
      for (const Point3d& v : mesh->points) {
        const double miss = std::min(CapMiss(*a, v, true), CapMiss(*a, v, false));
        ASSERT_LT(miss, 1e-9) << v.x() << " " << v.y() << " " << v.z();
      }
      ++object;
    }
  }
}

// A factory of counted approximations on one body part of the Man; it can
// fail after making some.
struct CountedApproximation : CollisionDetectApproximation {
  explicit CountedApproximation(const SimpleBodyPart* parent)
      : CollisionDetectApproximation(Point3d(0, 0, 0), Point3d(100, 0, 0), 10, 20, 30, 10, 20, 30,
                                     parent, "counted") {
    ++live;
  }
  ~CountedApproximation() override { --live; }
  static int live;
};
int CountedApproximation::live = 0;

struct CountingFactory : CDApproxFactory {
  CountingFactory(const SimpleBodyPart* part, int count, bool fail)
      : part(part), count(count), fail(fail) {}
  ApproxList createApproximations(const NSModelFoundation::BasicManikin&, bool) const override {
    ApproxList list;
    for (int i = 0; i < count; ++i) list.push_back(new CountedApproximation(part));
    if (fail) {
      for (auto* a : list) delete a;
      throw KorvelException("CountingFactory", __LINE__, 35, "part");
    }
    return list;
  }
  CDApproxFactory* clone() const override { return new CountingFactory(part, count, fail); }
  const SimpleBodyPart* part;
  int count;
  bool fail;
};

TEST_F(KernelMiscTest, TheApproximationsAreDeletedAndFailuresConverted) {
  const SimpleBodyPart* part = &*man_.getInnerModel().begin<SimpleBodyPart>();
  setFactory(new CountingFactory(part, 3, false));
  {
    const std::list<CollisionObject> objects = If::getCollisionObjects(facade_, false, 8);
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_EQ(CountedApproximation::live, 0);
    for (const CollisionObject& o : objects) EXPECT_EQ(o.second.getObject(), part);
  }
  setFactory(new CountingFactory(part, 2, true));
  EXPECT_EQ(ErrorOf([&] { If::getCollisionObjects(facade_, false, 8); }), 90035);
  EXPECT_EQ(CountedApproximation::live, 0);

  // Without a factory (another attribute under the name, or none in it).
  man_.getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrCDApproxFactory, "x"), true);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { If::getCollisionObjects(facade_, false, 8); }, &text), 50059);
  EXPECT_EQ(text, "No collision objects found");
  setFactory(nullptr);
  EXPECT_EQ(ErrorOf([&] { If::getCollisionObjects(facade_, true, 8); }), 50059);
}

TEST_F(KernelMiscTest, BodyQueriesEqualTheKernelFunctions) {
  // A posture away from zero, so that the values say something.
  for (const char* name : {"GLK-z", "GLL-z", "GBL-z"}) {
    man_.findRef<DegreeOfFreedom>(name).setCurrentValue(0.15);
  }
  struct Row {
    const char* what;
    std::function<std::vector<double>()> facade;
    std::function<std::vector<double>()> kernel;
  };
  auto pair = [](auto call) {
    return [call] {
      double a = 0, b = 0;
      call(a, b);
      return std::vector<double>{a, b};
    };
  };
  auto one = [](auto call) {
    return [call] {
      double a = 0;
      call(a);
      return std::vector<double>{a};
    };
  };
  auto values = [](const std::map<std::string, double>& m) {
    std::vector<double> v;
    for (const auto& entry : m) v.push_back(entry.second);
    return v;
  };
  const Row rows[] = {
      {"torso angle range",
       pair([&](double& a, double& b) { If::TorsoAngleGetRange(facade_, a, b); }),
       pair([&](double& a, double& b) { NSKorvel::TorsoAngleGetLimits(man_, a, b); })},
      {"torso angle", one([&](double& a) { If::TorsoAngleGetValue(facade_, a); }),
       one([&](double& a) { NSKorvel::TorsoAngleCalcValue(man_, a); })},
      {"lumbar range",
       pair([&](double& a, double& b) { If::TotalLumbarCurvatureGetRange(facade_, a, b); }),
       pair([&](double& a, double& b) { NSKorvel::TotalLumbarCurvatureGetLimits(man_, a, b); })},
      {"lumbar value", one([&](double& a) { If::TotalLumbarCurvatureGetValue(facade_, a); }),
       one([&](double& a) { NSKorvel::TotalLumbarCurvatureCalcValue(man_, a); })},
      {"lumbar DOF values",
       [&] { return values(If::TotalLumbarCurvatureCalcDOFValues(facade_, 0.2)); },
       [&] { return values(NSKorvel::TotalLumbarCurvatureGetDOFValues(man_, 0.2)); }},
      {"percentile range", pair([&](double& a, double& b) {
         If::PercentileRangeGetCoordRange(facade_, "GHAR-z", 0.9, a, b);
       }),
       pair([&](double& a, double& b) {
         NSKorvel::PercentileRangeCalcCoordRange(man_, "GHAR-z", 0.9, a, b);
       })},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<double> got = row.facade();
    EXPECT_EQ(got, row.kernel());
    EXPECT_FALSE(got.empty());
    EXPECT_NE(got, std::vector<double>(got.size(), 0.0));
  }
  // The kernel's failures arrive converted.
  double a = 0, b = 0;
  EXPECT_EQ(ErrorOf([&] { If::PercentileRangeGetCoordRange(facade_, "NOPOINT-z", 0.9, a, b); }),
            90035);
  EXPECT_EQ(ErrorOf([&] { If::PercentileRangeGetCoordRange(facade_, "GHAR-z", 1.0, a, b); }),
            90087);
}

TEST_F(KernelMiscTest, NumericalParametersAreReadAgain) {
  const std::string file = installation_.paramsDir() + "/ik.par";
  const std::string key = "ik:InverseKinematics.TauModel1";
  auto write = [&](const std::string& value) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line = "InverseKinematics.TauModel1 = ";
    const auto at = text.find(line) + line.size();
    text.replace(at, text.find('\n', at) - at, value);
    std::ofstream(file, std::ios::binary) << text;
  };
  write("0.25");
  If::rereadNumericalParams();
  EXPECT_EQ(NSModelFoundation::NumericalParamFile::getDoubleParam(key), 0.25);
  write("0.5");
  EXPECT_EQ(NSModelFoundation::NumericalParamFile::getDoubleParam(key), 0.25);  // kept
  If::rereadNumericalParams();
  EXPECT_EQ(NSModelFoundation::NumericalParamFile::getDoubleParam(key), 0.5);
}

TEST_F(KernelMiscTest, LogLevelsAndTarget) {
  NSModelFoundation::Log& log = NSModelFoundation::Log::getInstance();
  const int id = log.registerLogLevel("KernelMiscTestLevel");
  const std::vector<std::string> levels = If::getLogLevels();
  EXPECT_EQ(levels, log.getLogLevels());
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back(), "KernelMiscTestLevel");  // the newest registered comes last
  EXPECT_LT(std::find(levels.begin(), levels.end(), "FileAccess") - levels.begin(),
            std::find(levels.begin(), levels.end(), "PosturePrediction") - levels.begin());

  If::enableLogLevel("KernelMiscTestLevel", true);
  EXPECT_TRUE(log.isEnabled(id));
  If::enableLogLevel("KernelMiscTestLevel", false);
  EXPECT_FALSE(log.isEnabled(id));
  EXPECT_EQ(ErrorOf([] { If::enableLogLevel("NoSuchLogLevel", true); }), 69);
  EXPECT_EQ(log.getLogLevels(), levels);  // the unknown name was not added

  const korvel_test::TempDir dir;
  If::setLogTarget(dir.file("target.log"));
  If::enableLogLevel("KernelMiscTestLevel", true);
  NSModelFoundation::logMessage("KernelMiscTestLevel", "written ", 42);
  EXPECT_EQ(korvel_test::TempDir::read(dir.file("target.log")), "written 42\n");
  NSModelFoundation::Log::reset();
}

}  // namespace KORVEL_UNITY_ID
