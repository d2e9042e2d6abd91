// The colour and material window's controller; see ColorMaterialGui.h.
#include "app/toolkit/ColorMaterialGui.h"

#include <cmath>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "app/toolkit/BaseGui.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/autonom/proc_base.h"

namespace {

// The first argument of KV_Message; it has to stay the same name as the root of the paths below.
constexpr const char* kWindow = "W_KV_ColorMaterial";

// The window's objects by index.
const char* const kPaths[] = {
    "W_KV_ColorMaterial",
    "W_KV_ColorMaterial.BI_Actual",
    "W_KV_ColorMaterial.GB_CustomColMat.BI_ColMat",
    "W_KV_ColorMaterial.GB_Texture.ET_TextureFile",
    "W_KV_ColorMaterial.GB_ColorMode.ET_Component1",
    "W_KV_ColorMaterial.GB_ColorMode.ET_Component2",
    "W_KV_ColorMaterial.GB_ColorMode.ET_Component3",
    "W_KV_ColorMaterial.GB_Surface.ET_Component1",
    "W_KV_ColorMaterial.GB_Surface.ET_Component2",
    "W_KV_ColorMaterial.GB_Surface.ET_Component3",
    "W_KV_ColorMaterial.GB_Surface.ET_Component4",
    "W_KV_ColorMaterial.GB_ColorMode.MT_ColorMode",
    "W_KV_ColorMaterial.GB_ColorMode.SB_Component1",
    "W_KV_ColorMaterial.GB_ColorMode.SB_Component2",
    "W_KV_ColorMaterial.GB_ColorMode.SB_Component3",
    "W_KV_ColorMaterial.GB_Surface.SB_Component1",
    "W_KV_ColorMaterial.GB_Surface.SB_Component2",
    "W_KV_ColorMaterial.GB_Surface.SB_Component3",
    "W_KV_ColorMaterial.GB_Surface.SB_Component4",
};
// Counted from the table, so object()'s bounds check follows when a path is added. The indices in
// the enum below and in reset()'s two arrays are positions in kPaths and must be moved by hand.
constexpr int kObjects = sizeof kPaths / sizeof kPaths[0];
enum {
  kWin = 0,
  kActual = 1,
  // Not one object but the common beginning of the custom colour buttons' paths: the key is
  // appended, so key 7 gives "...BI_ColMat7".
  kCustom = 2,
  kTexture = 3,
  kColorMode = 11,
};

// Every dialog access goes through the wrapper (stateless).
const BaseGui kGui;

// The line comes from the caller, since __LINE__ in here would always name this function. Being
// noreturn lets componentOf end with it instead of a return value.
[[noreturn]] void Throw(tProcessError code, int line) {
  throw ProcessError(code, "ColorMaterialGui.cpp", line);
}

// The custom colours, keys 1 to 20, filled from the first twenty colours of
// the older colour scheme the first time they are needed.
ColorMaterialList& CustomColors() {
  static ColorMaterialList list(ColorMaterialList::IndexList);
  if (list.empty()) {
    const ColorMaterialList& old = CM_GetOldGuiColors();
    // The older scheme counts from 0, this list from 1: old colour 0 becomes key 1, old colour 19
    // key 20. A colour missing there becomes opaque white, so all twenty keys exist; selecting and
    // replacing silently ignore a key that does not.
    for (int i = 0; i < ColorMaterialGui::kCustomColors; ++i) {
      const ColorMaterial* c = old.find(i);
      list.add(i + 1, c ? *c : ColorMaterial(RGBADef(1, 1, 1, 1)));
    }
  }
  return list;
}

// GuiError 1 when the path names no object.
DM_ID Find(const std::string& path) { return static_cast<DM_ID>(kGui.getId(path)); }

// A null object counts as invisible, which checkWindow and checkCaller rely on to close the window
// when there is no caller.
bool Visible(DM_ID id) { return id != 0 && kGui.getVisibility(id); }

// 0..1 into 0..255, truncated.
int To255(float v) {
  // Written as a negated comparison so that a NaN also gives 0 and never reaches the cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<int>(v * 255.0f);
}

// Corrects by one turn only. That is enough for hues of 0 to 360 shifted by 120 either way, which
// lie between -120 and 480.
double Wrap(double h) {
  if (h > 360.0) h -= 360.0;
  if (h < 0.0) h += 360.0;
  return h;
}

// One channel of the colour at its shifted hue: p is the channel's lowest value, q its highest. It
// rises from p to q over 0 to 60, stays at q until 180, falls back until 240 and then stays at p.
double HueValue(double p, double q, double h) {
  h = Wrap(h);
  if (h < 60.0) return p + (q - p) * h / 60.0;
  if (h < 180.0) return q;
  if (h < 240.0) return p + (q - p) * (240.0 - h) / 60.0;
  return p;
}

}  // namespace

