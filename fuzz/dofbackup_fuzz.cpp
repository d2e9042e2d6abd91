// Arbitrary bytes as a model file holding a value backup: a Posture,
// PostureLimits, BodyDimensions or BPActivityBackup read from it is applied
// to the test manikin (by name, to a set of degrees of freedom, and as
// activities).  Reading must fail cleanly or fill only the backup.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSModelFoundation;

// Applies a backup read from the file to a fresh test manikin.
template <class Backup>
void Apply(Backup& backup) {
  auto manikin = manikin_testing::MakeManikin();
  std::set<DegreeOfFreedom> some;
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
    if (some.size() < 5) some.insert(*it);
  }
  backup.reset(*manikin, some);
  backup.copyTo(*manikin);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("dofbackup-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);  // collects what the reading creates
  try {
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<Storable> top(file.create(nullptr));
    if (auto* posture = dynamic_cast<Posture*>(top.get())) {
      Apply(*posture);
    } else if (auto* limits = dynamic_cast<PostureLimits*>(top.get())) {
      Apply(*limits);
    } else if (auto* dimensions = dynamic_cast<BodyDimensions*>(top.get())) {
      Apply(*dimensions);
    } else if (auto* activity = dynamic_cast<BPActivityBackup*>(top.get())) {
      auto manikin = manikin_testing::MakeManikin();
      activity->restoreActivity(*manikin);
    }
    fuzz_floor::Reached();
    if (!top->getName().empty()) top.release();  // in the scope: deleted below
  } catch (const BaseException&) {
  }
  while (Storable* object = registry.findEntity<Storable>("")) delete object;
  registry.endCreation();
  return 0;
}
