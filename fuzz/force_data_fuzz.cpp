// Arbitrary bytes as one of the three strength files of the force analysis
// (the first byte chooses MaxMoments, PermInfo or RecMoments), the other two
// the fixture's, in a private "FORCE_DIR"; then an analysis of the fixture
// manikin is built and asked for one maximum moment with derivatives, one
// receding moment and one maximum force.  Only kernel exceptions may leave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
// The fixture's mass definition is made of the registered test volumes.
#include "testsupport/mass_test_doubles.h"

namespace {

using NSModelFoundation::BaseException;

std::string g_force;
NSKorvel::KorvelManikin* g_manikin = nullptr;
const char* const kFiles[3] = {"MaxMoments", "PermInfo", "RecMoments"};

// The fixture installation with its strength files copied into the
// target's temporary directory, where the inputs are written.
void UseFixtureInstallation(const std::string& dir) {
  const std::string fixture = fuzz_support::RepositoryRoot() + "/testsupport/installation";
  g_force = dir + "/force";
  std::filesystem::copy(fixture + "/force", g_force, std::filesystem::copy_options::recursive);
  std::ifstream in(fixture + "/korvelng.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("FORCE_DIR", 0) == 0) {
      ini << "FORCE_DIR \"" << g_force << "\"\n";
    } else {
      ini << line << "\n";
    }
  }
  fuzz_support::WriteFile(dir + "/korvelng.ini", ini.str());
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
}

std::string Committed(const char* file) {
  std::ifstream in(fuzz_support::RepositoryRoot() + "/testsupport/installation/force/" + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = fuzz_support::UseQuietTempDir("force-data-fuzz");
  UseFixtureInstallation(dir);
  // Every input is a new file: nothing is taken from the parse cache.
  NSKorvel::ForceAnalysis::setParseCacheEnabled(false);
  g_manikin = new NSKorvel::KorvelManikin("Fuzz", "Fixture");
  // Masses first, with the fixture's own gender and body measures.
  for (auto it = g_manikin->begin<NSCommonCode::BodyPartCOG>();
       it != g_manikin->end<NSCommonCode::BodyPartCOG>(); ++it) {
    it->getMass();
  }
  g_manikin->getAttrList().addAttribute(new NSModelFoundation::StringAttr("Gender", "Man"), true);
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setAgeGroup("18-60");
  g_manikin->getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int chosen = data[0] % 3;
  for (int k = 0; k < 3; ++k) {
    fuzz_support::WriteFile(g_force + "/" + kFiles[k],
                            k == chosen
                                ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                                : Committed(kFiles[k]));
  }
  try {
    NSKorvel::ForceAnalysis analysis(*g_manikin, 0);
    auto& hip = g_manikin->findRef<NSModelFoundation::Joint>("HipL");
    auto& knee = g_manikin->findRef<NSModelFoundation::Joint>("KneeL");
    NSKorvel::ForceAnalysis::DOFValueMap result;
    try {
      analysis.getMaximumMoment(hip, Vector3d(0.3, -0.5, 0.8), {}, result);
    } catch (const BaseException&) {
    }
    NSKorvel::ForceAnalysis::DOFVectorMap derivatives;
    Vector3d moment;
    analysis.getRecedingMoment(knee, moment, &derivatives, true);
    fuzz_floor::Reached();
    double passive, active;
    Vector3d difference;
    std::list<NSKorvel::ForceAnalysis::PerJointMoments> rows;
    analysis.computeMaxForce(hip, g_manikin->findRef<NSModelFoundation::BodyPoint>("LToe"),
                             Vector3d(0, 0, -1), passive, active, difference, rows);
  } catch (const BaseException&) {
  }
  return 0;
}
