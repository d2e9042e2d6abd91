// Arbitrary bytes as the discomfort file of a probability-based model of the
// fixture manikin's degrees of freedom, read through Discomfort::getInstance;
// every function that comes out is evaluated on the fixture manikin in two
// postures.  Only kernel exceptions may leave; nothing may crash or loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/ergonomics/discomfort.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
// The fixture's mass definition is made of the registered test volumes.
#include "testsupport/mass_test_doubles.h"

namespace {

using NSModelFoundation::BaseException;
using NSModelFoundation::DegreeOfFreedom;

std::string g_dir;
NSKorvel::KorvelManikin* g_manikin = nullptr;
NSCommonCode::ProbabilityBasedPostureModel* g_model = nullptr;

// The fixture installation with "DISCOMFORT" in the target's directory.
void UseFixtureInstallation(const std::string& dir) {
  const std::string fixture = fuzz_support::RepositoryRoot() + "/testsupport/installation";
  std::ifstream in(fixture + "/korvelng.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("DISCOMFORT", 0) != 0) ini << line << "\n";
  }
  ini << "DISCOMFORT \"" << dir << "\"\n";
  fuzz_support::WriteFile(dir + "/korvelng.ini", ini.str());
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
}

void Posture(double fraction) {
  for (auto it = g_manikin->begin<DegreeOfFreedom>(); it != g_manikin->end<DegreeOfFreedom>();
       ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lo = 0.0, hi = 0.0;
    it->getLimits(lo, hi);
    it->setCurrentValue(lo + fraction * (hi - lo));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::UseQuietTempDir("discomfort-fuzz");
  UseFixtureInstallation(g_dir);
  g_manikin = new NSKorvel::KorvelManikin("Fuzz", "Fixture");
  g_model = new NSCommonCode::ProbabilityBasedPostureModel("fixture");
  for (const char* dof : {"HipL-x", "HipL-y", "HipL-z", "KneeL-y", "AnkleL-y", "LWS-x"}) {
    g_model->setProbFunction(dof, {{-1, 1}, {0, 0}, {1, 1}}, 0.1);
  }
  // The knee's optimum on its upper limit.
  g_model->setProbFunction("KneeL-y", {{-1, 1}, {0, 0}, {1, 1}}, 2.5);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_dir + "/fixture.comf",
                          std::string(reinterpret_cast<const char*>(data), size));
  NSKorvel::Discomfort::resetInstance();
  try {
    const NSKorvel::Discomfort* comfort = NSKorvel::Discomfort::getInstance(*g_model);
    fuzz_floor::Reached();
    for (double fraction : {0.5, 1.0}) {
      Posture(fraction);
      for (const auto& f : *comfort) {
        try {
          f->eval(*g_manikin);
        } catch (const BaseException&) {
        }
      }
    }
  } catch (const BaseException&) {
  }
  return 0;
}
