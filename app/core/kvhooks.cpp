/*
 * Keeps two static tables of function pointers; setters merge into them entry by entry and getters
 * return their addresses, so a pointer fetched early sees later installs.
 */
#include "app/core/kvhooks.h"

namespace {
// Constant-initialised: empty before any library's initialisers run.
KV_PostureComputationOps g_posture{};
KV_ManikinDataOps g_data{};

template <typename F>
void Take(F& to, F from) {
  // A null keeps the earlier entry, so several callers can each install a part, and no setter call
  // empties an entry again.
  if (from) to = from;
}
}  // namespace

extern "C" {

const KV_PostureComputationOps* KV_GetPostureComputation(void) { return &g_posture; }

void KV_SetPostureComputation(const KV_PostureComputationOps* ops) {
  if (!ops) return;
  Take(g_posture.autoMove, ops->autoMove);
  Take(g_posture.evaluateDiagFlag, ops->evaluateDiagFlag);
  Take(g_posture.setNeutralPosture, ops->setNeutralPosture);
}

const KV_ManikinDataOps* KV_GetManikinDataOps(void) { return &g_data; }

void KV_SetManikinDataOps(const KV_ManikinDataOps* ops) {
  if (!ops) return;
  Take(g_data.loadDataSet, ops->loadDataSet);
  Take(g_data.createManikin, ops->createManikin);
  Take(g_data.createTemporaryManikin, ops->createTemporaryManikin);
}

}  // extern "C"
