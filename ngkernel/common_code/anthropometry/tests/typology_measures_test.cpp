// Measures of a type: secular acceleration against closed forms, the blend,
// adult measures by type code and child measures by age.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ngkernel/common_code/anthropometry/tests/typology_fixture.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"

namespace KORVEL_UNITY_ID {

using korvel_test::AccelerationXml;
using korvel_test::AnthroErrorOf;
using korvel_test::ModelXml;
using korvel_test::NationsXml;
using korvel_test::NationXml;
using korvel_test::TableXml;
using korvel_test::TypologyInstallation;
using NSKorvel::CoefficientMap;
using NSKorvel::MeasureMap;
using NSKorvel::Typology;

const MeasureMap kStart = {{"KPH", 1000.0}, {"LFUL", 250.0}, {"STL", 500.0}, {"TU", 800.0}};
const MeasureMap kEnd = {{"KPH", 1100.0}, {"LFUL", 270.0}, {"STL", 560.0}, {"TU", 900.0}};

class TypologyMeasures : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.write(
        "Man.nations",
        NationsXml({
            NationXml("Gen", "Generic",
                      "<MAcceleration Measure='KPH' Value='2'/><MAgeGroup Name='plain'/>"
                      "<MAgeGroup Name='clamped' AccelEnd='2015'/>"
                      "<MAgeGroup Name='atRef' AccelEnd='2010'/>"
                      "<MAgeGroup Name='atEnd' AccelEnd='2020'/>"
                      "<MAgeGroup Name='zero'/><MAgeGroup Name='odd'/>"
                      "<MAcceleration Measure='XX' Value='2'/><MAgeGroup Name='noRef'/>",
                      2000, 2020, 2010),
            NationXml("Ind", "Indiv",
                      "<MAcceleration CoeffFile='coeff.xml' YearStartTypology='2005' "
                      "YearEndTypology='2025'/>"
                      "<MAgeGroup Name='a'/><MAgeGroup Name='short' AccelCoeffFile='short.xml'/>"
                      "<MAgeGroup Name='empty' AccelCoeffFile='empty.xml'/>",
                      2000, 2030, 2010),
            NationXml("None", "none", "<MAgeGroup Name='a'/>"),
        }));
    inst_.write("Man.acceleration",
                AccelerationXml({{"KPH", true}, {"LFUL", true}, {"STL", true}, {"TU", false}}));
    for (const char* group : {"plain", "clamped", "atRef", "atEnd", "noRef"})
      inst_.write(std::string("Gen/Man") + group + ".typology", TableXml({{"322", kStart}}));
    inst_.write("Gen/Manzero.typology", TableXml({{"322", {{"KPH", 0.0}, {"STL", 1.0}}}}));
    inst_.write("Gen/Manodd.typology", TableXml({{"322", {{"KPH", 1.0}, {"ZZ", 1.0}}}}));
    for (const char* group : {"a", "short", "empty"}) {
      inst_.write(std::string("Ind/Man") + group + "Start.typology", TableXml({{"322", kStart}}));
      inst_.write(std::string("Ind/Man") + group + "End.typology", TableXml({{"322", kEnd}}));
    }
    // KPH and STL cubic; TU linear; LFUL from two Coeff elements with gaps.
    inst_.write("Ind/coeff.xml",
                ModelXml("<BC><MGroup><MCoeff A0='0.1' A1='0.02' A2='0.001' A3='0.0001'/>"
                         "<MMeasure Name='KPH'/><MMeasure Name='STL'/></MGroup>"
                         "<MGroup><MCoeff A1='0.5'/><MMeasure Name='TU'/></MGroup>"
                         "<MGroup><MCoeff A0='1' A2='3'/><MCoeff A1='7'/>"
                         "<MMeasure Name='LFUL'/></MGroup></BC>"));
    inst_.write("Ind/short.xml", ModelXml("<BC><MGroup><MCoeff A0='1'/><MMeasure Name='KPH'/>"
                                          "<MMeasure Name='STL'/><MMeasure Name='TU'/>"
                                          "</MGroup></BC>"));
    inst_.write("Ind/empty.xml", ModelXml("<BC><MGroup><MMeasure Name='KPH'/><MMeasure "
                                          "Name='LFUL'/><MMeasure Name='STL'/><MMeasure "
                                          "Name='TU'/></MGroup></BC>"));
    inst_.write("None/Mana.typology", TableXml({{"322", kStart}, {"111", {{"KPH", 1.0}}}}));
  }

  Typology select(const std::string& nation, const std::string& group) {
    Typology t("Man");
    t.setNationAndAgeGroup(nation, group, 0);
    return t;
  }

  TypologyInstallation inst_;
};

