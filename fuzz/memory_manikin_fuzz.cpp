// Arbitrary bytes as a saved manikin read through the object interface
// (KorvelFactory::createMemoryManikin) on the fixture installation, gender
// "Fixture": the manikin is asked for its name, gender and task, saved
// completely into memory, and that image read back under a new name, which
// must succeed.  Only the interface's exceptions may leave the reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

std::string g_file;
std::string g_image_file;

// Asks what a caller of the interface asks first, saves the whole manikin
// into `image` and destroys it.
void UseAndDestroy(Manikin& manikin, std::string& image) {
  try {
    manikin.getName();
    manikin.getGender();
    manikin.getTask();
    manikin.getPostureModel();
    manikin.saveMemoryComplete(image);
  } catch (...) {
    manikin.destroy();
    throw;
  }
  manikin.destroy();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& temp = fuzz_support::UseFixtureInstallation("memory-manikin-fuzz", {});
  g_file = temp + "/input.man";
  g_image_file = temp + "/image.man";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteFile(g_file, std::string(reinterpret_cast<const char*>(data), size));
  const KorvelFactory& factory = *KorvelFactory::getInstance();
  std::string image;
  try {
    Manikin manikin = factory.createMemoryManikin(g_file, "");
    fuzz_floor::Reached();
    UseAndDestroy(manikin, image);
  } catch (const InterfaceException&) {
    return 0;  // rejected input, or a manikin that does not save
  }
  // What the manikin saved reads back.
  fuzz_support::WriteFile(g_image_file, image);
  try {
    Manikin again = factory.createMemoryManikin(g_image_file, "Again");
    if (again.getName() != "Again") std::abort();
    std::string second;
    UseAndDestroy(again, second);
  } catch (const InterfaceException&) {
    std::abort();
  }
  return 0;
}