// reset() must run here because showValue and the editing methods look up ranges and object
// indices with at(), which throws on an empty map.
ColorMaterialGui::ColorMaterialGui() : material_(RGBADef(1, 1, 1, 1)) { reset(); }

ColorMaterialGui& ColorMaterialGui::getInstance() {
  static ColorMaterialGui instance;
  return instance;
}

// ---------------------------------------------------------------- colour models

void ColorMaterialGui::rgbToHls(double r, double g, double b, double& h, double& l, double& s) {
  const double mx = std::fmax(r, std::fmax(g, b));
  const double mn = std::fmin(r, std::fmin(g, b));
  l = (mx + mn) / 2.0;
  // A grey has no hue, and the divisions below would be by zero; hue and saturation are set to 0.
  if (mx == mn) {
    s = 0.0;
    h = 0.0;
    return;
  }
  const double d = mx - mn;
  // Both divisors are positive here: black and white, the two cases that would make one zero, have
  // left above.
  s = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
  // The largest channel picks the 120 degree sector, the difference of the other two the place in
  // it. For (1, 0.5, 0): d = 1, h = 0.5, times 60 gives 30, with l = 0.5 and s = 1. For (1, 0,
  // 0.5) the result is -30, which becomes 330.
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2.0 + (b - r) / d;
  else
    h = 4.0 + (r - g) / d;
  h *= 60.0;
  if (h < 0.0) h += 360.0;
}

void ColorMaterialGui::hlsToRgb(double h, double l, double s, double& r, double& g, double& b) {
  if (s <= 0.0) {
    r = g = b = l;
    return;
  }
  // q is the highest and p the lowest channel. For h = 30, l = 0.5, s = 1: q = 1, p = 0; red is
  // read at 150 and gives 1, green at 30 gives 0.5, blue at -90, wrapped to 270, gives 0.
  const double q = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double p = 2.0 * l - q;
  r = HueValue(p, q, h + 120.0);
  g = HueValue(p, q, h);
  b = HueValue(p, q, h - 120.0);
}

// ---------------------------------------------------------------- state

void ColorMaterialGui::reset() {
  values_.clear();
  ranges_.clear();
  sliders_.clear();
  editTexts_.clear();
  for (int c = RED; c <= AMBIENT; ++c) {
    values_[c] = 0.0f;
    // Hue is kept in degrees, every other component as a fraction; these ranges both scale the
    // sliders and limit typed values.
    ranges_[c] = {0.0f, c == HUE ? 360.0f : 1.0f};
  }
  // Red and hue share the first field and slider of the colour group, and
  // so on; the surface values have their own.
  const int edit[] = {4, 5, 6, 4, 5, 6, 7, 8, 9, 10};
  // Both arrays are indexed by the component itself, so the components must be numbered from 0 in
  // the order red, green, blue, hue, lightness, saturation, then the four surface values.
  const int slider[] = {12, 13, 14, 12, 13, 14, 15, 16, 17, 18};
  for (int c = RED; c <= AMBIENT; ++c) {
    editTexts_[c] = edit[c];
    sliders_[c] = slider[c];
  }
}

// Resolves the path anew on every call, so no identifier is kept that could go stale. A bad index
// throws ProcessError, a path without an object GuiError 1.
DM_ID ColorMaterialGui::object(int index) const {
  if (index < 0 || index >= kObjects) Throw(PROC_KERNEL_CALL_FAILED, __LINE__);
  return Find(kPaths[index]);
}