TEST_F(TypologyMeasures, GenericAccelerationScalesTheScalableMeasures) {
  struct Case {
    const char* group;
    int year;
    int effective_year;  // after clamping by AccelEnd and EndYear
  } cases[] = {
      {"plain", 2010, 2010}, {"plain", 2015, 2015},   {"plain", 2030, 2020},
      {"plain", 2000, 2000}, {"clamped", 2018, 2015}, {"clamped", 2012, 2012},
      {"atRef", 2015, 2015}, {"atEnd", 2030, 2020},
  };
  for (const Case& c : cases) {
    Typology t = select("Gen", c.group);
    const double factor = (1000.0 + 2.0 * (c.effective_year - 2010)) / 1000.0;
    MeasureMap m = t.getMeasuresOfType("322", c.year);
    EXPECT_DOUBLE_EQ(m.at("KPH"), 1000.0 * factor) << c.group << " " << c.year;
    EXPECT_DOUBLE_EQ(m.at("STL"), 500.0 * factor) << c.group << " " << c.year;
    EXPECT_EQ(m.at("TU"), 800.0) << c.group << " " << c.year;
  }
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { select("Gen", "noRef").getMeasuresOfType("322", 2015); }, &text),
            3);
  EXPECT_EQ(text, "XX");
  // A zero reference fails, except in the reference year (row unchanged).
  EXPECT_EQ(AnthroErrorOf([&] { select("Gen", "zero").getMeasuresOfType("322", 2015); }, &text),
            14);
  EXPECT_EQ(text, "BodyHeight is NULL");
  EXPECT_EQ(select("Gen", "zero").getMeasuresOfType("322", 2010).at("STL"), 1.0);
  // A measure the scalable-measures file does not name.
  EXPECT_EQ(AnthroErrorOf([&] { select("Gen", "odd").getMeasuresOfType("322", 2015); }, &text), 8);
  EXPECT_EQ(text, "ZZ");
}

TEST_F(TypologyMeasures, IndividualAccelerationFollowsThePolynomial) {
  Typology t = select("Ind", "a");
  EXPECT_EQ(t.getMeasuresOfType("322", 2005), kStart);
  EXPECT_EQ(t.getMeasuresOfType("322", 2025), kEnd);
  auto cubic = [](double x) { return 0.1 + 0.02 * x + 0.001 * x * x + 0.0001 * x * x * x; };
  auto lful = [](double x) { return 1.0 + 3.0 * x * x + 7.0 * x * x * x; };
  for (int year : {2010, 2013, 2001}) {
    const double x = year - 2010.0;
    MeasureMap m = t.getMeasuresOfType("322", year);
    EXPECT_NEAR(m.at("KPH"), 1000.0 + cubic(x) * 100.0, 1e-9) << year;
    EXPECT_NEAR(m.at("STL"), 500.0 + cubic(x) * 60.0, 1e-9) << year;
    EXPECT_NEAR(m.at("LFUL"), 250.0 + lful(x) * 20.0, 1e-9) << year;
    EXPECT_EQ(m.at("TU"), 800.0) << year;  // not scalable: the start value
  }
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { select("Ind", "short").getMeasuresOfType("322", 2013); }, &text),
            14);
  EXPECT_EQ(text, "Start-, end- and coeff-iterator differ");
  EXPECT_EQ(AnthroErrorOf([&] { select("Ind", "empty").getMeasuresOfType("322", 2013); }, &text),
            14);
  EXPECT_EQ(text, "wrong number of coefficients");
  // Start and end years need no coefficients.
  EXPECT_EQ(select("Ind", "short").getMeasuresOfType("322", 2025), kEnd);
}

TEST_F(TypologyMeasures, CoefficientListsFillGapsAndAppend) {
  Typology t("Man");
  Typology::Acceleration acceleration = t.getNations().at("Ind").ageGroups.at("a").acceleration;
  CoefficientMap expected = {{"KPH", {0.1, 0.02, 0.001, 0.0001}},
                             {"LFUL", {1.0, 0.0, 3.0, 7.0}},
                             {"STL", {0.1, 0.02, 0.001, 0.0001}},
                             {"TU", {0.0, 0.5}}};
  EXPECT_EQ(acceleration.getCoefficients(), expected);
  acceleration.type = 1;
  EXPECT_TRUE(acceleration.getCoefficients().empty());
}

TEST_F(TypologyMeasures, StartToEndWalksTheNamesInStep) {
  Typology t("Man");
  const MeasureMap start = {{"A", 1.0}, {"B", 2.0}};
  const CoefficientMap coefficients = {{"A", {0.5}}, {"B", {0.25}}, {"C", {}}};
  // Names after the start map's last are ignored.
  MeasureMap r = t.calcMeasuresIfAllowed(start, {{"A", 3.0}, {"B", 6.0}, {"C", 0.0}}, coefficients,
                                         1.0, false);
  EXPECT_EQ(r, (MeasureMap{{"A", 2.0}, {"B", 3.0}}));
  std::string text;
  for (const MeasureMap& end : {MeasureMap{{"A", 3.0}}, MeasureMap{{"A", 3.0}, {"C", 6.0}},
                                MeasureMap{{"B", 3.0}, {"C", 6.0}}}) {
    EXPECT_EQ(AnthroErrorOf([&] { t.calcMeasuresIfAllowed(start, end, coefficients, 1.0, false); },
                            &text),
              14);
    EXPECT_EQ(text, "Start-, end- and coeff-iterator differ");
  }
  EXPECT_EQ(AnthroErrorOf([&] {
              t.calcMeasuresIfAllowed(start, start, {{"A", {1.0}}}, 1.0, false);
            }),
            14);
}

