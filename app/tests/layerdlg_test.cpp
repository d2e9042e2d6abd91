// The layer windows: the contents table of the displayed layer, moving
// objects onto it (a face alone, protected objects, one undo step), the
// filter's connection and pick, and renaming with its refusals.
#include "app/geometry/layerdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/geoenv_fixture.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class LayerDlgTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_ClearLayerNames();
    KV_LayerSwitchBypassFlag(0);
    KV_LayerFilterDeInit();
    PM_ManagerClear();
    KV_ClearUpdateRegistry();
    KV_LayerSelectWorkFuncDis(0);
    GeoEnvTest::TearDown();
  }
  DM_ID Contents() { return Id("W_KV_GraphicLayer.GB_Layer.TF_LayerElements"); }
  // The names in column 1 of the contents table (the empty last row left
  // out).
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    const DM_ID t = Contents();
    for (int r = 2; r <= BdmGetInteger(t, DMA_rowcount, 0); ++r) {
      const char* name = BdmGetStringIdx(t, DMA_content, r, 1);
      if (name && *name) out.push_back(name);
    }
    return out;
  }
  std::string Cell(int row, int col) {
    const char* t = BdmGetStringIdx(Contents(), DMA_content, row, col);
    return t ? t : "";
  }
  void Protect(unsigned long id, int key) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, key), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
};

// The displayed layer's objects, groups left out, with type names and
// parents.
TEST_F(LayerDlgTest, ContentsOfTheDisplayedLayer) {
  ASSERT_EQ(KV_GeoLayerInit(), 0);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"P_Scene", "S_Scene", "E_Scene", "C_Scene", "P_SceneGroup"}));
  EXPECT_EQ(Cell(2, 3), "----");
  EXPECT_EQ(Cell(6, 3), "G_Scene");
  EXPECT_NE(Cell(2, 2), "");
  EXPECT_EQ(Cell(7, 1), "") << "one empty row ends the table";
  ASSERT_EQ(KV_LayerSelectWorkFuncDis(3), 0);
  EXPECT_TRUE(Rows().empty());
}

// Moving onto the displayed layer: objects there already and construction
// geometry stay, a face moves alone, a protected object stays with one
// message unless the bypass switch is set, and the move is one undo step.
TEST_F(LayerDlgTest, MovingObjectsOntoTheDisplayedLayer) {
  std::string faceName;
  const unsigned long face = MakeFace(&faceName);
  ASSERT_EQ(KV_GeoLayerInit(), 0);
  ASSERT_EQ(KV_LayerSelectWorkFuncDis(3), 0);
  ASSERT_TRUE(Rows().empty());
  const unsigned long a = MakePoint("A_MOVE", 1);
  const unsigned long b = MakePoint("B_MOVE", 2, 3);
  Protect(point_, 5);
  PressBox(1);
  const int boxes = modals_;
  long surfaceType = 0;
  unsigned long surface = 0;
  ASSERT_EQ(GetSurfInfo(GT_FACE, face, &surfaceType, &surface), 0);
  // The face's surface is construction geometry: picked, it stays.
  const unsigned long picked[] = {a, b, face, surface, point_, segment_};
  EXPECT_EQ(KV_GeoLayerMoveObjects(picked, 6), 3);
  EXPECT_EQ(modals_ - boxes, 1) << "message 41 once";
  EXPECT_EQ(LayerOf(a), 3);
  EXPECT_EQ(LayerOf(face), 3);
  EXPECT_EQ(LayerOf(segment_), 3);
  EXPECT_EQ(LayerOf(point_), 0) << "protected";
  EXPECT_EQ(LayerOf(surface), KV_LAYER_CONSTRUCTION);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A_MOVE", faceName, "S_Scene"}));
  EXPECT_EQ(KV_UndoCount(), 1);
  // B was on the layer already: nothing recorded for it.
  const unsigned long again[] = {b};
  EXPECT_EQ(KV_GeoLayerMoveObjects(again, 1), 0);
  EXPECT_EQ(KV_UndoCount(), 1) << "an empty record registers no step";
  // The bypass switch lets the protected object go.
  KV_LayerSwitchBypassFlag(1);
  const unsigned long protectedOne[] = {point_};
  EXPECT_EQ(KV_GeoLayerMoveObjects(protectedOne, 1), 1);
  EXPECT_EQ(LayerOf(point_), 3);
  // Undo gives the layers back.
  ASSERT_EQ(KV_Undo(2), 0);
  EXPECT_EQ(LayerOf(point_), 0);
  EXPECT_EQ(LayerOf(a), 0);
  EXPECT_EQ(LayerOf(face), 0);
}

