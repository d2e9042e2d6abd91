// Measure distributions: the measure list, distribution and class files,
// requests, percentiles and the growth correction.
#include <gtest/gtest.h>

#include <string>

#include "misc/anthro/mass_info.h"
#include "misc/tests/anthro_test_support.h"

namespace KORVEL_UNITY_ID {

using anthro_test::Block;
using anthro_test::DistributionText;

// Load writes only the first two keys into its distribution files. The other two stand for groups
// without data, so a request for them has to fail or fall back.
constexpr int kAll = 21041, kYoung = 21042, kMedium = 21043, kOld = 21044;

// The calls under test pass no handle for the measure list or the survey tables, so that state
// outlives a single call. For this reason each test first loads what it needs instead of relying
// on an earlier test.
class MassInfo : public anthro_test::AnthroDir {
 protected:
  // Three measures 0 KPH, 1 TU, 2 STL; men and women files of one survey.
  void Load(int year = 2000, bool coded = true) {
    // The 3 is the number of list lines that follow. The list has to be read before the
    // distribution files, because their blocks are matched to it by number: block 7 below has no
    // list entry and is dropped without an error.
    Write("MASSNR", "! list\n3\n0 KPH\n1 TU\n2 STL\n");
    ASSERT_EQ(Read_Mass_Nr_Name(), 0);
    // Each block holds mean and deviation for one age group after the other, so measure 0 has
    // 1750/70 for kAll and 1760/72 for kYoung. Measure 1 is listed but gets no block, which a
    // later test uses as a request that must fail.
    const std::string men =
        Write("men.dist", DistributionText({kAll, kYoung}, 2,
                                           {{0, {1750, 70, 1760, 72}},
                                            {2, {910, 35, 915, 36}},
                                            {7, {1, 1, 1, 1}}},  // not listed: ignored
                                           coded));
    const std::string women =
        Write("women.dist",
              DistributionText({kAll, kYoung}, 2,
                               {{0, {1630, 65, 1640, 66}}, {2, {860, 33, 865, 34}}}, coded));
    // The men's file comes first and the women's second. Requests then pick between them by sex, 0
    // for men and 1 for women. A failed ASSERT here leaves Load only, and the calling test goes
    // on.
    ASSERT_EQ(Read_Mass_Info(1, year, men.c_str(), women.c_str()), 0) << Log();
  }

  // The braces zero every field, so the parameter pointer and count start out empty before
  // Get_Mass_Info fills them.
  static tMeasureInfo Request(int number, int sex, int age, int year) {
    tMeasureInfo info{};
    info.number = number;
    info.sex = sex;
    info.ageKey = age;
    info.year = year;
    return info;
  }
  // Mean and sd of a request (NaN when it fails).
  static std::pair<double, double> MeanSd(int number, int sex, int age, int year) {
    tMeasureInfo info = Request(number, sex, age, year);
    std::pair<double, double> r{NAN, NAN};
    // The mean is parameter 0 and the deviation parameter 1. Both are copied into the pair here
    // because the record is released on the next line. NAN stays in place on failure, as it can't
    // be mistaken for a measured value.
    if (Get_Mass_Info(&info, 5.0, 95.0) == 0) r = {info.parameters[0], info.parameters[1]};
    Free_Mass_Info(&info);
    return r;
  }
};

TEST_F(MassInfo, MeasureListAndItsFaults) {
  Load();
  // This count shows that the correct list was in force before the faulty ones below are tried.
  EXPECT_EQ(Mass_Count(), 3);
  EXPECT_EQ(Mass_Name_To_Nr("STL"), 2);
  // A name that isn't found gives -1 and not 0, since 0 is the valid number of KPH.
  EXPECT_EQ(Mass_Name_To_Nr("XYZ"), -1);
  EXPECT_EQ(Mass_Name_To_Nr(""), -1);
  struct Case {
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"0\n", 8},                                  // count not positive
      {"2\n0 KPH\n", 8},                           // a line missing
      {"1\nzero KPH\n", 8},                        // malformed number
      {"1\n0 " + std::string(80, 'N') + "\n", 8},  // name over 79 characters
  };
  for (const Case& c : cases) {
    Write("MASSNR", c.text);
    // The message shows only the first 20 characters, which keeps the 80-letter name out of the
    // output.
    EXPECT_EQ(Read_Mass_Nr_Name(), c.code) << c.text.substr(0, 20);
  }
  // The longest accepted name has 79 characters; one letter more was refused in the table above.
  Write("MASSNR", "1\n0 " + std::string(79, 'N') + "\n");
  EXPECT_EQ(Read_Mass_Nr_Name(), 0);
  std::remove(dir_.file("MASSNR").c_str());
  // An absent list gives 3, while a list that is present but malformed gives 8, so a caller can
  // tell the two apart.
  EXPECT_EQ(Read_Mass_Nr_Name(), 3);
  EXPECT_NE(
      Log().find("  AFTER CALL  _fopen_\n  ERROR-CODE  3\n  ERR-COMMENT " + dir_.file("MASSNR")),
      std::string::npos);
}

