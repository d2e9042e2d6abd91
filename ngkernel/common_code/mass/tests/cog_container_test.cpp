// Masses and centres of gravity on the fixture manikin with box volumes:
// closed forms, derivatives against central differences, the posture left
// as it was, the caches, the container's structure and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/main_body_cog.h"
#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/mass/mass_correction.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/finite_diff.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace mass_testing;
using NSCommonCode::BodyPartCOG;
using NSCommonCode::BodyPartVolume;
using NSCommonCode::CenterOfGravity;
using NSCommonCode::COGContainer;
using NSCommonCode::MainBodyCOG;
using NSCommonCode::MassCalculationException;

// The number and information of the MassCalculationException `f` throws;
// 0 when it throws none.
std::pair<long, std::string> MassError(const std::function<void()>& f) {
  try {
    f();
  } catch (const MassCalculationException& e) {
    return {e.getErrorNum() - 140000, e.getAddInfo()};
  }
  return {0, ""};
}

std::vector<double> Coords(const Point3d& p) { return {p.x(), p.y(), p.z()}; }

void ExpectNear(const Point3d& actual, const Point3d& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
  EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

class COGContainerTest : public MassFixture {
 protected:
  // The centre of box `box` in the current posture and its exact mass.
  Point3d boxCentre(const Box& box) const {
    const auto& part = manikin_->findRef<SimpleBodyPart>(box.part);
    return part.getScaledCoordSys() * (box.corner + box.size * 0.5);
  }
  double boxVolume(const Box& box) const {
    const auto& part = manikin_->findRef<SimpleBodyPart>(box.part);
    const Matrix3d s = part.getScalingTrafo();
    return box.size.x() * box.size.y() * box.size.z() * s.getElem(0, 0) * s.getElem(1, 1) *
           s.getElem(2, 2);
  }
  CenterOfGravity& centre(const std::string& name) {
    return manikin_->findRef<CenterOfGravity>(name);
  }
};

TEST_F(COGContainerTest, MassesAndCentresFollowTheClosedForms) {
  writeDefinition("", 1.0);
  COGContainer& container = makeContainer();
  setWorkingPosture();

  // A 100 × 200 × 300 box holds 6·10^6 cubic units.
  EXPECT_DOUBLE_EQ(container.getVolumes()[0]->getVolume(), 6e6);

  double total = 0;
  Point3d weighted;
  for (const Box& box : DefaultBoxes()) {
    SCOPED_TRACE(box.part);
    const double mass = box.density * boxVolume(box) / 1e6;
    CenterOfGravity& cog = centre(box.part + "-COG");
    EXPECT_NEAR(cog.getMass(), mass, 1e-9 * mass);
    ExpectNear(cog.getWorldCoordinates(), boxCentre(box));
    total += mass;
    weighted += boxCentre(box) * mass;
  }
  CenterOfGravity& body = centre("STE-COG");
  EXPECT_NEAR(body.getMass(), total, 1e-9 * total);
  // The whole-body mass is exactly the sum of the part masses.
  double sum = 0;
  for (auto it = manikin_->begin<BodyPartCOG>(); it != manikin_->end<BodyPartCOG>(); ++it) {
    sum += it->getMass();
  }
  EXPECT_EQ(body.getMass(), sum);
  ExpectNear(body.getWorldCoordinates(), weighted / total);

  // A joint moves the centres beyond it, not their masses.
  const Point3d shank = centre("LShank-COG").getWorldCoordinates();
  const Point3d trunk = centre("Trunk-COG").getWorldCoordinates();
  const double shank_mass = centre("LShank-COG").getMass();
  setPosture({{"KneeL-y", 0.9}});
  EXPECT_FALSE(centre("LShank-COG").getWorldCoordinates() == shank);
  EXPECT_TRUE(centre("Trunk-COG").getWorldCoordinates() == trunk);
  EXPECT_EQ(centre("LShank-COG").getMass(), shank_mass);
  ExpectNear(centre("LShank-COG").getWorldCoordinates(), boxCentre(DefaultBoxes()[4]));

  // A longer thigh weighs more and carries its centre along.
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.25);
  const Box thigh = DefaultBoxes()[2];
  EXPECT_NEAR(centre("LThigh-COG").getMass(), thigh.density * boxVolume(thigh) / 1e6, 1e-9);
  ExpectNear(centre("LThigh-COG").getWorldCoordinates(), boxCentre(thigh));
}

