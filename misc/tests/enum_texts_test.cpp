/*
 * Checks the functions that turn numeric codes, ages, percentiles, language names and nations into
 * display texts or text keys. Most names pass through one process-wide lookup function set with
 * KV_SetGetStringFunc. The EnumTexts fixture installs TestLookup before a test and removes it
 * afterwards, so an expected text is usually the key itself. The NationTexts tests work without
 * the fixture, because they compare keys, codes and lists taken from the kernel rather than
 * looked-up texts.
 */
#include "misc/tools/enum_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "base/str.h"
#include "misc/anthro/natinfo.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

// The dialog of the tests: a few real words, every other name answers with
// itself, and the names in g_missing are objects the dialog lacks.
std::set<std::string> g_missing;
// g_missing is asked first, so a name listed there yields null even if it is also in words. An
// unlisted name comes back as the caller's own pointer: "TX_KV_Year" gives "Year", "TX_KV_Male"
// gives "TX_KV_Male". The map is static, so the returned words outlive the call. The name must not
// be null, since both searches build a std::string from it.
const char* TestLookup(const char* name) {
  static const std::map<std::string, std::string> words = {{"TX_KV_Year", "Year"},
                                                           {"TX_KV_Years", "Years"},
                                                           {"TX_KV_Month", "Month"},
                                                           {"TX_KV_Months", "Months"}};
  if (g_missing.count(name) != 0) return nullptr;
  auto it = words.find(name);
  return it != words.end() ? it->second.c_str() : name;
}

// The lookup function and g_missing are global and outlive a single test, so both are set afresh
// around each one. A test that needs another lookup can replace it in its body; TearDown removes
// whichever is installed.
class EnumTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    g_missing.clear();
    KV_SetGetStringFunc(TestLookup);
  }
  void TearDown() override { KV_SetGetStringFunc(nullptr); }
};

// Makes a null result comparable by content. Building a std::string directly from a null pointer
// is undefined, so a mapper that returned null would break the test run instead of showing a
// readable mismatch.
std::string Str(const char* s) { return s != nullptr ? s : "<null>"; }

// Uses no fixture, so the test sets and clears the lookup itself. It also leaves none behind for
// the tests that follow.
TEST(EnumTextsUnregistered, UnknownUntilRegisteredAndNoTextStaysNoText) {
  KV_SetGetStringFunc(nullptr);
  EXPECT_STREQ(KV_GetString("TX_KV_Male"), "unknown");
  // Without a lookup, a code that has a key yields "unknown", while a code that has no key yields
  // "----" without needing the lookup. 20561 is of the first kind, 20564 of the second.
  EXPECT_STREQ(KV_GetSexStr(20561), "unknown");
  EXPECT_STREQ(KV_GetSexStr(20564), "----");
  EXPECT_STREQ(KV_GetBodyHeightTypeStr(20386), "----");
  char* text = nullptr;
  // A missing lookup is no failure here: the call returns 0 and hands out the replacement text.
  // The caller owns that text and releases it with StrFree.
  EXPECT_EQ(KV_MapGeoTypeToName(20301, &text), 0);
  EXPECT_STREQ(text, "unknown");
  StrFree(&text);
  // The return value is the function just installed, not the one before it, which was null at this
  // point.
  EXPECT_EQ(KV_SetGetStringFunc(TestLookup), TestLookup);
  EXPECT_STREQ(KV_GetSexStr(20561), "TX_KV_Male");
  KV_SetGetStringFunc(nullptr);
}

