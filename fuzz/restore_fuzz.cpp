// Arbitrary bytes as a stored node restored into an object that already
// exists: a fixture manikin (gender "Fixture", made through the object
// interface, with its task) is made for every input, the first byte picks
// one of its objects (fuzz/restore_targets.h: the manikin, inner model,
// attributes, task, skin, surfaces, point containers, body parts, joints
// and body points), and the top element of the model file in the rest is
// restored into it.  For the task, each restriction it then holds is
// restored once more from its own element.  Whatever the restoring did, or
// where it stopped, the manikin must still save afterwards; only the
// kernel's exceptions may leave the restoring.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/restore_targets.h"
#include "fuzz/save_fuzz_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using namespace NSModelFoundation;
namespace pp = NSCommonCode::NSPosturePrediction;

// The restrictions of `task` restored once more from the member elements
// of `node` they were made from, in order.
void RestoreRestrictions(pp::RestrSet& task, const IModelNode& node) {
  const std::list<IModelNode> members = node.getMemberNodes();
  auto member = members.begin();
  for (auto it = task.begin(); it != task.end() && member != members.end(); ++it, ++member) {
    try {
      (*it).restore(*member);
    } catch (const BaseException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseFixtureInstallation("restore-fuzz", {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  std::unique_ptr<NSKorvel::KorvelManikin> manikin(
      NSKorvel::NSInterface::KorvelFactory::getInstance()
          ->createManikin("M", "Fixture")
          .getObject());
  const std::vector<Storable*> targets = fuzz_support::RestoreTargets(*manikin);
  Storable* target = targets[data[0] % targets.size()];
  try {
    ModelFile file(content, ModelFile::StringIO);
    const IModelNode top = file.getTopNode();
    // Names in the node are the manikin's, as when a program restores into
    // one of its objects.
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    try {
      target->restore(top);
      fuzz_floor::Reached();
    } catch (const BaseException&) {
    }
    if (auto* task = dynamic_cast<pp::RestrSet*>(target)) RestoreRestrictions(*task, top);
  } catch (const BaseException&) {
    // Not a model file.
  }
  try {
    fuzz_support::SaveToDocument(*manikin);
  } catch (const BaseException& e) {
    // The restoring left the manikin broken.
    std::fprintf(stderr, "the manikin does not save after restoring: %s\n", e.what());
    std::abort();
  }
  return 0;
}
