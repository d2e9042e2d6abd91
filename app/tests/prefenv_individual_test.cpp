// The environment preferences' individual colour on picked objects of the
// scene: one object, a group chosen as the level of its member, objects that
// keep their colour, the end of the selection, and no environment to pick
// from.
#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/shell/prefenv.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/select.h"
#include "base/cm_interface.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "misc/cfg_internal.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kInd = "W_KV_PreferencesEnvironment.GB_Individual.GB_IndColors.";

std::vector<int> Rgb255(const ColorMaterial* c) {
  if (!c) return {};
  float r = -1, g = -1, b = -1;
  c->getRGBAValues().getValues(r, g, b);
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255))};
}

DM_Boolean GeoParentSelected(DM_UInt argc, const DM_Value* argv, DM_Value*) {
  KV_GeoParentSelected(argc > 0 ? argv[0].value.integer : 0);
  return DM_TRUE;
}

class IndividualColourTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    static const DM_FuncMap kCalls[] = {{"KV_GeoParentSelected", GeoParentSelected, nullptr}};
    DM_BindFunctions(kCalls, 1, 0, 0, 0);
    // The selection reaches the display's records as the program's display
    // side lets it.
    KV_SelectSetGraphLookup([](int kind, int graph) -> void* {
      if (kind == KV_SELECT_ENVIRONMENT) return KV_DisplayEnvironmentRecord(graph);
      return KV_DisplayManikinRecord(graph);
    });
    KV_PrefenvUseDisplayIsoLines();
    ASSERT_EQ(KV_PrefenvInit(), 0);
    ASSERT_EQ(KV_PrefenvInitMask(), 0);
    // The individual colour becomes pure blue through the colour window.
    DM_ID button = Id((std::string(kInd) + "BI_IndColor").c_str());
    ASSERT_EQ(KV_PrefenvChangeColorCallback(button), 0);
    const char* values[3] = {"0", "0", "1"};
    for (int k = 1; k <= 3; ++k) {
      DM_ID field =
          Id(("W_KV_ColorMaterial.GB_ColorMode.ET_Component" + std::to_string(k)).c_str());
      BdmSetString(field, DMA_content, 0, values[k - 1]);
      ASSERT_EQ(KV_ColMat_EditTextModified(field), 0);
    }
    ASSERT_EQ(KV_ColMat_Apply(), 0);
    KV_ColMat_Close();
  }
  void TearDown() override {
    KV_PrefenvCancel();
    KV_SelectInit();
    KV_SelectClear();
    KV_SelectSetGraphLookup(nullptr);
    KV_ColourSwitchBypassFlag(0);
    PM_ManagerClear();
    KV_PrefenvEnd();
    // The section handlers KV_PrefenvInit registered, as at the start.
    cfg_detail::reset();
    WorkspaceSceneTest::TearDown();
  }
  // The object's colour in the store and in its display object.
  std::vector<int> StoreColour(long type, unsigned long id) {
    const ColorMaterial* c = nullptr;
    if (KGS_GetColorMaterial(type, id, &c) != 0) return {};
    return Rgb255(c);
  }
  std::vector<int> DisplayColour(long type, unsigned long id) {
    KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(GraphOf(type, id));
    const ColorMaterial* c = nullptr;
    if (!o || KDS_EnvironObj_GetColorMaterial(o, &c) != 0) return {};
    return Rgb255(c);
  }
  std::string Shown(const char* field) {
    return BdmGetString(Id((std::string(kInd) + field).c_str()), DMA_content, 0);
  }
  void ClickWorld(const t3DPoint& p) {
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    ClickAt(workspace_, world);
  }
  const std::vector<int> blue_{0, 0, 255};
};

TEST_F(IndividualColourTest, APickedObjectTakesTheColour) {
  ASSERT_EQ(KV_SetIndColorInit(), 0);
  // While picking, the defaults are not offered.
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_PreferencesEnvironment.GB_Defaults"), DMA_sensitive, 0));
  const std::vector<int> curveBefore = DisplayColour(GT_BSPLINE_CURVE, curve_);
  // The segment's middle: outside every group, so it takes the colour at once.
  ClickWorld({0, 550, 250});
  EXPECT_EQ(StoreColour(GT_LINE_SEGMENT, segment_), blue_);
  EXPECT_EQ(DisplayColour(GT_LINE_SEGMENT, segment_), blue_);
  EXPECT_EQ(Shown("ET_GeoName"), "S_Scene");
  EXPECT_EQ(Shown("ET_GeoStructName"), "");
  EXPECT_FALSE(Shown("ET_GeoType").empty());
  EXPECT_EQ(DisplayColour(GT_BSPLINE_CURVE, curve_), curveBefore);
  // The end of the selection offers the defaults again.
  ASSERT_EQ(KV_PrefenvCancel(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PreferencesEnvironment.GB_Defaults"), DMA_sensitive, 0));
  // A later click selects without colouring.
  const std::vector<int> pointBefore = StoreColour(GT_POINT, point_);
  ClickWorld(kPoint);
  EXPECT_EQ(StoreColour(GT_POINT, point_), pointBefore);
}

// The group's point: the level window offers the point and its group; the
// group gives the colour to all its members but its construction geometry.
TEST_F(IndividualColourTest, AGroupLevelColoursItsMembers) {
  ScopedGeoObject helper;
  helper.r.type = GT_POINT;
  helper.r.data.point = t3DPoint{0, 900, 900};
  long helperId = 0, local = 0;
  ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&helper.r, -99, &helperId, &local,
                                                     "P_SceneHelper", 0),
            0);
  ASSERT_EQ(KV_AddElementToGeoGroup("P_SceneHelper", static_cast<long>(group_)), 0);
  const std::vector<int> helperBefore = StoreColour(GT_POINT, static_cast<unsigned long>(helperId));
  ASSERT_EQ(KV_SetIndColorInit(), 0);
  ClickWorld(kGroupPoint);
  DM_ID levels = Id("W_KV_GeoParentSel");
  ASSERT_TRUE(BdmGetBoolean(levels, DMA_visible, 0));
  DM_ID list = Id("W_KV_GeoParentSel.LB_Parents");
  ASSERT_EQ(BdmGetInteger(list, DMA_itemcount, 0), 2);
  EXPECT_EQ(std::string(BdmGetStringEx(list, DMA_content, 2, 0)), "G_Scene");
  EXPECT_NE(StoreColour(GT_POINT, groupPoint_), blue_);  // not before the choice
  ASSERT_TRUE(DM_QueueEvent(list, DM_EV_dbselect, 2));
  Pump();
  EXPECT_FALSE(BdmGetBoolean(levels, DMA_visible, 0));
  EXPECT_EQ(StoreColour(GT_POINT, groupPoint_), blue_);
  EXPECT_EQ(DisplayColour(GT_POINT, groupPoint_), blue_);
  EXPECT_EQ(Shown("ET_GeoName"), "G_Scene");
  EXPECT_NE(StoreColour(GT_POINT, point_), blue_);
  EXPECT_EQ(StoreColour(GT_POINT, static_cast<unsigned long>(helperId)), helperBefore);
}

