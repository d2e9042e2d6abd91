// Bytes as one of the autonomous manikin's environment files.  The first
// byte selects the reader ('a' + k, k modulo 2): 0 an environment file
// through the environment object manager's load (and a save of what it
// read, which must load back whole), 1 a last-defined-postures file through the animation manager,
// whose key frames come from a fixture folder written at the first input.
// Every reader answers with a result code, frees what it made and reads no
// more than the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The folder with Keys/Standing.key (a key frame of two joints).
const std::string& Fixture() {
  static const std::string folder = [] {
    const std::string dir = fuzz_support::TempDir("autonom_topology_file") + "/";
    std::filesystem::create_directories(dir + "Keys");
    std::ofstream(dir + "Keys/Standing.key")
        << "!VHMOT 1\nTIME_INDEX 0 STANDING\nPOSITION 0 0 0\nORIENTATION 0 0 0\n"
           "LINK_ID GKNL\nANGLE 0 10 0\nPRIORITY HIGH\nLINK_ID GKNR\nANGLE 0 10 0\n"
           "PRIORITY HIGH\n";
    return dir;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned kind = static_cast<uint8_t>(data[0] - 'a') % 2u;
  ++data;
  --size;
  const std::string& dir = Fixture();
  if (kind == 0) {
    const std::string path = dir + "topo.env";
    Write(path, data, size);
    CEnvObjectManager manager;
    const EnvObjMgrError r = manager.load(path);
    Require(r == EOM_OK || r == EOM_FILE_NOT_OPENED || r == EOM_BAD_HEADER ||
            r == EOM_OBJECT_NOT_LOADED || r == EOM_UNKNOWN_KIND);
    for (const auto& entry : manager) {
      Require(entry.second != nullptr && entry.first == entry.second->getName());
      entry.second->getTranslation();
    }
    // What was read saves, or is refused as a whole.
    const EnvObjMgrError saved = manager.save(dir + "saved.env");
    Require(saved == EOM_OK || saved == EOM_OBJECT_NOT_SAVED);
    // What saves loads back whole.
    if (saved == EOM_OK) {
      CEnvObjectManager again;
      Require(again.load(dir + "saved.env") == EOM_OK &&
              again.getNumEnvObjects() == manager.getNumEnvObjects());
    }
    if (r == EOM_OK) fuzz_floor::Reached();
    return 0;
  }
  const std::string path = dir + "Keys/postures.txt";
  Write(path, data, size);
  CAutonomObjectManager objects;
  objects.setPathName(dir);
  CObjectAnimationManager animation;
  animation.init(&objects, path, "", "");
  const ErrorData r = animation.initLastPostures(path);
  Require(r == ED_TRUE || r == ED_FALSE);
  // A list that was read ends with the SITTING posture.
  if (r == ED_TRUE) {
    Require(!animation.getPostureVec().empty() &&
            animation.getPostureVec().back()->getPostureType().getValue() == ASV_SITTING);
    fuzz_floor::Reached();
  }
  return 0;
}