float ColorMaterialGui::getValue(int component) const {
  auto it = values_.find(component);
  return it == values_.end() ? 0.0f : it->second;
}

// The caller's identifier lives in the window's user data, where init puts it; 0 means there is
// none.
DM_ID ColorMaterialGui::getCaller() const {
  return static_cast<DM_ID>(kGui.getObjectData(object(kWin)));
}

// 1 for hue, lightness and saturation, 0 for red, green and blue. The entry's user data decides,
// not its position; without an active item the mode is 0.
int ColorMaterialGui::getColorMode() const {
  const DM_ID menu = object(kColorMode);
  const int item = kGui.getMtActiveItem(menu);
  if (item < 1) return 0;
  return kGui.getMtEntryData(menu, item) == 1 ? 1 : 0;
}

// The component a slider or a field of the window stands for in the current
// colour mode; ProcessError 5 for any other object.
int ColorMaterialGui::componentOf(DM_ID id, bool slider) const {
  const std::map<int, int>& indices = slider ? sliders_ : editTexts_;
  const int first = getColorMode() == 1 ? HUE : RED;
  for (int c = RED; c <= AMBIENT; ++c) {
    // Leaves out the three colour components of the other mode, because both modes share the same
    // objects. With the first colour slider (index 12) in mode 1, red is skipped and hue is found;
    // surface components are always compared.
    if (c < TRANSPARENCY && (c < first || c >= first + 3)) continue;
    auto it = indices.find(c);
    if (it != indices.end() && id != 0 && object(it->second) == id) return c;
  }
  Throw(PROC_STEP_FAILED, __LINE__);
}

// ---------------------------------------------------------------- showing

void ColorMaterialGui::showValue(int component) const {
  const float value = getValue(component);
  const std::pair<float, float> range = ranges_.at(component);
  char text[20];
  StrFromDoubleDP(text, sizeof text, value, 4);
  kGui.setEtContent(object(editTexts_.at(component)), text);

  const DM_ID slider = object(sliders_.at(component));
  const int lo = kGui.getSbMinValue(slider);
  const int hi = kGui.getSbMaxValue(slider);
  // The position is the value's share of its range times the slider's span. On a slider from 0 to
  // 100, a hue of 180 gives 100 * 180 / 360 = 50 and a red of 0.5 gives 50. The width test avoids
  // a division by zero.
  const double width = static_cast<double>(range.second) - range.first;
  double position = (static_cast<double>(hi) - lo) * value;
  if (width != 1.0 && width != 0.0) position /= width;
  kGui.setSbCurValue(slider, static_cast<int>(position));
}

// Shows just the three components of the current mode; the other three stay up to date in values_
// through convert, ready for a change of mode.
void ColorMaterialGui::updateColorValues() const {
  const int first = getColorMode() == 1 ? HUE : RED;
  for (int c = first; c < first + 3; ++c) showValue(c);
}

// The colour components are the material's base colour, which the diffuse
// colour is scaled from (and which the components write back), so that
// opening and applying leaves a material as it was.
void ColorMaterialGui::setColorValues() {
  tKorvelMaterial km{};
  material_.getValues(km);
  values_[RED] = km.r;
  values_[GREEN] = km.g;
  values_[BLUE] = km.b;
  // Must come before the display, which in mode 1 reads hue, lightness and saturation.
  convert(RED);
  updateColorValues();
}

void ColorMaterialGui::setSurfaceValues() {
  tKorvelMaterial km{};
  material_.getValues(km);
  // The window shows transparency, the material stores alpha: an alpha of 0.75 appears as 0.25.
  // apply turns it back.
  values_[TRANSPARENCY] = 1.0f - km.al;
  values_[DIFFUSE] = km.di;
  values_[SPECULAR] = km.sp;
  values_[AMBIENT] = km.am;
  for (int c = TRANSPARENCY; c <= AMBIENT; ++c) showValue(c);
}

void ColorMaterialGui::showTextureFilename() const {
  kGui.setEtContent(object(kTexture), material_.getTextureParam().filename);
}