TEST_F(COGContainerTest, DerivativesMatchCentralDifferences) {
  writeDefinition();
  makeContainer();
  setWorkingPosture();
  DOFSet posture_dofs;
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it) {
    if (it->getType() == DegreeOfFreedom::kPosture) posture_dofs.insert(*it);
  }
  for (const char* name : {"LShank-COG", "Trunk-COG", "BEC-COG", "STE-COG"}) {
    SCOPED_TRACE(name);
    CenterOfGravity& cog = centre(name);
    const DOFPointMap derivatives = cog.getDerivatives(posture_dofs);
    ASSERT_EQ(derivatives.size(), posture_dofs.size());
    for (const DegreeOfFreedom& dof : posture_dofs) {
      const double x = dof.getCurrentValue();
      auto f = [&](double value) {
        dof.setCurrentValue(value);
        return Coords(cog.getWorldCoordinates());
      };
      EXPECT_TRUE(
          korvel_test::MatchesCentralDifference(Coords(derivatives.at(dof)), f, x, dof.getName()));
    }
  }
  // The whole-body centre moves with exactly the union of the parts' sets.
  const DOFSet influencing = centre("STE-COG").getInfluencingDOFs(DegreeOfFreedom::kPosture);
  EXPECT_TRUE(influencing.count(manikin_->findRef<DegreeOfFreedom>("KneeR-y")));
  EXPECT_EQ(
      centre("LShank-COG").getInfluencingDOFs(DegreeOfFreedom::kPosture),
      manikin_->findRef<SimpleBodyPart>("LShank").getInfluencingDOFs(DegreeOfFreedom::kPosture));
}

// Within a reuse scope the whole body's dense derivatives asked again are
// those made afresh in the same state, bit for bit, also after the posture,
// the anthropometry or the degrees of freedom asked for have changed, and
// in a later scope after a change made outside one.
TEST_F(COGContainerTest, DenseDerivativesInAReuseScopeAreThoseMadeAfresh) {
  writeDefinition();
  makeContainer();
  setWorkingPosture();
  std::vector<DegreeOfFreedom> dofs;
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it)
    if (it->getType() == DegreeOfFreedom::kPosture) dofs.push_back(*it);
  std::sort(dofs.begin(), dofs.end());
  ASSERT_GT(dofs.size(), 4u);
  const std::vector<DegreeOfFreedom> fewer(dofs.begin() + 1, dofs.end());
  const CenterOfGravity& whole = centre("STE-COG");
  // The derivatives as three numbers per degree of freedom.
  const auto dense = [&](const std::vector<DegreeOfFreedom>& asked) {
    const DOFSet set(asked.begin(), asked.end());
    std::vector<Point3d> out(asked.size());
    whole.getDenseDerivatives(asked, set, out.data());
    std::vector<double> numbers;
    for (const Point3d& p : out) {
      for (double v : Coords(p)) numbers.push_back(v);
    }
    return numbers;
  };
  // Made outside every scope: afresh.
  const auto fresh = [&](const std::vector<DegreeOfFreedom>& asked) { return dense(asked); };
  const DegreeOfFreedom& knee = manikin_->findRef<DegreeOfFreedom>("KneeR-y");
  const DegreeOfFreedom& length = manikin_->findRef<DegreeOfFreedom>("LThigh-sz");
  const double straight = knee.getCurrentValue(), bent = straight + 0.3;
  const double measured = length.getCurrentValue();
  std::vector<std::vector<double>> expected;
  expected.push_back(fresh(dofs));
  knee.setCurrentValue(bent);
  expected.push_back(fresh(dofs));
  expected.push_back(fresh(fewer));
  length.setCurrentValue(1.2);
  expected.push_back(fresh(dofs));
  knee.setCurrentValue(straight);
  length.setCurrentValue(measured);
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[1], expected[3]);

  {
    MainBodyCOG::ReuseScope scope;
    EXPECT_EQ(dense(dofs), expected[0]);
    EXPECT_EQ(dense(dofs), expected[0]);
    knee.setCurrentValue(bent);
    EXPECT_EQ(dense(dofs), expected[1]) << "the posture changed";
    EXPECT_EQ(dense(fewer), expected[2]) << "fewer degrees of freedom";
    EXPECT_EQ(dense(dofs), expected[1]);
    length.setCurrentValue(1.2);
    EXPECT_EQ(dense(dofs), expected[3]) << "the anthropometry changed";
  }
  length.setCurrentValue(measured);
  {
    MainBodyCOG::ReuseScope scope;
    EXPECT_EQ(dense(dofs), expected[1]) << "changed between two scopes";
  }
}

