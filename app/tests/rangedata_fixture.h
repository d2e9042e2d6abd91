// The scene fixture over a copy of the shipped model definitions with two
// additions the shipped data does not have: the x spreads of the H-point
// and the eye point (percentile ranges) and an individual name of one skin
// surface.  Every other file of runtime/model_definition is the shipped one
// (linked), so the standard Man is the shipped Man.
#ifndef KORVEL_APP_TESTS_RANGEDATA_FIXTURE_H
#define KORVEL_APP_TESTS_RANGEDATA_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/tests/shell_fixture.h"
#include "ngkernel/common_code/anthropometry/percentile_range.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/scoped_env.h"

class RangeDataSceneTest : public WorkspaceSceneTest {
 protected:
  // Standard deviations (mm) of the fixture's ranges.
  static constexpr double kHPointXSpread = 30.0, kEyeXSpread = 40.0, kEyeZSpread = 25.0;
  static constexpr const char* kSurface = "BECSurface";
  static constexpr const char* kSurfaceName = "Pelvis skin";

  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(KORVEL_SOURCE_DIR) / "runtime" / "model_definition";
    for (const auto& entry : fs::directory_iterator(shipped)) {
      const std::string name = entry.path().filename().string();
      if (name != "PercentileRange.def" && name != "DefaultNames.english")
        fs::create_symlink(entry.path(), fs::path(data_.path()) / name);
    }
    data_.write("PercentileRange.def",
                "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>"
                "<BTable>"
                "<MPercentileRange PointName='PHPT' CoordType='-x' Variance='" +
                    std::to_string(kHPointXSpread) +
                    "'/>"
                    "<MPercentileRange PointName='GAUM' CoordType='-x' Variance='" +
                    std::to_string(kEyeXSpread) +
                    "'/>"
                    "<MPercentileRange PointName='GAUM' CoordType='-z' Variance='" +
                    std::to_string(kEyeZSpread) + "'/></BTable></KORVELModelNode>");
    std::string names = Read(shipped / "DefaultNames.english");
    const std::string end = "</BNameMapping>";
    names.insert(names.find(end), std::string("<MEntry GenName=\"") + kSurface + "\" NewName=\"" +
                                      kSurfaceName + "\"/>\n  ");
    data_.write("DefaultNames.english", names);
    std::string ini = Read(fs::path(KORVEL_SOURCE_DIR) / "runtime" / "korvelng.ini");
    const std::string key = "\"$RUNTIME/model_definition\"";
    ini.replace(ini.find(key), key.size(), "\"" + data_.path() + "\"");
    ini_ = std::make_unique<korvel_test::ScopedEnv>("KORVELNG_INI_FILE",
                                                    iniDir_.write("korvelng.ini", ini));
    NSModelFoundation::PathMap::reset();
    NSKorvel::PercentileRangeReset();
    WorkspaceSceneTest::SetUp();
  }
  void TearDown() override {
    WorkspaceSceneTest::TearDown();
    ini_.reset();
    NSModelFoundation::PathMap::reset();
    NSKorvel::PercentileRangeReset();
  }

 private:
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  korvel_test::TempDir data_, iniDir_;
  std::unique_ptr<korvel_test::ScopedEnv> ini_;
};

#endif  // KORVEL_APP_TESTS_RANGEDATA_FIXTURE_H
