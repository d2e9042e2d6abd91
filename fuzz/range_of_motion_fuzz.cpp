// Arbitrary bytes as the file of a user-defined range of motion, loaded
// through the factory while a range "Existing" exists.  Loading must fail
// cleanly or give a range under a new name, which is then applied to a
// manikin (that may fail on a name the manikin cannot resolve); afterwards
// (the loaded range deleted) the registered ranges and the factory's are
// those before the input: the installation's predefined ranges and
// "Existing".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/common_code/ergonomics/userdef_range_of_motion.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using NSKorvel::UserdefRangeOfMotion;
using NSKorvel::UserdefRangeOfMotionFactory;
using NSModelFoundation::PostureLimits;

std::string& FilePath() {
  static std::string path;
  return path;
}

// The lists as they stand before any input.
std::vector<std::string>& RegisteredBefore() {
  static std::vector<std::string> names;
  return names;
}
std::vector<std::string>& FactoryBefore() {
  static std::vector<std::string> names;
  return names;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("range-of-motion-fuzz");
  FilePath() = fuzz_support::TempDir("range-of-motion-fuzz") + "/range.rom";
  UserdefRangeOfMotion& existing = UserdefRangeOfMotionFactory::instance().createNew("Existing");
  existing.setLimits("KneeL-y", -0.5, 1.5);
  RegisteredBefore() = PostureLimits::getPostureLimits();
  FactoryBefore() = UserdefRangeOfMotionFactory::instance().listRanges();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UserdefRangeOfMotionFactory& factory = UserdefRangeOfMotionFactory::instance();
  fuzz_support::WriteFile(FilePath(), std::string(reinterpret_cast<const char*>(data), size));
  UserdefRangeOfMotion* loaded = nullptr;
  try {
    loaded = &factory.loadFromFile(FilePath());
  } catch (const NSModelFoundation::BaseException&) {
  }
  if (loaded) {
    const std::string name = loaded->getName();
    Check(!name.empty() && name != "Existing");
    Check(factory.findByName(name) == loaded);
    Check(PostureLimits::isUserDefinedPostureLimit(name));
    // A range may name degrees of freedom this manikin lacks: a qualified
    // name whose owner is unknown is refused when the range is applied.
    // The range stays loaded all the same, and is deleted below.
    try {
      auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
      loaded->copyTo(*manikin);
      fuzz_floor::Reached();
    } catch (const NSModelFoundation::BaseException&) {
    }
    factory.deleteRange(name);
    Check(!PostureLimits::isUserDefinedPostureLimit(name));
  }
  Check(PostureLimits::getPostureLimits() == RegisteredBefore());
  Check(factory.listRanges() == FactoryBefore());
  return 0;
}