TEST_F(COGContainerTest, QueriesLeaveThePostureAsItWas) {
  writeDefinition();
  makeContainer();
  setWorkingPosture();
  manikin_->getAttrList().addAttribute(
      new AddStringInfoAttr(kAttrPostureFileName, new AddStringInfo("work.pos")), true);
  auto* info =
      dynamic_cast<AddStringInfoAttr*>(manikin_->getAttrList().findAttribute(kAttrPostureFileName));
  info->get()->addAsListener(*manikin_, BasicManikin::kPostureChanged);
  const std::vector<double> before = postureValues();

  const std::vector<std::function<void()>> queries = {
      [&] { centre("STE-COG").getMass(); },
      [&] { centre("LThigh-COG").getWorldCoordinates(); },
      [&] { centre("BEC-COG").getInfluencingDOFs(DegreeOfFreedom::kAnthropometry); },
      [&] { centre("STE-COG").getDerivatives({}); },
      [&] { admin().getBodyMeasureValue("KPH", true); },
      [&] { admin().getInfluencingDOFsForMeasure("STL", DegreeOfFreedom::kPosture); },
  };
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(i);
    queries[i]();
    EXPECT_EQ(postureValues(), before);
  }
  const auto* after =
      dynamic_cast<AddStringInfoAttr*>(manikin_->getAttrList().findAttribute(kAttrPostureFileName));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->get()->getInfoString(), "work.pos");

  // Also when the volume fails inside the measure posture (no mass
  // correction any more).
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.1);
  manikin_->getAttrList().addAttribute(new StringAttr(kAttrMassCorrection, "none"), true);
  EXPECT_EQ(MassError([&] { centre("STE-COG").getMass(); }).first, 30);
  EXPECT_EQ(postureValues(), before);
  EXPECT_FALSE(centre("STE-COG").isMassValid());
}

TEST_F(COGContainerTest, MassesAreCachedUntilTheAnthropometryChanges) {
  writeDefinition();
  makeContainer();
  const std::string opened = "ManMeasurePosture.pos for reading";
  // The log names each reading of the file the same number of times.
  int start = logCount(opened);
  const double mass = centre("STE-COG").getMass();
  const int per_read = logCount(opened) - start;
  ASSERT_GT(per_read, 0);
  auto reads = [&] { return (logCount(opened) - start) / per_read; };
  EXPECT_EQ(centre("STE-COG").getMass(), mass);
  EXPECT_EQ(centre("LShank-COG").getMass(), centre("LShank-COG").getMass());
  // Two whole-body and two part queries read the measure posture once.
  EXPECT_EQ(reads(), 1);

  // A part mass with the flag set reads no file, also when it is cached,
  // and clears the flag.
  CenterOfGravity& trunk = centre("Trunk-COG");
  trunk.invalidateMass();
  trunk.setMeasurePostureLoaded();
  trunk.getMass();
  trunk.setMeasurePostureLoaded();
  trunk.getMass();
  EXPECT_EQ(reads(), 1);
  trunk.invalidateMass();
  trunk.getMass();
  EXPECT_EQ(reads(), 2);

  // Listeners of valid centres hear of an anthropometry change once.
  std::vector<std::unique_ptr<testing_support::Recorder>> recorders;
  const char* const listened[] = {"LThigh-COG", "LShank-COG", "Trunk-COG", "STE-COG"};
  // Local positions first (their measure posture moves the parts), then
  // every world position valid.
  for (const char* name : listened) centre(name).getWorldCoordinates();
  for (const char* name : listened) {
    centre(name).getWorldCoordinates();
    recorders.push_back(std::make_unique<testing_support::Recorder>());
    recorders.back()->listenTo(centre(name), {&BodyPoint::kObjectMoved});
  }
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.5);
  for (const auto& recorder : recorders) EXPECT_EQ(recorder->count(BodyPoint::kObjectMoved), 1);
  EXPECT_FALSE(centre("STE-COG").isMassValid());
  // The next whole-body mass reads the measure posture again, once.
  start = logCount(opened);
  EXPECT_GT(centre("STE-COG").getMass(), mass);
  EXPECT_EQ(reads(), 1);
}

