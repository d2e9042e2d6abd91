// The hull-surface window with the standard Man: element lists, button
// states, smoothness, constraints counted from skin points and triangle
// centroids, the plane and its flip, and the stored surface and point
// groups with a calculator double.
#include "app/geometry/hullsurf.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/shell/macrocmd.h"
#include "app/tests/geoenv_fixture.h"
#include "base/cm_interface.h"
#include "base/korvelpartnames.h"
#include "geom/groupobjects.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/kdsmansel.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_names.h"
#include "ngkernel/flat_interface/kvs_func_skinpoints.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace KORVEL_UNITY_ID {

// A calculator that keeps the points and answers a flat surface over them
// with the first two points as CP and none as PCP (or none at all).
struct CalcDouble {
  int points = 0;
  int cp = 2;
  double smoothness = -1;
} gCalc;
void Smooth(double s) { gCalc.smoothness = s; }
void Clear() { gCalc.points = 0; }
void Add(const tHullConstraints* c) { gCalc.points += c->count; }
int Count() { return gCalc.points; }
void Compute(tHullResult* r) {
  *r = tHullResult{};
  auto* s = static_cast<kvs_geometry_object*>(
      MemAlloc0F2(sizeof(kvs_geometry_object), __FILE__, __LINE__));
  const t3DPoint c[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, double(gCalc.points % 7)}, {10, 0, 0}};
  s->type = GT_BSPLINE_SURFACE;
  s->data.bsplineSurface.bspType = BT_POLYNOMIAL;
  KVSU_ComputeSurfaceThroughPoints(c, s);
  s->type = GT_BSPLINE_SURFACE;
  r->surface = s;
  r->cpCount = gCalc.cp;
  r->cp = static_cast<t3DPoint*>(MemAlloc0F2(3 * sizeof(t3DPoint), __FILE__, __LINE__));
  for (int k = 0; k < gCalc.cp; ++k) r->cp[k] = t3DPoint{double(k), 1, 2};
}
void Destroy(tHullResult* r) {
  DestroyGeoObj(&r->surface);
  MemFreeF2(&r->cp, __FILE__, __LINE__);
  *r = tHullResult{};
}

class HullSurfTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_HullSurfaceSetCalculator(nullptr);
    GeoEnvTest::TearDown();
  }
  DM_ID O(const std::string& path) { return KV_FindObject(("W_KV_HullSurface." + path).c_str()); }
  int Items(const char* list) {
    return static_cast<int>(BdmGetInteger(O(std::string("GB_Elements.") + list), DMA_itemcount, 0));
  }
  bool On(const std::string& path) { return BdmGetBoolean(O(path), DMA_sensitive, 0) != 0; }
  void Put(const std::string& path, const std::string& text) {
    KV_SetStringNoRule(O(path), DMA_content, 0, text.c_str());
  }
  std::string Get(const std::string& path) {
    const char* t = BdmGetString(O(path), DMA_content, 0);
    return t ? t : "";
  }
  // Selects the list entry of the part in the list.
  bool Select(const char* list, int part) {
    DM_ID l = O(std::string("GB_Elements.") + list);
    for (int i = 1; i <= Items(list); ++i)
      if (BdmGetIntegerIdx(l, DMA_userdata, static_cast<DM_UInt>(i), 0) == part) {
        BdmSetBooleanIdx(l, DMA_active, static_cast<DM_UInt>(i), 0, 1);
        return true;
      }
    return false;
  }
  unsigned long MakePlane(const char* name) {
    ScopedGeoObject p;
    p.r.type = GT_PLANE;
    p.r.data.planePV = CPlanePV{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    long g = 0, l = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &g, &l, name, 0), 0);
    return static_cast<unsigned long>(g);
  }
};

