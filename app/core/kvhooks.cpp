#include "app/core/kvhooks.h"

namespace {
// Constant-initialised: empty before any library's initialisers run.
tKvServiceHooks g_hooks{};
}  // namespace

tKvServiceHooks& KV_ServiceHooks() { return g_hooks; }
