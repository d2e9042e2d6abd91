// Arbitrary bytes into the manikin facade's external-object readers.  The
// first byte chooses (even or odd):
//   - a memory image of user-attached objects, loaded into the standard Man
//     with loadMemoryExtObject;
//   - the text of a model file, written to a file and turned into a
//     surface-proxies file with genSurfaceProxies.
// Each input is taken or refused with an InterfaceException; any other
// exception, a crash or a leak is a finding, and so is:
//   - a creation scope left open;
//   - a refused image after which an object attached before is gone, or a
//     refused image whose stored object is no container that attached
//     anything;
//   - a manikin whose user-attached objects can no longer be saved;
//   - a proxies file that XML cannot parse (read back with the kernel's
//     Xerces reader), or one with another number of proxy lines than the
//     reader found surface descriptions.
// A Man changed by an input is made anew before the next one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

namespace {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

std::unique_ptr<KorvelManikin> g_man;
std::vector<const void*> g_start;  // the Man's attached objects after making it
std::string g_dir;

std::vector<const void*> Attached() {
  std::vector<const void*> objects;
  for (const auto* object : g_man->getAttachedObjects()) objects.push_back(object);
  return objects;
}

// The standard Man with one user-attached triangle.
void NewMan() {
  g_man.reset();
  g_man = std::make_unique<KorvelManikin>("Fuzz", "Man");
  Manikin(g_man.get(), false)
      .attachGeomObject(
          "Keep", {{Point3d(0, 0, 100000), Point3d(5000, 0, 100000), Point3d(0, 5000, 100000)}});
  g_start = Attached();
}

bool StoresContainer(const std::string& image) {
  try {
    std::string content = image;
    NSModelFoundation::ModelFile file(content, NSModelFoundation::ModelFile::StringIO);
    return file.getTopNode().getNodeName() == "StorableContainer";
  } catch (const NSModelFoundation::BaseException&) {
    return false;
  }
}

void LoadImage(const std::string& image) {
  Manikin facade(g_man.get(), false);
  std::vector<std::string> before;
  for (const auto* object : g_man->getAttachedObjects()) before.push_back(object->getName());
  try {
    facade.loadMemoryExtObject(image);
    fuzz_floor::Reached();
  } catch (const InterfaceException& e) {
    if (e.getErrorcode() == InterfaceException::NO_MAPPING) fuzz_floor::Reached();
    // What was attached before is still there by name.
    for (const std::string& name : before) {
      if (!g_man->findAttachedObject(name)) std::abort();
    }
    if (!StoresContainer(image) && Attached() != g_start) std::abort();
  }
  std::string saved;
  try {
    facade.saveMemoryExtObject(saved);
  } catch (const InterfaceException&) {
    std::abort();
  }
  if (Attached() != g_start) NewMan();
}

// The proxy elements of a proxies file as Xerces reads it.
std::size_t ProxyCount(NSModelFoundation::IModelNode root) {
  std::size_t count = 0;
  for (const auto& surfaces : root.getMemberNodes()) {
    if (surfaces.getNodeName() != "Surfaces") std::abort();
    count += surfaces.getMemberNodes("SurfDescrProxy").size();
  }
  return count;
}

void Proxies(const std::string& text) {
  const std::string model = g_dir + "/model.xml";
  const std::string out = g_dir + "/proxies.xml";
  fuzz_support::WriteFile(model, text);
  std::remove(out.c_str());
  try {
    Manikin::genSurfaceProxies("dir&<\"'>", model, out);
  } catch (const InterfaceException&) {
    return;
  }
  fuzz_floor::Reached();
  // Every line between the frame is one proxy; the file must parse and
  // hold as many.
  std::ifstream in(out, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t lines = 0;
  for (const char c : written) lines += c == '\n';
  try {
    NSModelFoundation::ModelFile file(out);
    if (ProxyCount(file.getRootNode()) + 4 != lines) std::abort();
  } catch (const NSModelFoundation::BaseException&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("extobj_image_fuzz");
  g_dir = fuzz_support::TempDir("extobj_image_fuzz");
  NewMan();
  // The Man goes before the kernel's own tables do at exit.
  std::atexit([] { g_man.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto& registry = NSModelFoundation::SaveRestoreRegistry::getInstance();
  const std::size_t scopes = registry.scopeCount();
  if (data[0] % 2 == 0) {
    LoadImage(bytes);
  } else {
    Proxies(bytes);
  }
  if (registry.scopeCount() != scopes) std::abort();
  return 0;
}
