#include "geom/silhouette_progress.h"

#include "geom/silhouette.h"

namespace {

constexpr int kMilestones = 7;
constexpr double kMilestone[kMilestones] = {0, 3, 6, 40, 70, 95, 97};

KGSU_SilhouetteProgressCallback g_callback = nullptr;
int g_next = 0;
double g_value = 0.0;

// Tells the callback the percentage; true when it asked for an abort.
bool Tell(int percent) {
  int abort = 0;
  g_callback(percent, &abort);
  return abort != 0;
}

silhouette_progress::Answer End() {
  return Tell(100) ? silhouette_progress::kAbort : silhouette_progress::kFinished;
}

}  // namespace

namespace silhouette_progress {

void reset() {
  g_next = 0;
  g_value = 0.0;
}

Answer milestone() {
  if (g_callback == nullptr) return kGoOn;
  if (g_next >= kMilestones) return End();
  g_value = kMilestone[g_next++];
  return Tell(static_cast<int>(g_value)) ? kAbort : kGoOn;
}

Answer step(int a, int b) {
  if (g_callback == nullptr) return kGoOn;
  if (a == 0 || g_next == 0) return milestone();
  if (g_next >= kMilestones) return End();
  const double steps = static_cast<double>(a) * static_cast<double>(b);
  if (steps > 0) g_value += (kMilestone[g_next] - kMilestone[g_next - 1]) / steps;
  const double bound = g_next + 1 < kMilestones ? kMilestone[g_next + 1] : 100.0;
  if (g_value > bound) return End();
  return Tell(static_cast<int>(g_value)) ? kAbort : kGoOn;
}

}  // namespace silhouette_progress

extern "C" {

int KGSU_RegisterCalcSilhouettesProgressCallback(KGSU_SilhouetteProgressCallback callback) {
  g_callback = callback;
  // The callback's address as an int, as the interface has it; only its
  // being non-zero is meaningful.
  return callback != nullptr ? 1 : 0;
}

void KGSU_DeregisterCalcSilhouettesProgressCallback(void) { g_callback = nullptr; }

}  // extern "C"