void ColorMaterialGui::showMaterialColor(DM_ID colour, const ColorMaterial& m) const {
  if (!colour) Throw(PROC_KERNEL_CALL_FAILED, __LINE__);
  // This method and showBackgroundColor call each other: an object that is no colour is passed on
  // there, and comes back as its own colour object. "BgcObject" must therefore be of the colour
  // class, or the calls would not end.
  if (BdmGetClass(colour) != DMC_color) {
    showBackgroundColor(colour, m);
    return;
  }
  float r = 0, g = 0, b = 0;
  m.getRGBAValues().getValues(r, g, b);
  BdmSetInteger(colour, DMA_red, 0, To255(r));
  BdmSetInteger(colour, DMA_green, 0, To255(g));
  BdmSetInteger(colour, DMA_blue, 0, To255(b));
}

// Read as a colour value: the wrapper's object read of `.bgc` gives 0 on
// this dialog manager, whose `.bgc` is typed as a colour.
DM_ID ColorMaterialGui::getBackgrColor(DM_ID id) const {
  DM_Value v{};
  v.type = DT_color;
  // Gives 0 for a null object and for a failed read; showBackgroundColor then creates a colour.
  return id && DM_GetValue(id, DMA_bgc, 0, &v, 0) ? v.value.object : 0;
}

// An object shows a colour through a colour object of its own, a child of
// it made from "BgcObject" on first use, so that painting it never changes
// a colour other objects share.
void ColorMaterialGui::showBackgroundColor(DM_ID id, const ColorMaterial& m) const {
  if (!id) Throw(PROC_KERNEL_CALL_FAILED, __LINE__);
  DM_ID own = getBackgrColor(id);
  // A background colour with another parent may be shared, so it is left alone and a new one is
  // made. From the second call on, the parent matches and the same colour object is reused.
  if (!own || BdmGetObject(own, DMA_parent, 0) != id) {
    const DM_ID model = Find("BgcObject");
    own = DM_CreateObject(model, id, 0);
    if (!own) Throw(PROC_KERNEL_CALL_FAILED, __LINE__);
  }
  showMaterialColor(own, m);
  kGui.setBackgrColor(id, own);
}

// The editing methods repaint only the window's own sample; the caller's object changes when this
// is called, and nothing happens without a caller.
void ColorMaterialGui::updateCallerColor() const {
  const DM_ID caller = getCaller();
  if (caller) showBackgroundColor(caller, material_);
}

void ColorMaterialGui::paintCustomColors() {
  ColorMaterialList& list = CustomColors();
  const std::string prefix = kPaths[kCustom];
  for (int k = 1; k <= kCustomColors; ++k) {
    const DM_ID button = Find(prefix + std::to_string(k));
    // The key stored here is how selectCustomColor and replaceCustomColor know which colour a
    // button stands for, so this must have run before they are used.
    kGui.setObjectData(button, k);
    if (const ColorMaterial* c = list.find(k)) showBackgroundColor(button, *c);
  }
}

// ---------------------------------------------------------------- opening

void ColorMaterialGui::showEdited() {
  // Expects material_ to be set already; everything shown is derived from it, and values_ is
  // overwritten.
  showBackgroundColor(object(kActual), material_);
  setColorValues();
  setSurfaceValues();
  showTextureFilename();
}

// Prepares the window but does not make it visible. reset() comes first because showing the values
// needs its maps, and material_ must be set before showEdited reads it.
void ColorMaterialGui::init(const ColorMaterial& m, DM_ID caller) {
  reset();
  paintCustomColors();
  material_ = m;
  kGui.setObjectData(object(kWin), static_cast<int>(caller));
  showEdited();
}

void ColorMaterialGui::setVisible(bool on) const { kGui.setVisibility(object(kWin), on); }

bool ColorMaterialGui::isVisible() const { return Visible(object(kWin)); }

// The test for 0 matters: without a caller getCaller also gives 0, and a null id would match.
bool ColorMaterialGui::isVisibleFor(DM_ID id) const {
  return id != 0 && isVisible() && getCaller() == id;
}

