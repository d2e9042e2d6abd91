// Leading measures and the interpolations: class keys, the one-dimensional
// walk against plain linear interpolation on random tables, the TU/STL
// plane, and exactness on the installed tables: free measures come back as
// given and every other measure is the least-squares plane of the table at
// the result's leading measures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/tests/typology_fixture.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using korvel_test::AccelerationXml;
using korvel_test::AnthroErrorOf;
using korvel_test::NationsXml;
using korvel_test::NationXml;
using korvel_test::Table;
using korvel_test::TableXml;
using korvel_test::TypologyInstallation;
using NSKorvel::MeasureMap;
using NSKorvel::Typology;
using LM = Typology::LeadingMeasure;

const char* const kLead[3] = {"KPH", "TU", "STL"};

std::string Key(int k, int t, int s) { return Typology::makeClassKey(k, t, s); }

TEST(TypologyKeys, ClassKeyTakesTheLowEightBitsPlus48) {
  struct Case {
    int k, t, s;
    const char* key;
  } cases[] = {{1, 2, 0, "120"},  {0, 0, 0, "000"},   {3, 2, 1, "321"},
               {10, 2, 3, ":23"}, {-1, 2, 3, "/23"},  {-48, 2, 3, "23"},
               {208, 2, 3, "23"}, {259, 2, 2, "322"}, {2, -48, -48, "2"}};
  for (const Case& c : cases) EXPECT_EQ(Key(c.k, c.t, c.s), c.key) << c.k << c.t << c.s;
}

TEST(TypologyKeys, LeadingMeasureKinds) {
  EXPECT_EQ(LM(0, 1, -1.0).getKind(), 1);
  EXPECT_EQ(LM(0, 5, -1.0).getKind(), 1);
  EXPECT_EQ(LM(0, 6, -1.0).getKind(), 0);
  EXPECT_EQ(LM(1, 3, -1.0).getKind(), 2);
  EXPECT_EQ(LM(1, 4, -1.0).getKind(), 0);
  EXPECT_EQ(LM(2, 0, -1.0).getKind(), 0);
  EXPECT_EQ(LM(2, 2, -1.0).getKind(), 3);
  EXPECT_EQ(LM(0, 1700.0).getKind(), 4);
  EXPECT_EQ(LM(1, 900.0).getKind(), 5);
  EXPECT_EQ(LM(2, 900.0).getKind(), 6);
  EXPECT_EQ(LM(1, 3, -1.0).getTypeClass(), 3);
  EXPECT_EQ(AnthroErrorOf([] { LM(0, 1700.0).getTypeClass(); }), 15);
  EXPECT_EQ(AnthroErrorOf([] { LM(0, 6, -1.0).getTypeClass(); }), 15);
  EXPECT_EQ(AnthroErrorOf([] { LM(3, 1, -1.0); }), 15);
  EXPECT_EQ(AnthroErrorOf([] { LM(-1, 1.0); }), 15);
}

// A random table whose leading measures grow with their classes (steps
// larger than the noise) and whose other measures are random.
Table RandomTable(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Table table;
  for (int k = 1; k <= 5; ++k)
    for (int t = 1; t <= 3; ++t)
      for (int s = 1; s <= 3; ++s) {
        MeasureMap& row = table[Key(k, t, s)];
        row["KPH"] = 1500.0 + 80.0 * k + 20.0 * u(rng);
        row["TU"] = 700.0 + 60.0 * t + 10.0 * k + 20.0 * u(rng);
        row["STL"] = 800.0 + 30.0 * s + 5.0 * k + 10.0 * u(rng);
        row["LFUL"] = 200.0 + 100.0 * u(rng);
        row["UOSU"] = 400.0 + 200.0 * u(rng);
      }
  return table;
}

MeasureMap Lerp(const MeasureMap& a, const MeasureMap& b, double w) {
  MeasureMap r;
  for (const auto& [name, v] : a) r[name] = v + w * (b.at(name) - v);
  return r;
}