TEST_F(EnumTexts, PointerMappersRowByRow) {
  using Fn = const char* (*)(int);
  // The mappers in this table share one signature, so a row is just a function, a code and the
  // expected text.
  struct Case {
    Fn fn;
    int value;
    const char* expected;
  };
  // Rows just outside a range pin its limits: 20381 to 20385 have heights, 20380 and 20386 give
  // "----". Ranges are not always continuous or distinct: posture 20938 is a gap between mapped
  // codes, flexibility accepts -2 but not 0, and file types 0 and 1 share one text. Rows that
  // expect plain words, such as "OK" or "1984", belong to mappers with fixed texts.
  const Case cases[] = {
      {KV_GetBodyHeightTypeStr, 20381, "TX_KV_VeryShort"},
      {KV_GetBodyHeightTypeStr, 20382, "TX_KV_Short"},
      {KV_GetBodyHeightTypeStr, 20383, "TX_KV_Medium"},
      {KV_GetBodyHeightTypeStr, 20384, "TX_KV_Tall"},
      {KV_GetBodyHeightTypeStr, 20385, "TX_KV_VeryTall"},
      {KV_GetBodyHeightTypeStr, 20386, "----"},
      {KV_GetBodyHeightTypeStr, 20380, "----"},
      {KV_GetWaistTypeStr, 20401, "TX_KV_SlimWaist"},
      {KV_GetWaistTypeStr, 20402, "TX_KV_MediumWaist"},
      {KV_GetWaistTypeStr, 20403, "TX_KV_LargeWaist"},
      {KV_GetWaistTypeStr, 20404, "----"},
      {KV_GetSittingHeightTypeStr, 20421, "TX_KV_ShortTorso"},
      {KV_GetSittingHeightTypeStr, 20422, "TX_KV_MediumTorso"},
      {KV_GetSittingHeightTypeStr, 20423, "TX_KV_LargeTorso"},
      {KV_GetSittingHeightTypeStr, 20424, "----"},
      {KV_GetSexStr, 20561, "TX_KV_Male"},
      {KV_GetSexStr, 20562, "TX_KV_Female"},
      {KV_GetSexStr, 20563, "TX_KV_Child"},
      {KV_GetSexStr, 20564, "----"},
      {KV_GetSexStr, 20565, "----"},
      {KV_GetNationStr, 21401, "TX_KV_Germany"},
      {KV_GetNationStr, 21418, "TX_KV_USA_Trucker"},
      {KV_GetNationStr, 21400, "----"},
      {KV_GetContourStr, 21121, "TX_KV_ContourStanding"},
      {KV_GetContourStr, 21122, "TX_KV_ContourSitting"},
      {KV_GetContourStr, 21123, "----"},
      {KV_GetFlexibilityStr, 1, "TX_KV_Default"},
      {KV_GetFlexibilityStr, 2, "TX_KV_Perz95"},
      {KV_GetFlexibilityStr, 3, "TX_KV_Perz50"},
      {KV_GetFlexibilityStr, 4, "TX_KV_Perz5"},
      {KV_GetFlexibilityStr, -2, "TX_KV_PerzFree"},
      {KV_GetFlexibilityStr, 0, "----"},
      {KV_GetSeatTypeStr, 20916, "TX_KV_UserDefined"},
      {KV_GetSeatTypeStr, 20927, "TX_KV_MediumSeat"},
      {KV_GetSeatTypeStr, 20911, "TX_KV_ST_PRESET_20911"},
      {KV_GetSeatTypeStr, 20928, "TX_KV_ST_PRESET_20928"},
      {KV_GetSeatTypeStr, 20910, "----"},
      {KV_GetSeatTypeStr, 20929, "----"},
      {KV_ADFFileCreateTypeStr, -1, "TX_KV_TypologyEditor"},
      {KV_ADFFileCreateTypeStr, 0, "TX_KAE_Typology"},
      {KV_ADFFileCreateTypeStr, 1, "TX_KAE_Typology"},
      {KV_ADFFileCreateTypeStr, 2, "TX_KAE_FreieEingabe"},
      {KV_ADFFileCreateTypeStr, 3, "TX_KAE_Statistik"},
      {KV_ADFFileCreateTypeStr, 4, "TX_KAE_TypEingabe"},
      {KV_ADFFileCreateTypeStr, 5, "TX_KAE_WahrschEingabe"},
      {KV_ADFFileCreateTypeStr, 6, "TX_KAE_ModelDesign"},
      {KV_ADFFileCreateTypeStr, 7, "TX_KAE_TestSample"},
      {KV_ADFFileCreateTypeStr, 8, "TX_KV_QuenrapImport"},
      {KV_ADFFileCreateTypeStr, 9, "TX_KAE_IndivMeasures"},
      {KV_ADFFileCreateTypeStr, 10, "----"},
      {KV_ADFFileCreateTypeStr, -2, "----"},
      {KV_MapPostureModel, 20930, "TX_KV_HaltungAuto"},
      {KV_MapPostureModel, 20943, "TX_KV_HaltungSteh"},
      {KV_MapPostureModel, 20931, "TX_KV_HaltungStehRe"},
      {KV_MapPostureModel, 20942, "TX_KV_HaltungStehLi"},
      {KV_MapPostureModel, 20944, "TX_KV_HaltungStehSymm"},
      {KV_MapPostureModel, 20932, "TX_KV_HaltungKrad"},
      {KV_MapPostureModel, 20933, "TX_KV_HaltungLkw"},
      {KV_MapPostureModel, 20934, "TX_KV_HaltungKraft"},
      {KV_MapPostureModel, 20935, "TX_KV_HaltungBeifahrer"},
      {KV_MapPostureModel, 20936, "TX_KV_HaltungFormel1"},
      {KV_MapPostureModel, 20937, "TX_KV_UserDefined"},
      {KV_MapPostureModel, 20939, "TX_KV_HaltungH30"},
      {KV_MapPostureModel, 20940, "TX_KV_HaltungCC0"},
      {KV_MapPostureModel, 20941, "TX_KV_HaltungPilot"},
      {KV_MapPostureModel, 20945, "TX_KV_HaltungScooter"},
      {KV_MapPostureModel, 20946, "TX_KV_HaltungTourer"},
      {KV_MapPostureModel, 20938, "----"},
      {KV_GetExtGripModeStr, 25001, "TX_KV_Haltegriff"},
      {KV_GetExtGripModeStr, 25011, "TX_KV_Schluessel"},
      {KV_GetExtGripModeStr, 25017, "TX_KV_Druckknopf_quadratisch"},
      {KV_GetExtGripModeStr, 25022, "TX_KV_Griffschieber"},
      {KV_GetExtGripModeStr, 25023, "----"},
      {KV_GetMoveDiagnosticStr, 21141, "OK"},
      {KV_GetMoveDiagnosticStr, 21143, "User Abort"},
      {KV_GetMoveDiagnosticStr, 21149, "Task Too Compled"},
      {KV_GetMoveDiagnosticStr, 21153, "Preposition Impossible"},
      {KV_GetMoveDiagnosticStr, 21154, "[Unknown Errorcode]"},
      {KV_GetAnthroRefFamilyStr, 1, "TX_KV_Passenger"},
      {KV_GetAnthroRefFamilyStr, 3, "TX_KV_Service"},
      {KV_GetAnthroRefFamilyStr, 4, "----"},
      {KV_GetAnthroRefRegionStr, 4, "TX_KV_World"},
      {KV_GetAnthroRefRegionStr, 0, "----"},
      {KV_GetAnthroRefYearStr, 1, "1984"},
      {KV_GetAnthroRefYearStr, 4, "2020"},
      {KV_GetAnthroRefTypeSelectionStr, 3, "TX_KV_MaxCorpulence"},
      {KV_GetAnthroRefMeasureStr, 4, "min. waist circumference"},
      {KV_GetAnthroRefMeasureStr, 8, "max. waist circumference"},
      {KV_GetAnthroRefMeasureStr, 9, "----"},
      {KV_GetAnthroRefChildAgeStr, 2, "TX_KV_Age6Years"},
      {KV_GetAnthroRefChildAgeStr, 3, "----"},
  };
  // The code is printed on a mismatch because the loop gives every row the same source position.
  for (const Case& c : cases) EXPECT_EQ(Str(c.fn(c.value)), c.expected) << c.value;
}

