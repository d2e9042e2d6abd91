// The body measure administration on the fixture manikin with distance
// measures: reading, values in the measuring posture, the influencing
// degrees of freedom, the anthropometry degrees of freedom, copies and the
// error table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace mass_testing;
using NSCommonCode::BMAdminAttr;
using NSCommonCode::BodyMeasureAdmin;

std::pair<long, std::string> AdminError(const std::function<void()>& f) {
  try {
    f();
  } catch (const BodyMeasureAdminException& e) {
    return {e.getErrorNum() - 110000, e.getAddInfo()};
  }
  return {0, ""};
}

// A distance that says it changes only its measuring posture, so that
// measurement runs take it within their guard.
class RunDistanceBodyMeasure : public korvel_test::DistanceBodyMeasure {
 public:
  using DistanceBodyMeasure::DistanceBodyMeasure;
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new RunDistanceBodyMeasure(node, prefix);
  }
  bool changesOnlyMeasurePosture() const override { return true; }
  BodyMeasure* clone() const override { return new RunDistanceBodyMeasure(*this); }
};
const RegisterStorable kRegisterRunDistance("RunDistanceBodyMeasure",
                                            &RunDistanceBodyMeasure::create,
                                            typeid(RunDistanceBodyMeasure));

std::string RunMeasureXml(const std::string& name, const std::string& first,
                          const std::string& second, const std::string& posture) {
  return "<MRunDistanceBodyMeasure Point1='" + first + "' Point2='" + second +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name + "' Posture='" + posture +
         "'/></MRunDistanceBodyMeasure>";
}

class BodyMeasureAdminTest : public MassFixture {
 protected:
  double distance(const std::string& a, const std::string& b) {
    return dist(manikin_->getWorldCoordinates(a), manikin_->getWorldCoordinates(b));
  }
  // The posture values after applying the measuring posture "standing" to
  // the current posture.
  std::vector<double> standingPosture() {
    Posture keep(*manikin_, true);
    setPosture(StandingValues());
    // The file holds every posture value; those not in StandingValues are
    // the fixture's defaults at the time it was written.
    for (const auto& entry : BodyMeasureAdmin::getMeasurePosture("standing").getValuesByName()) {
      manikin_->findRef<DegreeOfFreedom>(entry.first).setCurrentValue(entry.second);
    }
    return postureValues();
  }
};

TEST_F(BodyMeasureAdminTest, MeasuresInFileOrderWithTheirValues) {
  BodyMeasureAdmin& measures = admin();
  std::vector<std::string> names;
  for (const BodyMeasureAdmin::BodyMeasure* measure : measures) names.push_back(measure->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"KPH", "STL", "TU"}));
  EXPECT_EQ(measures.findBodyMeasure("STL")->getPostureName(), "standing");
  EXPECT_EQ(measures.findBodyMeasure("stl"), nullptr);

  setWorkingPosture();
  const std::vector<double> working = postureValues();
  const std::vector<double> standing = standingPosture();
  ASSERT_NE(working, standing);
  EXPECT_EQ(postureValues(), working);

  // With the flag the posture comes back, without it the manikin stays in
  // the measuring posture.
  const double kph = measures.getBodyMeasureValue("KPH", true);
  EXPECT_EQ(postureValues(), working);
  EXPECT_EQ(measures.getBodyMeasureValue("KPH", false), kph);
  EXPECT_EQ(postureValues(), standing);
  EXPECT_NEAR(kph, distance("LAnkle", "Head"), 1e-12);
  EXPECT_NEAR(measures.getBodyMeasureValue("TU", false), 20.0, 1e-12);

  EXPECT_EQ(measures.getInfluencingAnthroDOFs(),
            (std::vector<std::string>{"LThigh-sz", "RThigh-sz"}));
}

