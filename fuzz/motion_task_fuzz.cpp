// Bytes as a motion simulation task document, read by
// MotionSimulationTask::load from a file of the target's private directory.
// The result must be one of the loader's codes; nothing from outside the
// document may enter the task (no external entity is fetched).  An accepted
// task is saved, read again and must come back with the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dbbmotsim/MotionSimulationTask.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

namespace {

using NSAnimCore::MotionSimulationTask;

// The text of a file no document may bring in.
bool Leaked(const std::string& text) { return text.find("root:") != std::string::npos; }

bool LeakedAny(const MotionSimulationTask& t) {
  if (Leaked(t.action) || Leaked(t.strategy)) return true;
  for (const auto& e : t.subStrategies)
    if (Leaked(e.first) || Leaked(e.second)) return true;
  for (const auto& e : t.environment)
    if (Leaked(e.first) || Leaked(e.second)) return true;
  for (const auto& e : t.restrictions)
    if (Leaked(e.first) || Leaked(e.second.first)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("motion_task");
  const std::string file = dir + "/task.xml";
  fuzz_support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  MotionSimulationTask task;
  const MotionSimulationTask::Errorcode rc = task.load(file);
  if (rc < MotionSimulationTask::OK || rc > MotionSimulationTask::WRONG_VERSION) std::abort();
  if (LeakedAny(task)) std::abort();
  if (rc != MotionSimulationTask::OK) return 0;
  fuzz_floor::Reached();
  const std::string copy = dir + "/copy.xml";
  if (task.save(copy) != MotionSimulationTask::OK) std::abort();
  MotionSimulationTask again;
  if (again.load(copy) != MotionSimulationTask::OK) std::abort();
  if (again.subStrategies.size() != task.subStrategies.size() ||
      again.environment.size() != task.environment.size() ||
      again.restrictions.size() != task.restrictions.size())
    std::abort();
  auto r = again.restrictions.begin();
  for (const auto& e : task.restrictions) {
    if (r->first != e.first || r->second.second != e.second.second) std::abort();
    ++r;
  }
  return 0;
}
