// The workspace layers: the table against the layer functions and the
// view's visibilities, applying them, the geometry marks (a layer holding
// only groups is not marked), and the filter window's connection, title and
// selection in the table it serves.
#include "app/analysis/wsplayer.h"

#include <string>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "graphic/kdslayer.h"

namespace wsplayer_test {

class WspLayerTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PressBox(1);
  }
  void TearDown() override {
    KV_WspLayerFilterDeInit();
    KV_WspLayerDeInit();
    GeoEnvTest::TearDown();
  }
  DM_ID T() { return Id("W_KV_WorkspaceLayer.TF_GraphicLayers"); }
  DM_ID FT() { return Id("W_KV_WspLayerFilter.TF_SelectedLayers"); }
  int Rows(DM_ID t) { return static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)); }
  int RowOf(DM_ID t, int layer) {
    for (int r = 2; r <= Rows(t); ++r)
      if (BdmGetIntegerIdx(t, DMA_userdata, r, 1) == layer) return r;
    return 0;
  }
  std::string Cell(DM_ID t, int r, int c) {
    const char* s = BdmGetStringIdx(t, DMA_content, r, c);
    return s ? s : "";
  }
  bool Selected(DM_ID t, int r, int c) { return BdmGetBooleanIdx(t, DMA_active, r, c) != 0; }
  int32_t Visibility(int layer) {
    int32_t v = -1;
    KDS_Layer_GetVisibility(workspace_->workstation, layer, &v);
    return v;
  }
};

TEST_F(WspLayerTest, TheTableShowsAndAppliesTheViewsVisibilities) {
  const int layers = KV_GetNumOfLayers();
  ASSERT_GT(layers, 3);
  ASSERT_EQ(KDS_Layer_SetVisibility(workspace_->workstation, 2, 0), 0);
  // Layer 3 holds only a group; layer 0 the fixture's scene.
  MakeGroup("ONLYGROUP");
  ASSERT_EQ(KGS_SetLayer(IdOf("ONLYGROUP"), 3), 0);
  ASSERT_EQ(KV_WspLayerInit(workspace_->input.canvas), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_WorkspaceLayer"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(T(), DMA_sensitive, 0));
  EXPECT_EQ(KV_WspLayerIsConnToWsp(workspace_->input.canvas), 1);
  ASSERT_EQ(Rows(T()), layers + 1);
  for (int layer : {0, 2, 3}) {
    SCOPED_TRACE(layer);
    const int r = RowOf(T(), layer);
    ASSERT_GT(r, 0);
    const char* name = nullptr;
    KV_GetLayerName(layer, &name);
    EXPECT_EQ(Cell(T(), r, 2), name ? name : "");
    EXPECT_EQ(Selected(T(), r, 1), Visibility(layer) != 0);
    EXPECT_EQ(Selected(T(), r, 2), Visibility(layer) != 0);
  }
  EXPECT_FALSE(Selected(T(), RowOf(T(), 2), 1));
  EXPECT_EQ(Cell(T(), RowOf(T(), 0), 3), "*");
  ASSERT_EQ(LayerOf(IdOf("ONLYGROUP")), 3);
  EXPECT_NE(Cell(T(), RowOf(T(), 3), 3), "*") << "a layer with only a group";
  EXPECT_NE(Cell(T(), RowOf(T(), 4), 3), "*") << "an empty layer";
  // Apply: the table's selection becomes the view's.
  BdmSetBooleanIdx(T(), DMA_active, RowOf(T(), 2), 1, 1);
  BdmSetBooleanIdx(T(), DMA_active, RowOf(T(), 0), 1, 0);
  ASSERT_EQ(KV_WspLayerApply(), 0);
  EXPECT_EQ(Visibility(2), 1);
  EXPECT_EQ(Visibility(0), 0);
  // Disconnected, nothing is applied and the table is insensitive.
  ASSERT_EQ(KV_WspLayerDeInit(), 0);
  EXPECT_FALSE(BdmGetBoolean(T(), DMA_sensitive, 0));
  EXPECT_EQ(KV_WspLayerIsConnToWsp(workspace_->input.canvas), 0);
  EXPECT_EQ(KV_WspLayerApply(), 1);
}

TEST_F(WspLayerTest, TheFilterServesItsTableAndOpeningTheLayersClosesIt) {
  ASSERT_EQ(KV_WspLayerInit(workspace_->input.canvas), 0);
  for (int r = 2; r <= Rows(T()); ++r) BdmSetBooleanIdx(T(), DMA_active, r, 1, 0);
  ASSERT_EQ(KV_WspLayerFilterInit(T(), 0), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_WspLayerFilter"), DMA_visible, 0));
  EXPECT_EQ(KV_WspLayerFilterIsConnToTF(T()), 1);
  EXPECT_EQ(Rows(FT()), Rows(T())) << "the pattern * lists every layer";
  const std::string title = BdmGetStringEx(Id("W_KV_WspLayerFilter"), DMA_title, 0, 0);
  EXPECT_EQ(title.find(KV_GetStringFromISA("TX_KV_LayerFilter")), 0u) << title;
  // The listed layers are selected in the table served.
  ASSERT_EQ(KV_WspLayerFilterUpdateCallTF(), 0);
  for (int r = 2; r <= Rows(T()); ++r) EXPECT_TRUE(Selected(T(), r, 1)) << r;
  // Opening the layer window while the filter is shown only closes it.
  ASSERT_EQ(KV_WspLayerInit(workspace_->input.canvas), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_WspLayerFilter"), DMA_visible, 0));
  EXPECT_EQ(KV_WspLayerFilterIsConnToTF(T()), 0);
}

}  // namespace wsplayer_test
