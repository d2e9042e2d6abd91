// Nation index, base-measure files, model defaults and the ratio check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/memory.h"
#include "misc/anthro/nation_info.h"
#include "misc/cfg_handler.h"
#include "misc/tests/anthro_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Adds nothing of its own. The tests below take Write(), dir_ and Log() from the base and put
// their input files into that directory before calling the readers.
class NationInfo : public anthro_test::AnthroDir {};

// A type-1 record and a type-2 record of the index.
std::string Type1(int nation, const std::string& stem) {
  // The third line "1 2 0 3" is read as the flag that keeps the correlation prefix, a count of 2
  // and the indices 0 and 3. The words after the nation number check that the rest of that line is
  // skipped. The last line holds the rates for men and women, which a type-2 record does not have.
  return "! " + stem + "\n" + std::to_string(nation) + " rest ignored\n1 2012\n" + stem +
         "_m.base " + stem + "_w.base\n1 2 0 3\n" + stem + "_k\n" + stem + "_m.dist " + stem +
         "_w.dist\n4.84e-01 5.598e-01\n1.5 0.5\n";
}
std::string Type2(int nation, int flag) {
  // After the flag come the count 1 and the single index 0. The year 1990 is followed by a second
  // year, and the second distributions and class files stand where a type-1 record has no entry.
  return std::to_string(nation) + "\n2 1990 2010 m.base w.base " + std::to_string(flag) +
         " 1 0 kprefix m.dist w.dist m2.dist w2.dist m.class w.class 0.45 0.6\n";
}

TEST_F(NationInfo, TheRequestedRecordIsFoundAndItsPathsBuilt) {
  // The requested nation stands last, so the reader has to step over one record of each type,
  // which differ in length and layout, to reach it.
  Write("NATIONSCOD",
        "! index\n! of three\n3\n" + Type1(21401, "ger") + Type2(21402, 0) + Type1(21404, "usa"));
  tNationInfo info{};
  ASSERT_EQ(KAE_NationInfo_Read(21404, &info), 0);
  EXPECT_EQ(info.nationId, 21404);
  EXPECT_EQ(info.accelerationType, 1);
  EXPECT_EQ(info.baseYear, 2012);
  // The index holds bare file names. The expected paths show that the reader puts the directory in
  // front of them.
  EXPECT_EQ(std::string(info.menBaseMeasureFile), dir_.file("usa_m.base"));
  EXPECT_EQ(std::string(info.womenDistributionFile), dir_.file("usa_w.dist"));
  EXPECT_EQ(std::string(info.correlationPrefix), dir_.file("usa_k"));
  ASSERT_EQ(info.correlationCount, 2);
  EXPECT_EQ(info.correlationIndices[0], 0);
  EXPECT_EQ(info.correlationIndices[1], 3);
  // Exact comparison is possible because 4.84e-01 in the file and 0.484 here convert to the same
  // nearest double.
  EXPECT_EQ(info.ratioLow, 0.484);
  EXPECT_EQ(info.ratioHigh, 0.5598);
  EXPECT_EQ(info.rateMen, 1.5);
  EXPECT_EQ(info.rateWomen, 0.5);
  tAccelerationInfo growth{};
  GetAccelInfoFromNationInfo(&growth, &info);
  EXPECT_EQ(growth.type, 1);
  EXPECT_EQ(growth.baseYear, 2012);
  EXPECT_EQ(growth.rateMen, 1.5);
  // Must come before the struct is reset below. After the reset the record no longer holds what
  // the read stored in it.
  KAE_NationInfo_Free(&info);

  // Type 2: the prefix word is read but left empty without the flag.
  info = tNationInfo{};
  ASSERT_EQ(KAE_NationInfo_Read(21402, &info), 0);
  EXPECT_EQ(info.accelerationType, 2);
  EXPECT_EQ(info.secondYear, 2010);
  EXPECT_STREQ(info.correlationPrefix, "");
  EXPECT_EQ(std::string(info.womenClassFile), dir_.file("w.class"));
  EXPECT_EQ(std::string(info.menSecondDistributionFile), dir_.file("m2.dist"));
  EXPECT_EQ(info.ratioHigh, 0.6);
  GetAccelInfoFromNationInfo(&growth, &info);
  EXPECT_EQ(growth.type, 2);
  EXPECT_EQ(growth.secondYear, 2010);
  // growth still holds type 2 from the call above, so -1 shows that a null source overwrites the
  // old type instead of leaving it.
  GetAccelInfoFromNationInfo(&growth, nullptr);
  EXPECT_EQ(growth.type, -1);
  KAE_NationInfo_Free(&info);

  info = tNationInfo{};
  // An unknown nation gives the same code 1 as a malformed or absent index, so a caller cannot
  // tell these apart by the code. The record is freed after a failed read too.
  EXPECT_EQ(KAE_NationInfo_Read(21409, &info), 1);  // not in the index
  KAE_NationInfo_Free(&info);
}

