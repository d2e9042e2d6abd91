// The colour and material window: the two colour models against known
// colours and each other, typed and slider values with their refusals, the
// material the components build, the custom colours, the opening protocol
// of the entry points, and the window opened from the main window's menu.
#include "app/toolkit/ColorMaterialGui.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/core/kvworkspace.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/shell/prefenv.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvcolmat.h"
#include "base/cm_interface.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kWin = "W_KV_ColorMaterial";

// A missing material gives an empty list, which never equals a list of three values. The values
// are rounded, so 0.5 * 255 = 127.5 becomes 128, whereas the window's painted colours truncate it
// to 127; tests that compare both must allow for that.
std::vector<int> Rgb255(const ColorMaterial* c) {
  float r = -1, g = -1, b = -1;
  if (!c) return {};
  c->getRGBAValues().getValues(r, g, b);
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255))};
}

// What a colour object shows, as 0..255 values.
std::vector<int> Painted(DM_ID colour) {
  return {BdmGetInteger(colour, DMA_red, 0), BdmGetInteger(colour, DMA_green, 0),
          BdmGetInteger(colour, DMA_blue, 0)};
}

// The entry points the window's rules call, bound as the program binds them.
template <int (*F)(DM_ID)>
DM_Boolean ObjectCall(DM_UInt argc, const DM_Value* argv, DM_Value*) {
  // A call without argument passes object 0 on. The entry point's result is dropped, so a rule
  // sees success either way, and tests that need the code call the entry point directly.
  F(argc > 0 ? argv[0].value.object : 0);
  return DM_TRUE;
}
// The entry point is a template argument, so each one gets its own plain function, which is what
// the binding table can hold.
template <int (*F)()>
DM_Boolean PlainCall(DM_UInt, const DM_Value*, DM_Value*) {
  F();
  return DM_TRUE;
}
// Written out by hand because the argument is an integer, while ObjectCall passes an object
// identifier.
DM_Boolean ModeCall(DM_UInt argc, const DM_Value* argv, DM_Value*) {
  KV_ColMat_SetCustomColorMode(argc > 0 ? argv[0].value.integer : 0);
  return DM_TRUE;
}
// The strings are the names under which the rules call, so they must match the dialog's spelling.
// The tests that queue events depend on these bindings.
const DM_FuncMap kRuleCalls[] = {
    {"KV_ColMat_SetCustomColorMode", ModeCall, nullptr},
    {"KV_ColMat_Close", PlainCall<KV_ColMat_Close>, nullptr},
    {"KV_ColMat_Apply", PlainCall<KV_ColMat_Apply>, nullptr},
    {"KV_ColMat_UpdateColorValues", PlainCall<KV_ColMat_UpdateColorValues>, nullptr},
    {"KV_ColMat_TextureFileModified", PlainCall<KV_ColMat_TextureFileModified>, nullptr},
    {"KV_ColMat_EditTextModified", ObjectCall<KV_ColMat_EditTextModified>, nullptr},
    {"KV_ColMat_SliderScroll", ObjectCall<KV_ColMat_SliderScroll>, nullptr},
    {"KV_BackgroundCMCallback", ObjectCall<KV_BackgroundCMCallback>, nullptr},
    {"KV_PrefenvChangeColorCallback", ObjectCall<KV_PrefenvChangeColorCallback>, nullptr},
};

// ColorMaterialGui is a single instance that outlives each test, and so do its mode and its custom
// colours. SetUp and TearDown bring mode and window back to a known state; a test that changes
// custom colours has to restore them itself.
class ColorMaterialTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DM_BindFunctions(kRuleCalls, sizeof kRuleCalls / sizeof kRuleCalls[0], 0, 0, 0);
    // The sliders' position and ends are user attributes found by name, where 0 means unknown. The
    // checks stop here, before tests set positions through an invalid attribute.
    curvalue_ = KV_GetUserAttribute(".curvalue");
    minvalue_ = KV_GetUserAttribute(".minvalue");
    maxvalue_ = KV_GetUserAttribute(".maxvalue");
    ASSERT_NE(curvalue_, 0u);
    ASSERT_NE(minvalue_, 0u);
    ASSERT_NE(maxvalue_, 0u);
    caller_ = Id("W_KV_PreferencesManikin.GB_OptionsWire.PB_SkeletonColor");
    ASSERT_NE(caller_, 0u);
    // The caller's window has to be shown, because KV_ColMat_CheckWindow and KV_ColMat_CheckCaller
    // close the editor when the caller is no longer visible.
    BdmSetBoolean(Id("W_KV_PreferencesManikin"), DMA_visible, 0, 1);
    ColorMaterialGui::getInstance().setCustomColorMode(ColorMaterialGui::CHOOSE);
    KV_ColMat_Close();
  }
  void TearDown() override {
    // The window is closed before the colours are destroyed, because closing forgets the slot,
    // which may point into made_.
    KV_ColMat_Close();
    for (ColorMaterial*& c : made_) CM_Destroy(&c);
    ShellTest::TearDown();
  }
  ColorMaterial* Make(float r, float g, float b) {
    // The element is added first and then filled, so a failed creation leaves a null pointer in
    // the list. Adding can move the elements, so the address of a slot has to be taken after the
    // latest Make.
    made_.push_back(nullptr);
    CM_CreateFromRGB(r, g, b, &made_.back());
    return made_.back();
  }
  DM_ID W(const std::string& sub) { return Id((std::string(kWin) + "." + sub).c_str()); }
  DM_ID ColourField(int k) { return W("GB_ColorMode.ET_Component" + std::to_string(k)); }
  DM_ID ColourSlider(int k) { return W("GB_ColorMode.SB_Component" + std::to_string(k)); }
  DM_ID SurfaceField(int k) { return W("GB_Surface.ET_Component" + std::to_string(k)); }
  DM_ID SurfaceSlider(int k) { return W("GB_Surface.SB_Component" + std::to_string(k)); }
  DM_ID Button(int k) { return W("GB_CustomColMat.BI_ColMat" + std::to_string(k)); }
  std::string Text(DM_ID et) { return BdmGetString(et, DMA_content, 0); }
  // Types a value into a field; the number of the message shown, 0 for none.
  int Type(DM_ID field, const std::string& text) {
    BdmSetString(field, DMA_content, 0, text.c_str());
    // The number of message boxes is compared before and after the call. The answer is arranged
    // beforehand because the box opens and waits within KV_ColMat_EditTextModified. The call
    // returns 0 for refused texts too, so the message is the one sign of a refusal.
    const int before = modals_;
    PressBox(1);
    EXPECT_EQ(KV_ColMat_EditTextModified(field), 0);
    answer_ = nullptr;
    if (modals_ == before) return 0;
    // The message is recognised by its first line, compared with the two texts that the fields can
    // raise. A box with another text gives -1, which matches no expected number.
    for (int number : {43, 371})
      if (!shown_.lines.empty() &&
          shown_.lines[0] == KV_GetStringFromISA(("TX_KV_ERR_" + std::to_string(number)).c_str()))
        return number;
    return -1;
  }
  // Item 2 is HLS and item 1 is RGB. Setting the attribute does not refill the fields, so the
  // update that follows is part of the switch.
  void HlsMode(bool on) {
    BdmSetInteger(W("GB_ColorMode.MT_ColorMode"), DMA_activeitem, 0, on ? 2 : 1);
    ASSERT_EQ(KV_ColMat_UpdateColorValues(), 0);
  }
  // Gives the stored number. The fields show it with four decimals, so comparing texts alone would
  // hide small differences.
  float Value(int c) { return ColorMaterialGui::getInstance().getValue(c); }
  const ColorMaterial& Edited() { return ColorMaterialGui::getInstance().getMaterial(); }

  DM_Attribute curvalue_ = 0, minvalue_ = 0, maxvalue_ = 0;
  DM_ID caller_ = 0;
  std::vector<ColorMaterial*> made_;
};