void ExpectNear(const MeasureMap& actual, const MeasureMap& expected, double tol,
                const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (const auto& [name, v] : expected)
    EXPECT_NEAR(actual.at(name), v, tol) << what << " " << name;
}

class TypologyFixtureTable : public ::testing::Test {
 protected:
  // `scalable`: the flag of every measure in the .acceleration file.
  void install(const Table& table, bool kph_scalable = true) {
    inst_.write("Man.nations", NationsXml({NationXml("Land", "none", "<MAgeGroup Name='all'/>")}));
    inst_.write("Man.acceleration", AccelerationXml({{"KPH", kph_scalable},
                                                     {"TU", false},
                                                     {"STL", true},
                                                     {"LFUL", true},
                                                     {"UOSU", false}}));
    inst_.write("Land/Manall.typology", TableXml(table));
    typology_ = std::make_unique<Typology>("Man");
    typology_->setNationAndAgeGroup("Land", "all", 0);
  }
  // The leading measures with measure `d` given by `value`, the others by class.
  std::vector<LM> lead(int d, double value, int k, int t, int s) {
    std::vector<LM> m = {LM(0, k, -1.0), LM(1, t, -1.0), LM(2, s, -1.0)};
    m[d] = LM(d, value);
    return m;
  }

  TypologyInstallation inst_;
  std::unique_ptr<Typology> typology_;
};

TEST_F(TypologyFixtureTable, OneFreeMeasureIsLinearInterpolationBetweenTheBracketingRows) {
  std::mt19937 rng(20);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int round = 0; round < 5; ++round) {
    Table table = RandomTable(rng);
    install(table);
    for (int trial = 0; trial < 40; ++trial) {
      const int d = trial % 3;
      int cls[3] = {1 + static_cast<int>(u(rng) * 5), 1 + static_cast<int>(u(rng) * 3),
                    1 + static_cast<int>(u(rng) * 3)};
      const int highest = d == 0 ? 5 : 3;
      auto row = [&](int c) {
        int k[3] = {cls[0], cls[1], cls[2]};
        k[d] = c;
        return table.at(Key(k[0], k[1], k[2]));
      };
      // Inside the classes, and for TU and STL also beyond them (the
      // outermost pair extrapolates).
      const double first = row(1).at(kLead[d]);
      const double last = row(highest).at(kLead[d]);
      const double span = last - first;
      const double target = d == 0 ? first + (0.001 + 0.998 * u(rng)) * span
                                   : first - 0.3 * span + 1.6 * span * u(rng);
      int j = 1;
      while (j < highest - 1 && row(j + 1).at(kLead[d]) < target) ++j;
      const double w =
          (target - row(j).at(kLead[d])) / (row(j + 1).at(kLead[d]) - row(j).at(kLead[d]));
      std::vector<LM> m = lead(d, target, cls[0], cls[1], cls[2]);
      bool exact = true, in_range = false;
      std::string type = "x";
      MeasureMap r =
          typology_->interpolateInOneDimension(m[0], m[1], m[2], 2012, exact, in_range, &type);
      ExpectNear(r, Lerp(row(j), row(j + 1), w), 1e-9, "trial " + std::to_string(trial));
      EXPECT_NEAR(r.at(kLead[d]), target, 1e-9);
      EXPECT_FALSE(exact);
      EXPECT_EQ(in_range, w >= 0.0 && w <= 1.0);
      EXPECT_EQ(type, "");
    }
  }
}

