// The collision approximations of a system manikin, as the posture
// prediction, the grasp and the collision facade ask for them: the fixture
// manikin with a skin of 10 stations of 8 points on each of its 6 parts
// (stations along the parts' x axes: 54 approximations along the parts
// and 5 across joints) and a definition file with one explicit body part,
// 4 slice approximations and 8 explicit ones.
//
// Timed: createApproximations merged and unmerged (each call reads the
// definition file three times); the same on a plain copy of the manikin,
// which reads no file; and one reading of the file alone.
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "testsupport/fixture_skin.h"
// The fixture's mass definition is made of the registered test volumes.
#include "testsupport/mass_test_doubles.h"
#include "testsupport/xml_document.h"

namespace {

using NSCommonCode::CollisionDetectApproximation;
using NSKorvel::KorvelCDApproxFactory;

std::string Explicit(const std::string& parent, const std::string& a, const std::string& b) {
  return "<MKorvelCDApprox StartRadiusX1=\"" + a + "\" StartRadiusX2=\"" + b +
         "\" StartRadiusY1=\"" + a + "\" StartRadiusY2=\"" + b + "\" StartRadiusZ1=\"" + a +
         "\" StartRadiusZ2=\"" + b + "\" EndRadiusX1=\"" + a + "\" EndRadiusX2=\"" + b +
         "\" EndRadiusY1=\"" + a + "\" EndRadiusY2=\"" + b + "\" EndRadiusZ1=\"" + a +
         "\" EndRadiusZ2=\"" + b + "\" StartPoint1=\"Center" + parent + "_1\" StartPoint2=\"" + a +
         "\" EndPoint1=\"Center" + parent + "_10\" EndPoint2=\"" + b + "\" Parent=\"" + parent +
         "\" Description=\"" + parent + "Explicit\"/>";
}

// The fixture installation with its definition directory in a temporary
// directory that also holds the approximation definition file.
class Setup {
 public:
  Setup() {
    bench_support::UseRepositoryInstallation(__FILE__);
    const std::string root = KORVEL_SOURCE_DIR;
    setenv("KORVEL_ROOT", root.c_str(), 1);
    const std::string fixture = root + "/testsupport/installation";
    const std::string dir = getenv("TEMP");
    const std::string definitions = dir + "/model_definition";
    std::filesystem::copy(fixture + "/model_definition", definitions,
                          std::filesystem::copy_options::recursive);
    std::ifstream in(fixture + "/korvelng.ini");
    std::ofstream ini(dir + "/korvelng.ini");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("MODEL_DEFINITION", 0) == 0) {
        ini << "MODEL_DEFINITION \"" << definitions << "\"\n";
      } else {
        ini << line << "\n";
      }
    }
    ini.close();
    setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
    std::ofstream(dir + "/LogLevels") << "Errors NO\n";
    NSModelFoundation::PathMap::reset();
    NSModelFoundation::Log::reset();

    std::ostringstream file;
    file << "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         << "<BAddCDApprox><MExplicitBodyPart name=\"NoSuchPart\"/>"
         << "<MKorvelSliceCDApprox startSlice=\"BEC_1\" endSlice=\"BEC_10\"/>"
         << "<MKorvelSliceCDApprox startSlice=\"Trunk_1\" endSlice=\"Trunk_10\"/>"
         << "<MKorvelSliceCDApprox startSlice=\"LThigh_1\" endSlice=\"LThigh_10\"/>"
         << "<MKorvelSliceCDApprox startSlice=\"RThigh_1\" endSlice=\"RThigh_10\"/>";
    for (const char* side : {"L", "R"}) {
      const std::string s = side;
      file << Explicit(s + "Thigh", "Hip" + s, "Knee" + s)
           << Explicit(s + "Shank", "Knee" + s, s + "Ankle") << Explicit("Trunk", "Hip" + s, "Head")
           << Explicit("BEC", "Hip" + s, "LWS");
    }
    file << "</BAddCDApprox></KORVELModelNode>";
    std::ofstream(definitions + "/Fixture_AddCDApprox.def") << file.str();

    manikin = std::make_unique<NSKorvel::KorvelManikin>("Bench", "Fixture");
    delete manikin->findAttachedObject("Skin");
    korvel_test::FixtureSkinOptions options;
    options.along_x = true;
    options.stations = 10;
    korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml(options));
    {
      NSModelFoundation::SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
      NSModelFoundation::SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
    }
    plain.reset(manikin->clone());
  }

  std::unique_ptr<NSKorvel::KorvelManikin> manikin;
  std::unique_ptr<NSModelFoundation::BasicManikin> plain;
};

Setup& setup() {
  static Setup s;
  return s;
}

void Create(benchmark::State& state, const NSModelFoundation::BasicManikin& manikin) {
  const bool unmerged = state.range(0) != 0;
  KorvelCDApproxFactory factory;
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<CollisionDetectApproximation*> list =
        factory.createApproximations(manikin, unmerged);
    count = list.size();
    for (CollisionDetectApproximation* a : list) delete a;
  }
  state.counters["approximations"] = static_cast<double>(count);
}

void BM_CreateApproximations(benchmark::State& state) { Create(state, *setup().manikin); }
BENCHMARK(BM_CreateApproximations)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("unmerged")
    ->Unit(benchmark::kMicrosecond);

void BM_CreateApproximationsPlainManikin(benchmark::State& state) { Create(state, *setup().plain); }
BENCHMARK(BM_CreateApproximationsPlainManikin)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("unmerged")
    ->Unit(benchmark::kMicrosecond);

void BM_ReadDefinitionFileOnce(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        KorvelCDApproxFactory::getBodyPartsForExplicitApproximation(*setup().manikin));
  }
}
BENCHMARK(BM_ReadDefinitionFileOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