TEST_F(MassInfo, PercentilesAndValuesAgainstScipy) {
  Load();
  tMeasureInfo info = Request(0, 0, kAll, 2000);
  ASSERT_EQ(Get_Mass_Info(&info, 5.0, 95.0), 0);
  EXPECT_DOUBLE_EQ(info.parameters[0], 1750.0);
  EXPECT_DOUBLE_EQ(info.parameters[1], 70.0);
  // The expected values come from scipy, so they don't rest on the same formula as the code under
  // test. The script prints three numbers in this order: the percentile of 1820, then the values
  // at 5 and 95 percent.
  const auto ref = anthro_test::Python(dir_,
                                       "from scipy.stats import norm\n"
                                       "print(norm.cdf(1820, 1750, 70) * 100, "
                                       "norm.ppf(0.05, 1750, 70), norm.ppf(0.95, 1750, 70))\n");
  // This must be an ASSERT, because the lines below index into the result.
  ASSERT_EQ(ref.size(), 3u);
  EXPECT_NEAR(info.valueAtLow, ref[1], 1e-6);
  EXPECT_NEAR(info.valueAtHigh, ref[2], 1e-6);
  // In a normal distribution the median equals the mean, so 50 percent gives exactly 1750.
  EXPECT_DOUBLE_EQ(Perzentil_to_Wert(50.0, &info), 1750.0);
  // 1820 lies one deviation above the mean, (1820 - 1750) / 70 = 1, which is about 84.134 percent.
  EXPECT_NEAR(Wert_to_Perzentil(1820.0, &info), ref[0], 1e-6);
  EXPECT_NEAR(ref[0], 84.134, 1e-3);
  // Values millions of deviations away must end at exactly 100 and 0, with no overshoot and no
  // NaN.
  EXPECT_EQ(Wert_to_Perzentil(1e9, &info), 100.0);
  EXPECT_EQ(Wert_to_Perzentil(-1e9, &info), 0.0);
  // Copies own their parameters.
  tMeasureInfo copy{};
  ASSERT_EQ(Copy_Mass_Info(&copy, &info), 0);
  // Different pointers mean that each record releases its own array, so both info and copy need a
  // Free_Mass_Info.
  EXPECT_NE(copy.parameters, info.parameters);
  EXPECT_EQ(copy.parameters[1], 70.0);
  EXPECT_EQ(Copy_Mass_Info(nullptr, &info), 8);
  Free_Mass_Info(&info);
  // The count drops to 0 on release, and the next check uses this emptied record as one with too
  // few parameters.
  EXPECT_EQ(info.parameterCount, 0);
  // Fewer than two parameters, or no record: 0.0.
  EXPECT_EQ(Perzentil_to_Wert(50.0, &info), 0.0);
  EXPECT_EQ(Wert_to_Perzentil(1.0, nullptr), 0.0);
  Free_Mass_Info(&copy);
  // Requests the tables cannot answer.
  EXPECT_TRUE(std::isnan(MeanSd(1, 0, kAll, 2000).first));  // no block for TU
  EXPECT_TRUE(std::isnan(MeanSd(0, 0, kOld, 2000).first));  // no such age group
  EXPECT_TRUE(std::isnan(MeanSd(0, 2, kAll, 2000).first));  // no such sex
  EXPECT_TRUE(std::isnan(MeanSd(9, 0, kAll, 2000).first));  // not listed
  // The result works as a fault flag: 0 for the loaded young group, 1 for a group that no file
  // contains, and 1 for a first argument of 3 even though kAll is loaded.
  EXPECT_EQ(Check_Age_Group(0, kYoung), 0);
  EXPECT_EQ(Check_Age_Group(1, kMedium), 1);
  EXPECT_EQ(Check_Age_Group(3, kAll), 1);
}