// ---------------------------------------------------------------- colour models

TEST(ColorModels, KnownColours) {
  struct Case {
    double r, g, b, h, l, s;
  };
  // Each row is checked in both directions. For the last one the largest part is 0.4 and the
  // smallest 0.2: lightness (0.4 + 0.2) / 2 = 0.3, saturation 0.2 / 0.6 = 1/3, and with green the
  // largest, hue 120 + 60 * (0.3 - 0.2) / 0.2 = 150.
  const Case cases[] = {
      {1, 0, 0, 0, 0.5, 1},
      {0, 1, 0, 120, 0.5, 1},
      {0, 0, 1, 240, 0.5, 1},
      {1, 1, 0, 60, 0.5, 1},
      {0, 1, 1, 180, 0.5, 1},
      {1, 0, 1, 300, 0.5, 1},
      {0.5, 0.25, 0.25, 0, 0.375, 1.0 / 3},
      {1, 0.5, 0, 30, 0.5, 1},
      {0.75, 0.75, 1, 240, 0.875, 1},
      {0.2, 0.4, 0.3, 150, 0.3, 1.0 / 3},
  };
  for (const Case& c : cases) {
    double h, l, s;
    ColorMaterialGui::rgbToHls(c.r, c.g, c.b, h, l, s);
    EXPECT_NEAR(h, c.h, 1e-9) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(l, c.l, 1e-9);
    EXPECT_NEAR(s, c.s, 1e-9);
    double r, g, b;
    ColorMaterialGui::hlsToRgb(c.h, c.l, c.s, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-9);
    EXPECT_NEAR(g, c.g, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
  }
  // A hue of 360 is red, as 0 is.
  double r, g, b;
  ColorMaterialGui::hlsToRgb(360, 0.5, 1, r, g, b);
  EXPECT_NEAR(r, 1, 1e-12);
  EXPECT_NEAR(g, 0, 1e-12);
  EXPECT_NEAR(b, 0, 1e-12);
}

TEST(ColorModels, RoundTripOfSeededColours) {
  // The fixed seed starts the same generator sequence in each run, and k in the messages names the
  // failing colour.
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 1000; ++k) {
    const double r = unit(random), g = unit(random), b = unit(random);
    double h, l, s, r2, g2, b2;
    ColorMaterialGui::rgbToHls(r, g, b, h, l, s);
    ASSERT_GE(h, 0.0);
    // The hue is half open: the conversion gives 0 for red and never 360, although hlsToRgb
    // accepts 360 as well.
    ASSERT_LT(h, 360.0);
    ASSERT_GE(s, 0.0);
    ASSERT_LE(s, 1.0);
    ColorMaterialGui::hlsToRgb(h, l, s, r2, g2, b2);
    ASSERT_NEAR(r2, r, 1e-6) << k;
    ASSERT_NEAR(g2, g, 1e-6) << k;
    ASSERT_NEAR(b2, b, 1e-6) << k;
  }
}

TEST(ColorModels, GreyHasNoHueOrSaturation) {
  for (double v : {0.0, 0.3, 0.5, 0.9, 1.0}) {
    // The outputs start at -1, so a conversion that left hue or saturation unset for a grey would
    // fail. Black and white are the hard cases, where the usual saturation formula divides by
    // zero.
    double h = -1, l = -1, s = -1, r, g, b;
    ColorMaterialGui::rgbToHls(v, v, v, h, l, s);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(l, v);
    ColorMaterialGui::hlsToRgb(h, l, s, r, g, b);
    EXPECT_DOUBLE_EQ(r, v);
    EXPECT_DOUBLE_EQ(g, v);
    EXPECT_DOUBLE_EQ(b, v);
  }
}

// ---------------------------------------------------------------- the window