TEST_F(HullSurfTest, ListsButtonsSmoothnessAndPlane) {
  ASSERT_EQ(KV_HullSurfaceInit(), 0);
  EXPECT_EQ(Items("LB_UsedElements"), 0);
  const int unused = Items("LB_UnusedElements");
  EXPECT_GT(unused, 10);
  // STE, BRK and SEH are never listed.
  for (const char* never : {"STE", "BRK", "SEH"}) {
    EXPECT_FALSE(Select("LB_UnusedElements", getIDByGenericPartName(never))) << never;
  }
  EXPECT_FALSE(On("PB_Apply"));
  EXPECT_FALSE(On("GB_Options.CB_Update"));
  EXPECT_TRUE(On("GB_Elements.PB_Add"));
  const int head = getIDByGenericPartName("KO");
  ASSERT_TRUE(Select("LB_UnusedElements", head));
  ASSERT_EQ(KV_HullSurfaceAddElements(), 0);
  EXPECT_EQ(Items("LB_UsedElements"), 1);
  EXPECT_EQ(Items("LB_UnusedElements"), unused - 1);
  EXPECT_FALSE(On("PB_Apply")) << "no plane yet";
  // A plane name typed in lower case is used in upper case.
  MakePlane("REF");
  Put("GB_Plane.ET_Plane", "ref");
  ASSERT_EQ(KV_HullSurfacePlaneModified(), 0);
  EXPECT_EQ(Get("GB_Plane.ET_Plane"), "REF");
  EXPECT_EQ(Get("GB_Plane.ET_Normal"), "0.00, 0.00, 1.00");
  EXPECT_TRUE(On("PB_Apply"));
  EXPECT_TRUE(On("GB_Plane.PB_FlipDirection"));
  EXPECT_EQ(KV_HullSurfaceParametersAreValid(), 1);
  ASSERT_EQ(KV_HullSurfaceFlipOrientation(), 0);
  EXPECT_EQ(Get("GB_Plane.ET_Normal"), "0.00, 0.00, -1.00");
  ScopedGeoObject flipped;
  ASSERT_EQ(KGS_GetData(GT_PLANE, IdOf("REF"), &flipped.r), 0);
  EXPECT_EQ(flipped.r.data.planePV.normal.z, -1);
  Put("GB_Plane.ET_Plane", "nothing");
  PressBox(1);
  EXPECT_EQ(KV_HullSurfacePlaneModified(), 155);
  EXPECT_EQ(Get("GB_Plane.ET_Normal"), "");
  EXPECT_FALSE(On("PB_Apply"));
  EXPECT_EQ(KV_HullSurfaceParametersAreValid(), 0);
  // Toggle and remove all.
  ASSERT_EQ(KV_HullSurfaceToggleAllElements(), 0);
  EXPECT_EQ(Items("LB_UsedElements"), unused - 1);
  ASSERT_EQ(KV_HullSurfaceRemoveAllElements(), 0);
  EXPECT_EQ(Items("LB_UsedElements"), 0);

  // Smoothness: by position and by text; bad texts reset to 0.5 and 50.
  KV_HullSurfaceSetCalculator(nullptr);
  static const tHullCalculator calc{Smooth, Clear, Add, Count, Compute, Destroy};
  KV_HullSurfaceSetCalculator(&calc);
  ASSERT_EQ(KV_HullSurfaceSmoothScroll(37), 0);
  EXPECT_EQ(Get("GB_Options.ET_Smoothness"), "0.37");
  EXPECT_DOUBLE_EQ(gCalc.smoothness, 0.37);
  for (const char* bad : {"1.5", "-0.1", "soft"}) {
    Put("GB_Options.ET_Smoothness", bad);
    ASSERT_EQ(KV_HullSurfaceSmoothModified(), 0);
    EXPECT_EQ(Get("GB_Options.ET_Smoothness"), "0.5") << bad;
    EXPECT_EQ(Get("GB_Options.SB_Smoothness"), "50") << bad;
    EXPECT_DOUBLE_EQ(gCalc.smoothness, 0.37) << bad;
  }
  Put("GB_Options.ET_Smoothness", "0.25");
  ASSERT_EQ(KV_HullSurfaceSmoothModified(), 0);
  EXPECT_EQ(Get("GB_Options.SB_Smoothness"), "25");
  EXPECT_DOUBLE_EQ(gCalc.smoothness, 0.25);
}