// The windows' rules run, and the mask rules switch what they switch.
TEST_F(LayerDlgTest, RulesOfTheWindows) {
  DM_Value v{};
  v.type = DT_integer;
  v.value.integer = 0;
  ASSERT_TRUE(DM_CallRule(korvel_, "GeoLayerChangeMaskState", 1, &v, nullptr));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_GraphicLayer.GB_Layer.PB_Add"), DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_GraphicLayer.GB_Layer.PB_Stop"), DMA_sensitive, 0));
  ASSERT_TRUE(DM_CallRule(korvel_, "DelEnvEleChangeMaskState", 1, &v, nullptr));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_DelEnvElement.PB_Close"), DMA_sensitive, 0));
  v.value.integer = 1;
  ASSERT_TRUE(DM_CallRule(korvel_, "GeoLayerChangeMaskState", 1, &v, nullptr));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_GraphicLayer.GB_Layer.PB_Add"), DMA_sensitive, 0));
  ASSERT_TRUE(DM_CallRule(korvel_, "DelEnvEleChangeMaskState", 1, &v, nullptr));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_DelEnvElement.PB_Close"), DMA_sensitive, 0));
  BdmSetString(Id("W_KV_GeoLayerFilter.ET_Select"), DMA_content, 0, "Layer 2 (2)");
  ASSERT_TRUE(DM_CallRule(korvel_, "UpdateGeoLayerFilterButtons", 0, nullptr, nullptr));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_GeoLayerFilter.PB_Apply"), DMA_sensitive, 0));
  // A row of the filter table chosen by a click shows its layer.
  const DM_ID table = Id("W_KV_GeoLayerFilter.TF_SelectedLayers");
  ASSERT_EQ(KV_BuildLayersIntoTF(table), 0);
  ClickCell(table, 5, 1);
  const char* held = nullptr;
  KV_GetLayerName(3, &held);
  EXPECT_EQ(std::string(BdmGetString(Id("W_KV_GeoLayerFilter.ET_Select"), DMA_content, 0)),
            std::string(held) + " (3)");
  EXPECT_EQ(BdmGetInteger(Id("W_KV_GeoLayerFilter.ET_Select"), DMA_userdata, 0), 3);
}

TEST_F(LayerDlgTest, Renaming) {
  const int n = KV_GetNumOfLayers();
  ASSERT_EQ(KV_RenameLayerInit(), 0);
  ASSERT_EQ(KV_SetLayerString(5, "ROOF"), 0);
  const char* held = nullptr;
  KV_GetLayerName(2, &held);
  const std::string two = held;
  PressBox(1);
  const struct {
    const char* what;
    int layer;
    const char* name;
    int result;
    int boxes;
    std::string nameOfTwo;
  } cases[] = {
      {"the name of layer 5", 2, "ROOF", 1, 1, two},
      {"its own name", 2, two.c_str(), 0, 0, two},
      {"only blanks", 2, "   ", 2, 1, two},
      {"no name", 2, nullptr, 2, 0, two},
      {"a layer beyond", n, "NEW", 2, 0, two},
      {"a new name, trimmed", 2, "  CELLAR ", 0, 0, "CELLAR"},
  };
  for (const auto& c : cases) {
    const int boxes = modals_;
    EXPECT_EQ(KV_RenameLayer(c.layer, c.name), c.result) << c.what;
    EXPECT_EQ(modals_ - boxes, c.boxes) << c.what;
    KV_GetLayerName(2, &held);
    EXPECT_EQ(held, c.nameOfTwo) << c.what;
  }
  EXPECT_EQ(KV_GetIndexOfRenamedLayer(), 2);
  const char* shown =
      BdmGetString(Id("W_KV_RenameLayer.GB_Name.GB_RenameLayer.ET_Name"), DMA_content, 0);
  EXPECT_STREQ(shown, "CELLAR");
  // Default names come back, and the layer window's chooser follows.
  BdmSetBoolean(Id("W_KV_GraphicLayer"), DMA_visible, 0, 1);
  ASSERT_EQ(KV_GeoLayerInit(), 0);
  ASSERT_EQ(KV_RenameLayerDefault(), 0);
  KV_GetLayerName(2, &held);
  EXPECT_EQ(held, two);
}

// The filter: connected to one chooser at a time; opening it again for the
// same chooser keeps pattern and table; a picked object's layer goes to
// ET_Select and from there to the chooser.
TEST_F(LayerDlgTest, FilterConnectionAndPick) {
  const DM_ID chooser = Id("W_KV_GraphicLayer.GB_Layer.GB_Layer_DisplayedLayer");
  const DM_ID other = Id("W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_AnaGeometry");
  const DM_ID window = Id("W_KV_GeoLayerFilter");
  const DM_ID filter = DM_PathToID(window, "ET_Filter");
  const DM_ID table = DM_PathToID(window, "TF_SelectedLayers");
  ASSERT_EQ(KV_LayerFilterInit(chooser, 0), 0);
  EXPECT_EQ(KV_LayerFilterIsConn(chooser), 1);
  EXPECT_EQ(KV_LayerFilterIsConn(other), 0);
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  const std::string title = BdmGetStringEx(window, DMA_title, 0, 0);
  EXPECT_NE(title.find("displayed layer"), std::string::npos) << title;
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), KV_GetNumOfLayers() + 1) << "pattern *";
  BdmSetString(filter, DMA_content, 0, "2?");
  ASSERT_EQ(KV_UpdTFFilterEntries(window, table, filter), 0);
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 11);
  ASSERT_EQ(KV_LayerFilterInit(chooser, 0), 0);
  EXPECT_STREQ(BdmGetString(filter, DMA_content, 0), "2?");
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 11);
  // A picked object on layer 4: its layer is offered and handed over.
  const unsigned long p = MakePoint("P_FOUR", 1, 4);
  ASSERT_EQ(KV_LayerFilterTakeObject(p), 0);
  const char* held = nullptr;
  KV_GetLayerName(4, &held);
  EXPECT_EQ(std::string(BdmGetString(DM_PathToID(window, "ET_Select"), DMA_content, 0)),
            std::string(held) + " (4)");
  ASSERT_EQ(KV_LayerFilterUpdateCall(), 0);
  EXPECT_EQ(KV_GetDisplayedLayer(), 4);
  EXPECT_EQ(BdmGetInteger(DM_PathToID(chooser, "ET_Layer"), DMA_userdata, 0), 4);
  ASSERT_EQ(KV_LayerFilterDeInit(), 0);
  EXPECT_EQ(KV_LayerFilterIsConn(chooser), 0);
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  PressBox(1);
  EXPECT_EQ(KV_LayerFilterTakeObject(987654321), 305);
}

}  // namespace KORVEL_UNITY_ID