// Hides the window once the caller's window is no longer visible, or when there is no caller. It
// does not look at the caller object itself; checkCaller does.
void ColorMaterialGui::checkWindow() const {
  if (!isVisible()) return;
  const DM_ID caller = getCaller();
  if (!Visible(caller ? static_cast<DM_ID>(kGui.getWindow(caller)) : 0)) setVisible(false);
}

void ColorMaterialGui::checkCaller() const {
  if (!isVisible()) return;
  const DM_ID caller = getCaller();
  // The first test also covers a missing caller, so getRealVisibility is never asked about object
  // 0.
  if (!Visible(caller ? static_cast<DM_ID>(kGui.getWindow(caller)) : 0) ||
      !kGui.getRealVisibility(caller))
    setVisible(false);
}

// ---------------------------------------------------------------- editing

// Keeps the other colour model in step with a changed colour component.
void ColorMaterialGui::convert(int component) {
  // Relies on the order of the components. Only the other model is written, so the value just
  // entered is not altered by a conversion there and back; a surface component changes nothing.
  if (component <= BLUE) {
    double h, l, s;
    rgbToHls(values_[RED], values_[GREEN], values_[BLUE], h, l, s);
    values_[HUE] = static_cast<float>(h);
    values_[LIGHTNESS] = static_cast<float>(l);
    values_[SATURATION] = static_cast<float>(s);
  } else if (component <= SATURATION) {
    double r, g, b;
    hlsToRgb(values_[HUE], values_[LIGHTNESS], values_[SATURATION], r, g, b);
    values_[RED] = static_cast<float>(r);
    values_[GREEN] = static_cast<float>(g);
    values_[BLUE] = static_cast<float>(b);
  }
}

// The component's value into the edited material, which is rebuilt from its
// four colours, its seven values, its texture and its flags.
void ColorMaterialGui::apply(int c) {
  RGBADef ambient, diffuse, specular, emission;
  bool aux = false, invisible = false;
  TextureParam texture;
  material_.getValues(ambient, diffuse, specular, emission, aux, texture, invisible);
  tKorvelMaterial km{};
  material_.getValues(km);
  const float r = values_[RED], g = values_[GREEN], b = values_[BLUE];
  // Base colour times factor, alpha kept: a red of 0.8 with a factor of 0.5 gives 0.4.
  auto scaled = [&](RGBADef& colour, float factor) {
    colour.setValues(r * factor, g * factor, b * factor, colour.getAlpha());
  };
  if (c == TRANSPARENCY) {
    const float alpha = 1.0f - values_[TRANSPARENCY];
    // All four colours carry the same alpha, so that none disagrees with the material's own value.
    for (RGBADef* colour : {&ambient, &diffuse, &specular, &emission}) colour->setAlpha(alpha);
    km.al = alpha;
  } else if (c == SPECULAR) {
    scaled(specular, values_[SPECULAR]);
    km.sp = values_[SPECULAR];
  } else if (c == AMBIENT) {
    scaled(ambient, values_[AMBIENT]);
    km.am = values_[AMBIENT];
  } else {
    // Reached for diffuse and for all six colour components. The ambient and specular colours are
    // not rescaled here; they follow the base colour when their own component is next applied.
    scaled(diffuse, values_[DIFFUSE]);
    // A change of red, green or blue writes that one value and leaves the other two exactly as
    // stored. A change of hue, lightness or saturation can move all three.
    if (c == RED) km.r = r;
    if (c == GREEN) km.g = g;
    if (c == BLUE) km.b = b;
    if (c == DIFFUSE) km.di = values_[DIFFUSE];
    if (c >= HUE && c <= SATURATION) {
      km.r = r;
      km.g = g;
      km.b = b;
    }
  }
  material_ = ColorMaterial(ambient, diffuse, specular, emission, km, aux, texture, invisible);
}

// Has to run before apply, which reads red, green and blue from values_ even when a hue, lightness
// or saturation was changed.
void ColorMaterialGui::takeValue(int component, float value) {
  values_[component] = value;
  convert(component);
}