TEST_F(MassInfo, GrowthRatesScaleMeanAndDeviation) {
  Load(2000);
  tAccelerationInfo growth{1, 2000, 1.0, 1.0, 0};
  ASSERT_EQ(KAE_CalculateAndSetAcceleration(2010, kAll, 5.0, 95.0, &growth), 0);
  // Ten years at a rate of 1.0 add 10 to the mean of measure 0. That makes the factor 1760/1750,
  // about 1.0057, for men and 1640/1630, about 1.0061, for women.
  const double men = 1760.0 / 1750.0, women = 1640.0 / 1630.0;
  // The factor is formed from the kAll mean of measure 0 but applied to other measures and age
  // groups too: the young men's 915 becomes about 920.23, and their deviation of 36 about 36.21.
  EXPECT_DOUBLE_EQ(MeanSd(2, 0, kYoung, 2010).first, 915 * men);
  EXPECT_DOUBLE_EQ(MeanSd(2, 0, kYoung, 2010).second, 36 * men);
  EXPECT_DOUBLE_EQ(MeanSd(0, 1, kAll, 2010).first, 1640.0);
  EXPECT_DOUBLE_EQ(MeanSd(0, 1, kAll, 2010).second, 65 * women);
  // The survey year stays unscaled whatever the factor.
  EXPECT_NEAR(MeanSd(0, 0, kAll, 2000).first, 1750.0, 1e-9);
  EXPECT_NEAR(MeanSd(0, 0, kAll, 2000).second, 70.0, 1e-9);
  // The survey year itself gives the factor 1.
  ASSERT_EQ(KAE_CalculateAndSetAcceleration(2000, kAll, 5.0, 95.0, &growth), 0);
  // The request still names 2010, yet the value is unscaled. The factor is kept from the last
  // KAE_CalculateAndSetAcceleration call and isn't worked out anew from the year of the request.
  EXPECT_DOUBLE_EQ(MeanSd(2, 0, kAll, 2010).first, 910.0);
  // Only types 1 and 2 are used successfully in these tests; 3 is refused with code 1 and a line
  // in the log.
  growth.type = 3;
  EXPECT_EQ(KAE_CalculateAndSetAcceleration(2010, kAll, 5.0, 95.0, &growth), 1);
  EXPECT_EQ(KAE_CalculateAndSetAcceleration(2010, kAll, 5.0, 95.0, nullptr), 1);
  EXPECT_NE(Log().find("invalid accelerationtype"), std::string::npos);
  // After this the measure list is empty, and the calculation must report that, although growth
  // still carries the refused type 3.
  Free_Full_Mass_Info();
  EXPECT_EQ(KAE_CalculateAndSetAcceleration(2010, kAll, 5.0, 95.0, &growth), 1);
  EXPECT_NE(Log().find("Number of body measures is 0"), std::string::npos);
}

