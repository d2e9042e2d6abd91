// Bytes as one behaviour entry (its trigger lines, the action's type, its
// common and its own lines, the closing "]Behaviour") through the
// behaviour reader with the library's actions and a few environment
// objects; an entry that reads is written, read again and written again
// to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/Behaviour.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

FILE* Stream(const void* data, size_t size) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  std::fwrite(data, 1, size, f);
  std::rewind(f);
  return f;
}

std::string Written(const CBehaviour& b) {
  FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  b.writeData(f);
  std::string text;
  std::rewind(f);
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

struct World {
  World() {
    objects.setEnvObjectManager(&environment);
    auto* animation = new CObjectAnimationManager;
    objects.setObjAniManager(animation);
    animation->init(&objects, "", "", "");
    time.init(&manager, CVHTime());
    manager.init(animation, &sensors, &time, "");
    environment.registerEnvObject(new CBaseRanks("Stone"));
    auto* ladder = new CBaseLadder("Ladder");
    ladder->setRank("Stone");
    environment.registerEnvObject(ladder);
    environment.registerEnvObject(new CBaseSeat("Seat"));
    environment.registerEnvObject(new CBaseButton("Button"));
  }
  CEnvObjectManager environment;
  CAutonomObjectManager objects;
  CObjectSensorManager sensors;
  CObjectTimeManager time;
  CObjectBehaviourManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  world.time.resetTimeManager();
  FILE* in = Stream(data, size);
  if (in == nullptr) return 0;
  world.manager.setEndOfBehaviour(false);
  CBehaviour first(&world.manager, &world.time);
  const ErrorData r = first.readVHB(in);
  std::fclose(in);
  Require(r == ED_TRUE || r == ED_FALSE);
  if (r != ED_TRUE) return 0;
  fuzz_floor::Reached();
  const std::string text = Written(first) + "]Behaviour\n";
  FILE* again = Stream(text.data(), text.size());
  if (again == nullptr) return 0;
  world.manager.setEndOfBehaviour(false);
  CBehaviour second(&world.manager, &world.time);
  Require(second.readVHB(again) == ED_TRUE);
  std::fclose(again);
  Require(Written(second) + "]Behaviour\n" == text);
  return 0;
}
