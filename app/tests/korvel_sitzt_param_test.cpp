// The kinematic simulation parameter file: the installed file, a table of
// altered copies (misspelt keys, part words, net rows, values the searches
// cannot run on, a truncated file), the local file preferred, and the body
// dimensions handed to the seat stiffness.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/vehicle/korvel_sitzt_param.h"
#include "base/env.h"
#include "korvel_source_dir.h"

namespace korvel_sitzt_param_test {

std::string Installed() {
  std::ifstream in(std::string(KORVEL_SOURCE_DIR) +
                   "/runtime/korvel_sitzt/WP3/KinematicSimulation/KSParameter.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempPath(const char* name) {
  // Per test: the tests run side by side.
  return std::string(::testing::TempDir()) + "/ksparam_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

int ReadText(const std::string& text, KinematicSimulationParameter* p) {
  const std::string path = TempPath("KSParameter.txt");
  std::ofstream(path) << text;
  return KV_ReadKinematicSimulationParameterFile(path.c_str(), p);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(KSParameterTest, InstalledFileReads) {
  KinematicSimulationParameter p;
  ASSERT_EQ(0, ReadText(Installed(), &p));
  EXPECT_STREQ("GHB", p.backAngleSkinPoint);
  EXPECT_EQ(40, p.buttockMaxIterations);
  EXPECT_DOUBLE_EQ(-30, p.hipIntervalX[0]);
  EXPECT_DOUBLE_EQ(5, p.epsGrid);
  for (int i = 0; i < KS_PART_COUNT; ++i) EXPECT_EQ(1, p.usedParts[i]) << i;
  // The dimensions keep the record's order, not the file's.
  EXPECT_DOUBLE_EQ(378.0, p.vpmDimensions[0]);
  EXPECT_DOUBLE_EQ(617.0, p.vpmDimensions[2]);
  EXPECT_DOUBLE_EQ(90.0, p.vpmDimensions[4]);
  EXPECT_DOUBLE_EQ(180.0, p.vpmDimensions[5]);
  EXPECT_STREQ("GKNR", p.contourMeasurePoints[7]);
  EXPECT_STREQ("GHZ", p.contourMeasurePoints[10]);
  EXPECT_EQ(7, p.nets[0].rows);
  EXPECT_EQ(10, p.nets[0].cols);
  EXPECT_EQ(19, p.nets[0].points[1][0]);
  EXPECT_EQ(28, p.nets[0].points[1][9]);
  EXPECT_EQ(2, p.nets[9].rows);
  EXPECT_EQ(138, p.nets[9].points[1][2]);
  EXPECT_EQ(1, p.useDistanceInXDirectionForPelvisBack);
  EXPECT_EQ(1, p.calculateTotalPosture);
  EXPECT_EQ(0, p.writePressureDistribution);
}

TEST(KSParameterTest, AlteredFiles) {
  using Check = std::function<void(const KinematicSimulationParameter&)>;
  const std::string base = Installed();
  struct Case {
    const char* what;
    std::string text;
    int rc;
    Check check;
  };
  const Case cases[] = {
      {"misspelt key fills the rest", Replace(base, "eps_grid", "eps_gird"), 23,
       [](const KinematicSimulationParameter& p) {
         EXPECT_DOUBLE_EQ(0, p.epsGrid);
         EXPECT_EQ(40, p.buttockMaxIterations);
         EXPECT_EQ(7, p.nets[0].rows);
         EXPECT_EQ(1, p.calculateTotalPosture);
       }},
      {"dashes and a lower-case p", Replace(base, "used_parts = P B BL BR", "used_parts = p B - -"),
       0,
       [](const KinematicSimulationParameter& p) {
         const int want[KS_PART_COUNT] = {0, 1, 0, 0, 1, 1, 1, 1};
         for (int i = 0; i < KS_PART_COUNT; ++i) EXPECT_EQ(want[i], p.usedParts[i]) << i;
       }},
      {"a,b-c row", Replace(base, "TotalBack = 7x10\n1-10\n", "TotalBack = 7x11\n5,10-19\n"), 23,
       [](const KinematicSimulationParameter& p) {
         // The row reads; the later rows of 10 make the net bad.
         ASSERT_EQ(11, p.nets[0].cols);
         EXPECT_EQ(5, p.nets[0].points[0][0]);
         EXPECT_EQ(10, p.nets[0].points[0][1]);
         EXPECT_EQ(19, p.nets[0].points[0][10]);
       }},
      {"a,b-c net",
       Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 2x11\n5,10-19\n19-10,1\n"), 23,
       [](const KinematicSimulationParameter& p) {
         ASSERT_EQ(11, p.nets[7].cols);
         EXPECT_EQ(19, p.nets[7].points[0][10]);
       }},
      {"descending run", Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 1x10\n19-10\n"), 0,
       [](const KinematicSimulationParameter& p) {
         ASSERT_EQ(10, p.nets[7].cols);
         EXPECT_EQ(19, p.nets[7].points[0][0]);
         EXPECT_EQ(10, p.nets[7].points[0][9]);
       }},
      {"eleven numbers and pairs",
       Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 1x11\n1,2,3,4,5,6,7,8,9,10,11\n"), 0,
       [](const KinematicSimulationParameter& p) { EXPECT_EQ(11, p.nets[7].points[0][10]); }},
      {"pair row", Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 2x2\n7,9\n8,10\n"), 0,
       [](const KinematicSimulationParameter& p) { EXPECT_EQ(10, p.nets[7].points[1][1]); }},
      {"run too short", Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 1x11\n10-19\n"), 23,
       nullptr},
      {"missing row", Replace(base, "TLF = 2x3\n145-147\n148-150\n", "TLF = 3x3\n145-147\n"), 23,
       nullptr},
      {"empty net", Replace(base, "TLF = 2x3", "TLF = 0x3"), 23, nullptr},
      {"net beyond the bound", Replace(base, "TLF = 2x3", "TLF = 200x200"), 23, nullptr},
      {"zero grid step", Replace(base, "eps_grid = 5", "eps_grid = 0"), 23, nullptr},
      {"negative increment", Replace(base, "increment = 5", "increment = -1"), 23, nullptr},
      {"zero torso step", Replace(base, "delta_torso_angle = -5 5 1", "delta_torso_angle = -5 5 0"),
       23, nullptr},
      {"zero curvature step",
       Replace(base, "lumbar_curvature = 0 1 0.1", "lumbar_curvature = 0 1 0"), 23, nullptr},
      {"no iterations",
       Replace(base, "max_iterations = 40\nexponent", "max_iterations = 0\nexponent"), 23, nullptr},
      {"zero body dimension", Replace(base, "thigh_width = 198.6", "thigh_width = 0"), 23, nullptr},
      {"name longer than its field",
       Replace(base, "[back angle adjustment]\nback_skin_point = GHB",
               "[back angle adjustment]\nback_skin_point = " + std::string(52, 'N')),
       23, [](const KinematicSimulationParameter& p) { EXPECT_STREQ("", p.backAngleSkinPoint); }},
      {"ends after [debug]", base.substr(0, base.find("[debug]") + 8), 23,
       [](const KinematicSimulationParameter& p) { EXPECT_EQ(0, p.calculateTotalPosture); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KinematicSimulationParameter p;
    EXPECT_EQ(c.rc, ReadText(c.text, &p));
    if (c.check) c.check(p);
  }
}

TEST(KSParameterTest, LocalFilePreferredAndAnnounced) {
  KinematicSimulationParameter p;
  EXPECT_EQ(13, KV_ReadKinematicSimulationParameterFile(TempPath("absent").c_str(), &p));
  const std::string dir = std::string(::testing::TempDir()) + "/ksparam_local";
  std::remove((dir + "/KSParameter.txt").c_str());
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  ASSERT_FALSE(error);
  std::ofstream(dir + "/KSParameter.txt") << Replace(Installed(), "eps_grid = 5", "eps_grid = 2.5");
  ASSERT_EQ(0, EnvSet("LOCAL_DIR", dir.c_str()));
  ::testing::internal::CaptureStdout();
  const int rc = KV_ReadKinematicSimulationParameter(&p);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EnvDelete("LOCAL_DIR");
  EXPECT_EQ(0, rc);
  EXPECT_DOUBLE_EQ(2.5, p.epsGrid);
  EXPECT_EQ(0u, out.find("Using local kinematic simulation parameter file:\n\n" + dir)) << out;
  // Without the local file the installation's reads.
  ASSERT_EQ(0, KV_ReadKinematicSimulationParameter(&p));
  EXPECT_DOUBLE_EQ(5, p.epsGrid);
  double vpm[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(0, KV_GetVPMDimensions(vpm));
  EXPECT_DOUBLE_EQ(378.0, vpm[0]);
  EXPECT_DOUBLE_EQ(198.6, vpm[1]);
  EXPECT_DOUBLE_EQ(-1, vpm[3]);
  EXPECT_DOUBLE_EQ(180.0, vpm[5]);
}

}  // namespace korvel_sitzt_param_test
