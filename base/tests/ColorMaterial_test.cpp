/*
 * Checks colours, materials, texture parameters and material lists. The central subject is the
 * conversion between two descriptions of a material: four RGBA colours (ambient, diffuse,
 * specular, emission) and seven values, a base colour with three factors and an alpha. Further
 * tests fix what equality and copying cover and how a list picks the entry closest to a colour.
 */
#include "base/ColorMaterial.h"

#include <gtest/gtest.h>

namespace KORVEL_UNITY_ID {

void ExpectRGBA(const RGBADef& c, float r, float g, float b, float a) {
  float x[4];
  c.getValues(x[0], x[1], x[2], x[3]);
  EXPECT_FLOAT_EQ(x[0], r);
  EXPECT_FLOAT_EQ(x[1], g);
  EXPECT_FLOAT_EQ(x[2], b);
  EXPECT_FLOAT_EQ(x[3], a);
}

// Compares in the order r, g, b, am, di, sp, al. A shorter list leaves the remaining values
// unchecked, and more than seven would read past got. The message prints i - 1 because i has
// already advanced when it is built.
void ExpectKm(const tKorvelMaterial& k, std::initializer_list<float> want) {
  const float got[7] = {k.r, k.g, k.b, k.am, k.di, k.sp, k.al};
  int i = 0;
  for (float w : want) EXPECT_NEAR(got[i++], w, 1e-6) << "value " << i - 1;
}

tKorvelMaterial Seven(const ColorMaterial& m) {
  tKorvelMaterial k{};
  m.getValues(k);
  return k;
}

// Opaque black, used below for a colour that contributes nothing.
const RGBADef kBlack(0, 0, 0, 1);

// Components are limited to 0 ... 1 by the constructor and by setValues alike. Alpha 0 counts as
// both invisible and transparent.
TEST(RGBADef, ClampsEveryComponent) {
  ExpectRGBA(RGBADef(1.5f, -0.2f, 0.5f, 2.0f), 1, 0, 0.5f, 1);
  ExpectRGBA(RGBADef(), 0, 0, 0, 1);
  RGBADef c;
  c.setValues(2.0f, 0.25f, -1.0f, 0.0f);
  ExpectRGBA(c, 1, 0.25f, 0, 0);
  EXPECT_TRUE(c.isInvisible());
  EXPECT_TRUE(c.isTransparent());
  c.setAlpha(1.0f);
  EXPECT_FALSE(c.isTransparent());
}

// Each colour is the base times its factor: ambient 0.2 * (1, 0.5, 0) = (0.2, 0.1, 0). Emission
// stays black, and the alpha goes to all four.
TEST(ColorMaterial, FourColoursFromSevenValues) {
  const ColorMaterial m(tKorvelMaterial{1, 0.5f, 0, 0.2f, 0.8f, 0.5f, 1}, false);
  RGBADef a, d, s, e;
  m.getValues(a, d, s, e);
  ExpectRGBA(a, 0.2f, 0.1f, 0, 1);
  ExpectRGBA(d, 0.8f, 0.4f, 0, 1);
  ExpectRGBA(s, 0.5f, 0.25f, 0, 1);
  ExpectRGBA(e, 0, 0, 0, 1);
  // The given values come back from the cache unchanged.
  ExpectKm(Seven(m), {1, 0.5f, 0, 0.2f, 0.8f, 0.5f, 1});
}

TEST(ColorMaterial, SevenValuesFromColours) {
  // Diffuse alone.
  ExpectKm(Seven(ColorMaterial(RGBADef(0.8f, 0.4f, 0, 1))), {0.8f, 0.4f, 0, 0, 1, 0, 1});
  // A nearly black diffuse colour: the ambient colour becomes the base.
  ExpectKm(Seven(ColorMaterial(RGBADef(0.3f, 0.3f, 0.3f, 1), RGBADef(0.02f, 0.02f, 0.02f, 1),
                               kBlack, kBlack, false)),
           {0.3f, 0.3f, 0.3f, 1, 0.02f / 0.3f, 0, 1});
  // Ambient not proportional to the base (1, 1, 0): least-squares factor 0.35.
  ExpectKm(Seven(ColorMaterial(RGBADef(0.5f, 0.2f, 0.1f, 1), RGBADef(1, 1, 0, 1), kBlack, kBlack,
                               false)),
           {1, 1, 0, 0.35f, 1, 0, 1});
  // A factor above 1 is moved into the base colour.
  ExpectKm(Seven(ColorMaterial(kBlack, RGBADef(0.4f, 0.4f, 0.4f, 1), RGBADef(0.6f, 0.6f, 0.6f, 1),
                               kBlack, false)),
           {0.6f, 0.6f, 0.6f, 0, 0.4f / 0.6f, 1, 1});
  // Unequal alphas: their mean.
  EXPECT_FLOAT_EQ(
      Seven(ColorMaterial(RGBADef(0, 0, 0, 1), RGBADef(1, 0, 0, 0.5f), kBlack, kBlack, false)).al,
      0.875f);
  // Nothing coloured at all: every factor 0.
  ExpectKm(Seven(ColorMaterial(RGBADef(0, 0, 0, 1))), {0, 0, 0, 0, 0, 0, 1});
}

TEST(ColorMaterial, EqualityIgnoresCacheButNotTextureOrFlags) {
  // The two sets differ but describe the same diffuse red, 1 * 1 and 0.5 * 2.
  const tKorvelMaterial k1{1, 0, 0, 0, 1, 0, 1}, k2{0.5f, 0, 0, 0, 2, 0, 1};
  const RGBADef red(1, 0, 0, 1);
  const ColorMaterial a(kBlack, red, kBlack, kBlack, k1, false, TextureParam(), false);
  const ColorMaterial b(kBlack, red, kBlack, kBlack, k2, false, TextureParam(), false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, ColorMaterial(red));  // no texture set counts as the default set
  ColorMaterial c(red);
  c.getTextureParam().setTextureFilename("wood.png");
  EXPECT_NE(c, ColorMaterial(red));
  ColorMaterial d(red);
  d.setInvisibleFlag(true);
  EXPECT_NE(d, ColorMaterial(red));
  EXPECT_NE(ColorMaterial(kBlack, red, kBlack, kBlack, k1, true, TextureParam(), false), a);
}

// Each material has its own texture parameters: renaming the texture of the copy must not show in
// the source.
TEST(ColorMaterial, CopiesAreDeep) {
  ColorMaterial a(RGBADef(0.1f, 0.2f, 0.3f, 1));
  a.getTextureParam().setTextureFilename("a.png");
  ColorMaterial b(a);
  b.getTextureParam().setTextureFilename("b.png");
  EXPECT_EQ(a.getTextureParam().filename, "a.png");
  ColorMaterial c;
  c = a;
  ColorMaterial& alias = a;
  // An assignment that released the target's texture before copying would lose "a.png" here.
  a = alias;  // self-assignment keeps the texture
  EXPECT_EQ(a.getTextureParam().filename, "a.png");
  EXPECT_EQ(c, a);
}

// Which size fields take part in equality depends on how the size is given: none with the image
// size, the factors but not the width with size factors, width and height with an explicit size.
TEST(TextureParam, EqualityFollowsTheSizeRule) {
  const TextureParam img("t.png", TM_DEFAULT, TW_REPEAT, 0, 0);
  TextureParam img2 = img;
  img2.width = 99;  // ignored when the image size is used
  EXPECT_EQ(img, img2);
  const TextureParam fac("t.png", TM_DEFAULT, TW_REPEAT, 2.0, 2.0, 0, 0);
  TextureParam fac2 = fac;
  fac2.width = 5;
  EXPECT_EQ(fac, fac2);
  fac2.sizeFactorT = 3.0;
  EXPECT_NE(fac, fac2);
  const TextureParam expl("t.png", TM_DEFAULT, TW_CLAMP, TW_REPEAT, 64, 32, 1, 2);
  EXPECT_FALSE(expl.imageSizeFlag);
  EXPECT_EQ(expl.wrapS, TW_CLAMP);
  EXPECT_EQ(expl.wrapT, TW_REPEAT);
  TextureParam expl2 = expl;
  expl2.height = 33;
  EXPECT_NE(expl, expl2);
  EXPECT_TRUE(img.useImageSize());
  // Factors of 1 leave the image size as it is, so they count as using it; the factors of 2 in fac
  // do not.
  EXPECT_TRUE(TextureParam("t", TM_DEFAULT, TW_CLAMP, 1.0, 1.0, 0, 0).useImageSize());
  EXPECT_FALSE(fac.useImageSize());
  EXPECT_TRUE(ColorMaterial::isEqualDefault(TextureParam()));
  EXPECT_FALSE(ColorMaterial::isEqualDefault(img));
}

// The kind chosen in the constructor decides which keys the list accepts; a key of the other kind
// adds nothing and finds null. An empty list has no closest entry and also returns null.
TEST(ColorMaterialList, ClosestEntryAndKeyKinds) {
  ColorMaterialList list(ColorMaterialList::IndexList);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.findClosestRGBA(ColorMaterial()), nullptr);
  list.add(7, ColorMaterial(RGBADef(0.5f, 0, 0, 1)));
  list.add(2, ColorMaterial(RGBADef(0, 0.5f, 0, 1)));
  list.add(9, ColorMaterial(RGBADef(0, 0, 1, 1)));
  list.add(2, ColorMaterial(RGBADef(1, 1, 1, 1)));  // existing key: unchanged
  list.add("name", ColorMaterial());                // wrong key kind: ignored
  EXPECT_EQ(list.find("name"), nullptr);
  // The probe (0.25, 0.25, 0) is equally far from entries 7 and 2: the smaller key wins.
  int key = -1;
  ColorMaterial* hit = list.findClosestRGBA(ColorMaterial(RGBADef(0.25f, 0.25f, 0, 1)), key);
  // Key 7 was added first, so insertion order does not decide the tie. The result also shows that
  // the second add with key 2 was ignored: with white stored there, entry 7 would be closer.
  EXPECT_EQ(key, 2);
  EXPECT_EQ(hit, list.find(2));
  list.findClosestRGBA(ColorMaterial(RGBADef(0.1f, 0.1f, 0.9f, 1)), key);
  EXPECT_EQ(key, 9);
  // replace keeps the entry's address.
  ColorMaterial* seven = list.find(7);
  list.replace(7, ColorMaterial(RGBADef(0, 0, 0.1f, 1)));
  // Pointers obtained from find therefore stay valid across replace and see the new colour.
  EXPECT_EQ(list.find(7), seven);
  EXPECT_EQ(seven->getRGBAValues(), RGBADef(0, 0, 0.1f, 1));

  ColorMaterialList names(ColorMaterialList::NameList);
  names.add("b", ColorMaterial(RGBADef(1, 0, 0, 1)));
  names.add("a", ColorMaterial(RGBADef(1, 0, 0, 1)));
  std::string name;
  names.findClosestRGBA(ColorMaterial(RGBADef(0.9f, 0, 0, 1)), name);
  // Both entries have the same colour and "b" was added first; the tie again goes to the smaller
  // key, here in string order.
  EXPECT_EQ(name, "a");
  EXPECT_EQ(names.find(1), nullptr);
}

}  // namespace KORVEL_UNITY_ID