TEST_F(TypologyMeasures, BlendLooksNamesUp) {
  Typology t("Man");
  const MeasureMap a = {{"A", 1.0}, {"B", 2.0}};
  const MeasureMap b = {{"A", 3.0}, {"B", 6.0}, {"C", 9.0}};
  EXPECT_EQ(t.blendMeasures(a, b, 1.0), b);
  EXPECT_EQ(t.blendMeasures(a, b, 0.0), a);
  EXPECT_EQ(t.blendMeasures(a, b, 0.25), (MeasureMap{{"A", 1.5}, {"B", 3.0}}));
  EXPECT_EQ(t.blendMeasures(a, b, 2.0), (MeasureMap{{"A", 5.0}, {"B", 10.0}}));
  // B without a name of A: error 14 with the name instead of a read past B.
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.blendMeasures(b, a, 0.5); }, &text), 14);
  EXPECT_EQ(text, "C");
}

TEST_F(TypologyMeasures, AdultMeasuresOfATypeFillTheInformation) {
  Typology t("Man");
  Typology::TypologyInfo info;
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures("322", 2010, info); }), 9);
  t.setNationAndAgeGroup("None", "a", 0);
  EXPECT_EQ(t.getBodyMeasures("322", 2012, info), kStart);
  EXPECT_EQ(info.getGender(), "Man");
  EXPECT_EQ(info.getNation(), "None");
  EXPECT_EQ(info.getAgeGroup(), "a");
  EXPECT_EQ(info.getAccelerationYear(), 2012);
  EXPECT_EQ(info.getType(), "322");
  EXPECT_EQ(info.getBodyHeight(), 1000.0);
  EXPECT_EQ(info.getWaistCircumference(), 800.0);
  EXPECT_EQ(info.getSittingHeight(), 500.0);
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures("111", 2010, info); }, &text), 3);
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures("999", 2010, info); }, &text), 13);
  EXPECT_EQ(text, "999");
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(36, 2010, info); }), 28);
}

TEST(TypologyChild, AgesBetweenTableAgesAreBlended) {
  TypologyInstallation inst;
  inst.write("Child.nations", NationsXml({NationXml("Land", "none", "<MAgeGroup Name='0-12'/>")}));
  inst.write("Child.acceleration", AccelerationXml({{"KPH", true}}));
  const MeasureMap r24 = {{"KPH", 850.0}, {"STL", 450.0}};
  const MeasureMap r36 = {{"KPH", 950.0}, {"STL", 500.0}};
  inst.write("Land/Child0-12.typology",
             TableXml({{"24", r24}, {"36", r36}, {"48", {{"KPH", 1030.0}}}}));
  inst.write("Land/Child0-12.anthromaster", ModelXml("<BI/>"));
  Typology t("Child");
  Typology::TypologyInfo info;
  t.setNationAndAgeGroup("Land", "0-12", 1);
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(36, 2010, info); }), 33);
  t.setNationAndAgeGroup("Land", "0-12", 0);

  EXPECT_EQ(t.getBodyMeasures(36, 2010, info), r36);
  EXPECT_EQ(info.getType(), "36 m");
  EXPECT_EQ(info.getBodyHeight(), -1.0);
  EXPECT_EQ(info.getWaistCircumference(), -1.0);
  EXPECT_EQ(info.getSittingHeight(), -1.0);
  EXPECT_EQ(info.getAccelerationYear(), 2010);
  EXPECT_EQ(t.getBodyMeasures(30, 2010, info), (MeasureMap{{"KPH", 900.0}, {"STL", 475.0}}));
  EXPECT_EQ(t.getBodyMeasures(24, 2010, info), r24);
  EXPECT_EQ(t.getBodyMeasures(48, 2010, info).at("KPH"), 1030.0);
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(23, 2010, info); }), 29);
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(49, 2010, info); }), 29);
  // The information is filled before the measures: a failing blend (row
  // 48 lacks STL) leaves it filled.
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(40, 2011, info); }, &text), 14);
  EXPECT_EQ(text, "STL");
  EXPECT_EQ(info.getType(), "40 m");
  EXPECT_EQ(info.getAccelerationYear(), 2011);
  // Leading measures are for adults.
  using LM = Typology::LeadingMeasure;
  EXPECT_EQ(AnthroErrorOf([&] {
              t.getBodyMeasures(LM(0, 3, -1.0), LM(1, 2, -1.0), LM(2, 2, -1.0), 2010, info);
            }),
            27);
}

}  // namespace KORVEL_UNITY_ID