TEST_F(BodyMeasureAdminTest, InfluencingDegreesOfFreedom) {
  BodyMeasureAdmin& measures = admin();
  setWorkingPosture();
  const std::vector<double> working = postureValues();
  // The thigh scaling moves the ankle, not the head or the lumbar joint.
  EXPECT_EQ(measures.getInfluencingDOFsForMeasure("KPH", DegreeOfFreedom::kAnthropometry),
            std::vector<std::string>{"LThigh-sz"});
  EXPECT_TRUE(
      measures.getInfluencingDOFsForMeasure("STL", DegreeOfFreedom::kAnthropometry).empty());
  EXPECT_EQ(postureValues(), working);
  // The cache is kept whatever type is asked for later.
  EXPECT_EQ(measures.getInfluencingDOFsForMeasure("KPH", DegreeOfFreedom::kPosture),
            std::vector<std::string>{"LThigh-sz"});
  EXPECT_TRUE(measures.getInfluencingDOFsForMeasure("Nope", DegreeOfFreedom::kPosture).empty());

  // A value of 0 doubles to 0; a value at the upper limit is clamped; both
  // are never found.  The values are as they were afterwards.
  data_.write("right.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("RKH", "RAnkle", "Head") +
                                    "</BBodyMeasureAdmin>"));
  const DegreeOfFreedom& scale = manikin_->findRef<DegreeOfFreedom>("RThigh-sz");
  scale.setLimits(-1, 2);
  struct Case {
    double value;
    bool influences;
  };
  for (const Case& c : {Case{0.0, false}, Case{2.0, false}, Case{1.5, true}, Case{-0.5, true}}) {
    SCOPED_TRACE(c.value);
    scale.setCurrentValue(c.value);
    BodyMeasureAdmin fresh(*manikin_, data_.file("right.def"));
    EXPECT_EQ(fresh.getInfluencingDOFsForMeasure("RKH", DegreeOfFreedom::kAnthropometry).size(),
              c.influences ? 1u : 0u);
    EXPECT_EQ(scale.getCurrentValue(), c.value);
  }
  EXPECT_EQ(postureValues(), working);
}

TEST_F(BodyMeasureAdminTest, MeasuringPostureResolvedOncePerScope) {
  BodyMeasureAdmin& measures = admin();
  setWorkingPosture();
  const double plain = measures.getBodyMeasureValue("KPH", false);
  const std::vector<double> standing = postureValues();
  const BodyMeasureAdmin::PostureResolution outer(measures);
  {
    // Every measurement of the scope writes the whole measuring posture,
    // also after the posture moved in between; the values do not change.
    const BodyMeasureAdmin::PostureResolution inner(measures);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      setWorkingPosture();
      EXPECT_EQ(measures.getBodyMeasureValue("KPH", false), plain);
      EXPECT_EQ(postureValues(), standing);
    }
  }
  // The influence detection, which opens a scope of its own, puts the
  // posture back.
  setWorkingPosture();
  const std::vector<double> working = postureValues();
  EXPECT_EQ(measures.getInfluencingDOFsForMeasure("KPH", DegreeOfFreedom::kAnthropometry),
            std::vector<std::string>{"LThigh-sz"});
  EXPECT_EQ(postureValues(), working);

  // A list read afresh is found afresh on the manikin, its unknown names
  // skipped; what it does not name stays.
  data_.write("standing", ModelXml("<BPosture><BDOFBackup-double->"
                                   "<MDOFInfo Name='HipL-x' Value='0.7'/>"
                                   "<MDOFInfo Name='NoSuch-x' Value='1'/>"
                                   "<MAttrList/></BDOFBackup-double-></BPosture>"));
  BodyMeasureAdmin::resetMeasurePostureList();
  measures.getBodyMeasureValue("KPH", false);
  EXPECT_EQ(manikin_->findRef<DegreeOfFreedom>("HipL-x").getCurrentValue(), 0.7);
  EXPECT_EQ(manikin_->findRef<DegreeOfFreedom>("KneeR-y").getCurrentValue(), 1.1);
}