TEST_F(COGContainerTest, MassCorrectionFactorFromTheBodyMeasures) {
  // "BodyHeightCoeff" 1000 and nothing else: the factor is KPH.
  data_.write("ManMassDefinition.def",
              DefinitionXml(BoxXml(DefaultBoxes()[0]) + CorrectionXml(1000, 0, 0, 0)));
  COGContainer& container = makeContainer();
  const double kph = admin().getBodyMeasureValue("KPH", true);
  const int evaluations = korvel_test::DistanceBodyMeasure::evaluations;
  const double density = container.getVolumes()[0]->getMassDensity();
  EXPECT_NEAR(density, 1050 * kph, 1e-9 * density);
  EXPECT_EQ(container.getVolumes()[0]->getMassDensity(), density);
  // KPH, STL and TU once each (two points apiece), for both queries.
  EXPECT_EQ(korvel_test::DistanceBodyMeasure::evaluations - evaluations, 6);
  EXPECT_NEAR(centre("STE-COG").getMass(), 6e6 * 1050 * kph / 1e6, 1e-6);

  // The measures are read again after an anthropometry change.
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.5);
  const double taller = admin().getBodyMeasureValue("KPH", true);
  EXPECT_GT(taller, kph);
  EXPECT_NEAR(container.getVolumes()[0]->getMassDensity(), 1050 * taller, 1e-9 * density);

  // The full formula: TU·w/1000 + KPH·h/1000 + STL/KPH·r + c.
  korvel_test::XmlDocument node(
      "<MassCorrection BodyHeightCoeff='2' WaistCircumferenceCoeff='3' SH2BHRatioCoeff='5' "
      "ConstantCoeff='7'/>");
  auto* correction = new NSCommonCode::MassCorrection(IModelNode(node.element()), "");
  correction->setManikin(*manikin_);
  manikin_->getAttrList().addAttribute(
      new NSCommonCode::MassCorrectionAttr(kAttrMassCorrection, correction, false), true);
  const double stl = admin().getBodyMeasureValue("STL", true);
  const double tu = admin().getBodyMeasureValue("TU", true);
  // Replacing the attribute changes the density of the existing volumes.
  EXPECT_NEAR(container.getVolumes()[0]->getMassDensity(),
              1050 * (3 * tu / 1000 + 2 * taller / 1000 + 5 * stl / taller + 7), 1e-9);

  // Save, restore and copy are refused.
  EXPECT_EQ(MassError([&] { correction->clone(); }).first, 1);
  EXPECT_EQ(MassError([&] { correction->restore(IModelNode(node.element())); }).first, 1);
  std::string text;
  EXPECT_EQ(MassError([&] {
              ModelFile(text, ModelFile::StringIO).save(*correction, ModelFile::Plain);
            }).first,
            1);
}

