// The ZEFTA percentile data, its data file and the ZEFTA_ functions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/process/ZeftaCalc.h"
#include "misc/process/ZeftaParam.h"
#include "misc/process/ZeftaPercParam.h"
#include "misc/process/ZeftaUtil.h"
#include "misc/process/errors.h"
#include "misc/process/zeftakernel.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace {

// A line of all 27 numbers 1..27 after the percentile p.
std::string FullLine(const std::string& p) {
  std::string line = p;
  for (int i = 1; i <= 26; ++i) line += " " + std::to_string(i);
  return line;
}

template <class F>
long ZeftaCode(F f) {
  try {
    f();
  } catch (const ZeftaError& e) {
    return e.getErrorCode();
  }
  return 0;
}

class ZeftaFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    return temp_.write(name, text);
  }
  korvel_test::TempDir temp_;
};

TEST_F(ZeftaFile, LinesFieldsAndOrder) {
  ZeftaParam set;
  // x z y per point; point 7 only x and z.
  set.readFromFile(
      Write("full.kvl", "  Heading line\r\n\r\n" + FullLine("50") + "\r\n" + FullLine("5") + "\n"));
  ASSERT_EQ(set.getRecords().size(), 2u);
  const ZeftaPercParam& r = set.getPositionData(50.0);
  EXPECT_TRUE(r.isFullDefined());
  EXPECT_EQ(r.getAngle(ZeftaPercParam::ANGLE_0), 1.0);
  const t3DPoint p0 = r.getPoint(ZeftaPercParam::GHZ_POINT);
  EXPECT_EQ(p0.x, 2.0);
  EXPECT_EQ(p0.z, 3.0);
  EXPECT_EQ(p0.y, 4.0);
  EXPECT_EQ(r.getPoint(ZeftaPercParam::RIGHT_HEEL_POINT).x, 5.0);
  EXPECT_EQ(r.getAngle(ZeftaPercParam::ANGLE_1), 8.0);
  EXPECT_EQ(r.getPoint(ZeftaPercParam::LEFT_HEEL_POINT).y, 11.0);
  EXPECT_EQ(r.getAngle(ZeftaPercParam::ANGLE_2), 12.0);
  EXPECT_EQ(r.getPoint(ZeftaPercParam::LEFT_GRASP_POINT).y, 24.0);
  const t3DPoint p7 = r.getPoint(ZeftaPercParam::GAUM_POINT);
  EXPECT_EQ(p7.x, 25.0);
  EXPECT_EQ(p7.z, 26.0);
  EXPECT_EQ(p7.y, ZeftaPercParam::getNotSetValue());
  EXPECT_EQ(set.getFullDefPerc(), (std::vector<double>{50.0, 5.0}));
  EXPECT_EQ(ZeftaCode([&] { set.getPositionData(std::nextafter(50.0, 51.0)); }),
            ZEFTAERR_PERCENTILE);
}

TEST_F(ZeftaFile, EdgeCasesOfTheFormat) {
  std::string full_y3 = "50";
  for (int i = 1; i <= 26; ++i) full_y3 += i == 15 ? " -9999" : " " + std::to_string(i);
  const struct {
    const char* what;
    std::string text;
    long code;
    std::vector<double> percentiles;  // of all records
    std::vector<double> usable;
  } cases[] = {
      {"empty", "", 0, {}, {}},
      {"blank lines", "\n  \r\n\t\n", 0, {}, {}},
      {"percentile only", "50\n", 0, {50}, {}},
      {"y of point 3 not set", full_y3 + "\n", 0, {50}, {}},
      {"a heading", "Percentile GHZ\n" + FullLine("50") + "\n", 0, {50}, {50}},
      {"not set percentile", FullLine("-9999") + "\n", 0, {}, {}},
      {"duplicate",
       FullLine("50") + "\n" + FullLine("50") + "\n",
       ZEFTAERR_DUPLICATE_PERCENTILE,
       {50},
       {50}},
      {"no last line end", FullLine("50") + "\n" + FullLine("95"), 0, {50}, {50}},
      {"1023 characters",
       FullLine("50") + std::string(1023 - FullLine("50").size(), ' ') + "\r\n",
       0,
       {50},
       {50}},
      {"1024 characters",
       FullLine("50") + std::string(1024 - FullLine("50").size(), ' ') + "\n",
       ZEFTAERR_FILE_READ,
       {},
       {}},
      {"comma", "50,5\n", 0, {}, {}},
      {"hexadecimal", "0x10\n", 0, {}, {}},
  };
  for (const auto& c : cases) {
    ZeftaParam set;
    EXPECT_EQ(ZeftaCode([&] { set.readFromFile(Write("case.kvl", c.text)); }), c.code) << c.what;
    std::vector<double> all;
    for (const auto& r : set.getRecords()) all.push_back(r.getPercentile());
    EXPECT_EQ(all, c.percentiles) << c.what;
    EXPECT_EQ(set.getFullDefPerc(), c.usable) << c.what;
  }
  ZeftaParam set;
  EXPECT_EQ(ZeftaCode([&] { set.readFromFile(temp_.file("absent.kvl")); }), ZEFTAERR_FILE_OPEN);
}

