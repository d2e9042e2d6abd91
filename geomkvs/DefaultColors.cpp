#include "geomkvs/DefaultColors.h"

#include "base/baseutils.h"
#include "base/cm_interface.h"

namespace {

// Created empty when the library is loaded; lives until it is unloaded.
ColorMaterialList g_table(ColorMaterialList::IndexList);
bool g_builtin_done = false;

int KeyOf(int type) {
  switch (type) {
    case GT_POLYNOMIAL_CURVE:
      return GT_BSPLINE_CURVE;
    case GT_POLYNOMIAL_SURFACE:
    case GT_FACE:
      return GT_BSPLINE_SURFACE;
    default:
      return type;
  }
}

}  // namespace

extern "C" {

const ColorMaterial* DefCol_GetDefaultColorMaterial(int type) {
  if (!g_builtin_done) {
    // Adding never replaces: a default set before the first read survives.
    g_table.add(GT_CONS, ColorMaterial(RGBADef(1.0f, 1.0f, 0.0f, 1.0f)));
    CM_SetValidObject(g_table.find(GT_CONS));
    g_builtin_done = true;
  }
  const ColorMaterial* m = g_table.find(KeyOf(type));
  return m ? m : CM_GetConstColor(CE_WHITE);
}

int DefCol_SetDefaultColorMaterial(int type, const ColorMaterial* material) {
  if (!material) return KVSERR_NULL_POINTER;
  const int key = KeyOf(type);
  if (g_table.find(key)) {
    g_table.replace(key, *material);
  } else {
    g_table.add(key, *material);
    CM_SetValidObject(g_table.find(key));
  }
  return 0;
}

}  // extern "C"
