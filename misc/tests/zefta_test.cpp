// The ZEFTA percentile data, its data file and the ZEFTA_ functions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/proc_base.h"
#include "misc/process/ZeftaCalc.h"
#include "misc/process/ZeftaParam.h"
#include "misc/process/ZeftaPercParam.h"
#include "misc/process/ZeftaUtil.h"
#include "misc/process/errors.h"
#include "misc/process/zeftakernel.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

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

// ------------------------------------------------------------ the study

class ZeftaStudy : public kvs_test::KvsSession {
 protected:
  ~ZeftaStudy() override { ZEFTA_ClearAll(); }

  static std::string Runtime(const std::string& file) {
    return korvel_test::SourceDir() + "/runtime/zefta/" + file;
  }
  static t3DPoint Point(long man, const char* name) {
    long id = -1;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK) << name;
    return p;
  }
  static t3DPoint Middle(const t3DPoint& a, const t3DPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  }
  static void Seat(long man) {
    const std::string posture = korvel_test::SourceDir() + "/runtime/data/posture_models/auto.pap";
    ASSERT_EQ(KVS_LoadDataSet(man, posture.c_str(), DST_POSTURE), KVSERR_OK);
  }
  static void Name(long man, const std::string& point, const char* name) {
    std::string p = point, n = name;
    ASSERT_EQ(KVS_SetSkinPointState(man, SPAM_SPECIFIED, p.c_str(), SPS_ACTIVE), KVSERR_OK) << p;
    ASSERT_EQ(KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_SET, p.data(), n.data()), KVSERR_OK)
        << p;
  }
  static std::string Nearest(long man, t3DPoint at, const char* element) {
    char* name = nullptr;
    EXPECT_EQ(KVS_FindBestMatchingSkinPoint(man, &at, element, &name), KVSERR_OK);
    const std::string result = name ? name : "";
    StrFreeF2(&name, __FILE__, __LINE__);
    return result;
  }
  static void DefineObjects(long man) {
    for (const std::string* name :
         {&ZeftaCalc::getRightBofLineName(), &ZeftaCalc::getLeftBofLineName()}) {
      kvs_geometry_object line{};
      std::string n = *name;
      line.name = n.data();
      line.type = GT_LINE;
      line.data.line = {{0, 0, 0}, {1, 0, 0}};
      long id = 0;
      ASSERT_EQ(KVS_DefineTargetRestriObject(man, &line, &id), KVSERR_OK);
    }
    kvs_geometry_object plane{};
    std::string n = ZeftaCalc::getMiddlePlaneName();
    plane.name = n.data();
    plane.type = GT_PLANE;
    plane.data.plane = {0, 1, 0, 0};
    long id = 0;
    ASSERT_EQ(KVS_DefineTargetRestriObject(man, &plane, &id), KVSERR_OK);
  }
  // What the study must give back: restrictions by kind, fixed points with
  // their states, skin-point states and names.
  static std::string State(long man) {
    std::string out;
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tListObject lists[4] = {};
    EXPECT_EQ(
        KVS_GetRestrictions(man, &pelvis, &lists[0].restrictions, &grips, &lists[1].restrictions,
                            &lists[2].restrictions, &lists[3].restrictions),
        KVSERR_OK);
    for (auto& l : lists) out += "list " + std::to_string(l.restrictions.count) + ";";
    const auto* fixes = static_cast<const tFixRestri*>(lists[1].restrictions.entries);
    for (int i = 0; i < lists[1].restrictions.count; ++i)
      out +=
          "fix " + std::string(fixes[i].bodyPointName) + " " + std::to_string(fixes[i].state) + ";";
    for (auto& l : lists) DestroyListObjectCont(&l, LT_RESTRICTIONS);
    StrFreeF2(&pelvis.rotation.condition, __FILE__, __LINE__);
    StrFreeF2(&pelvis.translation.condition, __FILE__, __LINE__);
    StrFreeF2(&grips.right.condition, __FILE__, __LINE__);
    StrFreeF2(&grips.left.condition, __FILE__, __LINE__);
    tListObject orient{};
    EXPECT_EQ(KVS_GetObjOrientRestri(man, &orient.restrictions), KVSERR_OK);
    out += "orient " + std::to_string(orient.restrictions.count) + ";";
    DestroyListObjectCont(&orient, LT_RESTRICTIONS);
    long active = 0, named = 0;
    EXPECT_EQ(KVS_GetNumSkinPoints(man, &active, &named), KVSERR_OK);
    out += "skin " + std::to_string(active) + " " + std::to_string(named) + ";";
    for (const char* p : {"FUR_3_6", "FUL_3_6"}) {
      long state = 0, nameState = 0;
      char* name = nullptr;
      EXPECT_EQ(KVS_GetSkinPointState(man, p, &state, &nameState, &name), KVSERR_OK);
      out += std::string(p) + " " + std::to_string(state) + " " + (name ? name : "") + ";";
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    return out;
  }
  static bool Exists(long man, const std::string& name) {
    long id = 0;
    return KVS_GetTargetRestriObjectId(man, name.c_str(), &id) == KVSERR_OK;
  }
};