TEST_F(EnumTexts, FixedTextsIgnoreTheLookup) {
  // Takes away the lookup that SetUp installed. A text that went through it would now read
  // "unknown", so these results show that the texts are built in.
  KV_SetGetStringFunc(nullptr);
  EXPECT_STREQ(KV_GetMoveDiagnosticStr(21142), "Finished");
  EXPECT_STREQ(KV_GetAnthroRefYearStr(2), "2010");
  EXPECT_STREQ(KV_GetAnthroRefMeasureStr(1), "min. body height");
}

TEST_F(EnumTexts, AgeText) {
  // Ages are in months and split by twelve: 30 is 2 * 12 + 6, and 1199 is 99 * 12 + 11. A part
  // that is zero is left out, so 12 gives only years and 5 only months. Singular or plural is
  // chosen for each part separately, as 13 shows. Zero and negative ages have no text.
  const std::pair<int, const char*> cases[] = {
      {30, "2 Years 6 Months"},
      {12, "1 Year"},
      {5, "5 Months"},
      {13, "1 Year 1 Month"},
      {0, "----"},
      {-4, "----"},
      {1, "1 Month"},
      {1199, "99 Years 11 Months"},
  };
  for (const auto& [months, expected] : cases) EXPECT_STREQ(KV_GetAgeStr(months), expected);
}

