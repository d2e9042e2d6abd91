// The colour and material window's entry points; see kvcolmat.h.
#include "app/toolkit/kvcolmat.h"

#include "app/toolkit/ColorMaterialGui.h"
#include "base/cm_interface.h"
#include "misc/autonom/proc_base.h"

namespace {

tKV_ColMatCallback g_callback = nullptr;
ColorMaterial** g_slot = nullptr;

ColorMaterialGui& Gui() { return ColorMaterialGui::getInstance(); }

// A process error's code as the entry points answer it.
int CodeOf(const ProcessError& e) {
  switch (e.getErrorCode()) {
    case PROC_NULL_ARGUMENT:
      return 3;
    case PROC_NO_MEMORY:
      return 8;
    case PROC_STEP_FAILED:
      return 23;
    default:
      return 1;
  }
}

// Runs `f`, turning whatever it throws into a code.
template <typename F>
int Guard(F&& f) {
  try {
    f();
    return 0;
  } catch (const ProcessError& e) {
    return CodeOf(e);
  } catch (...) {
    return 1;
  }
}

// A material the base library knows; ProcessError 5 for a null or unknown
// handle (the caller's pointer is never read before it is checked).
const ColorMaterial& Known(const ColorMaterial* m) {
  float r, g, b;
  if (!m || CM_GetRGB(m, &r, &g, &b) != 0)
    throw ProcessError(PROC_STEP_FAILED, "kvcolmat.cpp", __LINE__);
  return *m;
}

void HandBack() {
  ColorMaterialGui& gui = Gui();
  ColorMaterial& edited = gui.getMaterial();
  CM_SetValidObject(&edited);
  if (g_slot && *g_slot) CM_Copy(&edited, *g_slot);
  if (g_callback) g_callback(&edited);
  gui.updateCallerColor();
}

}  // namespace

extern "C" {

int KV_ColMat_Init(const ColorMaterial* material, DM_ID caller, tKV_ColMatCallback callback,
                   ColorMaterial** slot) {
  return Guard([&] {
    const ColorMaterial& m = Known(material);
    ColorMaterialGui& gui = Gui();
    gui.init(m, caller);
    gui.setVisible(true);
    g_callback = callback;
    g_slot = slot;
  });
}

int KV_ColMat_Close(void) {
  g_callback = nullptr;
  g_slot = nullptr;
  return Guard([] { Gui().setVisible(false); });
}

int KV_ColMat_Apply(void) { return Guard(HandBack); }

int KV_ColMat_CallbackFromDlg(const DM_CallBackArgs* event) {
  const int rc = Guard([event] {
    if (!event) throw ProcessError(PROC_NULL_ARGUMENT, "kvcolmat.cpp", __LINE__);
    ColorMaterialGui& gui = Gui();
    const bool select = (event->evmask & DM_EV_select) != 0;
    const bool dbselect = (event->evmask & DM_EV_dbselect) != 0;
    if (gui.getCustomColorMode() == ColorMaterialGui::REPLACE) {
      gui.replaceCustomColor(event->object);
      gui.stopReplaceCustomColor();
    } else if (dbselect) {
      gui.selectCustomColor(event->object);
      HandBack();
    } else if (select) {
      gui.selectCustomColor(event->object);
    }
  });
  return rc == 0 ? 1 : 0;
}

int KV_ColMat_SetCustomColorMode(int mode) {
  if (mode == 1) Gui().setCustomColorMode(ColorMaterialGui::CHOOSE);
  if (mode == 2) Gui().setCustomColorMode(ColorMaterialGui::REPLACE);
  return 0;
}

int KV_ColMat_UpdateColorValues(void) {
  return Guard([] { Gui().updateColorValues(); });
}

int KV_ColMat_SliderScroll(DM_ID slider) {
  return Guard([slider] { Gui().sliderScrolled(slider); });
}

int KV_ColMat_EditTextModified(DM_ID editText) {
  return Guard([editText] { Gui().editTextModified(editText); });
}

int KV_ColMat_TextureFileModified(void) {
  return Guard([] { Gui().textureFileModified(); });
}

int KV_ColMat_CheckWindow(void) {
  return Guard([] { Gui().checkWindow(); });
}

int KV_ColMat_CheckCaller(void) {
  return Guard([] { Gui().checkCaller(); });
}

int KV_ColMat_IsVisible(DM_ID caller) {
  bool shown = false;
  Guard([&] { shown = Gui().isVisibleFor(caller); });
  return shown ? 1 : 0;
}

int KV_ColMat_UpdateRGBColor(DM_ID object, const ColorMaterial* material) {
  return Guard([&] { Gui().showMaterialColor(object, Known(material)); });
}

int KV_ColMat_UpdateRGBBackgrColor(DM_ID object, const ColorMaterial* material) {
  return Guard([&] { Gui().showBackgroundColor(object, Known(material)); });
}

const ColorMaterial* KV_ColMat_GetCustomColorMaterial(int index) {
  ColorMaterial* c = nullptr;
  Guard([&] { c = Gui().getCustomColorMaterial(index); });
  if (c) CM_SetValidObject(c);
  return c;
}

int KV_ColMat_SetCustomColorMaterial(int index, const ColorMaterial* material) {
  float r, g, b;
  if (!material || CM_GetRGB(material, &r, &g, &b) != 0) return 1;
  return Guard([&] { Gui().setCustomColorMaterial(index, *material); });
}

tKV_ColMatCallback KV_ColMat_GetCallback(void) { return g_callback; }
ColorMaterial** KV_ColMat_GetSlot(void) { return g_slot; }

}  // extern "C"