TEST_F(ColorMaterialTest, OpeningShowsTheMaterial) {
  // After the colour come ambient 0.1, diffuse 0.8, specular 0.3 and alpha 0.75. The surface
  // fields have another order: transparency, diffuse, specular, ambient.
  tKorvelMaterial km{0.2f, 0.4f, 0.6f, 0.1f, 0.8f, 0.3f, 0.75f};
  ColorMaterial* m = nullptr;
  ASSERT_EQ(CM_CreateFromKorvelMaterial(&km, &m), 0);
  made_.push_back(m);
  CM_SetTextureFilename(m, "wood.png");
  // Neither callback nor slot is given, so the apply at the end of this test has nobody to hand
  // the colour to.
  ASSERT_EQ(KV_ColMat_Init(m, caller_, nullptr, nullptr), 0);
  EXPECT_TRUE(BdmGetBoolean(Id(kWin), DMA_visible, 0));
  EXPECT_EQ(KV_ColMat_IsVisible(caller_), 1);
  EXPECT_EQ(KV_ColMat_IsVisible(Id("W_KV_PreferencesManikin.GB_OptionsWire.PB_RefPointsColor")), 0);
  EXPECT_EQ(Text(ColourField(1)), "0.2000");
  EXPECT_EQ(Text(ColourField(2)), "0.4000");
  EXPECT_EQ(Text(ColourField(3)), "0.6000");
  EXPECT_EQ(BdmGetInteger(ColourSlider(2), curvalue_, 0), 40);
  EXPECT_EQ(Text(SurfaceField(1)), "0.2500");  // transparency 1 - alpha
  EXPECT_EQ(Text(SurfaceField(2)), "0.8000");
  EXPECT_EQ(Text(SurfaceField(3)), "0.3000");
  EXPECT_EQ(Text(SurfaceField(4)), "0.1000");
  EXPECT_EQ(BdmGetInteger(SurfaceSlider(2), curvalue_, 0), 80);
  EXPECT_EQ(Text(W("GB_Texture.ET_TextureFile")), "wood.png");
  // The sample shows the diffuse colour (base times 0.8), truncated to
  // 0..255: 0.16 * 255 = 40.8.
  DM_ID sample = ColorMaterialGui::getInstance().getBackgrColor(W("BI_Actual"));
  // Green and blue are cut off in the same way: 0.32 * 255 = 81.6 gives 81 and 0.48 * 255 = 122.4
  // gives 122.
  EXPECT_EQ(Painted(sample), (std::vector<int>{40, 81, 122}));
  // HLS mode shows hue, lightness and saturation (210, 0.4, 0.5).
  HlsMode(true);
  // The largest part is 0.6 and the smallest 0.2, so lightness is 0.4 and saturation 0.4 / 0.8 =
  // 0.5. Blue is the largest, which gives the hue 240 + 60 * (0.2 - 0.4) / 0.4 = 210.
  EXPECT_EQ(Text(ColourField(1)), "210.0000");
  EXPECT_EQ(BdmGetInteger(ColourSlider(1), curvalue_, 0), 58);  // 100 * 210 / 360
  EXPECT_EQ(Text(ColourField(2)), "0.4000");
  EXPECT_EQ(Text(ColourField(3)), "0.5000");
  HlsMode(false);
  // Opening and applying leaves the material as it was; the caller's own
  // material is a copy's source only.
  ASSERT_EQ(KV_ColMat_Apply(), 0);
  // The comparison is exact. Showing the colour in HLS and going back must not write converted and
  // rounded numbers into the material.
  EXPECT_TRUE(Edited() == *m);
}

// Typed values: a table of texts into each kind of field.
TEST_F(ColorMaterialTest, TypedValues) {
  ASSERT_EQ(KV_ColMat_Init(Make(0.5f, 0.5f, 0.5f), caller_, nullptr, nullptr), 0);
  struct Case {
    bool hls;
    int field;  // 1..3 colour fields, 4..7 surface fields
    const char* text;
    int message;  // 0 accepted
    int component;
    float value;  // the component's value afterwards; NaN: as before
  };
  // The rows build on each other: "  0,75 " is accepted in the second one, and the refused texts
  // after it must leave 0.75 in place. Message 43 answers text that is no finite number, 371 a
  // number outside the range, which ends at 360 for the hue and at 1 for the others.
  const Case cases[] = {
      {false, 1, "0.25", 0, ColorMaterialGui::RED, 0.25f},
      {false, 1, "  0,75 ", 0, ColorMaterialGui::RED, 0.75f},
      {false, 1, "1.5", 371, ColorMaterialGui::RED, 0.75f},
      {false, 1, "-0.01", 371, ColorMaterialGui::RED, 0.75f},
      {false, 1, "abc", 43, ColorMaterialGui::RED, 0.75f},
      {false, 1, "", 43, ColorMaterialGui::RED, 0.75f},
      {false, 1, "nan", 43, ColorMaterialGui::RED, 0.75f},
      {false, 1, "inf", 43, ColorMaterialGui::RED, 0.75f},
      {false, 1, "1e999", 43, ColorMaterialGui::RED, 0.75f},
      {false, 1, "0.5x", 43, ColorMaterialGui::RED, 0.75f},
      {true, 1, "120", 0, ColorMaterialGui::HUE, 120.0f},
      {true, 1, "400", 371, ColorMaterialGui::HUE, 120.0f},
      {true, 1, "360", 0, ColorMaterialGui::HUE, 360.0f},
      {true, 3, "1.0001", 371, ColorMaterialGui::SATURATION, NAN},
      {false, 4, "0.5", 0, ColorMaterialGui::TRANSPARENCY, 0.5f},
      {false, 4, "2", 371, ColorMaterialGui::TRANSPARENCY, 0.5f},
      {false, 5, "1", 0, ColorMaterialGui::DIFFUSE, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The mode is switched before the text is noted, because the switch refills the colour fields.
    HlsMode(c.hls);
    // Numbers 4 to 7 lead to surface fields 1 to 4, so 5 is the diffuse field.
    DM_ID field = c.field <= 3 ? ColourField(c.field) : SurfaceField(c.field - 3);
    const std::string before = Text(field);
    const float old = Value(c.component);
    EXPECT_EQ(Type(field, c.text), c.message);
    // NaN in the table means that the value noted before typing has to stay. It could not be
    // compared itself, since NaN equals nothing.
    EXPECT_FLOAT_EQ(Value(c.component), std::isnan(c.value) ? old : c.value);
    // A refused text gives way to the stored value again.
    if (c.message) {
      EXPECT_EQ(Text(field), before);
    }
    // Nothing the fields refuse reaches the material as a non-number.
    tFullMaterial full{};
    Edited().getValues(full);
    for (float v : full.diffuse) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(ColorMaterialTest, HueTypedConvertsToTheMaterial) {
  // Red has lightness 0.5 and saturation 1, so a new hue of 120 alone turns it into pure green.
  // Starting from a grey, with saturation 0, the hue would change nothing.
  ASSERT_EQ(KV_ColMat_Init(Make(1, 0, 0), caller_, nullptr, nullptr), 0);
  HlsMode(true);
  EXPECT_EQ(Type(ColourField(1), "120"), 0);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::RED), 0.0f);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::GREEN), 1.0f);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::BLUE), 0.0f);
  tKorvelMaterial km{};
  // The edited material itself is read as well as the window's values, since an apply hands on the
  // material.
  Edited().getValues(km);
  EXPECT_FLOAT_EQ(km.r, 0.0f);
  EXPECT_FLOAT_EQ(km.g, 1.0f);
  EXPECT_FLOAT_EQ(km.b, 0.0f);
  EXPECT_EQ(Painted(ColorMaterialGui::getInstance().getBackgrColor(W("BI_Actual"))),
            (std::vector<int>{0, 255, 0}));
}