TEST_F(NationInfo, MalformedIndexesAreRefused) {
  // Each text fails at a different point of the same record. The first, for example, announces one
  // correlation index with "1 1" and then ends before the index itself.
  const std::string cases[] = {
      "1\n21401\n1 2012 m w 1 1\n",                    // ends inside a record
      "1\n21401\n3 2012 m w 0 0 k m w 0.4 0.6 1 1\n",  // unknown growth type
      "1\n21401\n1 2012 m w 0 0 k m w 0.4 x 1 1\n",    // not a number
      "1\n21401\n1 2012 " + std::string(260, 'm') + " w 0 0 k m w 0.4 0.6 1 1\n",  // path too long
      "1\n21401\n1 2012 m w 0 100000 k m w 0.4 0.6 1 1\n",  // correlation count beyond bounds
      "one\n",
  };
  for (const std::string& text : cases) {
    Write("NATIONSCOD", text);
    tNationInfo info{};
    // The message is cut to 60 characters because one of the texts carries a 260-character path.
    EXPECT_EQ(KAE_NationInfo_Read(21401, &info), 1) << text.substr(0, 60);
    KAE_NationInfo_Free(&info);
  }
  std::remove(dir_.file("NATIONSCOD").c_str());
  tNationInfo info{};
  EXPECT_EQ(KAE_NationInfo_Read(21401, &info), 1);
}

TEST_F(NationInfo, ModelDefaultsAndTheirRange) {
  tModelDefaults* defaults = nullptr;
  // Init and GetModellDataAdress hand out the same record, as the pointer comparison shows.
  // Whatever is written through defaults is therefore what KAE_GetAbsoluteVariationRange reads
  // further down.
  ASSERT_EQ(KAE_ModellDataInit(&defaults), 0);
  tModelDefaults* same = nullptr;
  ASSERT_EQ(KAE_GetModellDataAdress(&same), 0);
  EXPECT_EQ(same, defaults);
  EXPECT_EQ(KAE_GetModellDataAdress(nullptr), 3);
  // The five lines after the comment hold three integers, then d0 with the low and high
  // percentile, the age group, the model name and a last integer.
  const std::string path = Write("KFG", "! d\n1 2012 3\n0.5E+00 1.0E-01 9.99E+01\n2\nmvpm1x\n7\n");
  ASSERT_EQ(read_defaults(path.c_str(), defaults), 0);
  EXPECT_EQ(defaults->surveyYear, 2012);
  EXPECT_EQ(defaults->thirdValue, 3);
  EXPECT_EQ(defaults->d0, 0.5);
  EXPECT_EQ(defaults->ageGroup, AGE_MEDIUM);
  EXPECT_EQ(defaults->modelBase, MODEL_VESTRA1);
  EXPECT_EQ(defaults->lastValue, 7);
  double low = 0, high = 0;
  EXPECT_EQ(KAE_GetAbsoluteVariationRange(&low, &high), 0);
  EXPECT_EQ(low, 0.1);
  EXPECT_EQ(high, 99.9);
  defaults->lowPercentile = 0.05;
  // A low percentile of 0.05 is refused with 5036, yet both limits are still handed out. The code
  // has to be checked, since the outputs look filled in either way.
  EXPECT_EQ(KAE_GetAbsoluteVariationRange(&low, &high), 5036);
  EXPECT_EQ(low, 0.05);
  EXPECT_EQ(KAE_GetAbsoluteVariationRange(nullptr, &high), 3);

  // A model of 0 means that the case ends before a model name is read, so the loop skips that
  // comparison.
  struct Case {
    std::string text;
    int code;
    long model;
  };
  // Code 3 stands for a line that is present but unusable, such as "0 2012" with two of three
  // values, and code 8 for a file that ends too early. In the fifth case the model is already
  // stored when the missing last line is noticed.
  const Case cases[] = {
      {"0 2012 0\n0 0.1 99.9\n9\nmtamber\n0\n", 0, MODEL_TAMBER},
      {"0 2012 0\n0 0.1 99.9\n0\nm0597\n0\n", 0, MODEL_M0597},
      {"0 2012 0\n0 0.1 99.9\n0\nm1234\n0\n", 3, MODEL_UNKNOWN},
      {"0 2012\n", 3, 0},
      {"0 2012 0\n0 0.1 99.9\n0\nm0597\n", 8, MODEL_M0597},
      {"0 2012 0\n", 8, 0},
  };
  for (const Case& c : cases) {
    tModelDefaults d{};
    EXPECT_EQ(read_defaults(Write("KFG", c.text).c_str(), &d), c.code) << c.text;
    if (c.model != 0) {
      EXPECT_EQ(d.modelBase, c.model) << c.text;
    }
  }
  tModelDefaults d{};
  EXPECT_EQ(read_defaults(dir_.file("none").c_str(), &d), 3);
  EXPECT_NE(Log().find("  ERROR IN    read_defaults\n  AFTER CALL  _fopen_"), std::string::npos);
  EXPECT_STREQ(modbase_nummer_to_name(MODEL_M0597), "M0597");
  EXPECT_STREQ(modbase_nummer_to_name(MODEL_TAMBER), "MTAMBER");
  EXPECT_STREQ(modbase_nummer_to_name(MODEL_UNKNOWN), "");
  d.accelerationType = 2;
  d.baseYear = 1990;
  d.secondYear = 2000;
  tAccelerationInfo growth{};
  GetAccelInfoFromModelData(&growth, &d);
  EXPECT_EQ(growth.type, 2);
  EXPECT_EQ(growth.secondYear, 2000);
}

