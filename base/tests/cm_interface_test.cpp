#include "base/cm_interface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace KORVEL_UNITY_ID {

RGBADef Diffuse(const ColorMaterial* h) {
  float c[4];
  EXPECT_EQ(CM_GetRGBA(h, &c[0], &c[1], &c[2], &c[3]), 0);
  return RGBADef(c[0], c[1], c[2], c[3]);
}

// A created handle destroyed at scope end.
struct Handle {
  ColorMaterial* h = nullptr;
  Handle(float r, float g, float b) { EXPECT_EQ(CM_CreateFromRGB(r, g, b, &h), 0); }
  ~Handle() { CM_Destroy(&h); }
};

TEST(CmInterface, HandleValidity) {
  Handle red(1, 0, 0);
  const ColorMaterial* constRed = CM_GetColor(CE_RED);
  ASSERT_NE(constRed, nullptr);
  ColorMaterial* constRedMut = const_cast<ColorMaterial*>(constRed);
  // Read-only handles refuse every change.
  EXPECT_EQ(CM_Destroy(&constRedMut), 3);
  EXPECT_EQ(constRedMut, constRed);
  EXPECT_EQ(CM_SetInvisibilityFlag(constRedMut, 1), 3);
  EXPECT_EQ(CM_SetTextureFilename(constRedMut, "x.png"), 3);
  EXPECT_EQ(CMU_CopyFromRGB(0, 1, 0, constRedMut), 3);
  EXPECT_EQ(Diffuse(constRed), RGBADef(1, 0, 0, 1));
  // Copy from a constant into a created handle, not the other way.
  Handle target(0, 0, 1);
  EXPECT_EQ(CM_Copy(CM_GetColor(CE_YELLOW), target.h), 0);
  EXPECT_EQ(Diffuse(target.h), RGBADef(1, 1, 0, 1));
  EXPECT_EQ(CM_Copy(target.h, constRedMut), 3);
  // A foreign object (never registered) is refused without being read.
  ColorMaterial foreign(RGBADef(0.5f, 0.5f, 0.5f, 1));
  float r, g, b;
  EXPECT_EQ(CM_GetRGB(&foreign, &r, &g, &b), 3);
  EXPECT_EQ(CM_GetRGB(nullptr, &r, &g, &b), 3);
  EXPECT_EQ(CM_GetRGB(red.h, nullptr, &g, &b), 2);
  EXPECT_EQ(CM_IsInvisible(&foreign), 1);
  EXPECT_EQ(CM_IsTransparent(&foreign), 0);
  EXPECT_EQ(CM_IsEqual(&foreign, &foreign), 0);
  // Once registered it is readable but still not modifiable.
  EXPECT_EQ(CM_SetValidObject(&foreign), 0);
  EXPECT_EQ(CM_GetRGB(&foreign, &r, &g, &b), 0);
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_EQ(CM_SetInvisibilityFlag(&foreign, 1), 3);
  // A destroyed handle is stale.
  ColorMaterial* gone = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &gone), 0);
  ColorMaterial* stale = gone;
  EXPECT_EQ(CM_Destroy(&gone), 0);
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(CM_Destroy(&stale), 3);
  EXPECT_EQ(CM_Destroy(nullptr), 2);
  EXPECT_EQ(CM_CreateFromRGB(0, 0, 0, nullptr), 2);
  EXPECT_EQ(CM_CreateFromFullMaterial(nullptr, &gone), 2);
  EXPECT_EQ(CM_GetFullMaterial(red.h, nullptr), 2);
  EXPECT_EQ(CM_CreateFromCM(&foreign, nullptr), 2);
  // The constant table ends at 9.
  EXPECT_EQ(CM_GetColor(static_cast<tColorEnum>(10)), nullptr);
  EXPECT_EQ(CM_GetColor(static_cast<tColorEnum>(-1)), nullptr);
  EXPECT_EQ(Diffuse(CM_GetConstColor(CE_DARK_GREY)), RGBADef(0.25f, 0.25f, 0.25f, 1));
}

TEST(CmInterface, InvisibleTransparentAndTexture) {
  tFullMaterial f = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0.5f}};
  ColorMaterial* h = nullptr;
  ASSERT_EQ(CM_CreateFromFullMaterial(&f, &h), 0);
  EXPECT_EQ(CM_IsInvisible(h), 0);
  f.emission[3] = 0;
  EXPECT_EQ(CMU_CopyFromFullMaterial(&f, h), 0);
  EXPECT_EQ(CM_IsInvisible(h), 1);
  f = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 0.99f}, {0, 0, 0, 1}};
  EXPECT_EQ(CMU_CopyFromFullMaterial(&f, h), 0);
  EXPECT_EQ(CM_IsTransparent(h), 1);
  EXPECT_EQ(CM_IsInvisible(h), 0);
  EXPECT_EQ(CM_SetInvisibilityFlag(h, 7), 0);
  EXPECT_EQ(CM_IsInvisible(h), 1);

  EXPECT_EQ(CM_GetTextureFilename(h), nullptr);
  EXPECT_EQ(CM_SetTextureFilename(h, "skin.png"), 0);
  EXPECT_STREQ(CM_GetTextureFilename(h), "skin.png");
  EXPECT_EQ(CM_SetTextureFilename(h, nullptr), 0);
  EXPECT_EQ(CM_GetTextureFilename(h), nullptr);
  EXPECT_EQ(CM_SetTextureFilename(h, "skin.png"), 0);
  // Copying plain colours in replaces the texture and the flags.
  EXPECT_EQ(CMU_CopyFromRGB(0, 1, 0, h), 0);
  EXPECT_EQ(CM_GetTextureFilename(h), nullptr);
  EXPECT_EQ(CM_IsInvisible(h), 0);
  EXPECT_EQ(CM_Destroy(&h), 0);
}

