// Arbitrary bytes as an in-memory model file, read in the automatic form:
// every storage form is tried, the document is parsed, and the stored object
// is created through the registry and deleted again.  Whatever the reading
// leaves in its creation scope after that is a lost object: the run stops.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_model_reading.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"

namespace {

using namespace NSModelFoundation;

// A named leaf that reads its node the way kernel classes do.
class FuzzStorable : public Storable {
 public:
  FuzzStorable(const IModelNode& node, const std::string& prefix)
      : Storable(node.getEntityName(), prefix) {
    if (node.attributeExists("I")) node.getIntAttribute("I");
    if (node.attributeExists("D")) node.getDoubleAttribute("D");
    if (node.attributeExists("S")) node.getStringAttribute("S");
    for (const IModelNode& member : node.getMemberNodes()) member.getNodeName();
    node.getVersionInfo();
  }
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new FuzzStorable(node, prefix);
  }
  void save(OModelNode&, OModelNode::SaveType, bool) const override {}
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "FuzzStorable"; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("modelfile-fuzz");
  static const RegisterStorable registration("FuzzStorable", &FuzzStorable::create,
                                             typeid(FuzzStorable));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  try {
    ModelFile file(content, ModelFile::StringIO);
    fuzz_support::CreateAndDelete(file);
    fuzz_floor::Reached();
  } catch (const BaseException&) {
  }
  return 0;
}