TEST(PostureNames, NumbersOfTheMeasuringPostures) {
  const char* names[] = {"SeSt", "VoSt", "SeSi", "VoSi", "VoE", "SeE", "ESi", "ESt", "E"};
  // The position in the array is the expected number, so the order of the names matters. "ESt" is
  // 7, which the base-measure test below relies on as well.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Posture_Name_to_Nr(names[i]), i);
  // Matching is exact: a different case or a trailing blank gives -1, as null does.
  EXPECT_EQ(Posture_Name_to_Nr("est"), -1);
  EXPECT_EQ(Posture_Name_to_Nr("ESt "), -1);
  EXPECT_EQ(Posture_Name_to_Nr(nullptr), -1);
}

TEST(CheckRatio, StrictlyInsideTheModelLimits) {
  tModelDefaults* d = nullptr;
  ASSERT_EQ(KAE_ModellDataInit(&d), 0);
  struct Case {
    double low, high, first, second;
    int code;
    double out;
  };
  // The ratio is second / first, so 90 / 170 is about 0.529 and lies between 0.5 and 0.56. A ratio
  // inside the limits reports -1.0, and a refused one reports the ratio itself.
  const Case cases[] = {
      {0.5, 0.56, 170.0, 90.0, 0, -1.0},
      {0.5, 0.56, 2.0, 1.0, 8, 0.5},             // equal to the lower limit: outside
      {0.4, 0.5, 2.0, 1.0, 8, 0.5},              // equal to the upper limit: outside
      {0.0, 0.6, 0.0, 1.0, 8, 0.0},              // first value 0
      {0.0, 0.0, 170.0, 90.0, 8, 90.0 / 170.0},  // no set-up yet
      {0.5, 0.56, 170.0, NAN, 0, -1.0},          // not a number: no comparison holds
  };
  for (const Case& c : cases) {
    d->ratioLow = c.low;
    d->ratioHigh = c.high;
    // 7.0 is no expected result, so an output left unwritten would show up.
    double ratio = 7.0;
    EXPECT_EQ(Check_Ratio(&ratio, &c.first, &c.second), c.code) << c.first << " " << c.second;
    EXPECT_EQ(ratio, c.out) << c.first << " " << c.second;
  }
  double ratio = 7.0;
  const double v = 1.0;
  EXPECT_EQ(Check_Ratio(&ratio, nullptr, &v), 8);
  EXPECT_EQ(ratio, -1.0);
  ratio = 7.0;
  EXPECT_EQ(Check_Ratio(&ratio, &v, nullptr), 8);
  EXPECT_EQ(ratio, -1.0);
  // Negative zero compares equal to zero, so the ratio is set to 0 and lies inside the widened
  // limits -1 to 1. A division would give minus infinity and code 8.
  const double minus_zero = -0.0;
  d->ratioLow = -1.0;
  d->ratioHigh = 1.0;
  EXPECT_EQ(Check_Ratio(&ratio, &minus_zero, &v), 0);  // ratio 0 without division
  KAE_ModellDataInit(&d);
}