TEST_F(EnumTexts, PercentileText) {
  // The limits themselves still print as numbers: 0.1 and 99.9 do, while 0.05 and 99.95 turn into
  // "< 0.1" and "> 99.9". The value -1 gives four blanks instead of "< 0.1". Other values are
  // rounded to one decimal, so 12.34 becomes "12.3".
  const std::pair<double, const char*> cases[] = {
      {-1, "    "}, {99.95, "> 99.9"}, {0.05, "< 0.1"}, {50, "50.0"},
      {0.1, "0.1"}, {99.9, "99.9"},    {12.34, "12.3"},
  };
  for (const auto& [p, expected] : cases) {
    char* text = KV_StrFromPercentile(p);
    EXPECT_STREQ(text, expected) << p;
    // Each call hands over a new text that the caller must release, hence the StrFree inside the
    // loop.
    StrFree(&text);
  }
}

TEST_F(EnumTexts, LanguageText) {
  // Longer names that begin with "deutsch" are accepted too, and upper and lower case differ. The
  // English result is spelled differently from its input: "englisch" is recognised, but "english"
  // is not. Null gets the same fallback as an unrecognised name.
  EXPECT_STREQ(KV_GetLanguageStr("deutsch"), "deutsch");
  EXPECT_STREQ(KV_GetLanguageStr("deutschland"), "deutsch");
  EXPECT_STREQ(KV_GetLanguageStr("englisch"), "english");
  EXPECT_STREQ(KV_GetLanguageStr("english"), "KMSLANG not set");
  EXPECT_STREQ(KV_GetLanguageStr("Deutsch"), "KMSLANG not set");
  EXPECT_STREQ(KV_GetLanguageStr(nullptr), "KMSLANG not set");
}