TEST_F(MassInfo, TwoSurveysInterpolateByMeasureClass) {
  Load(2000);
  const std::string men2 = Write(
      "men2.dist",
      DistributionText({kAll, kYoung}, 2, {{0, {1790, 80, 1800, 82}}, {2, {930, 40, 935, 41}}}));
  const std::string women2 = Write(
      "women2.dist",
      DistributionText({kAll, kYoung}, 2, {{0, {1660, 70, 1670, 71}}, {2, {880, 38, 885, 39}}}));
  // Survey 2 is added beside survey 1 and doesn't replace it. Interpolation needs both: from 2000
  // to 2020 the men's KPH mean grows by 40 and its deviation by 10, and the women's STL mean by
  // 20.
  ASSERT_EQ(Read_Mass_Info(2, 2020, men2.c_str(), women2.c_str()), 0) << Log();
  // Two sets: measure class 1 of set 1 grows by 0.05 per year; set 0 is
  // for every age group the lines do not name.
  const std::string classes =
      "! classes\n2\n0 1\n2 2\n! sets\n2\n"
      "0.0\n 0.0 0.0 0.0\n0.0\n 0.0 0.0 0.0\n0.0\n 0.0 0.0 0.0\n"
      "! set 1\n0.0\n 0.05 0.0 0.0\n0.1\n 0.0 0.001 0.0\n0.0\n 0.0 0.0 0.0\n"
      "! age groups\n2\n21041 1\n21042 7\n";
  // Both sexes use the same text, so any difference between them in the results comes from the
  // distributions alone.
  const std::string m = Write("men.class", classes), w = Write("women.class", classes);
  ASSERT_EQ(Read_Mass_Class(m.c_str(), w.c_str()), 0) << Log();
  tAccelerationInfo growth{2, 2000, 0, 0, 2020};
  // The class files must be read before this call, because type 2 takes its weights from them. For
  // 2010 the elapsed time is 10 years, so class 1 gets 0.0 + 0.05 * 10 = 0.5.
  ASSERT_EQ(KAE_CalculateAndSetAcceleration(2010, kAll, 5.0, 95.0, &growth), 0);
  // Class 1 (KPH), set 1: weight 0.5.
  EXPECT_DOUBLE_EQ(MeanSd(0, 0, kAll, 2010).first, 1750 + 0.5 * 40);
  // The deviation is interpolated with the same weight as the mean, 70 + 0.5 * 10 = 75.
  EXPECT_DOUBLE_EQ(MeanSd(0, 0, kAll, 2010).second, 70 + 0.5 * 10);
  // Class 2 (STL): 0.1 + 0.001 * 100 = 0.2.
  EXPECT_DOUBLE_EQ(MeanSd(2, 1, kAll, 2010).first, 860 + 0.2 * 20);
  // The second survey's year takes its values as they stand.
  ASSERT_EQ(KAE_CalculateAndSetAcceleration(2020, kAll, 5.0, 95.0, &growth), 0);
  // The young group uses set 0, whose weights are all zero, so interpolation would give the first
  // survey's 865 and 34. Getting 885 and 39 shows that the weights are bypassed in this year.
  EXPECT_NEAR(MeanSd(2, 1, kYoung, 2020).first, 885.0, 1e-9);
  EXPECT_NEAR(MeanSd(2, 1, kYoung, 2020).second, 39.0, 1e-9);
  // Sets per age group: AGE_YOUNG named an invalid set (set 0); the rest
  // were reset after the count.
  tMeasureClassTable table{};
  int n = 0;
  // The loaded table and its length are fetched so that the class reader can be called directly
  // and its result inspected in a local table.
  tMeasureDistribution* t = Mass_Info_Table(0, &n);
  ASSERT_EQ(mklfread_full_info(m.c_str(), n, t, &table), 0);
  EXPECT_EQ(table.ageGroupSet[0], 1);
  EXPECT_EQ(table.ageGroupSet[1], 0);
  EXPECT_EQ(GetDifferFactor(1, kAll, 10, &table), 0.5);
  EXPECT_EQ(GetDifferFactor(1, kYoung, 10, &table), 0.0);
  EXPECT_EQ(GetDifferFactor(0, kAll, 10, &table), 0.0);
  EXPECT_EQ(GetDifferFactor(1, 21045, 10, &table), 0.0);
  // One set needs no age-group lines.
  const std::string one = Write("one.class", "1\n0 1\n1\n0.25\n0 0 0\n0\n0 0 0\n0\n0 0 0\n");
  // The table is cleared so that nothing from the two-set file can show up in the result.
  table = tMeasureClassTable{};
  EXPECT_EQ(mklfread_full_info(one.c_str(), n, t, &table), 0);
  // The set has the constant 0.25 and zero coefficients, so the result is 0.25 whatever the number
  // of years, even for kOld, which the file never names.
  EXPECT_EQ(GetDifferFactor(1, kOld, 3, &table), 0.25);
  // Faults of the three parts.
  EXPECT_EQ(mklfread_full_info(Write("c1", "2\n0 1\n").c_str(), n, t, &table), -3);
  // Zero class lines are allowed, so reading gets as far as the sets and fails there, on a row
  // with two coefficients instead of three.
  EXPECT_EQ(mklfread_full_info(Write("c2", "0\n1\n0.25\n0 0\n").c_str(), n, t, &table), -4);
  std::string rows;
  // Two sets of three classes need six pairs of lines. With these complete, the two checks below
  // can only fail in the age-group part.
  for (int i = 0; i < 6; ++i) rows += "0\n0 0 0\n";
  EXPECT_EQ(mklfread_full_info(Write("c3", "0\n2\n" + rows + "x\n").c_str(), n, t, &table), -5);
  EXPECT_EQ(mklfread_full_info(Write("c4", "0\n2\n" + rows + "1\n21041\n").c_str(), n, t, &table),
            -5);
  // A file that can't be opened gives a positive 1, while faults in the contents give negative
  // codes that name the part.
  EXPECT_EQ(mklfread_full_info(dir_.file("none").c_str(), n, t, &table), 1);
  EXPECT_EQ(Read_Mass_Class(nullptr, w.c_str()), 1);
}