class BaseMeasures : public kvs_test::KvsSession {
 protected:
  // kfg_ is built from dir_.path(), so dir_ has to stay declared before it. Members are
  // initialised in declaration order, whatever this list says.
  BaseMeasures() : kfg_("ANTHROKFG", dir_.path()) {}
  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv kfg_;
};

TEST_F(BaseMeasures, NamesAreMappedOnTheActiveManikin) {
  // "2 1" announces two measures of the first group and one of the second, two lines each. The
  // first group has two references, with an integer after them for kind L but none for kind B. The
  // second group has four references.
  const std::string path = dir_.write("b.base",
                                      "! base\n2 1\n"
                                      "ESt KPH L\nr1 r2 5\n"
                                      "ESi NOSUCHMEASURE B\nr3 r4\n"
                                      "SeSt TU U\na b c d\n");
  int first = 0, second = 0, total = 0;
  tBaseMeasure* records = nullptr;
  EXPECT_EQ(read_measure_data(path.c_str(), &first, &second, &total, &records), 8)
      << "no active manikin";
  // Freed after the failed call as well, because the next call stores a new pointer in the same
  // variable.
  MemFreeF2(reinterpret_cast<void**>(&records), __FILE__, __LINE__);
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  ASSERT_EQ(read_measure_data(path.c_str(), &first, &second, &total, &records), 0);
  ASSERT_EQ(total, 3);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  // The expected identifier is looked up by name on the same manikin, so the test does not depend
  // on a fixed number.
  long kph = -1;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_BODYMEAS, "KPH", &kph), KVSERR_OK);
  EXPECT_EQ(records[0].id, kph);
  EXPECT_EQ(records[0].kind, 0);
  EXPECT_EQ(records[0].extra, 5);
  EXPECT_EQ(records[0].postureNumber, 7);
  EXPECT_STREQ(records[0].references[1], "r2");
  EXPECT_EQ(records[0].value, -1.0);
  EXPECT_EQ(records[0].further[0], 0);
  EXPECT_EQ(records[0].further[2], 1);
  // A name the manikin does not know gives identifier -1 without failing the file, as long as
  // another name is mapped. If none is, the result is 8, as the first case below shows.
  EXPECT_EQ(records[1].id, -1);
  EXPECT_EQ(records[1].kind, 1);
  EXPECT_EQ(records[1].number, -1);
  EXPECT_EQ(records[2].kind, 2);
  EXPECT_STREQ(records[2].references[3], "d");
  MemFreeF2(reinterpret_cast<void**>(&records), __FILE__, __LINE__);

  struct Case {
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"1 0\nESt NOSUCH L\nr1 r2 0\n", 8},  // every identifier -1
      {"1\n", 3},                           // first line malformed
      {"1 0\nESt KPH\nr1 r2 0\n", 3},       // first line of a measure malformed
      {"1 0\nESt KPH L\nr1 r2\n", 8},       // kind L without its integer
      {"0 1\nESt TU U\na b c\n", 3},        // second-group line malformed
      {"1 0\nESt " + std::string(81, 'K') + " L\nr1 r2 0\n", 3},  // name over 80 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        read_measure_data(dir_.write("c.base", c.text).c_str(), &first, &second, &total, &records),
        c.code)
        << c.text.substr(0, 40);
    // records is reused by each case, so it is released in every round, including those where the
    // read failed.
    MemFreeF2(reinterpret_cast<void**>(&records), __FILE__, __LINE__);
  }
  EXPECT_EQ(read_measure_data(dir_.file("none").c_str(), &first, &second, &total, &records), 3);
}

}  // namespace KORVEL_UNITY_ID