// Writes the study's run-time files through the kernel: run with
// KORVEL_ZEFTA_OUT=<dir> --gtest_also_run_disabled_tests.
TEST_F(ZeftaStudy, DISABLED_WriteRuntimeFiles) {
  const char* out = std::getenv("KORVEL_ZEFTA_OUT");
  ASSERT_NE(out, nullptr);
  const std::string dir = out;
  for (const long gender : {GENDER_MAN, GENDER_WOMAN}) {
    tListObject models{};
    ASSERT_EQ(KVS_GetShoeModels(gender, &models.names), KVSERR_OK);
    std::vector<std::string> shoes = {""};
    for (int i = 0; i < models.names.count; ++i) shoes.push_back(models.names.names[i]);
    if (models.names.count > 0) DestroyListObjectCont(&models, LT_NAMES);
    for (const std::string& shoe : shoes) {
      const long man = Create("Skin", gender);
      ASSERT_GT(man, 0);
      if (!shoe.empty()) {
        ASSERT_EQ(KVS_AttachShoes(man, shoe.c_str()), KVSERR_OK) << shoe;
      }
      Name(man, "FUR_3_6", "RIGHTHEEL");
      Name(man, "FUL_3_6", "LEFTHEEL");
      Name(man, Nearest(man, Middle(Point(man, "GHAR"), Point(man, "GM1R")), "HAR"),
           "RCENTERGRASPING");
      Name(man, Nearest(man, Middle(Point(man, "GHAL"), Point(man, "GM1L")), "HAL"),
           "LCENTERGRASPING");
      const std::string file =
          dir + "/Zefta-" + (gender == GENDER_MAN ? "Man" : "Woman") + shoe + ".SkinPts";
      ASSERT_EQ(KVS_SaveDataSet(man, file.c_str(), DST_SKINPOINTS), KVSERR_OK) << file;
      ASSERT_EQ(KVS_DeleteManikin(man), KVSERR_OK);
    }
  }
  // The task: the balls of the feet on their lines, the vertex in the
  // middle plane, the line of vision straight ahead.
  const long man = Create("Task");
  ASSERT_GT(man, 0);
  DefineObjects(man);
  long id = 0;
  ASSERT_EQ(
      KVS_DefineTargetRestri(man, "GFBR", ZeftaCalc::getRightBofLineName().c_str(), "", 0.0, &id),
      KVSERR_OK);
  ASSERT_EQ(
      KVS_DefineTargetRestri(man, "GFBL", ZeftaCalc::getLeftBofLineName().c_str(), "", 0.0, &id),
      KVSERR_OK);
  ASSERT_EQ(
      KVS_DefineTargetRestri(man, "PKSP", ZeftaCalc::getMiddlePlaneName().c_str(), "", 0.0, &id),
      KVSERR_OK);
  std::string element = "SEH", empty;
  tObjOrientRestri vision{};
  vision.condition = empty.data();
  vision.elementName = element.data();
  vision.axis = EA_TANGENT;
  vision.toleranceDeg = 10.0;
  vision.direction = {1.0, 0.0, 0.0};
  ASSERT_EQ(KVS_DefineObjOrientRestri(man, &vision), KVSERR_OK);
  ASSERT_EQ(KVS_SaveDataSet(man, (dir + "/Zefta.Task").c_str(), DST_TASK), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(man), KVSERR_OK);
  // Example records: the seated posture of the standard Man of three
  // heights (percentile, angle, points x z y, GAUM x z).
  std::ofstream kvl(dir + "/Example.kvl", std::ios::binary);
  kvl << "Percentile A0 GHZ(x z y) RightHeel A1 LeftHeel A2 RightBoF LeftBoF RightGrasp "
         "LeftGrasp GAUM(x z)\n";
  const struct {
    int percentile;
    long height;
  } rows[] = {
      {5, TH_VERY_SHORT_BODY_HEIGHT}, {50, TH_MEDIUM_BODY_HEIGHT}, {95, TH_VERY_TALL_BODY_HEIGHT}};
  for (const auto& row : rows) {
    const long m = Create("Example", GENDER_MAN, row.height);
    ASSERT_GT(m, 0);
    Seat(m);
    const auto xzy = [&](const t3DPoint& p) {
      char text[128];
      std::snprintf(text, sizeof text, " %.1f %.1f %.1f", p.x, p.z, p.y);
      return std::string(text);
    };
    const t3DPoint eyes = Point(m, "GAUM");
    char gaum[64];
    std::snprintf(gaum, sizeof gaum, " %.1f %.1f", eyes.x, eyes.z);
    kvl << row.percentile << " 0" << xzy(Point(m, "GHZ")) << xzy(Point(m, "FUR_3_6")) << " 0"
        << xzy(Point(m, "FUL_3_6")) << " 0" << xzy(Point(m, "GFBR")) << xzy(Point(m, "GFBL"))
        << xzy(Middle(Point(m, "GHAR"), Point(m, "GM1R")))
        << xzy(Middle(Point(m, "GHAL"), Point(m, "GM1L"))) << gaum << "\n";
    ASSERT_EQ(KVS_DeleteManikin(m), KVSERR_OK);
  }
}