TEST_F(MassInfo, DistributionFileFaults) {
  Write("MASSNR", "1\n0 KPH\n");
  ASSERT_EQ(Read_Mass_Nr_Name(), 0);
  struct Case {
    std::string text;
    int code;
  };
  // This is a correct start for one age group and a block of measure 0 with two parameters, so the
  // cases built on it fail only through the numbers that follow.
  const std::string head = "1\n21041\n0 2 1\n0\n";
  const Case cases[] = {
      {"0\n21041\n0 2 1\n0\n1 1\n", -3},                       // no age group
      {"1\n21041\n0 1 1\n0\n1\n", -3},                         // one parameter
      {head + anthro_test::Num(codtrans(1750)) + "\n", -3},    // a number missing
      {head + anthro_test::Num(codtrans(1750)) + " 0\n", -3},  // coded 0: infinity
      {head + anthro_test::Num(codtrans(1750)) + " x\n", -3},  // not a number
      {head + anthro_test::Num(codtrans(1750)) + " " + std::string(600, '1') + "\n",
       -3},  // over-long
      {head + anthro_test::Num(codtrans(1750)) + " " + anthro_test::Num(codtrans(70)) + "\n", 0},
  };
  for (const Case& c : cases) {
    // A new entry for each case keeps pointers left by one read out of the next. Its number has to
    // be set beforehand, because the reader matches blocks to entries by it.
    tMeasureDistribution entry{};
    entry.number = 0;
    const std::string path = Write("d.dist", c.text);
    // The second argument says that the numbers are stored coded; the test for uncoded files
    // passes 0 there.
    EXPECT_EQ(vffread_full_info(1, 1, path.c_str(), 1, &entry), c.code) << c.text;
    if (c.code == 0) {
      ASSERT_EQ(entry.ageCount, 1);
      // Coding and decoding may each round, hence a tolerance and not an exact comparison.
      EXPECT_NEAR(entry.ageEntries[0].parameters[0], 1750.0, 1e-9);
      EXPECT_NEAR(entry.ageEntries[0].parameters[1], 70.0, 1e-9);
    }
    // A refused file may or may not have got as far as allocating. The inner array goes first,
    // since it is reached through the outer one, and one is enough because the files declare at
    // most one age group.
    if (entry.ageEntries != nullptr) {
      std::free(entry.ageEntries[0].parameters);
      std::free(entry.ageEntries);
    }
  }
  // The missing file is reported before any entry is needed, so a null pointer with a count of 0
  // will do here.
  EXPECT_EQ(vffread_full_info(1, 1, dir_.file("none").c_str(), 0, nullptr), 1);
  // The reader's code 1 is passed on unchanged, and the log names both the outer function and the
  // call that failed.
  EXPECT_EQ(Read_Mass_Info(1, 2000, dir_.file("none").c_str(), dir_.file("none").c_str()), 1);
  EXPECT_NE(Log().find("  ERROR IN    Read_Mass_Info\n  AFTER CALL  vffread_full_info"),
            std::string::npos);
}

TEST_F(MassInfo, UncodedFilesReadAsTheyStand) {
  Write("MASSNR", "1\n0 KPH\n");
  ASSERT_EQ(Read_Mass_Nr_Name(), 0);
  tMeasureDistribution entry{};
  const std::string path =
      Write("u.dist", DistributionText({kAll}, 3, {{0, {1750, 70, 3}}}, false));
  ASSERT_EQ(vffread_full_info(1, 0, path.c_str(), 1, &entry), 0);
  // More than two parameters are kept as they come, although only the first two serve as mean and
  // deviation elsewhere.
  EXPECT_EQ(entry.ageEntries[0].parameterCount, 3);
  EXPECT_EQ(entry.ageEntries[0].parameters[2], 3.0);
  // The reader hands the arrays over to its caller, so they are released here with free, the inner
  // one first.
  std::free(entry.ageEntries[0].parameters);
  std::free(entry.ageEntries);
}

}  // namespace KORVEL_UNITY_ID