TEST_F(ZeftaFile, APointEndsAtAMissingOrMalformedToken) {
  const struct {
    const char* text;
    bool point0;
    double x, z, y;
  } cases[] = {
      {"50 10 1 2 word\n", false, 0, 0, 0},  {"50 10 1 2\n", true, 1, 2, -9999},
      {"50 10 1\n", true, 1, -9999, -9999},  {"50 10 1 word\n", false, 0, 0, 0},
      {"50 10 word\n", false, 0, 0, 0},      {"50 10 -9999 -9999 -9999\n", false, 0, 0, 0},
      {"50 10 1 2 3 word\n", true, 1, 2, 3},
  };
  for (const auto& c : cases) {
    ZeftaParam set;
    set.readFromFile(Write("point.kvl", c.text));
    ASSERT_EQ(set.getRecords().size(), 1u) << c.text;
    const ZeftaPercParam& r = set.getRecords()[0];
    EXPECT_EQ(r.getPercentile(), 50.0);
    EXPECT_EQ(r.getAngle(ZeftaPercParam::ANGLE_0), 10.0);
    const t3DPoint p = r.getPoint(ZeftaPercParam::GHZ_POINT);
    EXPECT_EQ(ZeftaPercParam::isOneSet(p), c.point0) << c.text;
    if (c.point0) {
      EXPECT_EQ(p.x, c.x) << c.text;
      EXPECT_EQ(p.z, c.z) << c.text;
      EXPECT_EQ(p.y, c.y) << c.text;
    }
    EXPECT_FALSE(ZeftaPercParam::isOneSet(r.getPoint(ZeftaPercParam::RIGHT_HEEL_POINT)));
  }
}

TEST(ZeftaRecord, SetTestsAndRanges) {
  ZeftaPercParam r;
  EXPECT_FALSE(ZeftaPercParam::isSet(r.getPercentile()));
  EXPECT_FALSE(r.isFullDefined());
  const t3DPoint xz{1, -9999, 2};
  EXPECT_TRUE(ZeftaPercParam::isFullSet(xz, false));
  EXPECT_FALSE(ZeftaPercParam::isFullSet(xz, true));
  EXPECT_TRUE(ZeftaPercParam::isOneSet(t3DPoint{-9999, 3, -9999}));
  EXPECT_FALSE(ZeftaPercParam::isOneSet(ZeftaPercParam::getNotSetPoint()));
  for (auto bad : {-1, 8}) {
    try {
      r.getPoint(static_cast<ZeftaPercParam::PointType>(bad));
      ADD_FAILURE() << bad;
    } catch (const ProcessError& e) {
      EXPECT_EQ(e.getErrorCode(), PROCERR_INVALID_VALUE);
    }
  }
  try {
    r.setAngle(static_cast<ZeftaPercParam::AngleType>(3), 1.0);
    ADD_FAILURE();
  } catch (const ProcessError& e) {
    EXPECT_EQ(e.getErrorCode(), PROCERR_INVALID_VALUE);
  }
  tDoubleValList list{3, nullptr};
  ZeftaUtil::fillList(list, {});
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.values, nullptr);
  const struct {
    tProcessError code;
    tZeftaError result;
  } codes[] = {{PROCERR_NULL_POINTER, ZEFTAERR_NULL_POINTER},
               {PROCERR_OUT_OF_MEMORY, ZEFTAERR_OUT_OF_MEMORY},
               {PROCERR_INVALID_VALUE, ZEFTAERR_PROCESS_FAILED},
               {PROCERR_CALCULATION_FAILED, ZEFTAERR_UNSPECIFIED}};
  for (const auto& c : codes)
    EXPECT_EQ(ZeftaUtil::baseErrorToCode(ProcessError(c.code, "f", 1)), c.result);
  EXPECT_EQ(ZeftaUtil::baseErrorToCode(NasaError(NASAERR_GENDER, "f", 1)), ZEFTAERR_UNSPECIFIED);
}