void ColorMaterialGui::sliderScrolled(DM_ID slider) {
  const int c = componentOf(slider, true);
  const int lo = kGui.getSbMinValue(slider);
  const int hi = kGui.getSbMaxValue(slider);
  // A slider without a span has no position to read: the value stays.
  if (hi <= lo) return;
  int cur = kGui.getSbCurValue(slider);
  // A position outside the slider's range counts as its nearer end.
  if (cur < lo) cur = lo;
  if (cur > hi) cur = hi;
  const std::pair<float, float> range = ranges_.at(c);
  const double width = static_cast<double>(range.second) - range.first;
  // The reverse of showValue: a hue slider from 0 to 100 standing at 25 gives 360 * 25 / 100 = 90.
  const auto value = static_cast<float>(width * cur / (static_cast<double>(hi) - lo));
  takeValue(c, value);
  char text[20];
  StrFromDoubleDP(text, sizeof text, value, 4);
  // Writes the field alone; showValue would also set the slider that the user is moving.
  kGui.setEtContent(object(editTexts_.at(c)), text);
  apply(c);
  showBackgroundColor(object(kActual), material_);
}

void ColorMaterialGui::editTextModified(DM_ID editText) {
  const int c = componentOf(editText, false);
  const std::pair<float, float> range = ranges_.at(c);
  double typed = 0.0;
  int refused = 0;
  try {
    typed = kGui.getDoubleValue(kGui.getEtContent(editText));
    // Both ends are allowed, so a hue of 0 and one of 360 pass.
    if (typed < range.first || typed > range.second) refused = 371;
  } catch (const GuiError&) {
    refused = 43;
  }
  // values_ has not been touched yet, so showValue puts the last accepted value back into the
  // field.
  if (refused) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, refused, nullptr, MSG_PAR_END);
    showValue(c);
    return;
  }
  takeValue(c, static_cast<float>(typed));
  // Rewrites the typed text in the usual format and moves the slider to match.
  showValue(c);
  apply(c);
  showBackgroundColor(object(kActual), material_);
}

// Changes the filename in a copy of the texture parameters and stores the copy back, so the other
// parameters stay. The text arrives without surrounding blanks; an emptied field gives an empty
// filename.
void ColorMaterialGui::textureFileModified() {
  TextureParam texture = material_.getTextureParam();
  texture.setTextureFilename(kGui.getEtContent(object(kTexture)));
  material_.setTextureParam(texture);
}

// ---------------------------------------------------------------- custom colours

void ColorMaterialGui::selectCustomColor(DM_ID button) {
  const int key = kGui.getObjectData(button);
  const ColorMaterial* c = CustomColors().find(key);
  if (!c) return;
  // Copied, so later edits do not reach the stored custom colour until replaceCustomColor is
  // called. The caller stays the same.
  material_ = *c;
  showEdited();
}

void ColorMaterialGui::replaceCustomColor(DM_ID button) {
  const int key = kGui.getObjectData(button);
  ColorMaterialList& list = CustomColors();
  // Only an existing key is replaced, so the list never grows beyond its twenty colours.
  if (!list.find(key)) return;
  list.replace(key, material_);
  showBackgroundColor(button, material_);
}

// Runs the rule of that name in the program's dialog without arguments; its result is ignored.
void ColorMaterialGui::stopReplaceCustomColor() const {
  DM_CallRule(KV_GetDialogID(), "StopReplaceCustomColor", 0, nullptr, nullptr);
}

// i counts from 0, the keys from 1: 0 is key 1, 19 is key 20. Null when there is no such colour.
// Changing the colour through the pointer does not repaint its button; setCustomColorMaterial
// does.
ColorMaterial* ColorMaterialGui::getCustomColorMaterial(int i) {
  return CustomColors().find(i + 1);
}

void ColorMaterialGui::setCustomColorMaterial(int i, const ColorMaterial& m) {
  ColorMaterialList& list = CustomColors();
  if (!list.find(i + 1)) return;
  list.replace(i + 1, m);
  // The list is already changed at this point, so if the button is not found and GuiError 1 is
  // thrown, the new colour stays stored.
  showBackgroundColor(Find(std::string(kPaths[kCustom]) + std::to_string(i + 1)), m);
}