TEST_F(COGContainerTest, MassCorrectionErrorsAreThirty) {
  data_.write("ManMassDefinition.def",
              DefinitionXml(BoxXml(DefaultBoxes()[0]) + CorrectionXml(0, 0, 1, 1)));
  COGContainer& container = makeContainer();
  const BodyPartVolume& volume = *container.getVolumes()[0];
  // A body height of 0 would divide the ratio term by zero.
  data_.write("zero.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KPH", "Head", "Head") +
                                   MeasureXml("STL", "LWS", "Head") +
                                   MeasureXml("TU", "HipL", "HipR") + "</BBodyMeasureAdmin>"));
  manikin_->getAttrList().addAttribute(
      new NSCommonCode::BMAdminAttr(
          kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin_, data_.file("zero.def")),
          false),
      true);
  EXPECT_EQ(MassError([&] { volume.getMassDensity(); }), std::make_pair(30L, std::string("KPH")));
  // A measure that is missing.
  data_.write("short.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KPH", "LAnkle", "Head") +
                                    "</BBodyMeasureAdmin>"));
  manikin_->getAttrList().addAttribute(
      new NSCommonCode::BMAdminAttr(
          kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin_, data_.file("short.def")),
          false),
      true);
  EXPECT_EQ(MassError([&] { volume.getMassDensity(); }).first, 30);
  // No administration.
  manikin_->getAttrList().addAttribute(new StringAttr(kAttrBMAdmin, "none"), true);
  EXPECT_EQ(MassError([&] { volume.getMassDensity(); }).first, 30);
}

TEST_F(COGContainerTest, ReplacedAdministrationIsNotServedTheOldFactor) {
  // "BodyHeightCoeff" 1000 and nothing else: the factor is KPH.
  data_.write("ManMassDefinition.def",
              DefinitionXml(BoxXml(DefaultBoxes()[0]) + CorrectionXml(1000, 0, 0, 0)));
  COGContainer& container = makeContainer();
  const BodyPartVolume& volume = *container.getVolumes()[0];
  const double kph = admin().getBodyMeasureValue("KPH", true);
  EXPECT_NEAR(volume.getMassDensity(), 1050 * kph, 1e-9 * 1050 * kph);
  const auto replace = [&](const std::string& file, const std::string& measures) {
    data_.write(file, ModelXml("<BBodyMeasureAdmin>" + measures + "</BBodyMeasureAdmin>"));
    manikin_->getAttrList().addAttribute(
        new NSCommonCode::BMAdminAttr(
            kAttrBMAdmin, new NSCommonCode::BodyMeasureAdmin(*manikin_, data_.file(file)), false),
        true);
  };
  // Replaced, no notification, by one whose KPH is the hip breadth.
  replace("hips.def", MeasureXml("KPH", "HipL", "HipR") + MeasureXml("STL", "LWS", "Head") +
                          MeasureXml("TU", "HipL", "HipR"));
  const double hips = admin().getBodyMeasureValue("KPH", true);
  ASSERT_GT(std::fabs(hips - kph), 1.0);
  EXPECT_NEAR(volume.getMassDensity(), 1050 * hips, 1e-9 * 1050 * kph);
  // By one that cannot give the factor: the error, not the last factor.
  replace("short.def", MeasureXml("KPH", "LAnkle", "Head"));
  EXPECT_EQ(MassError([&] { volume.getMassDensity(); }).first, 30);
  // By an equal copy of the first: the same factor again.
  replace("again.def", MeasureXml("KPH", "LAnkle", "Head") + MeasureXml("STL", "LWS", "Head") +
                           MeasureXml("TU", "HipL", "HipR"));
  EXPECT_NEAR(volume.getMassDensity(), 1050 * kph, 1e-9 * 1050 * kph);
  // Removed: the error.
  manikin_->getAttrList().addAttribute(new StringAttr(kAttrBMAdmin, "none"), true);
  EXPECT_EQ(MassError([&] { volume.getMassDensity(); }),
            std::make_pair(30L, std::string("BMAdmin")));
}

TEST_F(COGContainerTest, ZeroWholeBodyMassGivesAnErrorNotNaN) {
  writeDefinition("", 0.0);
  makeContainer();
  // All four coefficients 0: every mass is 0.
  EXPECT_EQ(centre("STE-COG").getMass(), 0.0);
  EXPECT_EQ(centre("BEC-COG").getMass(), 0.0);
  EXPECT_EQ(MassError([&] { centre("STE-COG").getWorldCoordinates(); }).first, 31);
  EXPECT_EQ(MassError([&] { centre("STE-COG").getDerivatives({}); }).first, 31);
  // The part centres still have a place.
  EXPECT_TRUE(std::isfinite(centre("BEC-COG").getWorldCoordinates().x()));
}