TEST_F(EnumTexts, CodedMappers) {
  // A non-null start value, so that the null check below proves that the mapper clears the output
  // when it fails. It points to nothing and must never be read or released.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_EQ(KV_MapGeoTypeToName(20316, &text), 47);
  EXPECT_EQ(text, nullptr);
  // A null output pointer is reported as 3, even for a code that has a name.
  EXPECT_EQ(KV_MapGeoTypeToName(20301, nullptr), 3);
  EXPECT_EQ(KV_MapGeoTypeToName(20315, &text), 0);
  EXPECT_STREQ(text, "TX_KV_Sphere");
  StrFree(&text);
  // A known code whose text the lookup cannot supply fails like an unknown code: 47, with the
  // output set to null.
  g_missing.insert("TX_KV_Curve");
  EXPECT_EQ(KV_MapGeoTypeToName(20304, &text), 47);
  EXPECT_EQ(text, nullptr);

  // The failed call above left null here, so the marker is set again before the next mapper is
  // tested. This mapper reports an unknown code as 197, not 47, but uses the same 3 for a null
  // output.
  text = reinterpret_cast<char*>(1);
  EXPECT_EQ(KV_MapElemAxisTypeToName(21343, &text), 197);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(KV_MapElemAxisTypeToName(21341, nullptr), 3);
  EXPECT_EQ(KV_MapElemAxisTypeToName(21342, &text), 0);
  EXPECT_STREQ(text, "TX_KV_Binormal");
  StrFree(&text);

  EXPECT_EQ(KV_RestrictionStateText(20443, &text), 0);
  EXPECT_STREQ(text, "TX_KV_incenv");
  StrFree(&text);
  // These two state mappers do not fail on a code without its own text. They return 0 with
  // "TX_KV_unknown", so the result still has to be released.
  EXPECT_EQ(KV_RestrictionStateText(20446, &text), 0);
  EXPECT_STREQ(text, "TX_KV_unknown");
  StrFree(&text);
  EXPECT_EQ(KV_TargetLineStateText(1, &text), 0);
  EXPECT_STREQ(text, "TX_KV_Undefined");
  StrFree(&text);
  EXPECT_EQ(KV_TargetLineStateText(2, &text), 0);
  EXPECT_STREQ(text, "TX_KV_unknown");
  StrFree(&text);

  const char* grip = nullptr;
  // Here the output is a const pointer that is not released. A code without a text returns 1 but
  // still sets the output to "----", unlike the mappers above, which set null.
  EXPECT_EQ(KV_GetGripModeStr(21330, &grip), 1);
  EXPECT_STREQ(grip, "----");
  EXPECT_EQ(KV_GetGripModeStr(21306, &grip), 1);
  EXPECT_EQ(KV_GetGripModeStr(21311, &grip), 0);
  // Keeps a copy, because the next call overwrites grip. Codes 21311 and 21312 must lead to the
  // same text.
  const std::string index = grip;
  EXPECT_EQ(KV_GetGripModeStr(21312, &grip), 0);
  EXPECT_EQ(index, grip);
  EXPECT_EQ(KV_GetGripModeStr(21335, &grip), 0);
  EXPECT_STREQ(grip, "TX_KV_SurHand");
  EXPECT_EQ(KV_GetGripModeStr(21300, nullptr), 3);
}

TEST_F(EnumTexts, H30ModelName) {
  // The model name is state of the whole process, and the fixture does not reset it. This check
  // therefore needs a run in which nobody has set a name before.
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "");
  KV_SetCurrentH30ModelNameStr("Sedan 2020");
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "Sedan 2020");
  // Names longer than 255 characters are cut, not refused: 300 go in and 255 come back.
  const std::string long_name(300, 'x');
  KV_SetCurrentH30ModelNameStr(long_name.c_str());
  EXPECT_EQ(std::strlen(KV_GetCurrentH30ModelNameStr()), 255u);
  // Null is a valid argument that brings back the initial state, so the test can also be repeated
  // in one process.
  KV_SetCurrentH30ModelNameStr(nullptr);
  EXPECT_STREQ(KV_GetCurrentH30ModelNameStr(), "");
}