TEST_F(HullSurfTest, ConstraintsSurfacesAndPointGroups) {
  static const tHullCalculator calc{Smooth, Clear, Add, Count, Compute, Destroy};
  KV_HullSurfaceSetCalculator(&calc);
  gCalc = CalcDouble{};
  ASSERT_EQ(KV_HullSurfaceInit(), 0);
  const int head = getIDByGenericPartName("KO");
  ASSERT_TRUE(Select("LB_UnusedElements", head));
  ASSERT_EQ(KV_HullSurfaceAddElements(), 0);
  MakePlane("REF");
  Put("GB_Plane.ET_Plane", "REF");
  ASSERT_EQ(KV_HullSurfacePlaneModified(), 0);

  // The count: skin points on the head, then centroids of its triangles.
  int expected = 0;
  tListObject skin{};
  ASSERT_EQ(KVS_GetSkinPoints(man_, &skin.idPoints), 0);
  for (int k = 0; k < skin.idPoints.count; ++k) {
    char* generic = nullptr;
    char* element = nullptr;
    long kind = 0;
    if (KVS_MapId2Name(man_, MPM_SKINPOINT, skin.idPoints.ids[k], OF_GENERIC, &generic) == 0 &&
        KVS_MapElement2Type(man_, generic, &element, &kind) == 0 && element &&
        getIDByGenericPartName(element) == head)
      ++expected;
    kvsFreeString(&generic);
    kvsFreeString(&element);
  }
  DestroyListObjectCont(&skin, LT_POINTS_AND_IDS);
  tTriangleList* list = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
  for (long k = 0; k < list->numOfTriangles; ++k) expected += list->triangles[k].partId == head;
  KVS_DeleteTriangleList(&list);
  ASSERT_GT(expected, 0);
  ASSERT_EQ(Items("LB_UsedElements"), 1);
  ASSERT_EQ(KV_HullSurfaceAddConstraints(), 0);
  EXPECT_EQ(KV_HullSurfaceLastConstraintCount(), expected);

  // Compute: HUSUR1 with its CP group; again without change replaces it.
  ASSERT_EQ(KV_HullSurfaceCompute(), 0);
  const unsigned long first = IdOf("HUSUR1");
  ASSERT_NE(first, 0u);
  EXPECT_NE(IdOf("HS_CPG00"), 0u);
  EXPECT_NE(IdOf("HS_CP1"), 0u);
  EXPECT_EQ(IdOf("HS_PCPG00"), 0u) << "no PCP points, no group";
  ASSERT_EQ(KV_HullSurfaceCompute(), 0);
  EXPECT_EQ(IdOf("HUSUR1"), first);
  EXPECT_EQ(IdOf("HUSUR2"), 0u);
  // A change of the elements makes the next one number 2.
  ASSERT_EQ(KV_HullSurfaceAddAllElements(), 0);
  ASSERT_EQ(KV_HullSurfaceApply(), 0);
  EXPECT_NE(IdOf("HUSUR2"), 0u);
  // No CP points: the group's points go, then the group.
  gCalc.cp = 0;
  ASSERT_EQ(KV_HullSurfaceCompute(), 0);
  EXPECT_EQ(IdOf("HS_CP0"), 0u);
  EXPECT_EQ(IdOf("HS_CPG00"), 0u);
  // Undo the last computation: the group and its points come back.
  ASSERT_EQ(KV_Undo(2), 0);
  EXPECT_NE(IdOf("HS_CPG00"), 0u);

  // The default calculator holds no constraints: warning 34, nothing made.
  KV_HullSurfaceSetCalculator(nullptr);
  int shown = 0;
  answer_ = [&shown](DM_ID) { ++shown; };
  EXPECT_EQ(KV_HullSurfaceApply(), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(IdOf("HUSUR3"), 0u);
}

// Picked elements are used or left out by the pick mode; a picked plane
// fills the plane field; a type other than 0, 1, 2 is refused with 2; the
// macro command adds the constraints.
TEST_F(HullSurfTest, PicksAndTheMacroCommand) {
  static const tHullCalculator calc{Smooth, Clear, Add, Count, Compute, Destroy};
  KV_HullSurfaceSetCalculator(&calc);
  ASSERT_EQ(KV_HullSurfaceInit(), 0);
  ASSERT_EQ(KV_HullSurfaceRemoveAllElements(), 0);
  char head[] = "KO";
  KDS_InputElem e{};
  e.kind = KDS_INPUT_MANIKIN;
  e.payload.manikin.name = head;
  KDS_InputList picked{1, &e};
  ASSERT_EQ(KV_HullSurfaceInitSelection(1), 0);
  EXPECT_TRUE(BdmGetBoolean(O("GB_Elements.PB_StopAdd"), DMA_visible, 0));
  ASSERT_EQ(KV_HullSurfaceElementsPicked(&picked), 0);
  EXPECT_EQ(Items("LB_UsedElements"), 1);
  ASSERT_EQ(KV_HullSurfaceCancelESelection(), 0);
  EXPECT_FALSE(BdmGetBoolean(O("GB_Elements.PB_StopAdd"), DMA_visible, 0));
  ASSERT_EQ(KV_HullSurfaceInitSelection(0), 0);
  ASSERT_EQ(KV_HullSurfaceElementsPicked(&picked), 0);
  EXPECT_EQ(Items("LB_UsedElements"), 0);
  KV_HullSurfaceCancelESelection();

  const unsigned long plane = MakePlane("PICKED_PLANE");
  KDS_InputElem p{};
  p.kind = KDS_INPUT_ENVIRON;
  p.payload.environ.storeId = static_cast<int32_t>(plane);
  p.payload.environ.storeType = GT_PLANE;
  KDS_InputList planes{1, &p};
  ASSERT_EQ(KV_HullSurfaceInitSelection(2), 0);
  ASSERT_EQ(KV_HullSurfacePlanePicked(&planes), 0);
  EXPECT_EQ(Get("GB_Plane.ET_Plane"), "PICKED_PLANE");
  EXPECT_EQ(Get("GB_Plane.ET_Normal"), "0.00, 0.00, 1.00");
  PressBox(1);
  EXPECT_EQ(KV_HullSurfaceInitSelection(3), 2);

  ASSERT_EQ(KV_HullSurfaceElementsPicked(&picked), 0);  // mode 0: leaves KO out
  ASSERT_EQ(KV_HullSurfaceInitSelection(1), 0);
  ASSERT_EQ(KV_HullSurfaceElementsPicked(&picked), 0);
  KV_HullSurfaceCancelESelection();
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  ASSERT_EQ(Tcl_Eval(interp, "HullSurfaceAddConstraints"), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
  EXPECT_GT(KV_HullSurfaceLastConstraintCount(), 0);
  EXPECT_EQ(gCalc.points, KV_HullSurfaceLastConstraintCount());
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The used elements are drawn in the highlight colour (read back from the
// workspace's pixels), the others in their own; closing ends the
// highlight, opening again restores it.
class HullSurfHighlightTest : public HullSurfTest {
 protected:
  void SetUp() override {
    HullSurfTest::SetUp();
    if (HasFatalFailure()) return;
    // An emitting colour found nowhere else in the scene.
    const tFullMaterial glow{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0.2f, 0.8f, 0.6f, 1}};
    ColorMaterial* green = nullptr;
    ASSERT_EQ(CM_CreateFromFullMaterial(&glow, &green), 0);
    ASSERT_EQ(KDS_Manikin_HighLightColourMaterial(green), 0);
    CM_Destroy(&green);
    KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
    ASSERT_NE(record, nullptr);
    if (!KDS_Manikin_IsDisplayed(record, workspace_->workstation)) {
      ASSERT_EQ(KDS_Manikin_Display(record, workspace_->workstation), 0);
    }
  }
  int Glowing() {
    EXPECT_EQ(KDS_Manikin_Update(KV_DisplayManikinRecord(manGraph_)), 0);
    EXPECT_EQ(KDS_Workst_Update(workspace_->workstation), 0);
    const int w = 800, h = 600;  // the fixture's workspace
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    EXPECT_EQ(KDS_Workst_GetPixelData(workspace_->workstation, w, h, 1.0, 0, rgb.data()), 0);
    int count = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      if (std::abs(rgb[i] - 51) <= 1 && std::abs(rgb[i + 1] - 204) <= 1 &&
          std::abs(rgb[i + 2] - 153) <= 1)
        ++count;
    return count;
  }
};

TEST_F(HullSurfHighlightTest, UsedElementsAreHighlightedUntilTheWindowCloses) {
  ASSERT_EQ(KV_HullSurfaceInit(), 0);
  EXPECT_EQ(Glowing(), 0);
  ASSERT_TRUE(Select("LB_UnusedElements", getIDByGenericPartName("UBW")));
  ASSERT_EQ(KV_HullSurfaceAddElements(), 0);
  const int back = Glowing();
  EXPECT_GT(back, 0);
  ASSERT_EQ(KV_HullSurfaceAddAllElements(), 0);
  const int all = Glowing();
  EXPECT_GT(all, back);
  // Back to the lower back only: the other elements are drawn normally
  // again.
  ASSERT_EQ(KV_HullSurfaceRemoveAllElements(), 0);
  EXPECT_EQ(Glowing(), 0);
  ASSERT_TRUE(Select("LB_UnusedElements", getIDByGenericPartName("UBW")));
  ASSERT_EQ(KV_HullSurfaceAddElements(), 0);
  EXPECT_EQ(Glowing(), back);
  ASSERT_EQ(KV_HullSurfaceClose(), 0);
  EXPECT_EQ(Glowing(), 0);
  ASSERT_EQ(KV_HullSurfaceInit(), 0);
  EXPECT_EQ(Glowing(), back);
  KV_HullSurfaceClose();
}

}  // namespace KORVEL_UNITY_ID