TEST_F(COGContainerTest, StructureNamesSymmetryAndSaving) {
  writeDefinition();
  COGContainer& container = makeContainer();
  std::vector<std::string> names;
  for (const CenterOfGravity* cog : container.getCenters()) names.push_back(cog->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"BEC-COG", "Trunk-COG", "LThigh-COG", "RThigh-COG",
                                             "LShank-COG", "RShank-COG", "STE-COG"}));
  EXPECT_TRUE(container.begin<DegreeOfFreedom>() == container.end<DegreeOfFreedom>());
  EXPECT_TRUE(container.begin<SurfDescr>() == container.end<SurfDescr>());
  const auto* points = container.findRenderInfo<Point3d>();
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->getRenderIds().size(), 7u);

  // Mirror partners.
  EXPECT_EQ(manikin_->findSymmetricItem<BodyPoint>("LThigh-COG"), &centre("RThigh-COG"));
  EXPECT_EQ(manikin_->findSymmetricItem<BodyPoint>("COGContainer.RShank-COG"),
            &centre("LShank-COG"));
  EXPECT_EQ(manikin_->findSymmetricItem<BodyPoint>("Trunk-COG"), nullptr);
  testing::internal::CaptureStdout();
  const auto* info = manikin_->findSymmetryInfo<BodyPoint>("COGContainer.STE-COG");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->clone(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                "Method COGContainer::COGSymInfo::clone not yet implemented in file ", 0),
            0u);

  // Saving the manikin writes nothing of the container or the correction.
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(*manikin_, ModelFile::Plain);
  for (const char* absent : {"COGContainer", "-COG", "MassCorrection", "BMAdmin"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
  EXPECT_NE(text.find("LThigh"), std::string::npos);
  EXPECT_EQ(MassError([&] {
              std::string out;
              ModelFile(out, ModelFile::StringIO).save(container, ModelFile::Plain);
            }).first,
            1);
  korvel_test::XmlDocument empty("<X/>");
  EXPECT_EQ(MassError([&] { container.restore(IModelNode(empty.element())); }).first, 2);
  EXPECT_EQ(MassError([&] { centre("BEC-COG").restore(IModelNode(empty.element())); }).first, 2);
  EXPECT_EQ(MassError([&] { centre("STE-COG").restore(IModelNode(empty.element())); }).first, 2);
  EXPECT_EQ(container.clone(), nullptr);
  EXPECT_EQ(centre("BEC-COG").clone(), nullptr);

  // The container leaves with its manikin's attached objects.
  delete &container;
  EXPECT_EQ(manikin_->findAttachedObject("COGContainer"), nullptr);
}

TEST_F(COGContainerTest, IterationAndLookupOfTheCentres) {
  // No centre at all: begin is end.
  EXPECT_TRUE(manikin_->begin<BodyPartCOG>() == manikin_->end<BodyPartCOG>());
  // The inner model has none; the second attached object has six.
  auto* bag = new manikin_testing::PointBag("Bag", *manikin_);
  bag->add("Tip", "Trunk");
  writeDefinition();
  makeContainer();
  auto it = manikin_->begin<BodyPartCOG>();
  ASSERT_FALSE(it == manikin_->end<BodyPartCOG>());
  EXPECT_EQ(it->getName(), "BEC-COG");
  int count = 0;
  for (; it != manikin_->end<BodyPartCOG>(); ++it) ++count;
  EXPECT_EQ(count, 6);

  // The whole-body centre by its plain and its qualified name.
  const MainBodyCOG* plain = manikin_->find<MainBodyCOG>("STE-COG");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(manikin_->find<MainBodyCOG>("COGContainer.STE-COG"), plain);
  EXPECT_EQ(manikin_->find<MainBodyCOG>("BEC-COG"), nullptr);
  EXPECT_EQ(manikin_->find<MainBodyCOG>("COGContainer.Nope-COG"), nullptr);
  EXPECT_EQ(manikin_->find<MainBodyCOG>("Nope-COG"), nullptr);
}

TEST_F(COGContainerTest, DefinitionErrorsLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::string content;
    long error;
    std::string info;
  };
  const Box bec = DefaultBoxes()[0];
  Box nowhere = bec;
  nowhere.part = "Tail";
  Box unnamed = bec;
  unnamed.part = "";
  Box negative = bec;
  negative.density = -0.001;
  const Case cases[] = {
      {"two volumes of one name", DefinitionXml(BoxXml(bec) + BoxXml(DefaultBoxes()[1], "BEC")), 4,
       "BEC"},
      {"no volume", DefinitionXml(CorrectionXml(0, 0, 0, 1)), 5, ""},
      {"a member of another kind", DefinitionXml(BoxXml(bec) + MeasureXml("KPH", "LAnkle", "Head")),
       3, "DistanceBodyMeasure"},
      {"no volume definition", korvel_test::TempDir::read(data_.file("standing")), 3, "Posture"},
      {"an unknown body part", DefinitionXml(BoxXml(nowhere)), 9, "Tail"},
      {"no body part", DefinitionXml(BoxXml(unnamed)), 8, ""},
      {"a negative density", DefinitionXml(BoxXml(bec) + BoxXml(negative, "neg")), 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data_.write("bad.def", c.content);
    EXPECT_EQ(MassError([&] { makeContainer({"bad.def"}); }), std::make_pair(c.error, c.info));
    EXPECT_EQ(manikin_->findAttachedObject("COGContainer"), nullptr);
    // No listener of the failed container is left (the sanitizer build
    // sees a dangling one here).
    manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.0 + 0.01 * c.error);
  }
  // Density 0 is accepted.
  Box weightless = bec;
  weightless.density = 0;
  data_.write("zero.def", DefinitionXml(BoxXml(weightless)));
  COGContainer& container = makeContainer({"zero.def"});
  // Without a mass correction the first mass query fails in the volume.
  EXPECT_EQ(MassError([&] { centre("BEC-COG").getMass(); }).first, 30);
  // A file's object that is not a posture.
  delete &container;
  writeDefinition();
  data_.write("list.pos", ModelXml("<BAttrList/>"));
  auto* wrong = new COGContainer(*manikin_, {"ManMassDefinition.def"}, "list.pos");
  EXPECT_EQ(MassError([&] { centre("STE-COG").getMass(); }),
            std::make_pair(25L, std::string("list.pos")));
  delete wrong;
}

