// The installation with a coarser reach grid: while an object of this class
// lives, the kernel reads its numerical parameters from a private copy of
// runtime/numerical_params whose reach surfaces scan `points` directions
// each way instead of the shipped 30.  A reach surface of the standard Man
// then takes about a tenth of the time under the sanitizers, and is made
// by the same code: for the tests of what the program does with a surface
// (its name, its undo step, how it is drawn, what goes with its manikin),
// not of the surface's shape.  A member of a fixture, so that it is in
// place before the fixture's SetUp starts the kernel.
#ifndef KORVEL_APP_TESTS_REACH_GRID_FIXTURE_H
#define KORVEL_APP_TESTS_REACH_GRID_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "korvel_source_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/scoped_env.h"

class CoarseReachGrid {
 public:
  explicit CoarseReachGrid(int points) {
    namespace fs = std::filesystem;
    const fs::path runtime = fs::path(KORVEL_SOURCE_DIR) / "runtime";
    for (const fs::directory_entry& e : fs::directory_iterator(runtime / "numerical_params")) {
      if (!e.is_regular_file()) continue;
      std::string text = Read(e.path());
      if (e.path().filename() == "reach.par") {
        const std::string key = "ReachSurface.PointsPerSurfDirection = ";
        const std::size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << "reach.par names no grid";
        if (at != std::string::npos)
          text.replace(at + key.size(), text.find('\n', at) - at - key.size(),
                       std::to_string(points));
      }
      params_.write(e.path().filename().string(), text);
    }
    std::string ini = Read(runtime / "korvelng.ini");
    const std::string key = "\"$RUNTIME/numerical_params\"";
    const std::size_t at = ini.find(key);
    EXPECT_NE(at, std::string::npos) << "korvelng.ini names no numerical parameters";
    if (at != std::string::npos) ini.replace(at, key.size(), "\"" + params_.path() + "\"");
    ini_ = std::make_unique<korvel_test::ScopedEnv>("KORVELNG_INI_FILE",
                                                    iniDir_.write("korvelng.ini", ini));
    Reset();
  }
  ~CoarseReachGrid() {
    ini_.reset();
    Reset();
  }
  CoarseReachGrid(const CoarseReachGrid&) = delete;
  CoarseReachGrid& operator=(const CoarseReachGrid&) = delete;

 private:
  static void Reset() {
    NSModelFoundation::PathMap::reset();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  korvel_test::TempDir params_, iniDir_;
  std::unique_ptr<korvel_test::ScopedEnv> ini_;
};

#endif  // KORVEL_APP_TESTS_REACH_GRID_FIXTURE_H
