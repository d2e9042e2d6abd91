// The native windows of the dialog: every window or canvas whose toolkit data
// is asked for gets an offscreen window of the OpenGL layer (platform/gl) of
// its size, on which the display opens its workstations.  Installed into the
// dialog manager when the library loads.
#include <algorithm>

#include "platform/dialog/dm.h"
#include "platform/gl/kgl.h"

namespace {

void* CreateWindow(DM_ID, DM_Int width, DM_Int height) {
  int limit = kglMaxWindowSize();
  if (limit < 1) return nullptr;
  return kglCreateWindow(std::clamp<int>(width, 1, limit), std::clamp<int>(height, 1, limit));
}

void DestroyWindow(void* native) { kglDestroyWindow(static_cast<KglWindow*>(native)); }

struct Install {
  Install() { DM_SetWindowFactory(CreateWindow, DestroyWindow); }
} g_install;

}  // namespace
