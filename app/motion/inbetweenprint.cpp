// The in-between animation's report printing and movie frames, over the
// print module's functions.
#include "app/motion/inbetweenprint.h"

#include <climits>

#include "app/analysis/kvprint.h"
#include "app/analysis/wspimage.h"
#include "app/motion/inbetween.h"

namespace {

// The report printing shows its own messages: nothing to hand back.
int PrintReport() {
  KV_PrintReport();
  return 0;
}

// The animation counts frames in a long, the frame writer in an int.
int PrintMovieFrame(long frame, int allWorkspaces, int optimise, double magnification) {
  const int f = frame > INT_MAX ? INT_MAX : frame < 0 ? 0 : static_cast<int>(frame);
  return KV_PrintMovieFrame(f, allWorkspaces, optimise, magnification);
}

}  // namespace

extern "C" {

void KV_InBetweenUsePrintModule() { KV_InBetweenSetPrintFunctions(PrintReport, PrintMovieFrame); }

}  // extern "C"