TEST_F(ZeftaStudy, ExampleOnTheStandardManAndWoman) {
  ASSERT_EQ(ZEFTA_LoadFile(Runtime("Example.kvl").c_str()), 0);
  tDoubleValList list{};
  ASSERT_EQ(ZEFTA_GetListOfPercentile(&list), 0);
  ASSERT_EQ(list.count, 3);
  MemFreeF2(&list.values, __FILE__, __LINE__);
  for (const long gender : {GENDER_MAN, GENDER_WOMAN}) {
    const long man = Create("Study", gender);
    ASSERT_GT(man, 0);
    long own = 0;
    ASSERT_EQ(KVS_DefineFixRestri(man, "GHAR", 300, -200, 1000, 0, "", 0, &own), KVSERR_OK);
    const std::string before = State(man);
    // The kernel gives restored restrictions new identifiers: kinds, points
    // and states are compared.
    EXPECT_NE(before.find("fix GHAR "), std::string::npos);
    const int rc = ZEFTA_Animate(static_cast<int32_t>(man), 50.0, RESTR_INACTIVE);
    EXPECT_TRUE(rc == 0 || rc == ZEFTAERR_TARGETS_NOT_FULFILLED) << rc;
    EXPECT_EQ(State(man), before);
    // The hip centre was held at the record's place (x z y in the file).
    const t3DPoint hip = Point(man, "GHZ");
    EXPECT_NEAR(hip.x, 0.0, 5.0);
    EXPECT_NEAR(hip.z, 900.2, 5.0);
    for (const std::string* base :
         {&ZeftaCalc::getRightBofLineName(), &ZeftaCalc::getLeftBofLineName(),
          &ZeftaCalc::getMiddlePlaneName()})
      EXPECT_FALSE(Exists(man, *base)) << *base;
    const int vision = ZEFTA_Animate(static_cast<int32_t>(man), 95.0, RESTR_ACTIVE);
    EXPECT_TRUE(vision == 0 || vision == ZEFTAERR_TARGETS_NOT_FULFILLED) << vision;
    EXPECT_EQ(State(man), before);
  }
}