TEST_F(TypologyFixtureTable, OneFreeMeasureEdgeCases) {
  std::mt19937 rng(7);
  Table table = RandomTable(rng);
  install(table);
  Typology& t = *typology_;
  // The middle row's own value (within 0.01): exact, the middle key.
  {
    const double v = table.at("322").at("TU") + 0.005;
    bool exact = false, in_range = false;
    std::string type;
    MeasureMap r = t.interpolateInOneDimension(LM(0, 3, -1.0), LM(1, v), LM(2, 2, -1.0), 2012,
                                               exact, in_range, &type);
    EXPECT_EQ(r, table.at("322"));
    EXPECT_TRUE(exact);
    EXPECT_TRUE(in_range);
    EXPECT_EQ(type, "322");
  }
  // TU below class 1: classes 1 and 2, weight below 0.
  {
    MeasureMap lower, upper;
    double w = 0;
    const double v = table.at("412").at("TU") - 15.0;
    t.interpolateMeasuresInOneDimension(LM(0, 4, -1.0), LM(1, v), LM(2, 2, -1.0), 2012, lower,
                                        upper, w);
    EXPECT_EQ(lower, table.at("412"));
    EXPECT_EQ(upper, table.at("422"));
    EXPECT_LT(w, 0.0);
  }
  // KPH between classes 2 and 3: the walk goes down from 3 to 2.
  {
    MeasureMap lower, upper;
    double w = 0;
    const double a = table.at("213").at("KPH"), b = table.at("313").at("KPH");
    t.interpolateMeasuresInOneDimension(LM(0, a + 0.25 * (b - a)), LM(1, 1, -1.0), LM(2, 3, -1.0),
                                        2012, lower, upper, w);
    EXPECT_EQ(lower, table.at("213"));
    EXPECT_EQ(upper, table.at("313"));
    EXPECT_NEAR(w, 0.25, 1e-12);
  }
  // KPH beyond class 5 and below class 1: a virtual class 110 away, with
  // the scalable measures scaled and the others kept.
  for (bool above : {true, false}) {
    MeasureMap lower, upper;
    double w = 0;
    std::string type = "x";
    const MeasureMap outer = table.at(above ? "523" : "123");
    const double h = outer.at("KPH");
    const double target = above ? h + 55.0 : h - 27.5;
    t.interpolateMeasuresInOneDimension(LM(0, target), LM(1, 2, -1.0), LM(2, 3, -1.0), 2012, lower,
                                        upper, w, &type);
    const double factor = (h + (above ? 110.0 : -110.0)) / h;
    const MeasureMap& real = above ? lower : upper;
    const MeasureMap& scaled = above ? upper : lower;
    EXPECT_EQ(real, outer);
    for (const char* name : {"KPH", "STL", "LFUL"})
      EXPECT_DOUBLE_EQ(scaled.at(name), outer.at(name) * factor) << name;
    for (const char* name : {"TU", "UOSU"}) EXPECT_EQ(scaled.at(name), outer.at(name)) << name;
    EXPECT_NEAR(w, above ? 0.5 : 0.75, 1e-12);
    EXPECT_EQ(type, "x");  // only an exact row names its key
  }
  EXPECT_EQ(AnthroErrorOf([&] {
              t.interpolateInOneDimension(LM(0, 1700.0), LM(1, 800.0), LM(2, 2, -1.0), 2012);
            }),
            21);
  std::string text;
  EXPECT_EQ(AnthroErrorOf(
                [&] {
                  t.interpolateInOneDimension(LM(0, 1, -1.0), LM(1, 1, -1.0), LM(2, 2, -1.0), 2012);
                },
                &text),
            21);
  EXPECT_EQ(text, "interpolateMeasuresInOneDimension");
  EXPECT_EQ(AnthroErrorOf([&] {
              t.interpolateInOneDimension(LM(0, 6, -1.0), LM(1, 800.0), LM(2, 2, -1.0), 2012);
            }),
            15);
}

