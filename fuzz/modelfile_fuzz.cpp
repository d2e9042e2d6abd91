// Arbitrary bytes as an in-memory model file, read in the automatic form:
// every storage form is tried, the document is parsed, and the stored object
// is created through the registry.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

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
  // The repository's installation tree, a private temporary directory for
  // the log (errors not logged), and a cipher key of the fuzzer's own.
  std::string source = __FILE__;
  setenv("KORVEL_ROOT", source.substr(0, source.rfind("/fuzz/")).c_str(), 1);
  unsetenv("KORVELNG_INI_FILE");
  char temp[] = "/tmp/korvel-fuzz-XXXXXX";
  if (mkdtemp(temp)) {
    setenv("TEMP", temp, 1);
    std::ofstream(std::string(temp) + "/LogLevels") << "Errors NO\n";
  }
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
  static const RegisterStorable registration("FuzzStorable", &FuzzStorable::create,
                                             typeid(FuzzStorable));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string content(reinterpret_cast<const char*>(data), size);
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  registry.startCreation(nullptr, false);  // collects what the reading creates
  try {
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<Storable> top(file.create(nullptr));
    if (!top->getName().empty()) top.release();  // in the scope: deleted below
  } catch (const BaseException&) {
  }
  while (Storable* object = registry.findEntity<Storable>("")) delete object;
  registry.endCreation();
  return 0;
}