TEST_F(ColorMaterialTest, SlidersTakeTheirPosition) {
  tKorvelMaterial km{0.2f, 0.4f, 0.6f, 0.1f, 0.5f, 0.3f, 1.0f};
  ColorMaterial* m = nullptr;
  ASSERT_EQ(CM_CreateFromKorvelMaterial(&km, &m), 0);
  made_.push_back(m);
  ASSERT_EQ(KV_ColMat_Init(m, caller_, nullptr, nullptr), 0);
  // Red at 80 of 100; hue, lightness and saturation follow unseen.
  BdmSetInteger(ColourSlider(1), curvalue_, 0, 80);
  // Setting the position only moves the slider. The component takes it in this call: 80 of 100
  // gives 0.8.
  ASSERT_EQ(KV_ColMat_SliderScroll(ColourSlider(1)), 0);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::RED), 0.8f);
  EXPECT_EQ(Text(ColourField(1)), "0.8000");
  double h, l, s;
  // The expected values come from the conversion that the ColorModels tests check on their own.
  // The window stays in RGB mode, so this shows that the other model is kept up to date while it
  // is not displayed.
  ColorMaterialGui::rgbToHls(0.8f, 0.4f, 0.6f, h, l, s);
  EXPECT_NEAR(Value(ColorMaterialGui::HUE), h, 1e-4);
  EXPECT_NEAR(Value(ColorMaterialGui::LIGHTNESS), l, 1e-6);
  // The diffuse colour is the colour times the diffuse factor.
  tFullMaterial full{};
  Edited().getValues(full);
  EXPECT_NEAR(full.diffuse[0], 0.8 * 0.5, 1e-6);
  EXPECT_NEAR(full.diffuse[1], 0.4 * 0.5, 1e-6);
  // Specular and ambient factors scale their own colours.
  BdmSetInteger(SurfaceSlider(3), curvalue_, 0, 50);
  ASSERT_EQ(KV_ColMat_SliderScroll(SurfaceSlider(3)), 0);
  BdmSetInteger(SurfaceSlider(4), curvalue_, 0, 25);
  ASSERT_EQ(KV_ColMat_SliderScroll(SurfaceSlider(4)), 0);
  Edited().getValues(full);
  // Specular red is 0.8 * 0.5 = 0.4 and ambient blue 0.6 * 0.25 = 0.15: both factors work on the
  // edited colour, not on the already scaled diffuse one.
  EXPECT_NEAR(full.specular[0], 0.8 * 0.5, 1e-6);
  EXPECT_NEAR(full.ambient[2], 0.6 * 0.25, 1e-6);
  // Read in this form, the material gives back the factors themselves, not the products.
  Edited().getValues(km);
  EXPECT_FLOAT_EQ(km.sp, 0.5f);
  EXPECT_FLOAT_EQ(km.am, 0.25f);
  // In HLS mode the first slider is the hue: 50 of 100 is 180 degrees.
  HlsMode(true);
  BdmSetInteger(ColourSlider(1), curvalue_, 0, 50);
  ASSERT_EQ(KV_ColMat_SliderScroll(ColourSlider(1)), 0);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::HUE), 180.0f);
  EXPECT_EQ(Text(ColourField(1)), "180.0000");
  // A position beyond the slider's end counts as its end.
  BdmSetInteger(ColourSlider(1), curvalue_, 0, 1000);
  ASSERT_EQ(KV_ColMat_SliderScroll(ColourSlider(1)), 0);
  EXPECT_FLOAT_EQ(Value(ColorMaterialGui::HUE), 360.0f);
  // An object that is no slider of the window is refused.
  EXPECT_EQ(KV_ColMat_SliderScroll(ColourField(1)), 23);
  EXPECT_EQ(KV_ColMat_SliderScroll(0), 23);
  // Neither entry point accepts the other's objects: a slider is refused as a field just as a
  // field is refused as a slider.
  EXPECT_EQ(KV_ColMat_EditTextModified(ColourSlider(1)), 23);
}

TEST_F(ColorMaterialTest, TextureFileName) {
  ASSERT_EQ(KV_ColMat_Init(Make(1, 1, 1), caller_, nullptr, nullptr), 0);
  BdmSetString(W("GB_Texture.ET_TextureFile"), DMA_content, 0, "  maps/brick.png ");
  // The name reaches the material in this call, with the blanks around it removed and the
  // directory part kept.
  ASSERT_EQ(KV_ColMat_TextureFileModified(), 0);
  EXPECT_EQ(Edited().getTextureParam().filename, "maps/brick.png");
}

// ---------------------------------------------------------------- custom colours