// ------------------------------------------------------------ the functions

TEST_F(ZeftaFile, FunctionInterface) {
  // Nothing loaded yet: an empty set.
  EXPECT_TRUE(ZEFTA_GetActiveParameter().getRecords().empty());
  tDoubleValList list{7, nullptr};
  EXPECT_EQ(ZEFTA_GetListOfPercentile(&list), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.values, nullptr);
  EXPECT_EQ(ZEFTA_GetListOfPercentile(nullptr), ZEFTAERR_NULL_POINTER);
  EXPECT_EQ(ZEFTA_LoadFile(nullptr), ZEFTAERR_NULL_POINTER);

  const ZeftaParam& active = ZEFTA_GetActiveParameter();
  ASSERT_EQ(
      ZEFTA_LoadFile(Write("a.kvl", FullLine("95") + "\n50\n" + FullLine("5") + "\n").c_str()), 0);
  EXPECT_EQ(&active, &ZEFTA_GetActiveParameter());
  ASSERT_EQ(ZEFTA_GetListOfPercentile(&list), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.values[0], 95.0);
  EXPECT_EQ(list.values[1], 5.0);
  MemFreeF2(&list.values, __FILE__, __LINE__);

  // Failed loads keep the set.
  EXPECT_EQ(ZEFTA_LoadFile(temp_.file("absent.kvl").c_str()), ZEFTAERR_FILE_NOT_FOUND);
  EXPECT_EQ(ZEFTA_LoadFile(Write("dup.kvl", FullLine("7") + "\n" + FullLine("7") + "\n").c_str()),
            ZEFTAERR_DUPLICATE_PERCENTILE);
  const std::string closed = Write("closed.kvl", FullLine("1") + "\n");
  ASSERT_EQ(chmod(closed.c_str(), 0), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(ZEFTA_LoadFile(closed.c_str()), ZEFTAERR_FILE_NOT_READABLE);
  }
  EXPECT_EQ(active.getRecords().size(), 3u);
  EXPECT_EQ(active.getFullDefPerc(), (std::vector<double>{95.0, 5.0}));

  // The study is refused before any manikin is looked at.
  EXPECT_EQ(ZEFTA_Animate(1, 5.0, RESTR_GEOM_INCONSISTENT), ZEFTAERR_INVALID_MODE);
  EXPECT_EQ(ZEFTA_Animate(1, 75.0, RESTR_ACTIVE), ZEFTAERR_PERCENTILE);
  EXPECT_EQ(ZEFTA_Animate(1, 50.0, RESTR_INACTIVE), ZEFTAERR_PERCENTILE);  // not fully defined

  ZeftaParam copy = active;
  EXPECT_EQ(ZEFTA_ClearAll(), 0);
  EXPECT_TRUE(active.getRecords().empty());
  EXPECT_TRUE(active.getFullDefPerc().empty());
  EXPECT_EQ(ZEFTA_Animate(1, 95.0, RESTR_ACTIVE), ZEFTAERR_PERCENTILE);
  ZEFTA_SetActiveParameter(copy);
  EXPECT_EQ(active.getFullDefPerc(), (std::vector<double>{95.0, 5.0}));
  EXPECT_EQ(&active.getPositionData(5.0) - &active.getRecords()[0], 2);
  ZEFTA_ClearAll();
}

}  // namespace
