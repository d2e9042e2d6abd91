// Arbitrary bytes as the catalogue of presentation skins
// ("presentationSkins.xml"), read through both catalogue functions: a
// result or a kernel exception, nothing else.  The CUSTOMER variable is set
// so that the file names are rewritten too.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/interface/presentation_skins.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace {
std::string g_file;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = fuzz_support::UseQuietTempDir("presentation-skins-fuzz");
  fuzz_support::WriteConfiguration(dir, "PRESENTATION_SKINS_PATH \"" + dir + "\"\n");
  setenv("CUSTOMER", "Customer", 1);
  g_file = dir + "/presentationSkins.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_file, std::string(reinterpret_cast<const char*>(data), size));
  try {
    const auto info = NSKorvel::NSInterface::getPresentationSkin("ManNiceSkin");
    for (const std::string& name : NSKorvel::NSInterface::getSupportedPresentationSkins("Man")) {
      NSKorvel::NSInterface::getPresentationSkin(name);
    }
    (void)info;
    fuzz_floor::Reached();
  } catch (const NSModelFoundation::BaseException&) {
  }
  return 0;
}