TEST_F(BodyMeasureAdminTest, MeasurementRunsGiveEachMeasureItsOwnResult) {
  // Measuring postures of a few values each: "hip" does not write what
  // "standing" writes, so that a measurement after a "standing" one needs
  // those values back.
  auto posture = [](const std::string& values) {
    return ModelXml("<BPosture><BDOFBackup-double->" + values +
                    "<MAttrList/></BDOFBackup-double-></BPosture>");
  };
  data_.write("standing", posture("<MDOFInfo Name='HipL-x' Value='0.4'/>"
                                  "<MDOFInfo Name='LWS-y' Value='-0.2'/>"));
  data_.write("hip", posture("<MDOFInfo Name='KneeL-y' Value='-0.6'/>"));
  data_.write("postures.master", "standing\nhip\n");
  BodyMeasureAdmin::resetMeasurePostureList();
  data_.write("run.def",
              ModelXml("<BBodyMeasureAdmin>" + RunMeasureXml("A", "LAnkle", "Head", "standing") +
                       RunMeasureXml("B", "LAnkle", "Head", "hip") +
                       MeasureXml("C", "LAnkle", "LWS", "hip") +
                       RunMeasureXml("D", "HipL", "HipR", "standing") +
                       RunMeasureXml("T", "Tail", "Head", "hip") + "</BBodyMeasureAdmin>"));
  setWorkingPosture();
  const std::vector<double> working = postureValues();
  const std::vector<std::string> order = {"A", "B", "C", "A", "D", "B"};
  std::vector<double> alone;
  {
    BodyMeasureAdmin measures(*manikin_, data_.file("run.def"));
    for (const std::string& name : order) {
      alone.push_back(measures.getBodyMeasureValue(name, true));
    }
  }
  ASSERT_NE(alone[0], alone[1]);

  BodyMeasureAdmin measures(*manikin_, data_.file("run.def"));
  std::vector<double> run_values;
  {
    BodyMeasureAdmin::MeasurementRun run(measures);
    for (const std::string& name : order) {
      run_values.push_back(run.getValue(*measures.findBodyMeasure(name)));
    }
    // A failed measurement leaves the posture the run began with.
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { run.getValue(*measures.findBodyMeasure("T")); }),
              30009);
    EXPECT_EQ(postureValues(), working);
    EXPECT_EQ(run.getValue(*measures.findBodyMeasure("B")), alone[1]);
  }
  EXPECT_EQ(run_values, alone);
  EXPECT_EQ(postureValues(), working);

  // The influences found in a run are those found alone.
  BodyMeasureAdmin fresh(*manikin_, data_.file("run.def"));
  {
    BodyMeasureAdmin::MeasurementRun run(measures);
    for (const char* name : {"A", "B", "C", "D"}) {
      SCOPED_TRACE(name);
      const BodyMeasureAdmin::BodyMeasure& measure = *measures.findBodyMeasure(name);
      EXPECT_EQ(run.getInfluencingDOFs(measure, DegreeOfFreedom::kAnthropometry),
                fresh.findBodyMeasure(name)->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry));
    }
  }
  EXPECT_EQ(measures.getInfluencingDOFsForMeasure("B", DegreeOfFreedom::kAnthropometry),
            std::vector<std::string>{"LThigh-sz"});
  EXPECT_EQ(postureValues(), working);
}

TEST_F(BodyMeasureAdminTest, AnthropometryDegreesOfFreedomByName) {
  BodyMeasureAdmin& measures = admin();
  measures.adjustAnthroDOF("LThigh-sz", 1.75);
  double value = 0, lower = 0, upper = 0;
  measures.getAnthroDOFData("InnerModel.LThigh-sz", value, lower, upper);
  EXPECT_EQ(value, 1.75);
  EXPECT_EQ(lower, 0.5);
  EXPECT_EQ(upper, 2.0);
  // Clamped to the limits; the type is not checked.
  measures.adjustAnthroDOF("LThigh-sz", 7);
  measures.adjustAnthroDOF("KneeL-y", 0.5);
  EXPECT_EQ(manikin_->findRef<DegreeOfFreedom>("LThigh-sz").getCurrentValue(), 2.0);
  EXPECT_EQ(manikin_->findRef<DegreeOfFreedom>("KneeL-y").getCurrentValue(), 0.5);
  EXPECT_EQ(AdminError([&] { measures.adjustAnthroDOF("Tail-sz", 1); }).first, 10);
  EXPECT_EQ(AdminError([&] { measures.getAnthroDOFData("Tail-sz", value, lower, upper); }).first,
            10);
}