TEST_F(ColorMaterialTest, CustomColours) {
  // Numbers 0 to 19 are the keys 1 to 20, first the old colours 0 to 19.
  for (int i = 0; i < 20; ++i) {
    const ColorMaterial* c = KV_ColMat_GetCustomColorMaterial(i);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(Rgb255(c), Rgb255(CM_GetOldGuiColor(i))) << i;
  }
  EXPECT_EQ(KV_ColMat_GetCustomColorMaterial(20), nullptr);
  EXPECT_EQ(KV_ColMat_GetCustomColorMaterial(-1), nullptr);
  EXPECT_EQ(ColorMaterialGui::getInstance().getCustomColorMaterial(20), nullptr);

  ASSERT_EQ(KV_ColMat_Init(Make(0.1f, 0.2f, 0.3f), caller_, nullptr, nullptr), 0);
  // Every button shows its colour and carries its number.
  for (int k = 1; k <= 20; ++k) {
    // The button carries k, counted from 1, while the getter counts from 0. Button 3 therefore
    // belongs to number 2.
    EXPECT_EQ(BdmGetInteger(Button(k), DMA_userdata, 0), k);
    std::vector<int> rgb = Rgb255(KV_ColMat_GetCustomColorMaterial(k - 1));
    std::vector<int> shown = Painted(ColorMaterialGui::getInstance().getBackgrColor(Button(k)));
    // One step of difference is allowed because the button's colour is truncated and Rgb255
    // rounds.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(shown[j], rgb[j], 1) << k;
  }
  // Choosing button 3 makes colour 3 the edited one.
  DM_CallBackArgs select{};
  select.evmask = DM_EV_select;
  select.object = Button(3);
  // The callback answers 1 for an event it has handled; a null argument, tried in OpeningProtocol,
  // gives 0.
  EXPECT_EQ(KV_ColMat_CallbackFromDlg(&select), 1);
  EXPECT_EQ(Rgb255(&Edited()), Rgb255(KV_ColMat_GetCustomColorMaterial(2)));

  // Replace mode (the check box's rule): the next button chosen receives the
  // edited colour, and the mode ends.
  EXPECT_EQ(Type(ColourField(1), "0.5"), 0);
  EXPECT_EQ(Type(ColourField(2), "0"), 0);
  EXPECT_EQ(Type(ColourField(3), "1"), 0);
  DM_ID box = W("GB_CustomColMat.CB_ReplaceCustomColor");
  // Setting the attribute from code stands in for the user's click, so the mode is set by a call
  // of its own. The box matters because it has to be switched off again when the mode ends.
  BdmSetBoolean(box, DMA_active, 0, 1);
  ASSERT_EQ(KV_ColMat_SetCustomColorMode(2), 0);
  select.object = Button(20);
  EXPECT_EQ(KV_ColMat_CallbackFromDlg(&select), 1);
  // The same half shows twice: red 0.5 is 127.5, which rounds to 128 in the stored material and is
  // cut to 127 on the button.
  EXPECT_EQ(Rgb255(KV_ColMat_GetCustomColorMaterial(19)), (std::vector<int>{128, 0, 255}));
  EXPECT_EQ(Painted(ColorMaterialGui::getInstance().getBackgrColor(Button(20))),
            (std::vector<int>{127, 0, 255}));
  EXPECT_EQ(ColorMaterialGui::getInstance().getCustomColorMode(), ColorMaterialGui::CHOOSE);
  EXPECT_FALSE(BdmGetBoolean(box, DMA_active, 0));
  // Set from outside (the configuration): repainted; a missing material or
  // a number without custom colour changes nothing.
  ColorMaterial* yellow = Make(1, 1, 0);
  EXPECT_EQ(KV_ColMat_SetCustomColorMaterial(0, yellow), 0);
  EXPECT_EQ(Rgb255(KV_ColMat_GetCustomColorMaterial(0)), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ(Painted(ColorMaterialGui::getInstance().getBackgrColor(Button(1))),
            (std::vector<int>{255, 255, 0}));
  // The two refusals differ: a missing material gives 1, whereas a number without custom colour
  // gives 0 although nothing is stored.
  EXPECT_EQ(KV_ColMat_SetCustomColorMaterial(0, nullptr), 1);
  EXPECT_EQ(KV_ColMat_SetCustomColorMaterial(20, yellow), 0);
  EXPECT_EQ(KV_ColMat_GetCustomColorMaterial(20), nullptr);
  // Put back what the other tests expect.
  for (int i : {0, 19}) KV_ColMat_SetCustomColorMaterial(i, CM_GetOldGuiColor(i));
}

// ---------------------------------------------------------------- opening protocol

int g_calls = 0;
std::vector<int> g_handed;
// A plain function given as callback, so it leaves its results in variables at namespace level,
// which tests reset before use. The colour is turned into numbers at once and the pointer is not
// kept.
void Record(const ColorMaterial* m) {
  ++g_calls;
  g_handed = Rgb255(m);
}

TEST_F(ColorMaterialTest, OpeningProtocol) {
  g_calls = 0;
  // No material, or one the base library does not know: 23, nothing opens.
  EXPECT_EQ(KV_ColMat_Init(nullptr, caller_, Record, nullptr), 23);
  // This material lives on the stack and was not made by one of the CM_ creation functions, so the
  // base library has no record of it.
  ColorMaterial stray{RGBADef(1, 0, 0, 1)};
  EXPECT_EQ(KV_ColMat_Init(&stray, caller_, Record, nullptr), 23);
  EXPECT_FALSE(BdmGetBoolean(Id(kWin), DMA_visible, 0));
  EXPECT_EQ(KV_ColMat_UpdateRGBColor(W("BI_Actual"), nullptr), 23);
  EXPECT_EQ(KV_ColMat_UpdateRGBBackgrColor(W("BI_Actual"), nullptr), 23);

  // Slot and callback: both receive the edited colour, the caller shows it.
  ColorMaterial* mine = Make(0.2f, 0.2f, 0.2f);
  // The slot is the element of made_ that holds mine. The apply changes that material in place,
  // which is why mine can still be read afterwards.
  ASSERT_EQ(KV_ColMat_Init(mine, caller_, Record, &made_.back()), 0);
  EXPECT_EQ(Type(ColourField(1), "1"), 0);
  EXPECT_EQ(Rgb255(mine), (std::vector<int>{51, 51, 51}));  // not before the apply
  ASSERT_EQ(KV_ColMat_Apply(), 0);
  // The typed 1 gives 255, and the untouched 0.2 gives 0.2 * 255 = 51 for the other two.
  EXPECT_EQ(Rgb255(mine), (std::vector<int>{255, 51, 51}));
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_handed, (std::vector<int>{255, 51, 51}));
  EXPECT_EQ(Painted(ColorMaterialGui::getInstance().getBackgrColor(caller_)),
            (std::vector<int>{255, 51, 51}));
  // The window stays open for more.
  EXPECT_EQ(KV_ColMat_IsVisible(caller_), 1);

  // A double select in choose mode applies the chosen custom colour.
  ASSERT_EQ(KV_ColMat_Init(mine, caller_, Record, &made_.back()), 0);
  DM_CallBackArgs dbselect{};
  dbselect.evmask = DM_EV_dbselect;
  dbselect.object = Button(5);
  // No separate apply follows. The double select takes the custom colour and hands it on in one
  // step, so the callback count rises to 2 and the slot holds colour 4, the one of button 5.
  EXPECT_EQ(KV_ColMat_CallbackFromDlg(&dbselect), 1);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(Rgb255(mine), Rgb255(KV_ColMat_GetCustomColorMaterial(4)));
  EXPECT_EQ(KV_ColMat_CallbackFromDlg(nullptr), 0);

  // Closing forgets callback and slot.
  ASSERT_EQ(KV_ColMat_Close(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id(kWin), DMA_visible, 0));
  // With callback and slot forgotten, a later apply can no longer reach a caller that may have
  // gone.
  EXPECT_EQ(KV_ColMat_GetCallback(), nullptr);
  EXPECT_EQ(KV_ColMat_GetSlot(), nullptr);
  EXPECT_EQ(KV_ColMat_IsVisible(caller_), 0);
}

