// The table is process-wide and its built-in entry appears on the first
// read, so each case runs in a child process of its own (a fresh table).
#include "geomkvs/DefaultColors.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/baseutils.h"
#include "base/cm_interface.h"

namespace KORVEL_UNITY_ID {

bool IsColour(const ColorMaterial* m, float r, float g, float b) {
  if (!m) return false;
  RGBADef am, di, sp, em;
  m->getValues(am, di, sp, em);
  float cr, cg, cb, ca;
  di.getValues(cr, cg, cb, ca);
  return cr == r && cg == g && cb == b && ca == 1.0f && am == RGBADef(0, 0, 0, 1) &&
         sp == RGBADef(0, 0, 0, 1) && em == RGBADef(0, 0, 0, 1);
}

// Runs `body` in a forked child; the child exits 0 when body returns true.
template <class F>
void InFreshProcess(F body) {
  EXPECT_EXIT(std::exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(DefaultColorsDeathTest, CurvesOnSurfacesReadYellowInAFreshProcess) {
  InFreshProcess([] {
    const ColorMaterial* cons = DefCol_GetDefaultColorMaterial(GT_CONS);
    // The built-in entry is a valid material for the colour functions.
    tKorvelMaterial km{};
    return IsColour(cons, 1, 1, 0) && CM_GetKorvelMaterial(cons, &km) == 0;
  });
}

TEST(DefaultColorsDeathTest, ADefaultSetBeforeTheFirstReadSurvivesIt) {
  InFreshProcess([] {
    const ColorMaterial red(RGBADef(1, 0, 0, 1));
    return DefCol_SetDefaultColorMaterial(GT_CONS, &red) == 0 &&
           IsColour(DefCol_GetDefaultColorMaterial(GT_CONS), 1, 0, 0);
  });
}

TEST(DefaultColorsDeathTest, SharedKeysUnsetTypesAndStablePointers) {
  InFreshProcess([] {
    bool ok = true;
    const ColorMaterial blue(RGBADef(0, 0, 1, 1)), green(RGBADef(0, 1, 0, 1));
    // Unset types and codes that are no type read the constant white.
    ok &= DefCol_GetDefaultColorMaterial(GT_POINT) == CM_GetConstColor(CE_WHITE);
    ok &= DefCol_GetDefaultColorMaterial(0) == CM_GetConstColor(CE_WHITE);
    ok &= DefCol_SetDefaultColorMaterial(GT_BSPLINE_SURFACE, &blue) == 0;
    const ColorMaterial* srf = DefCol_GetDefaultColorMaterial(GT_BSPLINE_SURFACE);
    for (int t : {GT_POLYNOMIAL_SURFACE, GT_FACE}) {
      ok &= DefCol_GetDefaultColorMaterial(t) == srf;
      ok &= IsColour(DefCol_GetDefaultColorMaterial(t), 0, 0, 1);
    }
    // Setting a face changes the B-spline surface's entry in place.
    ok &= DefCol_SetDefaultColorMaterial(GT_FACE, &green) == 0;
    ok &= DefCol_GetDefaultColorMaterial(GT_BSPLINE_SURFACE) == srf && IsColour(srf, 0, 1, 0);
    // Polynomial curves share the B-spline curve's entry.
    ok &= DefCol_SetDefaultColorMaterial(GT_POLYNOMIAL_CURVE, &blue) == 0;
    ok &= IsColour(DefCol_GetDefaultColorMaterial(GT_BSPLINE_CURVE), 0, 0, 1);
    // A new entry is registered as a valid material.
    tKorvelMaterial km{};
    ok &= CM_GetKorvelMaterial(srf, &km) == 0;
    ok &= DefCol_SetDefaultColorMaterial(GT_POINT, nullptr) == KVSERR_NULL_POINTER;
    return ok;
  });
}

}  // namespace KORVEL_UNITY_ID