// An object that keeps its colour is skipped with one notice, unless the
// bypass flag is set.
TEST_F(IndividualColourTest, ObjectsThatKeepTheirColour) {
  PM_Property* keep = nullptr;
  ASSERT_EQ(PM_PropertyNew(&keep), 0);
  ASSERT_EQ(PM_PropertyAdd(keep, 6), 0);
  ASSERT_EQ(PM_ManagerRegisterPropByIndex(point_, keep), 0);
  PM_PropertyFree(&keep);
  const std::vector<int> before = StoreColour(GT_POINT, point_);
  ASSERT_EQ(KV_SetIndColorInit(), 0);
  PressBox(1);
  const int boxes = modals_;
  ClickWorld(kPoint);
  EXPECT_EQ(modals_, boxes + 1);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_EQ(shown_.lines[0], KV_GetStringFromISA("TX_KV_INFO_41"));
  EXPECT_EQ(StoreColour(GT_POINT, point_), before);
  EXPECT_EQ(DisplayColour(GT_POINT, point_), before);
  KV_ColourSwitchBypassFlag(1);
  ClickWorld(kPoint);
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(StoreColour(GT_POINT, point_), blue_);
}

// Individual iso-lines: a picked B-spline surface takes the numbers of the
// fields; fields without whole numbers are refused with message 106.
TEST_F(IndividualColourTest, APickedSurfaceTakesTheIsoLines) {
  unsigned long local = 0, patch = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_BSPLINE_SURFACE, 0, "F_Patch", &changed, &local, &patch, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  const double knots[4] = {0, 0, 1, 1};
  t3DPoint rows[2][2] = {{{0, -450, 450}, {0, -450, 550}}, {{0, -350, 450}, {0, -350, 550}}};
  t3DPoint* ctrl[2] = {rows[0], rows[1]};
  ASSERT_EQ(set_BSplineSurface(patch, 2, 2, 0, 0, 4, 4, knots, knots, ctrl, nullptr), 0);
  long types[1] = {GT_BSPLINE_SURFACE};
  long locals[1] = {static_cast<long>(patch)};
  const tGeoIDList typed{1, types, locals, nullptr};
  const tIDList none{0, nullptr};
  ASSERT_EQ(KV_AddObjectsToEnvironment(&typed, &none), 0);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  KDS_EnvironObjRec* shown = KV_DisplayEnvObjectRecord(GraphOf(GT_BSPLINE_SURFACE, patch));
  ASSERT_NE(shown, nullptr);
  int32_t u0 = 0, v0 = 0;
  ASSERT_EQ(KDS_EnvironObj_GetNumOfIsoLines(shown, &u0, &v0), 0);

  const std::string box = "W_KV_PreferencesEnvironment.GB_Individual.GB_IndIsolines.";
  DM_ID u = Id((box + "ET_U").c_str());
  DM_ID v = Id((box + "ET_V").c_str());
  BdmSetString(u, DMA_content, 0, "7");
  BdmSetString(v, DMA_content, 0, "two");
  ASSERT_EQ(KV_SetIndIsolinesInit(), 0);
  PressBox(1);
  const int boxes = modals_;
  ClickWorld({0, -400, 500});
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(shown_.lines.empty() ? "" : shown_.lines[0], KV_GetStringFromISA("TX_KV_ERR_106"));
  int32_t nu = 0, nv = 0;
  ASSERT_EQ(KDS_EnvironObj_GetNumOfIsoLines(shown, &nu, &nv), 0);
  EXPECT_EQ(nu, u0);
  EXPECT_EQ(nv, v0);
  BdmSetString(v, DMA_content, 0, "9");
  ClickWorld({0, -400, 500});
  ASSERT_EQ(KDS_EnvironObj_GetNumOfIsoLines(shown, &nu, &nv), 0);
  EXPECT_EQ(nu, 7);
  EXPECT_EQ(nv, 9);
}

// Without objects in the environment nothing can be picked: message 104.
TEST_F(IndividualColourTest, AnEmptyEnvironmentRefusesThePick) {
  ASSERT_EQ(KV_GraphAdminClearEnvironment(env_), 0);
  PressBox(1);
  const int boxes = modals_;
  EXPECT_EQ(KV_SetIndColorInit(), 104);
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(KV_SetIndIsolinesInit(), 104);
}

}  // namespace KORVEL_UNITY_ID