TEST(NationTexts, KeysAndDirectories) {
  const char* key = "keep";
  // Nations run from 21401 to 21418. The codes next to that range return 1 and leave the output
  // alone, which is why key starts with a recognisable word.
  EXPECT_EQ(NATINFO_GetString(21400, &key), 1);
  EXPECT_EQ(NATINFO_GetString(21419, &key), 1);
  EXPECT_STREQ(key, "keep");
  EXPECT_EQ(NATINFO_GetString(21404, &key), 0);
  EXPECT_STREQ(key, "TX_KV_Nordamerika");
  EXPECT_EQ(NATINFO_GetString(21417, &key), 0);
  EXPECT_STREQ(key, "TX_KV_SizeGERMANY");
  EXPECT_EQ(NATINFO_GetString(21401, nullptr), 1);
  const char* dir = nullptr;
  EXPECT_EQ(NATINFO_GetK38TypologyString(21411, &dir), 0);
  EXPECT_STREQ(dir, "typgerman-2004");
  EXPECT_EQ(NATINFO_GetK38TypologyString(21405, &dir), 0);
  EXPECT_STREQ(dir, "typusq");
  EXPECT_EQ(NATINFO_GetK38TypologyString(21400, &dir), 1);
  // Every nation constant has a row.
  for (int nation = 21401; nation <= 21418; ++nation)
    EXPECT_EQ(NATINFO_GetString(nation, &key), 0) << nation;
}

// The age groups come from the kernel's list, each with the table's key.
TEST(NationTexts, AgeGroupsFollowTheKernelWithTheirKeys) {
  // Groups that the kernel returns but keys does not list are still checked for their number and
  // order, only not for their key.
  struct Case {
    int nation, gender;
    std::map<int, std::string> keys;  // age group -> key, for the groups listed
  };
  const Case cases[] = {
      {NATION_GERMANY,
       GENDER_MAN,
       {{AGE_ALL, "TX_KV_AgeGroup_Total"},
        {AGE_YOUNG, "TX_KV_AgeGroup_Young"},
        {AGE_MEDIUM, "TX_KV_AgeGroup_Middle"},
        {AGE_OLD, "TX_KV_AgeGroup_Old"}}},
      {NATION_CHINA,
       GENDER_MAN,
       {{AGE_ALL, "TX_KV_AgeGroup_ChinaMan_Total"},
        {AGE_YOUNG, "TX_KV_AgeGroup_China_Young"},
        {AGE_MEDIUM, "TX_KV_AgeGroup_China_Middle"},
        {AGE_OLD, "TX_KV_AgeGroup_ChinaMan_Old"}}},
      {NATION_CHINA,
       GENDER_WOMAN,
       {{AGE_ALL, "TX_KV_AgeGroup_ChinaWoman_Total"}, {AGE_OLD, "TX_KV_AgeGroup_ChinaWoman_Old"}}},
      {NATION_SWEDEN,
       GENDER_WOMAN,
       {{AGE_ALL, "TX_KV_AgeGroup_Sweden_Total"},
        {AGE_YOUNG, "TX_KV_AgeGroup_Young"},
        {AGE_OLD, "TX_KV_AgeGroup_Sweden_Old"}}},
      {NATION_SIZE_GERMANY,
       GENDER_MAN,
       {{AGE_ALL, "TX_KV_AgeGroup_SizeGer_Total"}, {AGE_MEDIUM, "TX_KV_AgeGroup_SizeGer_Middle"}}},
      {NATION_TRUCKER_USA,
       GENDER_MAN,
       {{AGE_ALL, "TX_KV_AgeGroup_UsTrck_Total"}, {AGE_YOUNG, "TX_KV_AgeGroup_UsTrckMan_Young"}}},
      // Women of the US truckers: only the total has a key.
      {NATION_TRUCKER_USA,
       GENDER_WOMAN,
       {{AGE_ALL, "TX_KV_AgeGroup_UsTrck_Total"},
        {AGE_YOUNG, ""},
        {AGE_MEDIUM, ""},
        {AGE_OLD, ""}}},
  };
  // Counts the rows for which the kernel has no list. The limit of 3 below covers one row of Size
  // Germany and two of the US truckers, so at least four of the seven rows must be compared in
  // full.
  int kernel_failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nation << "/" << c.gender);
    long kernel_count = 0;
    long* kernel_groups = nullptr;
    int count = -1;
    const tNatInfoAgeGroup* list = nullptr;
    // The kernel is asked first, because its answer decides what NATINFO_GetAgeGroups must do:
    // return 1 if the kernel fails, otherwise return the same groups in the same order.
    if (KVS_GetNationAgeGroups(c.nation, c.gender, &kernel_count, &kernel_groups) != KVSERR_OK) {
      // A nation whose data the installation lacks.
      EXPECT_EQ(NATINFO_GetAgeGroups(c.nation, c.gender, &count, &list), 1);
      ++kernel_failures;
      continue;
    }
    // Copied before the next call, so that the comparison does not depend on the kernel's array
    // surviving another request.
    const std::vector<long> expected(kernel_groups, kernel_groups + kernel_count);
    // The result, the count and a non-empty list are asserted rather than expected, because the
    // loop below indexes the list.
    ASSERT_EQ(NATINFO_GetAgeGroups(c.nation, c.gender, &count, &list), 0);
    ASSERT_EQ(count, kernel_count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list[i].ageKey, expected[static_cast<std::size_t>(i)]);
      auto it = c.keys.find(list[i].ageKey);
      if (it != c.keys.end()) {
        EXPECT_EQ(Str(list[i].textKey), it->second) << list[i].ageKey;
      }
    }
  }
  // The installation holds no data of Size Germany and the US truckers.
  EXPECT_LE(kernel_failures, 3);
  // A nation the kernel cannot list keeps the previous list.
  int count = -1;
  const tNatInfoAgeGroup* list = nullptr;
  ASSERT_EQ(NATINFO_GetAgeGroups(NATION_GERMANY, GENDER_MAN, &count, &list), 0);
  // Only the pointer is remembered. The failing calls below, with an unknown nation, a null count
  // or the unknown gender 12345, must return 1 without moving it.
  const tNatInfoAgeGroup* kept = list;
  EXPECT_EQ(NATINFO_GetAgeGroups(21400, GENDER_MAN, &count, &list), 1);
  EXPECT_EQ(list, kept);
  EXPECT_EQ(NATINFO_GetAgeGroups(NATION_GERMANY, GENDER_MAN, nullptr, &list), 1);
  EXPECT_EQ(NATINFO_GetAgeGroups(NATION_GERMANY, 12345, &count, &list), 1);
  EXPECT_EQ(list, kept);
}