TEST_F(BodyMeasureAdminTest, CopiesAreDetached) {
  std::unique_ptr<BodyMeasureAdmin> copy(admin().clone());
  EXPECT_EQ(copy->size(), 3u);
  EXPECT_EQ(AdminError([&] { copy->getManikin(); }),
            std::make_pair(6L, std::string("BodyMeasureAdmin")));
  EXPECT_EQ(AdminError([&] { copy->getBodyMeasureValue("KPH", true); }),
            std::make_pair(6L, std::string("BodyMeasure")));
  EXPECT_EQ(AdminError([&] { copy->getInfluencingAnthroDOFs(); }).first, 6);
  std::unique_ptr<BodyMeasureAdmin> second(copy->clone());
  EXPECT_EQ(second->findBodyMeasure("TU")->getPostureName(), "standing");

  // Copying the manikin's attribute list copies the administration.
  AttrList attributes(manikin_->getAttrList());
  auto* attribute = dynamic_cast<BMAdminAttr*>(attributes.findAttribute(kAttrBMAdmin));
  ASSERT_NE(attribute, nullptr);
  EXPECT_NE(attribute->get(), &admin());
  EXPECT_EQ(AdminError([&] { attribute->get()->getManikin(); }).first, 6);
  // Never written.
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(attributes, ModelFile::Plain);
  EXPECT_EQ(text.find("BMAdmin"), std::string::npos);
}

TEST_F(BodyMeasureAdminTest, Errors) {
  // No measures: every value is error 9.
  data_.write("empty.def", ModelXml("<BBodyMeasureAdmin/>"));
  BodyMeasureAdmin empty(*manikin_, data_.file("empty.def"));
  EXPECT_EQ(empty.findBodyMeasure("KPH"), nullptr);
  EXPECT_EQ(AdminError([&] { empty.getBodyMeasureValue("KPH", true); }).first, 9);
  EXPECT_EQ(AdminError([&] { admin().getBodyMeasureValue("Nope", true); }).first, 9);

  // A member that is no measure: error 1; an unknown class: the registry's.
  data_.write("wrong.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KPH", "LAnkle", "Head") +
                                    "<MAttrList/></BBodyMeasureAdmin>"));
  EXPECT_EQ(AdminError([&] { BodyMeasureAdmin(*manikin_, data_.file("wrong.def")); }).first, 1);
  data_.write("unknown.def", ModelXml("<BBodyMeasureAdmin><MNoSuchMeasure/></BBodyMeasureAdmin>"));
  EXPECT_EQ(korvel_test::ErrorOf([&] { BodyMeasureAdmin(*manikin_, data_.file("unknown.def")); }),
            15);

  // Measures are neither saved nor restored.
  std::string text;
  EXPECT_EQ(AdminError([&] {
              ModelFile(text, ModelFile::StringIO)
                  .save(*admin().findBodyMeasure("KPH"), ModelFile::Plain);
            }).first,
            2);
  korvel_test::XmlDocument node("<X/>");
  EXPECT_EQ(AdminError([&] {
              admin().findBodyMeasure("KPH")->restore(IModelNode(node.element()));
            }).first,
            3);

  // A measuring posture the list does not know; a measure whose point is
  // missing.
  try {
    BodyMeasureAdmin::getMeasurePosture("sitting");
    ADD_FAILURE() << "no error";
  } catch (const NSCommonCode::CommonCodeException& e) {
    EXPECT_EQ(e.getErrorNum(), 30004);
    EXPECT_EQ(e.getAddInfo(), "sitting");
  }
  data_.write("tail.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KTL", "Tail", "Head") +
                                   "</BBodyMeasureAdmin>"));
  BodyMeasureAdmin tail(*manikin_, data_.file("tail.def"));
  EXPECT_FALSE(tail.findBodyMeasure("KTL")->isValid());
  const std::vector<double> before = postureValues();
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { tail.getBodyMeasureValue("KTL", true); }), 30009);
  EXPECT_EQ(postureValues(), before);
}

}  // namespace KORVEL_UNITY_ID
