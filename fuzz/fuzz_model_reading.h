// Creates the object a model file holds, as a program reading the file
// would, and deletes it again; stops the run when the reading leaves an
// object behind in its creation scope.
#ifndef KORVEL_FUZZ_FUZZ_MODEL_READING_H
#define KORVEL_FUZZ_FUZZ_MODEL_READING_H

#include <cstdlib>
#include <memory>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace fuzz_support {

inline void CreateAndDelete(NSModelFoundation::ModelFile& file) {
  using namespace NSModelFoundation;
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);  // collects what the reading creates
  try {
    const IModelNode top_node = file.getTopNode();
    if (top_node.getNodeName() == "StorableContainer") {
      // A container leaves what it restores to the caller: made here member
      // by member, as the container does, and deleted in reverse order
      // (later members may refer to earlier ones, never the other way).
      std::vector<std::unique_ptr<Storable>> members;
      try {
        for (const IModelNode& member : top_node.getMemberNodes())
          members.emplace_back(registry.create(member.getNodeName(), member, ""));
      } catch (const BaseException&) {
      }
      while (!members.empty()) members.pop_back();
    } else {
      // The top object owns the objects made for its members and deletes
      // them.
      std::unique_ptr<Storable> top(file.create(nullptr));
    }
  } catch (const BaseException&) {
  }
  // Whatever is still in the scope was created and then lost by the reading
  // (a failed reading must delete what it made).
  if (registry.findEntity<Storable>("")) std::abort();
  registry.endCreation();
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_FUZZ_MODEL_READING_H