// Each call replaces the previous call's records (the sanitizer build sees
// a leak or a double free).
TEST(NationTexts, AgeGroupListsAreReplacedByTheNextCall) {
  int first_count = 0, second_count = 0;
  const tNatInfoAgeGroup* first = nullptr;
  const tNatInfoAgeGroup* second = nullptr;
  ASSERT_EQ(NATINFO_GetAgeGroups(NATION_CHINA, GENDER_MAN, &first_count, &first), 0);
  ASSERT_GT(first_count, 0);
  EXPECT_STREQ(first[0].textKey, "TX_KV_AgeGroup_ChinaMan_Total");
  // From here on the records behind first must not be read, so their check stands before this
  // call.
  ASSERT_EQ(NATINFO_GetAgeGroups(NATION_SWEDEN, GENDER_MAN, &second_count, &second), 0);
  ASSERT_GT(second_count, 0);
  EXPECT_STREQ(second[0].textKey, "TX_KV_AgeGroup_Sweden_Total");
}

TEST(NationTexts, NationByIdAndTypologies) {
  long kernel_count = 0;
  long* nations = nullptr;
  char** names = nullptr;
  // The kernel returns two parallel arrays: nations[i] and names[i] describe the same entry.
  ASSERT_EQ(KVS_GetAllNationTypologyStrings(&kernel_count, &nations, &names), KVSERR_OK);
  int count = 0;
  const tNatInfoTypology* list = nullptr;
  ASSERT_EQ(NATINFO_GetAllTypologyStrings(&count, &list), 0);
  ASSERT_EQ(count, kernel_count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(list[i].id, nations[i]);
    EXPECT_STREQ(list[i].name, names[i]);
    // Compares addresses, not characters. The line above has already shown that the texts are
    // equal.
    EXPECT_NE(list[i].name, names[i]) << "a copy, not the kernel's text";
  }
  const tNatInfoTypology* again = nullptr;
  ASSERT_EQ(NATINFO_GetAllTypologyStrings(&count, &again), 0);
  // Unlike the age groups, this list stays at the same address when it is requested again, so
  // pointers into it can be kept across calls.
  EXPECT_EQ(again, list);
  EXPECT_EQ(NATINFO_GetAllTypologyStrings(nullptr, &again), 1);

  // Every nation of the table maps back from its internal identifier.
  for (int i = 0; i < count; ++i) {
    // Goes there and back: the kernel turns a nation code into its internal identifier, and
    // NATINFO_GetNationById must return the code it started from. The kernel's long is narrowed to
    // the int which that function takes.
    long id = 0;
    ASSERT_EQ(KVS_GetIdForNation(list[i].id, &id), KVSERR_OK);
    int nation = 0;
    EXPECT_EQ(NATINFO_GetNationById(static_cast<int>(id), &nation), 0);
    EXPECT_EQ(nation, list[i].id);
  }
  // A start value that is no nation code shows that an unknown identifier leaves the output
  // unchanged. The result 3 stands both for that case and for a null output.
  int nation = 77;
  EXPECT_EQ(NATINFO_GetNationById(-12345, &nation), 3);
  EXPECT_EQ(nation, 77);
  EXPECT_EQ(NATINFO_GetNationById(0, nullptr), 3);
}

TEST_F(EnumTexts, AgeGroupText) {
  // The test dialog answers with the name; blanks show the trimming.
  g_missing.clear();
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_ALL, NATION_SWEDEN, GENDER_MAN, 0)),
            "TX_KV_AgeGroup_Sweden_Total");
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_OLD, NATION_CHINA, GENDER_WOMAN, 1)),
            "TX_KV_AgeGroup_ChinaWoman_Old");
  // The child age group has a text only together with GENDER_CHILD. With GENDER_MAN, the same
  // group and nation give "----".
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_CHILD, NATION_GERMANY, GENDER_CHILD, 0)),
            "TX_KV_AgeGroup_Child");
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_CHILD, NATION_GERMANY, GENDER_MAN, 0)), "----");
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_UNKNOWN, NATION_GERMANY, GENDER_MAN, 0)), "----");
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_ALL, 21400, GENDER_MAN, 0)), "----");
  // A text the dialog lacks stays null.
  g_missing.insert("TX_KV_AgeGroup_Total");
  // Null and "----" mean different things: "----" says that the combination has no key, null that
  // a key exists but the lookup had no text for it. Callers must be ready for both.
  EXPECT_EQ(KV_GetAgeGroupStr(AGE_ALL, NATION_GERMANY, GENDER_MAN, 0), nullptr);
}

// Pads a single key with blanks and a tab; other names come back unchanged.
const char* SpacedLookup(const char* name) {
  return std::strcmp(name, "TX_KV_AgeGroup_Young") == 0 ? "  18 -  \t 29   years " : name;
}

TEST_F(EnumTexts, AgeGroupTextTrimmedUnlessAsIs) {
  KV_SetGetStringFunc(SpacedLookup);
  // With 0 as the last argument, outer white space is removed and each inner run shrinks to one
  // blank, so the blanks and the tab before 29 become a single blank. With 1, the text comes back
  // exactly as the lookup gave it.
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_YOUNG, NATION_GERMANY, GENDER_MAN, 0)), "18 - 29 years");
  EXPECT_EQ(Str(KV_GetAgeGroupStr(AGE_YOUNG, NATION_GERMANY, GENDER_MAN, 1)),
            "  18 -  \t 29   years ");
}

}  // namespace KORVEL_UNITY_ID
