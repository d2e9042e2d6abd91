// The controller of the colour and material window "W_KV_ColorMaterial".
//
// The window edits one colour material for the dialog object that opened it
// (its caller): the colour as red, green and blue or as hue, lightness and
// saturation, the transparency and the diffuse, specular and ambient
// factors, and the texture file name, with a sample of the colour and twenty
// custom colours that can be picked or overwritten.  The flat entry points
// the dialog and the program's modules use are in kvcolmat.h.
//
// Components: 0 red, 1 green, 2 blue, 3 hue, 4 lightness, 5 saturation,
// 6 transparency, 7 diffuse, 8 specular, 9 ambient factor; every range is
// 0 to 1 except the hue's, 0 to 360.  A slider is a dialog object with the
// integer attributes ".curvalue", ".minvalue" and ".maxvalue".
//
// Failures: an unknown object index or an event on an object that is not
// one of the window's sliders or component fields throws ProcessError
// (codes 1 and 5); a dialog object that cannot be found throws too (code 1).
// Typed values that are no number or lie outside their range are refused
// with messages 43 and 371 and change nothing.
//
// GUI thread only.
//
// The colour and material window's controller: the edited colour as red, green
// and blue or as hue, lightness and saturation (both models kept in step),
// transparency and the diffuse, specular and ambient factors, the texture
// file, the sample and the twenty custom colours (picked or overwritten).
//
// The colour window's components are the material's base colour and its
// factors; the diffuse, specular and ambient colours are the base colour times
// their factor, so opening a material and applying it leaves it unchanged. Its
// sliders are static texts with `.curvalue` between `.minvalue` and
// `.maxvalue` (0 to 100); a slider whose two ends coincide leaves its value
// alone, and a position beyond an end counts as that end.  The window opens
// from the colour buttons of the preferences and from the main window's
// "Colours" menu (the 3D workspace background); while the preferences are a
// child of the options the window becomes their child, closed with them.
#ifndef KORVEL_APP_TOOLKIT_COLORMATERIALGUI_H
#define KORVEL_APP_TOOLKIT_COLORMATERIALGUI_H

#include <map>
#include <string>
#include <utility>

#include "base/ColorMaterial.h"
#include "platform/dialog/dm.h"

class ColorMaterialGui {
 public:
  enum Component {
    RED = 0,
    GREEN = 1,
    BLUE = 2,
    HUE = 3,
    LIGHTNESS = 4,
    SATURATION = 5,
    TRANSPARENCY = 6,
    DIFFUSE = 7,
    SPECULAR = 8,
    AMBIENT = 9,
  };
  // Custom colour mode: a selected custom colour becomes the edited one, or
  // receives it.
  enum CustomColorMode { CHOOSE = 0, REPLACE = 1 };
  static constexpr int kCustomColors = 20;

  // The one controller, made on first use.
  static ColorMaterialGui& getInstance();

  // Opens the controls on a copy of `material` for `caller`: ranges and
  // values reset, the custom colour buttons and the sample painted, the
  // component fields and sliders, the texture file name shown.
  void init(const ColorMaterial& material, DM_ID caller);
  void setVisible(bool on) const;
  bool isVisible() const;
  // Shown and opened by `object`.
  bool isVisibleFor(DM_ID object) const;
  // Hide the window when its caller's window is hidden ...
  void checkWindow() const;
  // ... or, in addition, when the caller itself is no longer shown.
  void checkCaller() const;
  // The three values of the colour mode chosen in the window shown.
  void updateColorValues() const;
  // A slider or a component field changed: its value into the material.
  void sliderScrolled(DM_ID slider);
  void editTextModified(DM_ID editText);
  void textureFileModified();

  // Paints a colour object with the material's colour.
  void showMaterialColor(DM_ID colour, const ColorMaterial& material) const;
  // Paints an object's own background colour with the material's colour.
  void showBackgroundColor(DM_ID object, const ColorMaterial& material) const;
  // The caller's background gets the edited colour.
  void updateCallerColor() const;
  DM_ID getBackgrColor(DM_ID object) const;

  void selectCustomColor(DM_ID button);
  void replaceCustomColor(DM_ID button);
  void stopReplaceCustomColor() const;
  // Custom colour i + 1 (keys 1 to 20), null when there is none.
  ColorMaterial* getCustomColorMaterial(int i);
  void setCustomColorMaterial(int i, const ColorMaterial& material);

  ColorMaterial& getMaterial() { return material_; }
  const ColorMaterial& getMaterial() const { return material_; }
  DM_ID getCaller() const;
  int getCustomColorMode() const { return customColorMode_; }
  void setCustomColorMode(int mode) { customColorMode_ = mode; }
  float getValue(int component) const;
  // 0 red, green and blue; 1 hue, lightness and saturation.
  int getColorMode() const;

  // The conversions between the two colour models (all values 0 to 1, the
  // hue 0 to 360 degrees).
  static void rgbToHls(double r, double g, double b, double& h, double& l, double& s);
  static void hlsToRgb(double h, double l, double s, double& r, double& g, double& b);

  ColorMaterialGui(const ColorMaterialGui&) = delete;
  ColorMaterialGui& operator=(const ColorMaterialGui&) = delete;

 private:
  ColorMaterialGui();

  void reset();
  DM_ID object(int index) const;
  int componentOf(DM_ID object, bool slider) const;
  void showValue(int component) const;
  void setColorValues();
  void setSurfaceValues();
  void showTextureFilename() const;
  void takeValue(int component, float value);
  void convert(int component);
  void apply(int component);
  void paintCustomColors();
  void showEdited();

  ColorMaterial material_;
  int customColorMode_ = CHOOSE;
  std::map<int, float> values_;
  std::map<int, std::pair<float, float>> ranges_;
  std::map<int, int> sliders_;
  std::map<int, int> editTexts_;
};

#endif  // KORVEL_APP_TOOLKIT_COLORMATERIALGUI_H