TEST_F(TypologyFixtureTable, EqualRowsOrUnscalableBodyHeightFailWithTheMeasureName) {
  std::mt19937 rng(8);
  Table table = RandomTable(rng);
  table["311"]["TU"] = table["321"]["TU"];  // rows 1 and 2 of TU equal
  install(table, /*kph_scalable=*/false);
  std::string text;
  // Below both equal rows: the weight would divide by zero.
  EXPECT_EQ(AnthroErrorOf(
                [&] {
                  typology_->interpolateInOneDimension(
                      LM(0, 3, -1.0), LM(1, table["321"]["TU"] - 30.0), LM(2, 1, -1.0), 2012);
                },
                &text),
            14);
  EXPECT_EQ(text, "TU");
  // An unscalable KPH makes the virtual class equal to the outer one.
  EXPECT_EQ(AnthroErrorOf(
                [&] {
                  typology_->interpolateInOneDimension(LM(0, 3000.0), LM(1, 2, -1.0),
                                                       LM(2, 2, -1.0), 2012);
                },
                &text),
            14);
  EXPECT_EQ(text, "KPH");
  // With KPH free as well: the rows along KPH for TU classes 1 and 2 agree
  // in TU, and the TU weight would divide by zero.
  for (int k = 1; k <= 5; ++k)
    for (const char* name : {"KPH", "TU"}) table[Key(k, 1, 1)][name] = table[Key(k, 2, 1)][name];
  install(table);
  EXPECT_EQ(AnthroErrorOf(
                [&] {
                  typology_->interpolateWithTwoFreeLeadingMeasures(LM(0, table["311"]["KPH"] + 5.0),
                                                                   LM(1, table["321"]["TU"] - 30.0),
                                                                   LM(2, 1, -1.0), 2012);
                },
                &text),
            14);
  EXPECT_EQ(text, "TU");
  // A body height of 0 in the outer class gives no virtual class.
  for (int tu = 1; tu <= 3; ++tu)
    for (int s = 1; s <= 3; ++s) table[Key(5, tu, s)]["KPH"] = 0.0;
  install(table);
  EXPECT_EQ(AnthroErrorOf(
                [&] {
                  typology_->interpolateInOneDimension(LM(0, 3000.0), LM(1, 2, -1.0),
                                                       LM(2, 2, -1.0), 2012);
                },
                &text),
            14);
  EXPECT_EQ(text, "BodyHeight is NULL");
}