TEST_F(ZeftaStudy, ObjectsInTheWayAreLeftAndOthersRenamed) {
  ASSERT_EQ(ZEFTA_LoadFile(Runtime("Example.kvl").c_str()), 0);
  const long man = Create("Study");
  ASSERT_GT(man, 0);
  const std::string right = ZeftaCalc::getRightBofLineName();
  kvs_geometry_object line{};
  std::string n = right, n1 = right + "_1";
  line.type = GT_LINE;
  line.data.line = {{0, 0, 0}, {0, 0, 1}};
  long first = 0, second = 0;
  line.name = n.data();
  ASSERT_EQ(KVS_DefineTargetRestriObject(man, &line, &first), KVSERR_OK);
  const std::string before = State(man);
  const int rc = ZEFTA_Animate(static_cast<int32_t>(man), 5.0, RESTR_INACTIVE);
  EXPECT_TRUE(rc == 0 || rc == ZEFTAERR_TARGETS_NOT_FULFILLED) << rc;
  EXPECT_EQ(State(man), before);
  long id = 0;
  ASSERT_EQ(KVS_GetTargetRestriObjectId(man, right.c_str(), &id), KVSERR_OK);
  EXPECT_EQ(id, first);
  EXPECT_FALSE(Exists(man, right + "_1"));
  // With _1 taken as well, _2 is the study's.
  line.name = n1.data();
  ASSERT_EQ(KVS_DefineTargetRestriObject(man, &line, &second), KVSERR_OK);
  const int again = ZEFTA_Animate(static_cast<int32_t>(man), 5.0, RESTR_INACTIVE);
  EXPECT_TRUE(again == 0 || again == ZEFTAERR_TARGETS_NOT_FULFILLED) << again;
  EXPECT_TRUE(Exists(man, right));
  EXPECT_TRUE(Exists(man, right + "_1"));
  EXPECT_FALSE(Exists(man, right + "_2"));
  EXPECT_FALSE(Exists(man, ZeftaCalc::getMiddlePlaneName()));
}

TEST_F(ZeftaStudy, MissingFilesAndAChild) {
  ASSERT_EQ(ZEFTA_LoadFile(Runtime("Example.kvl").c_str()), 0);
  long code = 0;
  const long child = Create("Child", GENDER_CHILD, 0, AGE_CHILD, 2012, &code, 72);
  ASSERT_GT(child, 0) << code;
  const std::string childState = State(child);
  EXPECT_EQ(ZEFTA_Animate(static_cast<int32_t>(child), 50.0, RESTR_ACTIVE), ZEFTAERR_WRONG_MANIKIN);
  EXPECT_EQ(State(child), childState);
  try {
    ZEFTA_CheckManModel(static_cast<int32_t>(child));
    ADD_FAILURE();
  } catch (const ZeftaError& e) {
    EXPECT_EQ(e.getErrorCode(), ZEFTAERR_WRONG_MANIKIN);
  }
  // A run-time directory without the study's files.
  const long man = Create("Study");
  ASSERT_GT(man, 0);
  EXPECT_NO_THROW(ZEFTA_CheckManModel(static_cast<int32_t>(man)));
  const std::string before = State(man);
  // The run-time directory is read once per process: this part runs when
  // the test has a process of its own, as under ctest.
  korvel_test::TempDir empty;
  korvel_test::ScopedEnv rt("KORVEL_RT", empty.path());
  if (ProcBase::getRuntimeDir() != empty.path()) GTEST_SKIP() << "run-time directory already read";
  EXPECT_EQ(ZeftaCode([&] {
              ZeftaCalc(static_cast<int32_t>(man))
                  .calcPosition(ZEFTA_GetActiveParameter().getPositionData(50.0), false);
            }),
            ZEFTAERR_TASK_FILE);
  EXPECT_EQ(State(man), before);
}

}  // namespace KORVEL_UNITY_ID