TEST_F(ColorMaterialTest, HiddenCallerHidesTheWindow) {
  DM_ID prefs = Id("W_KV_PreferencesManikin");
  DM_ID group = Id("W_KV_PreferencesManikin.GB_OptionsWire");
  // The caller's window closes: both checks hide the editor.
  for (int check : {0, 1}) {
    ASSERT_EQ(KV_ColMat_Init(Make(1, 0, 0), caller_, nullptr, nullptr), 0);
    BdmSetBoolean(prefs, DMA_visible, 0, 0);
    ASSERT_EQ(check ? KV_ColMat_CheckCaller() : KV_ColMat_CheckWindow(), 0);
    EXPECT_EQ(KV_ColMat_IsVisible(caller_), 0) << check;
    BdmSetBoolean(prefs, DMA_visible, 0, 1);
  }
  // The caller's group is hidden in a shown window: only the caller check
  // hides the editor.
  ASSERT_EQ(KV_ColMat_Init(Make(1, 0, 0), caller_, nullptr, nullptr), 0);
  // Hiding the group leaves the window's own flag set. The window check looks no further and keeps
  // the editor, while the caller check notices that the button can no longer be seen.
  BdmSetBoolean(group, DMA_visible, 0, 0);
  ASSERT_EQ(KV_ColMat_CheckWindow(), 0);
  EXPECT_EQ(KV_ColMat_IsVisible(caller_), 1);
  ASSERT_EQ(KV_ColMat_CheckCaller(), 0);
  EXPECT_EQ(KV_ColMat_IsVisible(caller_), 0);
  BdmSetBoolean(group, DMA_visible, 0, 1);
}

// Arbitrary texts into every component field: a code, no crash, and every
// stored value a number within its range.
TEST_F(ColorMaterialTest, ArbitraryTextIsRefusedSafely) {
  ASSERT_EQ(KV_ColMat_Init(Make(0.5f, 0.5f, 0.5f), caller_, nullptr, nullptr), 0);
  std::mt19937 random(7);
  const std::string alphabet = "0123456789.,eE+-dD nanifNAIF\t%$\"[]{};\\x";
  for (int k = 0; k < 300; ++k) {
    std::string text;
    const int n = static_cast<int>(random() % 24);
    for (int j = 0; j < n; ++j) text += alphabet[random() % alphabet.size()];
    // A number of 300 nines still fits a double but is far beyond float, the type of the stored
    // values, so it has to be refused before it is narrowed.
    if (k % 17 == 0) text = std::string(300, '9');
    // Odd rounds run in HLS mode and even ones in RGB, so the same field takes both ranges.
    HlsMode(k % 2 == 1);
    DM_ID field = k % 3 == 0 ? SurfaceField(1 + k % 4) : ColourField(1 + k % 3);
    BdmSetString(field, DMA_content, 0, text.c_str());
    const int rc = KV_ColMat_EditTextModified(field);
    // A refused text is no error of the entry point: it returns 0 whether the text was taken or
    // not, and a non-zero code is left for objects that are no field.
    EXPECT_EQ(rc, 0) << text;
  }
  // The loop relies on the component constants being consecutive from RED to AMBIENT. Hue is the
  // one component whose upper end is 360.
  for (int c = ColorMaterialGui::RED; c <= ColorMaterialGui::AMBIENT; ++c) {
    EXPECT_TRUE(std::isfinite(Value(c))) << c;
    EXPECT_GE(Value(c), 0.0f) << c;
    EXPECT_LE(Value(c), c == ColorMaterialGui::HUE ? 360.0f : 1.0f) << c;
  }
  tFullMaterial full{};
  Edited().getValues(full);
  for (float v : full.diffuse) EXPECT_TRUE(std::isfinite(v));
}

// ---------------------------------------------------------------- edge cases

