#include "misc/anthro/adf_file.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstring>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

struct Record {
  tADFFileData d{};
  ~Record() {
    MemFreeF2(&d.measures, __FILE__, __LINE__);
    MemFreeF2(&d.list, __FILE__, __LINE__);
  }
};

TEST(AdfFile, WriteReadRoundTrip) {
  TempDir dir;
  const std::string file = dir.file("man.ADF");
  tADFMeasure measures[3] = {};
  std::strcpy(measures[0].name, "KPH");
  measures[0].value = 1755.5;
  measures[0].percentile = 50;
  measures[0].shown = 1;
  std::strcpy(measures[1].name, "LOAL");
  measures[1].value = 331.25;
  measures[1].percentile = -1;
  measures[1].kind = 4;
  std::strcpy(measures[2].name, "TU");
  measures[2].value = 880;
  measures[2].percentile = 95;
  measures[2].shown = 1;
  int32_t list[2] = {5, -7};
  tADFFileData out{};
  out.sex = 1;
  out.ageGroup = 21042;
  out.accelerationYear = 2020;
  out.creationType = 0;
  out.measureCount = 3;
  out.measures = measures;
  out.listCount = 2;
  out.list = list;
  out.typologyHeight = 20383;
  out.typologyCorpulence = 20402;
  out.typologyProportion = 20421;
  std::strcpy(out.comment, "two\nlines");
  ASSERT_EQ(KV_ADFFileWrite(file.c_str(), &out), 0);
  EXPECT_EQ(out.version, 2);
  const std::string text = TempDir::read(file);
  EXPECT_EQ(
      text.rfind("MORPHACK_V1.2\n1\n21042\n2020\n0\n3\nKPH\t 1.755500E+03\t 0 1 5.000000E+01\n", 0),
      0u)
      << text;

  Record in;
  ASSERT_EQ(KV_ADFFileRead(file.c_str(), &in.d), 0);
  EXPECT_EQ(in.d.version, 2);
  EXPECT_EQ(in.d.sex, 1);
  EXPECT_EQ(in.d.ageGroup, 21042);
  EXPECT_EQ(in.d.accelerationYear, 2020);
  ASSERT_EQ(in.d.measureCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(in.d.measures[i].name, measures[i].name);
    EXPECT_EQ(in.d.measures[i].value, measures[i].value);
    EXPECT_EQ(in.d.measures[i].percentile, measures[i].percentile);
    EXPECT_EQ(in.d.measures[i].shown, measures[i].shown);
    EXPECT_EQ(in.d.measures[i].kind, measures[i].kind);
  }
  ASSERT_EQ(in.d.listCount, 2);
  EXPECT_EQ(in.d.list[0], 5);
  EXPECT_EQ(in.d.list[1], -7);
  EXPECT_EQ(in.d.typologyHeight, 20383);
  EXPECT_EQ(in.d.typologyProportion, 20421);
  EXPECT_STREQ(in.d.comment, "two\nlines\n");
}

TEST(AdfFile, ReadingCases) {
  struct Case {
    const char* name;
    const char* text;
    int result;
    int version, count, list_count, height;
  };
  const Case cases[] = {
      {"version 0", "0\n21041\n0\n0\n1\nKPH\t 1.7E+03\t 0 1 5.0E+01\n0\nfree text\n", 0, 0, 1, 0,
       20386},
      {"typology dropped for statistics",
       "MORPHACK_V1.2\n0\n21041\n0\n3\n0\n0\n20381 20401 20421\n", 0, 2, 0, 0, 20386},
      {"typology kept", "MORPHACK_V1.1\n0\n21041\n0\n-1\n0\n0\n20381 20401 20421\n", 0, 1, 0, 0,
       20381},
      {"dropped and renamed",
       "MORPHACK_V1.2\n0\n21041\n0\n0\n3\nKPHS 1 0 1 -1\nUAU 2 0 1 -1\nKPH 3 0 1 -1\n0\n1 2 3\n", 0,
       2, 2, 0, 1},
      {"list", "MORPHACK_V1.2\n0\n21041\n0\n0\n0\n\t3 \t5\t7\t9\n1 2 3\n", 0, 2, 0, 3, 1},
      {"list short of entries", "MORPHACK_V1.2\n0\n21041\n0\n0\n0\n\t3 \t5\t7\n1 2 3\n", 1, 2, 0,
       -1, 0},
      {"list without tab", "MORPHACK_V1.2\n0\n21041\n0\n0\n0\n3\n", 1, 2, 0, -1, 0},
      {"missing list line", "MORPHACK_V1.2\n0\n21041\n0\n0\n0", 1, 2, 0, -1, 0},
      {"missing measure line", "MORPHACK_V1.2\n0\n21041\n0\n0\n5\nKPH 1 0 1 -1\n", 1, 2, 1, -1, 0},
      {"short header", "MORPHACK_V1.2\n0\n21041\n", 1, 2, 0, -1, 0},
      {"not a number", "MORPHACK_V1.2\n0\nabc\n0\n0\n0\n0\n", 1, 2, 0, -1, 0},
      {"empty", "", 1, 0, 0, -1, 0},
      {"huge count", "MORPHACK_V1.2\n0\n21041\n0\n0\n2000000000\n0\n", 1, 2, 0, -1, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string file = dir.write("c.ADF", c.text);
    Record r;
    EXPECT_EQ(KV_ADFFileRead(file.c_str(), &r.d), c.result) << c.name;
    if (c.result != 0) continue;
    EXPECT_EQ(r.d.version, c.version) << c.name;
    EXPECT_EQ(r.d.measureCount, c.count) << c.name;
    EXPECT_EQ(r.d.listCount, c.list_count) << c.name;
    if (c.height > 1) {
      EXPECT_EQ(r.d.typologyHeight, c.height) << c.name;
    }
    if (std::string(c.name) == "dropped and renamed") {
      EXPECT_STREQ(r.d.measures[0].name, "UUAU");
      EXPECT_STREQ(r.d.measures[1].name, "KPH");
    }
    if (std::string(c.name) == "list") {
      EXPECT_EQ(r.d.list[0], 5);
      EXPECT_EQ(r.d.list[2], 9);
    }
    if (std::string(c.name) == "version 0") {
      EXPECT_EQ(r.d.measures[0].percentile, 50);
      EXPECT_STREQ(r.d.comment, "free text\n");
    }
  }
  Record r;
  EXPECT_EQ(KV_ADFFileRead(dir.file("absent.ADF").c_str(), &r.d), 1);
}

TEST(AdfFile, LongCommentIsCut) {
  TempDir dir;
  const std::string file =
      dir.write("c.ADF", "MORPHACK_V1.2\n0\n21041\n0\n0\n0\n0\n1 2 3\n" + std::string(300, 'c'));
  Record r;
  ASSERT_EQ(KV_ADFFileRead(file.c_str(), &r.d), 0);
  EXPECT_EQ(std::strlen(r.d.comment), 255u);
}

TEST(AdfFile, NameAndTimeStamps) {
  TempDir dir;
  char name[256];
  ASSERT_EQ(KV_ADFFileBuildName(dir.file("man.bmd").c_str(), name), 0);
  EXPECT_EQ(std::string(name), dir.file("man.ADF"));
  const std::string data = dir.write("man.bmd", "x");
  EXPECT_EQ(KV_ADFFileCheckTimeStamp(data.c_str()), 221);
  dir.write("man.ADF", "y");
  auto set_time = [](const std::string& f, long seconds) {
    timeval t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(f.c_str(), t), 0);
  };
  set_time(data, 1700000001);
  set_time(name, 1700000000);
  EXPECT_EQ(KV_ADFFileCheckTimeStamp(data.c_str()), 0);
  set_time(name, 1700000006);
  EXPECT_EQ(KV_ADFFileCheckTimeStamp(data.c_str()), 0);  // five seconds
  set_time(name, 1699999995);
  EXPECT_EQ(KV_ADFFileCheckTimeStamp(data.c_str()), 411);
  EXPECT_EQ(KV_ADFFileCheckTimeStamp(nullptr), 3);
}

TEST(AdfFile, MeasureNamesToCurrentVersion) {
  struct Case {
    int version;
    const char* name;
    const char* current;
  };
  const Case cases[] = {{0, "Koerperhoehe", "KPH"}, {0, "Unterarmumfang", "LUAU"},
                        {1, "BEB", "LBEB"},         {1, "UAHDL", "LUALHD"},
                        {1, "XYZ", "XYZ"},          {2, "BEB", "BEB"}};
  for (const Case& c : cases) {
    char out[81];
    EXPECT_EQ(KV_ADFFileGenMeasNameToCurrentVersion(c.version, c.name, out), 0);
    EXPECT_STREQ(out, c.current) << c.name;
  }
  char same[81] = "Fuszlaenge";
  EXPECT_EQ(KV_ADFFileGenMeasNameToCurrentVersion(0, same, same), 0);
  EXPECT_STREQ(same, "LFUL");
  EXPECT_EQ(KV_ADFFileGenMeasNameToCurrentVersion(3, "KPH", same), 23);
  EXPECT_EQ(KV_ADFFileActualVersion(), 2);
}

TEST(AdfFile, ContextAndFileInfo) {
  int context = 0;
  KV_AnthroFileContext(1, &context);
  EXPECT_EQ(context, 1);
  context = 2;
  KV_AnthroFileContext(0, &context);
  context = 0;
  KV_AnthroFileContext(1, &context);
  EXPECT_EQ(context, 2);
  context = 1;
  KV_AnthroFileContext(0, &context);

  int state = 20462;
  char* name = StrNew("exchange.bmd");
  KV_AnthroFileInfo(0, &state, &name);
  StrFree(&name);
  state = 0;
  KV_AnthroFileInfo(1, &state, &name);
  EXPECT_EQ(state, 20462);
  EXPECT_STREQ(name, "exchange.bmd");
  StrFree(&name);
}

}  // namespace KORVEL_UNITY_ID
