// Arbitrary bytes as the list file of a master list of postures; every
// listed name is then asked for (a few definition files exist, the other
// names have none).  Reading must fail cleanly, never crash or loop.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace {

using namespace NSModelFoundation;

std::string g_dir;

const char kPosture[] =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BPosture><BDOFBackup-double-><MDOFInfo Name=\"KneeL-y\" Value=\"0.25\"/>"
    "</BDOFBackup-double-></BPosture></KORVELModelNode>";
const char kLimits[] =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BPostureLimits><BDOFBackup-DOFInterval-/></BPostureLimits></KORVELModelNode>";

// The repository root: this file's folder's parent.  __FILE__ may be
// relative to the build directory (compiler caches rewrite it), which is the
// parent of the program's own folder.
std::string RepositoryRoot() {
  std::string file = __FILE__;
  std::string dir = file.substr(0, file.rfind("/fuzz/"));
  if (!dir.empty() && dir[0] != '/') {
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string build = std::string(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    build = build.substr(0, build.rfind('/'));  // the program's folder
    build = build.substr(0, build.rfind('/'));  // the build directory
    dir = build + "/" + dir;
  }
  char resolved[PATH_MAX];
  return realpath(dir.c_str(), resolved) ? std::string(resolved) : dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string root = RepositoryRoot();
  char temp[] = "/tmp/korvel-fuzz-XXXXXX";
  if (!mkdtemp(temp)) abort();
  g_dir = temp;
  setenv("TEMP", temp, 1);
  std::ofstream(g_dir + "/LogLevels") << "Errors NO\n";
  std::ofstream(g_dir + "/korvelng.ini") << "RUNTIME \"" << root << "/runtime\"\n"
                                         << "ERR_MSG \"$RUNTIME/msg\"\n"
                                         << "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                         << "FUZZ_LIST \"" << g_dir << "\"\n";
  setenv("KORVELNG_INI_FILE", (g_dir + "/korvelng.ini").c_str(), 1);
  std::ofstream(g_dir + "/a.pos") << kPosture;
  std::ofstream(g_dir + "/b.pos") << kLimits;  // another class
  std::ofstream(g_dir + "/c.pos") << "<KORVELModelNode>";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_dir + "/List", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    MasterList<Posture> list("FUZZ_LIST", "List", ".pos");
    for (const std::string& name : list.getNames()) {
      try {
        list.get(name);
      } catch (const BaseException&) {
      }
    }
  } catch (const BaseException&) {
  }
  return 0;
}