TEST_F(TypologyFixtureTable, PublicEntryChecksTheLeadingMeasuresAndFillsTheInformation) {
  std::mt19937 rng(9);
  install(RandomTable(rng));
  Typology& t = *typology_;
  Typology::TypologyInfo info;
  struct Case {
    LM k, tu, s;
    long error;
  } cases[] = {
      {LM(0, 0.0), LM(1, 2, -1.0), LM(2, 2, -1.0), 17},
      {LM(0, 3, -1.0), LM(1, -5.0), LM(2, 2, -1.0), 17},
      {LM(0, 3, -1.0), LM(1, 2, -1.0), LM(2, std::nan("")), 17},
      {LM(0, HUGE_VAL), LM(1, 2, -1.0), LM(2, 2, -1.0), 17},
      {LM(0, 6, -1.0), LM(1, 2, -1.0), LM(2, 2, -1.0), 15},
      {LM(1, 2, -1.0), LM(1, 2, -1.0), LM(2, 2, -1.0), 15},  // a TU class as KPH
      {LM(0, 3, -1.0), LM(2, 900.0), LM(2, 2, -1.0), 15},
      {LM(0, 3, -1.0), LM(1, 2, -1.0), LM(), 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnthroErrorOf([&] { t.getBodyMeasures(c.k, c.tu, c.s, 2012, info); }), c.error);

  std::string type;
  MeasureMap r =
      t.getBodyMeasures(LM(0, 1700.0), LM(1, 2, -1.0), LM(2, 3, -1.0), 2011, info, &type);
  EXPECT_NEAR(r.at("KPH"), 1700.0, 1e-9);
  EXPECT_EQ(info.getType(), "-23");
  EXPECT_EQ(info.getBodyHeight(), 1700.0);
  EXPECT_EQ(info.getWaistCircumference(), -1.0);
  EXPECT_EQ(info.getSittingHeight(), -1.0);
  EXPECT_EQ(info.getAccelerationYear(), 2011);
  EXPECT_EQ(info.getNation(), "Land");
  // All three by class: the row of their key.
  r = t.getBodyMeasures(LM(0, 4, -1.0), LM(1, 1, -1.0), LM(2, 3, -1.0), 2011, info, &type);
  EXPECT_EQ(type, "413");
  EXPECT_EQ(info.getType(), "413");
  EXPECT_EQ(r, t.getMeasuresOfType("413", 2011));

  Typology dims("Man");
  inst_.write("Land/Manall.anthromaster", korvel_test::ModelXml("<BI/>"));
  dims.setNationAndAgeGroup("Land", "all", 1);
  EXPECT_EQ(AnthroErrorOf([&] {
              dims.getBodyMeasures(LM(0, 3, -1.0), LM(1, 2, -1.0), LM(2, 2, -1.0), 2012, info);
            }),
            33);
}

// ------------------------------------------------------------- the plane

TEST(TypologyPlane, PolarAngleAgreesWithAtan2) {
  EXPECT_EQ(Typology::calcPolarAngleInDegrees(0.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(Typology::calcPolarAngleInDegrees(0.0, 1.0), 90.0);
  EXPECT_DOUBLE_EQ(Typology::calcPolarAngleInDegrees(-1.0, 0.0), 180.0);
  EXPECT_DOUBLE_EQ(Typology::calcPolarAngleInDegrees(0.0, -1.0), 270.0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int i = 0; i < 200; ++i) {
    const double x = u(rng), y = u(rng);
    double expected = std::atan2(y, x) * 180.0 / M_PI;
    if (expected < 0) expected += 360.0;
    EXPECT_NEAR(Typology::calcPolarAngleInDegrees(x, y), expected, 1e-9) << x << " " << y;
  }
}

TEST(TypologyPlane, SectorWeightsClosedForms) {
  TypologyInstallation inst;
  inst.write("Man.nations", NationsXml({}));
  inst.write("Man.acceleration", AccelerationXml({}));
  Typology t("Man");
  std::vector<double> w(2);
  t.calcSectorWeights({10, 0}, {10, 10}, {5, 5}, w);  // through the corner
  EXPECT_NEAR(w[0], 1.0, 1e-12);
  EXPECT_NEAR(w[1], 0.5, 1e-12);
  t.calcSectorWeights({10, 0}, {10, 10}, {20, 5}, w);  // beyond the edge
  EXPECT_NEAR(w[0], 0.25, 1e-12);
  EXPECT_NEAR(w[1], 2.0, 1e-12);
  t.calcSectorWeights({10, 0}, {10, 10}, {-5, -5}, w);  // behind the centre
  EXPECT_NEAR(w[0], 1.0, 1e-12);
  EXPECT_NEAR(w[1], -0.5, 1e-12);
  t.calcSectorWeights({10, 0}, {10, 10}, {0.4, -0.4}, w);  // at the centre
  EXPECT_EQ(w, (std::vector<double>{0.5, 0.0}));
  std::string text;
  EXPECT_EQ(AnthroErrorOf([&] { t.calcSectorWeights({10, 0}, {10, 10}, {0, 5}, w); }, &text), 23);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(AnthroErrorOf([&] { t.calcSectorWeights({-10, 0}, {10, 0}, {0, 5}, w); }, &text), 23);
  EXPECT_EQ(text, "second");
  std::vector<double> three(3);
  EXPECT_EQ(AnthroErrorOf([&] { t.calcSectorWeights({10, 0}, {10, 10}, {5, 5}, three); }), 22);
  EXPECT_EQ(AnthroErrorOf([&] { t.calcSectorWeights({10}, {10, 10}, {5, 5}, w); }), 22);
}

// A plane with steps of 10 in TU and STL around (1000, 800), axis-aligned
// unless told otherwise, KPH 1700 for every class, other measures random.
Table PlaneTable(std::mt19937& rng, bool swap_23_and_32 = false) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Table table;
  for (int k = 1; k <= 5; ++k)
    for (int t = 1; t <= 3; ++t)
      for (int s = 1; s <= 3; ++s) {
        MeasureMap& row = table[Key(k, t, s)];
        row["KPH"] = 1500.0 + 50.0 * k;
        row["TU"] = 1000.0 + 10.0 * (t - 2);
        row["STL"] = 800.0 + 10.0 * (s - 2);
        if (swap_23_and_32 && ((t == 2 && s == 3) || (t == 3 && s == 2))) {
          row["TU"] = 1000.0 + 10.0 * (s - 2);
          row["STL"] = 800.0 + 10.0 * (t - 2);
        }
        row["LFUL"] = 200.0 + 100.0 * u(rng);
        row["UOSU"] = 400.0 + 200.0 * u(rng);
      }
  return table;
}

TEST_F(TypologyFixtureTable, PlaneSectorsAndHits) {
  std::mt19937 rng(11);
  Table table = PlaneTable(rng);
  install(table);
  Typology& t = *typology_;
  auto two = [&](double tu, double stl, std::string* type) {
    return t.interpolateWithTwoFreeLeadingMeasures(LM(0, 4, -1.0), LM(1, tu), LM(2, stl), 2012,
                                                   type);
  };
  auto row = [&](const char* key) { return table.at(key); };
  std::string type;
  // On row (3, 2) within 0.01: that row and its key.
  EXPECT_EQ(two(1010.004, 799.996, &type), row("432"));
  EXPECT_EQ(type, "432");
  // 0.3 from the centre in TU only, and within 0.5 in both: the centre row.
  EXPECT_EQ(two(1000.3, 800.0, &type), row("422"));
  EXPECT_EQ(type, "");
  EXPECT_EQ(two(999.6, 800.45, &type), row("422"));
  // 45 degrees between (3, 2) and (2, 3): halfway to the corner (3, 3).
  ExpectNear(two(1005.0, 805.0, &type), Lerp(row("422"), row("433"), 0.5), 1e-9, "45 degrees");
  // On the axis towards (2, 1): the sector of (1, 2) and (2, 1) with
  // corner (1, 1); the target lies on the edge to (2, 1).
  ExpectNear(two(1000.0, 795.0, &type), Lerp(row("422"), row("421"), 0.5), 1e-9, "axis");
  ExpectNear(two(1020.0, 800.0, &type), Lerp(row("422"), row("432"), 2.0), 1e-9, "axis far");
  // Inside a sector: the blend of centre, edge and corner rows.
  {
    // Target (4, 7) from the centre, sector of (2, 3), (3, 2), corner (3, 3).
    MeasureMap r = two(1004.0, 807.0, &type);
    EXPECT_NEAR(r.at("TU"), 1004.0, 1e-9);
    EXPECT_NEAR(r.at("STL"), 807.0, 1e-9);
    // The line from the centre through (4, 7) meets the edge from (0, 10)
    // to (10, 10) at s = 4/7, r = 0.7.
    MeasureMap edge = Lerp(row("423"), row("433"), 4.0 / 7.0);
    ExpectNear(r, Lerp(row("422"), edge, 0.7), 1e-9, "sector");
  }
  // Exactly on the corner row.
  EXPECT_EQ(two(990.0, 790.0, &type), row("411"));
  EXPECT_EQ(type, "411");

  // Three free: the same plane after the KPH interpolation, keys with "0".
  const double h = 1500.0 + 50.0 * 2.5;
  EXPECT_EQ(
      t.interpolateWithThreeFreeLeadingMeasures(LM(0, h), LM(1, 1010.0), LM(2, 800.0), 2012, &type),
      Lerp(row("232"), row("332"), 0.5));
  EXPECT_EQ(type, "");  // rows between classes are not exact
  EXPECT_EQ(t.interpolateWithThreeFreeLeadingMeasures(LM(0, 1650.0), LM(1, 1010.0), LM(2, 800.0),
                                                      2012, &type),
            row("332"));
  EXPECT_EQ(type, "032");
  // The three-free target at the centre itself has angle 0 and gives the
  // centre row.
  ExpectNear(t.interpolateWithThreeFreeLeadingMeasures(LM(0, h), LM(1, 1000.0), LM(2, 800.0), 2012),
             Lerp(row("222"), row("322"), 0.5), 1e-9, "centre");

  std::string text;
  EXPECT_EQ(
      AnthroErrorOf(
          [&] { t.interpolateWithTwoFreeLeadingMeasures(LM(0, h), LM(1, 1.0), LM(2, 1.0), 2012); },
          &text),
      21);
  EXPECT_EQ(text, "interpolateWithTwoFreeLeadingMeasures");
}

TEST_F(TypologyFixtureTable, PlaneOutOfOrderIsRefused) {
  std::mt19937 rng(12);
  install(PlaneTable(rng, /*swap_23_and_32=*/true));
  // (2, 3) now lies at 0 degrees and (3, 2) at 90: between them the pair
  // "23" then "32" is no sector.
  EXPECT_EQ(AnthroErrorOf([&] {
              typology_->interpolateWithTwoFreeLeadingMeasures(LM(0, 3, -1.0), LM(1, 1005.0),
                                                               LM(2, 805.0), 2012);
            }),
            35);
}

// ------------------------------------------- exactness on installed tables

// Solves the 4x4 normal equations of y = c0 + c1 KPH + c2 TU + c3 STL.
std::vector<double> FitPlane(const std::vector<MeasureMap>& rows, const std::string& name) {
  double a[4][5] = {};
  for (const MeasureMap& r : rows) {
    const double x[4] = {1.0, r.at("KPH"), r.at("TU"), r.at("STL")};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) a[i][j] += x[i] * x[j];
      a[i][4] += x[i] * r.at(name);
    }
  }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    for (int r = c + 1; r < 4; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 5; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> x(4);
  for (int r = 3; r >= 0; --r) {
    double v = a[r][4];
    for (int k = r + 1; k < 4; ++k) v -= a[r][k] * x[k];
    x[r] = v / a[r][r];
  }
  return x;
}

class TypologyInstalled : public ::testing::TestWithParam<const char*> {
 protected:
  korvel_test::KernelInstallation installation_;
};

TEST_P(TypologyInstalled, ResultsLieOnTheTablePlaneAndHitTheirTargets) {
  Typology t(GetParam());
  t.setNationAndAgeGroup("USA", "18-70", 0);
  std::vector<MeasureMap> rows;
  for (int k = 1; k <= 5; ++k)
    for (int tu = 1; tu <= 3; ++tu)
      for (int s = 1; s <= 3; ++s) rows.push_back(t.getMeasuresOfType(Key(k, tu, s), 2012));
  std::map<std::string, std::vector<double>> planes;
  for (const auto& entry : rows[0]) planes[entry.first] = FitPlane(rows, entry.first);

  auto lo = [&](const std::string& m) {
    double v = 1e300;
    for (const MeasureMap& r : rows) v = std::min(v, r.at(m));
    return v;
  };
  auto hi = [&](const std::string& m) {
    double v = -1e300;
    for (const MeasureMap& r : rows) v = std::max(v, r.at(m));
    return v;
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Typology::TypologyInfo info;
  int checked[4] = {};
  for (int trial = 0; trial < 120; ++trial) {
    // Free measures by a random pattern; KPH stays inside its classes.
    const int pattern = 1 + trial % 7;
    double target[3];
    LM m[3];
    for (int d = 0; d < 3; ++d) {
      const double a = lo(kLead[d]), b = hi(kLead[d]);
      target[d] = a + (d == 0 ? 0.01 + 0.98 * u(rng) : u(rng)) * (b - a);
      m[d] = pattern & (1 << d) ? LM(d, target[d])
                                : LM(d, 1 + static_cast<int>(u(rng) * (d == 0 ? 5 : 3)), -1.0);
    }
    std::string type;
    MeasureMap r = t.getBodyMeasures(m[0], m[1], m[2], 2012, info, &type);
    int free_count = 0;
    for (int d = 0; d < 3; ++d)
      if (m[d].isGivenByValue()) {
        ++free_count;
        EXPECT_NEAR(r.at(kLead[d]), target[d], 1e-9) << "trial " << trial << " " << kLead[d];
      }
    ++checked[free_count];
    for (const auto& [name, c] : planes) {
      const double expected = c[0] + c[1] * r.at("KPH") + c[2] * r.at("TU") + c[3] * r.at("STL");
      EXPECT_NEAR(r.at(name), expected, 1e-6 * std::fabs(expected)) << "trial " << trial << name;
    }
  }
  EXPECT_GT(checked[1], 0);
  EXPECT_GT(checked[2], 0);
  EXPECT_GT(checked[3], 0);

  // Near the middle row: the middle row itself.
  const MeasureMap middle = t.getMeasuresOfType("322", 2012);
  std::string type;
  EXPECT_EQ(t.getBodyMeasures(LM(0, 3, -1.0), LM(1, middle.at("TU") + 0.3),
                              LM(2, middle.at("STL") - 0.45), 2012, info, &type),
            middle);
  EXPECT_EQ(type, "");  // not a hit within 0.01: no key
  EXPECT_EQ(t.getBodyMeasures(LM(0, middle.at("KPH")), LM(1, middle.at("TU") - 0.2),
                              LM(2, middle.at("STL") + 0.4), 2012, info, &type),
            middle);
}

INSTANTIATE_TEST_SUITE_P(Genders, TypologyInstalled, ::testing::Values("Man", "Woman"));

TEST(TypologyInstalledData, ShippedTablesHoldTheSurveyFigures) {
  korvel_test::KernelInstallation installation;
  struct Case {
    const char* gender;
    double kph, stl, tu, lower, upper;
  } cases[] = {{"Man", 1755.0, 917.8, 940.2, 0.4840, 0.5553},
               {"Woman", 1626.0, 855.7, 860.0, 0.4893, 0.5598}};
  for (const Case& c : cases) {
    Typology t(c.gender);
    t.setNationAndAgeGroup("USA", "18-70", 0);
    MeasureMap m = t.getMeasuresOfType("322", 2012);
    EXPECT_NEAR(m.at("KPH"), c.kph, 0.05) << c.gender;
    EXPECT_NEAR(m.at("STL"), c.stl, 0.05) << c.gender;
    EXPECT_NEAR(m.at("TU"), c.tu, 0.05) << c.gender;
    double lower = 0, upper = 0;
    t.getSTL2KPHLimitsForNation("USA", lower, upper);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
    EXPECT_TRUE(t.checkSTL2KPH(m, true));
    EXPECT_TRUE(t.isMeasureScalable("KPH"));
    EXPECT_FALSE(t.isMeasureScalable("TU"));
    // Every nation and age group of the data loads.
    for (const std::string& nation : t.getListOfNations())
      for (const std::string& group : t.getListOfAgeGroups(nation)) {
        Typology each(c.gender);
        each.setNationAndAgeGroup(nation, group, 0);
        EXPECT_EQ(each.getMeasuresOfType("533", 2012).size(), 21u) << nation << group;
      }
  }
  Typology child("Child");
  child.setNationAndAgeGroup("Germany", "0-12", 0);
  Typology::TypologyInfo info;
  MeasureMap m = child.getBodyMeasures(39, 2012, info);
  EXPECT_EQ(info.getType(), "39 m");
  EXPECT_GT(m.at("KPH"), 900.0);
  EXPECT_LT(m.at("KPH"), 1050.0);
}

}  // namespace KORVEL_UNITY_ID