TEST(CmInterface, CreateCopyAndColorFunctions) {
  tKorvelMaterial k = {1, 0.5f, 0, 0.2f, 0.8f, 0.5f, 1};
  ColorMaterial* a = nullptr;
  ASSERT_EQ(CM_CreateFromKorvelMaterial(&k, &a), 0);
  tKorvelMaterial back{};
  EXPECT_EQ(CM_GetKorvelMaterial(a, &back), 0);
  EXPECT_FLOAT_EQ(back.am, 0.2f);
  tFullMaterial full{};
  EXPECT_EQ(CM_GetFullMaterial(a, &full), 0);
  EXPECT_FLOAT_EQ(full.specular[1], 0.25f);

  ColorMaterial* b = nullptr;
  EXPECT_EQ(CMU_ColorCM(a, &b), 0);  // creates
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(CM_IsEqual(a, b), 1);
  ColorMaterial* keep = b;
  EXPECT_EQ(CMU_ColorRGB(0, 0, 1, &b), 0);  // copies into the existing handle
  EXPECT_EQ(b, keep);
  EXPECT_EQ(CM_IsEqual(a, b), 0);
  EXPECT_EQ(CMU_ColorCM(nullptr, &b), 0);  // destroys
  EXPECT_EQ(b, nullptr);
  ColorMaterial* none = nullptr;
  EXPECT_EQ(CMU_ColorCM(nullptr, &none), 0);
  EXPECT_EQ(CMU_ColorKorvelMaterial(&k, &none), 0);
  EXPECT_EQ(CM_IsEqual(a, none), 1);
  EXPECT_EQ(CMU_GetConstCM(a), a);
  EXPECT_EQ(CM_Destroy(&none), 0);
  EXPECT_EQ(CM_Destroy(&a), 0);
}

TEST(CmInterface, OldGuiColours) {
  // Before any slot is set, every slot is white; the table has 64 slots.
  EXPECT_EQ(Diffuse(CM_GetOldGuiColor(5)), RGBADef(1, 1, 1, 1));
  EXPECT_EQ(CM_GetOldGuiColor(64), nullptr);
  EXPECT_EQ(CM_GetOldGuiColor(-1), nullptr);
  const ColorMaterial* slot3 = CM_GetOldGuiColor(3);
  CM_SetOldGuiColor(3, CM_GetColor(CE_RED));
  EXPECT_EQ(CM_GetOldGuiColor(3), slot3);  // same handle, new material
  EXPECT_EQ(Diffuse(slot3), RGBADef(1, 0, 0, 1));
  for (int i : {0, 2, 4, 63}) EXPECT_EQ(Diffuse(CM_GetOldGuiColor(i)), RGBADef(1, 1, 1, 1));
  EXPECT_EQ(CM_GetClosestOldGuiColor(0.9f, 0.1f, 0.1f), slot3);
  EXPECT_EQ(CM_GetClosestOldGuiColor(0.9f, 0.9f, 0.9f), CM_GetOldGuiColor(0));
  // A slot handle is read-only and may be copied onto itself.
  CM_SetOldGuiColor(3, slot3);
  EXPECT_EQ(Diffuse(slot3), RGBADef(1, 0, 0, 1));
  CM_SetOldGuiColor(64, CM_GetColor(CE_BLUE));  // out of range: nothing changes
  CM_SetOldGuiColor(3, CM_GetColor(CE_WHITE));
  EXPECT_EQ(CM_GetOldGuiColors().indexEntries().size(), 64u);
}

TEST(CmInterface, OldSaturationTables) {
  EXPECT_EQ(CM_GetOldSatColor(48), nullptr);
  EXPECT_EQ(CM_GetOldSatMaterial(-1), nullptr);
  EXPECT_EQ(Diffuse(CM_GetOldSatColor(13)), RGBADef(1, 0.08f, 0.73f, 1));
  tFullMaterial m20{}, m4{};
  ASSERT_EQ(CM_GetFullMaterial(CM_GetOldSatMaterial(20), &m20), 0);
  ASSERT_EQ(CM_GetFullMaterial(CM_GetOldSatMaterial(4), &m4), 0);
  EXPECT_EQ(0, memcmp(&m20, &m4, sizeof m4));
  EXPECT_NE(CM_GetOldSatMaterial(20), CM_GetOldSatMaterial(4));
  // Entries 36..39 are red at the four levels, 45 is blue.
  EXPECT_EQ(Diffuse(CM_GetOldSatMaterial(37)), RGBADef(0.862745f, 0.235294f, 0.235294f, 1));
  EXPECT_EQ(Diffuse(CM_GetOldSatMaterial(45)), RGBADef(0.235294f, 0.235294f, 0.862745f, 1));
  tFullMaterial m45{};
  CM_GetFullMaterial(CM_GetOldSatMaterial(45), &m45);
  EXPECT_FLOAT_EQ(m45.ambient[0], 0.01f);
  EXPECT_FLOAT_EQ(m45.specular[2], 0.501961f);
  EXPECT_EQ(CM_GetOldSatMaterials().indexEntries().size(), 48u);
}

}  // namespace KORVEL_UNITY_ID
