// Arbitrary bytes as the collision-approximation definition file
// (Fixture_AddCDApprox.def) of the fixture system manikin, whose skin is
// the fixture skin with its stations along the parts' x axes; then the
// manikin's approximations are made (merged when the first byte is even)
// and their self-penetration is asked for once.  Only kernel
// exceptions may leave; the reading context must be clear afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/korvel_cd_approx.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"
#include "testsupport/fixture_skin.h"
// The fixture's mass definition is made of the registered test volumes.
#include "testsupport/mass_test_doubles.h"
#include "testsupport/xml_document.h"

namespace {

using NSCommonCode::CollisionDetectApproximation;
using NSKorvel::KorvelCDApprox;
using NSKorvel::KorvelCDApproxFactory;
using NSModelFoundation::BaseException;

std::string g_definitions;
NSKorvel::KorvelManikin* g_manikin = nullptr;

// The fixture installation with its definition directory copied into the
// target's temporary directory, where the inputs are written.
void UseFixtureInstallation(const std::string& dir) {
  const std::string fixture = fuzz_support::RepositoryRoot() + "/testsupport/installation";
  g_definitions = dir + "/model_definition";
  std::filesystem::copy(fixture + "/model_definition", g_definitions,
                        std::filesystem::copy_options::recursive);
  std::ifstream in(fixture + "/korvelng.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MODEL_DEFINITION", 0) == 0) {
      ini << "MODEL_DEFINITION \"" << g_definitions << "\"\n";
    } else {
      ini << line << "\n";
    }
  }
  fuzz_support::WriteFile(dir + "/korvelng.ini", ini.str());
  setenv("KORVEL_ROOT", fuzz_support::RepositoryRoot().c_str(), 1);
  setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
}

// Replaces the manikin's skin by one whose stations lie along x, so that
// the skin gives approximations to merge with those of the file.
void UseSkinAlongX(NSKorvel::KorvelManikin& manikin) {
  delete manikin.findAttachedObject("Skin");
  korvel_test::FixtureSkinOptions options;
  options.along_x = true;
  korvel_test::XmlDocument doc(korvel_test::FixtureSkinXml(options));
  NSModelFoundation::SaveRestoreRegistry::CreationGuard scope(&manikin, true);
  NSModelFoundation::SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = fuzz_support::UseQuietTempDir("cdapprox-def-fuzz");
  UseFixtureInstallation(dir);
  g_manikin = new NSKorvel::KorvelManikin("Fuzz", "Fixture");
  UseSkinAlongX(*g_manikin);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool unmerged = data[0] & 1;
  fuzz_support::WriteFile(g_definitions + "/Fixture_AddCDApprox.def",
                          std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    KorvelCDApproxFactory factory;
    std::vector<std::unique_ptr<CollisionDetectApproximation>> owned;
    for (CollisionDetectApproximation* a : factory.createApproximations(*g_manikin, unmerged)) {
      owned.emplace_back(a);
    }
    NSCommonCode::CollisionTest test;
    NSCommonCode::CollisionTest::ApproxList group;
    for (const auto& a : owned) group.push_back(a.get());
    test.addCollisionObjects(group, true, true);
    test.getPenetration();
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  }
  if (KorvelCDApprox::getContextManikin() || KorvelCDApprox::getContextSkin()) std::abort();
  return 0;
}
