// Bytes as one of the autonomous manikin's behaviour-side files.  The first
// byte selects the reader ('a' + k, k modulo 3): 0 a behaviour file through
// the behaviour manager's load (the second byte picks the load mode; test
// actions stand for BEAM, TRANSLATE and WALK), then a save and a reload of
// what it read; 1 a sensor file through the sensor manager; 2 a
// configuration file through the object manager, whose data files come from
// a fixture folder.  Every reader answers with a result code and frees what
// it made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/tests/autonom_test_actions.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The folder with the data files a configuration may name, and the
// run-time directory's autonomsystem/ beside them.
const std::string& Fixture() {
  static const std::string folder = [] {
    const std::string dir = fuzz_support::TempDir("autonom_behaviour_file") + "/";
    std::filesystem::create_directories(dir + "autonomsystem");
    std::ofstream(dir + "g.asg") << "VERTEX STANDING\n";
    std::ofstream(dir + "s.sen") << "Sensors[ Sensor[ SensorType OMNISCIENT ]Sensor ]Sensors\n";
    setenv("KORVEL_RT", dir.c_str(), 1);
    return dir;
  }();
  return folder;
}

bool Known(ErrorData r) {
  return r == ED_OK || r == ED_FAILED || r == ED_FILE_NOT_OPENED || r == ED_BEHAVIOUR_INVALID ||
         r == ED_BEHAVIOUR_FILE_SYNTAX || r == ED_START_TIME_USED;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static autonom_test::TestActions actions;
  const unsigned kind = static_cast<uint8_t>(data[0] - 'a') % 3u;
  const int mode = static_cast<uint8_t>(data[1] - '0') % 3;
  data += 2;
  size -= 2;
  const std::string& dir = Fixture();
  if (kind == 0) {
    const std::string path = dir + "b.beh";
    Write(path, data, size);
    CAutonomObjectManager objects;
    auto* animation = new CObjectAnimationManager;
    objects.setObjAniManager(animation);
    animation->init(&objects, "", "", "");
    CObjectSensorManager sensors;
    CObjectTimeManager time;
    CObjectBehaviourManager manager;
    time.init(&manager, CVHTime());
    Require(manager.init(animation, &sensors, &time, dir + "g.asg") == ED_TRUE);
    const ErrorData r = manager.loadBehaviourFile(path, mode);
    Require(Known(r));
    // What was read writes, and reads back as many behaviours.
    const size_t count = manager.getBehaviourVec().size();
    Require(manager.saveBehaviourFile(dir + "saved.beh") == ED_OK);
    const ErrorData again = manager.loadBehaviourFile(dir + "saved.beh", 0);
    Require(again == ED_OK || again == ED_START_TIME_USED);
    Require(manager.getBehaviourVec().size() == count);
    if (r == ED_OK && count > 0) fuzz_floor::Reached();
    return 0;
  }
  if (kind == 1) {
    const std::string path = dir + "f.sen";
    Write(path, data, size);
    CObjectSensorManager sensors;
    if (sensors.init(path, nullptr, nullptr) && !sensors.getSensorManagerVec().empty())
      fuzz_floor::Reached();
    return 0;
  }
  const std::string path = dir + "config.cfg";
  Write(path, data, size);
  CAutonomObjectManager objects;
  const ErrorData r = objects.initFromConfig(nullptr, path);
  Require((r >= ED_CONFIG_FILE_MISSING && r <= ED_BEHAVIOUR_INIT_FAILED) || r == ED_OK);
  Require((r == ED_OK) == (objects.getObjBehManager() != nullptr));
  if (r == ED_OK) fuzz_floor::Reached();
  return 0;
}