TEST_F(COGContainerTest, AManikinWithoutSTEHasNoContainer) {
  // The root part is named otherwise: the whole-body centre has no part.
  auto* root = new StartBodyPart("Root", {manikin_testing::Posture("Root-x", -10, 10),
                                          manikin_testing::Posture("Root-y", -10, 10),
                                          manikin_testing::Posture("Root-z", -10, 10)});
  auto* joint = new SimpleReverseJoint(*root, "GHZ", manikin_testing::Angles("GHZ"), 0, 1, 2);
  auto* pelvis = new SimpleBodyPart("BEC", {}, joint);
  BasicManikin rootless("Rootless", "Body", {root, pelvis});
  data_.write("pelvis.def", DefinitionXml(BoxXml(DefaultBoxes()[0]) + CorrectionXml(0, 0, 0, 1)));
  EXPECT_EQ(
      MassError([&] { new COGContainer(rootless, {"pelvis.def"}, "ManMeasurePosture.pos"); }).first,
      13);
  EXPECT_EQ(rootless.findAttachedObject("COGContainer"), nullptr);
  EXPECT_EQ(rootless.getAttrList().findAttribute(kAttrMassCorrection), nullptr);
}

TEST_F(COGContainerTest, VolumesReadOutsideAContainerHaveNoManikin) {
  const std::string path = writeDefinition();
  // Before any container and after one was built and destroyed: the start
  // manikin is set only while a container reads its files.
  auto read = [&] {
    ModelFile file(path);
    const IModelNode top = file.getTopNode();
    delete SaveRestoreRegistry::getInstance().create(top.getNodeName(), top, "");
  };
  EXPECT_EQ(MassError(read).first, 27);
  delete &makeContainer();
  manikin_.reset();
  EXPECT_EQ(BodyPartVolume::getStartBasicManikin(), nullptr);
  EXPECT_EQ(MassError(read).first, 27);
}

}  // namespace KORVEL_UNITY_ID