// The window's edge cases, one row each, every row on a fresh opening.
TEST_F(ColorMaterialTest, EdgeCases) {
  ColorMaterialGui& gui = ColorMaterialGui::getInstance();
  struct Row {
    const char* name;
    std::function<void()> run;
  };
  // The rows capture by reference and run one after the other in the same window. Opening again
  // resets the colour but not the colour mode or a slider's ends, so a row that changes those puts
  // them back. A fatal assertion inside a row leaves that row alone.
  const Row rows[] = {
      {"hue 400 is refused with 371 and the hue stays; 360 is accepted",
       [&] {
         HlsMode(true);
         EXPECT_EQ(Type(ColourField(1), "90"), 0);
         EXPECT_EQ(Type(ColourField(1), "400"), 371);
         EXPECT_FLOAT_EQ(Value(ColorMaterialGui::HUE), 90.0f);
         EXPECT_EQ(Text(ColourField(1)), "90.0000");
         EXPECT_EQ(Type(ColourField(1), "360"), 0);
         EXPECT_FLOAT_EQ(Value(ColorMaterialGui::HUE), 360.0f);
         HlsMode(false);
       }},
      {"a grey shows hue and saturation 0 and comes back the same grey",
       [&] {
         // This opening replaces the one made by the loop, as the row needs a grey.
         ASSERT_EQ(KV_ColMat_Init(Make(0.4f, 0.4f, 0.4f), caller_, nullptr, nullptr), 0);
         HlsMode(true);
         EXPECT_EQ(Text(ColourField(1)), "0.0000");
         EXPECT_EQ(Text(ColourField(2)), "0.4000");
         EXPECT_EQ(Text(ColourField(3)), "0.0000");
         // Typing the value already shown still sends it through the conversion to RGB. With
         // saturation 0 all three parts become the lightness 0.4.
         EXPECT_EQ(Type(ColourField(2), "0.4"), 0);  // through the conversion back
         HlsMode(false);
         for (int k = 1; k <= 3; ++k) EXPECT_EQ(Text(ColourField(k)), "0.4000");
       }},
      {"the transparency slider at its maximum makes every alpha 0",
       [&] {
         // The end is read from the slider, so the row holds for other ranges too. At the end
         // transparency is 1 and alpha 1 - 1 = 0, in the fourth element of each of the four
         // colours.
         BdmSetInteger(SurfaceSlider(1), curvalue_, 0,
                       BdmGetInteger(SurfaceSlider(1), maxvalue_, 0));
         ASSERT_EQ(KV_ColMat_SliderScroll(SurfaceSlider(1)), 0);
         tFullMaterial full{};
         Edited().getValues(full);
         for (const float* colour : {full.ambient, full.diffuse, full.specular, full.emission})
           EXPECT_EQ(colour[3], 0.0f);
         tKorvelMaterial km{};
         Edited().getValues(km);
         EXPECT_EQ(km.al, 0.0f);
       }},
      {"custom colour 20 is none: the keys run from 1 to 20",
       [&] {
         EXPECT_NE(gui.getCustomColorMaterial(19), nullptr);
         EXPECT_EQ(gui.getCustomColorMaterial(20), nullptr);
       }},
      {"apply with neither slot nor callback only repaints the caller",
       [&] {
         ColorMaterial* mine = Make(0.2f, 0.2f, 0.2f);
         ASSERT_EQ(KV_ColMat_Init(mine, caller_, nullptr, nullptr), 0);
         EXPECT_EQ(Type(ColourField(3), "1"), 0);
         ASSERT_EQ(KV_ColMat_Apply(), 0);
         // Without a slot the caller's material keeps its 0.2, that is 51, although the button
         // already shows the new blue.
         EXPECT_EQ(Rgb255(mine), (std::vector<int>{51, 51, 51}));
         EXPECT_EQ(Painted(gui.getBackgrColor(caller_)), (std::vector<int>{51, 51, 255}));
       }},
      {"custom colour mode 0, or any value but 1 and 2, leaves the mode",
       [&] {
         // The mode is first set to REPLACE, which is not the state SetUp leaves. A call that fell
         // back to CHOOSE for unknown values would show.
         ASSERT_EQ(KV_ColMat_SetCustomColorMode(2), 0);
         for (int mode : {0, 3, -1}) {
           ASSERT_EQ(KV_ColMat_SetCustomColorMode(mode), 0);
           EXPECT_EQ(gui.getCustomColorMode(), ColorMaterialGui::REPLACE);
         }
         ASSERT_EQ(KV_ColMat_SetCustomColorMode(1), 0);
         EXPECT_EQ(gui.getCustomColorMode(), ColorMaterialGui::CHOOSE);
       }},
      {"a second caller takes over: later applies reach only it",
       [&] {
         g_calls = 0;
         ColorMaterial* first = Make(0, 0, 0);
         // The first caller registers both callback and slot, so a leftover of either would show
         // after the second opening: g_calls would rise or the black material would change.
         ASSERT_EQ(KV_ColMat_Init(first, caller_, Record, &made_.back()), 0);
         DM_ID second = Id("W_KV_PreferencesManikin.GB_OptionsWire.PB_RefPointsColor");
         ColorMaterial* other = Make(0, 0, 1);
         ASSERT_EQ(KV_ColMat_Init(other, second, nullptr, &made_.back()), 0);
         EXPECT_EQ(KV_ColMat_IsVisible(caller_), 0);
         EXPECT_EQ(KV_ColMat_IsVisible(second), 1);
         EXPECT_EQ(Type(ColourField(2), "1"), 0);
         ASSERT_EQ(KV_ColMat_Apply(), 0);
         EXPECT_EQ(g_calls, 0);
         EXPECT_EQ(Rgb255(first), (std::vector<int>{0, 0, 0}));
         // The second material starts as blue, and the typed green is added to it: 0, 255, 255.
         EXPECT_EQ(Rgb255(other), (std::vector<int>{0, 255, 255}));
       }},
      {"a slider whose ends coincide leaves its component, no NaN in the material",
       [&] {
         // With equal ends, the share (position - minimum) / (maximum - minimum) would be 0 / 0.
         // The green of 0.6 from the opening has to stay, both with the ends at 0 and with the
         // ends at 100.
         for (int end : {0, 100}) {
           BdmSetInteger(ColourSlider(2), minvalue_, 0, end);
           BdmSetInteger(ColourSlider(2), maxvalue_, 0, end);
           BdmSetInteger(ColourSlider(2), curvalue_, 0, end);
           EXPECT_EQ(KV_ColMat_SliderScroll(ColourSlider(2)), 0);
           EXPECT_FLOAT_EQ(Value(ColorMaterialGui::GREEN), 0.6f);
           float r, g, b;
           Edited().getRGBAValues().getValues(r, g, b);
           EXPECT_FLOAT_EQ(g, 0.6f);
         }
         // The ends belong to the window and are not reset by the next opening, so the usual range
         // of 0 to 100 is put back here.
         BdmSetInteger(ColourSlider(2), minvalue_, 0, 0);
         BdmSetInteger(ColourSlider(2), maxvalue_, 0, 100);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(KV_ColMat_Init(Make(0.3f, 0.6f, 0.9f), caller_, nullptr, nullptr), 0);
    row.run();
  }
}

// ---------------------------------------------------------------- openings

// The environment preferences' colour buttons: the editor on the row's
// colour, as a child of the window while the window is a child of the
// options.
TEST_F(ColorMaterialTest, EnvironmentColourButtonOpensTheEditor) {
  ASSERT_EQ(KV_PrefenvInit(), 0);
  ASSERT_EQ(KV_PrefenvInitMask(), 0);
  DM_ID env = Id("W_KV_PreferencesEnvironment");
  DM_ID colour = Id(kWin);
  DM_ID points = Id("W_KV_PreferencesEnvironment.GB_Defaults.GB_DefaultColors.BI_PointsColor");
  BdmSetBoolean(env, DMA_visible, 0, 1);
  // The preferences window is registered as a child of the options first; the editor is expected
  // below to join as the child of this window.
  ASSERT_EQ(KV_OptionsRegisterChildWindow(env, nullptr), 0);
  // The button's own rule runs the opening.
  ASSERT_TRUE(DM_QueueEvent(points, DM_EV_select, 0));
  // Queueing does nothing yet. The loop delivers the select, and the button's rule calls
  // KV_PrefenvChangeColorCallback through the table bound in SetUp.
  DM_EventLoop(1);
  EXPECT_EQ(KV_ColMat_IsVisible(points), 1);
  EXPECT_EQ(Rgb255(&Edited()), Rgb255(KV_PrefenvRowColour(20301)));
  EXPECT_EQ(KV_OptionsIsChildWndRegistered(colour), 1);
  EXPECT_EQ(KV_OptionsIsWndParentOfChild(env, colour), 1);
  EXPECT_EQ(Type(ColourField(1), "0"), 0);
  EXPECT_EQ(Type(ColourField(2), "0"), 0);
  EXPECT_EQ(Type(ColourField(3), "1"), 0);
  ASSERT_EQ(KV_ColMat_Apply(), 0);
  // The apply reaches the preferences' own row colour, so reading the row again shows the typed
  // blue without any further step.
  EXPECT_EQ(Rgb255(KV_PrefenvRowColour(20301)), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(Painted(ColorMaterialGui::getInstance().getBackgrColor(points)),
            (std::vector<int>{0, 0, 255}));
  // Closing the options' children closes the editor through its rule.
  ASSERT_EQ(KV_OptionsCloseAllChildWindows(), 0);
  // The options know nothing of the colour being edited; closing runs the rule bound to
  // KV_ColMat_Close, and the window has to be hidden afterwards.
  EXPECT_FALSE(BdmGetBoolean(colour, DMA_visible, 0));
  // Any other object opens nothing.
  EXPECT_EQ(KV_PrefenvChangeColorCallback(Id("W_KV_Main")), 1);
  EXPECT_EQ(KV_PrefenvEnd(), 0);
}

// An element colour button of the manikin preferences: the editor on the
// row's colour, whose result the preferences then write.
TEST_F(ColorMaterialTest, ElementColourButtonOpensTheEditor) {
  DM_ID skeleton = caller_;
  ASSERT_EQ(KV_PrefmanChangeColorCallback(skeleton), 0);
  EXPECT_EQ(KV_ColMat_IsVisible(skeleton), 1);
  // These preferences register a slot and no callback, so the applied colour reaches the row
  // through the slot alone.
  ASSERT_NE(KV_ColMat_GetSlot(), nullptr);
  EXPECT_EQ(KV_ColMat_GetCallback(), nullptr);
  EXPECT_EQ(Type(ColourField(1), "1"), 0);
  EXPECT_EQ(Type(ColourField(2), "0"), 0);
  EXPECT_EQ(Type(ColourField(3), "0"), 0);
  ASSERT_EQ(KV_ColMat_Apply(), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(KV_PrefmanWriteWire(file), 0);
  // The same stream is used for writing and then reading, which needs a repositioning in between;
  // it also goes back to the first line.
  std::rewind(file);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
  const std::string first = line;
  // Searching backwards from position 0 can match at the very start only, so this checks how the
  // line begins. The colour is looked for anywhere after that, written with six decimals.
  EXPECT_EQ(first.rfind("Skeleton = ", 0), 0u) << first;
  EXPECT_NE(first.find("1.000000 0.000000 0.000000"), std::string::npos) << first;
  // A button of no row opens nothing.
  EXPECT_EQ(KV_PrefmanChangeColorCallback(Id("W_KV_Main")), 1);
  // The editor is closed while the row's colour still exists, because its slot refers to that row;
  // the preferences end after it.
  KV_ColMat_Close();
  EXPECT_EQ(KV_PrefmanEnd(), 0);
}

// The main window's menu opens the editor on the 3D workspace background;
// an apply gives the colour to every workspace and the display's default.
TEST_F(ColorMaterialTest, MenuOpensTheEditorOnTheBackground) {
  // Chosen before the display system starts, so the test does not depend on a graphics device.
  korvel_test::UseSoftwareRendering();
  ASSERT_EQ(KDS_Init(0), 0);
  ASSERT_EQ(KV_BackgroundColorInit(), 0);
  DM_ID item = Id("W_KV_Main.M_Colours.MI_WspBackground");
  ASSERT_NE(item, 0u);
  ASSERT_TRUE(DM_QueueEvent(item, DM_EV_select, 0));
  DM_EventLoop(1);
  ASSERT_EQ(KV_ColMat_IsVisible(item), 1);
  const ColorMaterial* def = nullptr;
  ASSERT_EQ(KDS_Workst_Get_DefaultBackgr(1, &def), 0);
  // The editor has to open on the display's current default background, not on a colour left from
  // an earlier opening.
  EXPECT_EQ(Rgb255(&Edited()), Rgb255(def));
  // The user types a colour and presses Apply.
  for (int k = 1; k <= 3; ++k) {
    // Setting the content alone changes no component. The modified event queued after it makes the
    // rule read the field, as it would after real typing.
    BdmSetString(ColourField(k), DMA_content, 0, k == 2 ? "0.5" : "0");
    ASSERT_TRUE(DM_QueueEvent(ColourField(k), DM_EV_modified, 0));
  }
  // The apply is queued behind the three edits and the loop runs once for all of them, so it must
  // find the complete colour 0, 0.5, 0.
  ASSERT_TRUE(DM_QueueEvent(W("GB_Buttons.PB_Apply"), DM_EV_select, 0));
  DM_EventLoop(1);
  EXPECT_EQ(Rgb255(KV_WspBackgndColor(1)), (std::vector<int>{0, 128, 0}));
  ASSERT_EQ(KDS_Workst_Get_DefaultBackgr(1, &def), 0);
  EXPECT_EQ(Rgb255(def), (std::vector<int>{0, 128, 0}));
  // This colour object holds 128, the rounded value of 127.5, unlike the window's buttons, which
  // show 127 for one half.
  EXPECT_EQ(Painted(Id("CurrentWspBackgroundColor")), (std::vector<int>{0, 128, 0}));
  // Taken down in reverse order: first the editor, then the background colours, and the display
  // system that they were set up on last.
  KV_ColMat_Close();
  EXPECT_EQ(KV_WspBackgndColorEnd(), 0);
  EXPECT_EQ(KDS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID
