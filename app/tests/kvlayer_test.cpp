// Layers: names and default layers, the choosers' sources with and
// without the allow-any flag, layer tables and the filter by wildcards and
// by regular expression, over the program's dialog and the scene's display.
#include "app/geometry/kvlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/geoenv_fixture.h"
#include "base/str.h"
#include "geom/layers.h"

namespace KORVEL_UNITY_ID {

class LayerTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_ClearLayerNames();
    KV_LayerSelectWorkFuncEnv(0);
    GeoEnvTest::TearDown();
  }
  std::string Content(const char* path) {
    const char* t = BdmGetString(Id(path), DMA_content, 0);
    return t ? t : "";
  }
  static std::string Name(int layer) {
    const char* name = nullptr;
    KV_GetLayerName(layer, &name);
    return name ? name : "";
  }
  // Layers of a filter table, in its order.
  std::vector<int> Listed(DM_ID table) {
    std::vector<int> out;
    for (int r = 2; r <= BdmGetInteger(table, DMA_rowcount, 0); ++r)
      out.push_back(static_cast<int>(BdmGetIntegerIdx(table, DMA_userdata, r, 1)));
    return out;
  }
};

TEST_F(LayerTest, NamesAndDefaultLayers) {
  EXPECT_EQ(KV_GetDefaultLayer(KV_LAYER_KIND_CONSTRUCTION), -99);
  EXPECT_EQ(KV_GetDefaultLayer(KV_LAYER_KIND_HIDDEN), -97);
  EXPECT_EQ(KV_GetDefaultLayer(7), 0);
  EXPECT_EQ(KV_GetIndexOfLayer(""), -1);
  EXPECT_EQ(KV_GetIndexOfLayer(nullptr), -1);
  EXPECT_EQ(KV_GetIndexOfLayer("NO SUCH LAYER"), -1);
  const std::string original = Name(2);
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(KV_SetLayerString(2, "FLOOR"), 0);
  EXPECT_EQ(KV_GetIndexOfLayer("  FLOOR "), 2);
  char* copy = KV_GetLayerString(2);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "FLOOR");
  StrFreeF2(&copy, __FILE__, __LINE__);
  EXPECT_EQ(KV_GetLayerString(-1), nullptr);
  EXPECT_EQ(KV_SetLayerString(-1, "X"), 2);
  EXPECT_EQ(KV_SetLayerString(2, nullptr), 3);
  EXPECT_EQ(KV_ClearLayerNames(), 0);
  EXPECT_EQ(Name(2), original);
  // New environment geometry goes to the default environment layer.
  ASSERT_EQ(KV_LayerSelectWorkFuncEnv(4), 0);
  EXPECT_EQ(KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT), 4);
  ScopedGeoObject p;
  p.r.type = GT_POINT;
  long global = 0, local = 0;
  ASSERT_EQ(KV_UtilCreateGeoObjectWithName(&p.r, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                           "ON_FOUR", 0),
            0);
  EXPECT_EQ(LayerOf(static_cast<unsigned long>(global)), 4);
}

// The chooser of the default environment layer: each source, with and
// without the allow-any flag, and the layer it keeps in force.
TEST_F(LayerTest, ChooserSources) {
  const int n = KV_GetNumOfLayers();
  ASSERT_GE(n, 5);
  ASSERT_EQ(KV_SetLayerString(2, "FLOOR"), 0);
  const DM_ID chooser = Id("W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_EnvGeometry");
  ASSERT_NE(chooser, 0u);
  const DM_ID number = DM_PathToID(chooser, "ET_Layer");
  const DM_ID name = DM_PathToID(chooser, "ET_Name");
  const std::string beyond = std::to_string(n + 2);
  const struct {
    const char* what;
    int source;
    int allowAny;
    int held;
    std::string typedNumber;
    std::string typedName;
    int selected;
    int want;
  } cases[] = {
      {"beyond the layers: the layer in force", 0, 0, 3, beyond, "", 0, 3},
      {"beyond, nothing usable in force: 0", 0, 0, n + 5, beyond, "", 0, 0},
      {"beyond with allow-any: taken", 0, 1, 3, beyond, "", 0, n + 2},
      {"negative with allow-any: the layer in force", 0, 1, 3, "-4", "", 0, 3},
      {"unreadable text counts as 0", 0, 0, 3, "abc", "", 0, 0},
      {"from the filter", 1, 0, 3, "", "", 4, 4},
      {"a name", 2, 0, 3, "", "FLOOR", 0, 2},
      {"an unknown name: layer 0", 2, 0, 3, "", "CELLAR", 0, 0},
      {"no name: the layer in force", 2, 0, 3, "", "", 0, 3},
      {"no name, the one in force beyond: 0", 2, 0, n + 5, "", "", 0, 0},
  };
  for (const auto& c : cases) {
    BdmSetInteger(number, DMA_userdata, 0, c.held);
    BdmSetString(number, DMA_content, 0, c.typedNumber.c_str());
    BdmSetString(name, DMA_content, 0, c.typedName.c_str());
    KV_SetSelectedLayer(c.selected);
    ASSERT_EQ(KV_LayerSelectModify(chooser, c.source, c.allowAny), 0) << c.what;
    EXPECT_EQ(BdmGetInteger(number, DMA_userdata, 0), c.want) << c.what;
    EXPECT_EQ(Content("W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_EnvGeometry.ET_Layer"),
              std::to_string(c.want))
        << c.what;
    EXPECT_EQ(Content("W_KV_GraphicLayer.GB_DefaultLayer.GB_Layer_EnvGeometry.ET_Name"),
              Name(c.want))
        << c.what;
    EXPECT_EQ(KV_GetSelectedLayer(), c.want) << c.what;
    // The chooser's work function set the default environment layer.
    EXPECT_EQ(KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT), c.want) << c.what;
  }
  BdmSetString(number, DMA_content, 0, "1");
  EXPECT_EQ(KV_LayerSelectModify(chooser, 3, 0), 2);
  EXPECT_EQ(BdmGetInteger(number, DMA_userdata, 0), 0) << "unchanged";
  // Typing into the number field runs the same through the dialog.
  Type(number, "1");
  EXPECT_EQ(KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT), 1);
}

TEST_F(LayerTest, LayerTables) {
  const int n = KV_GetNumOfLayers();
  const DM_ID table = Id("W_KV_GeoLayerFilter.TF_SelectedLayers");
  ASSERT_EQ(KV_BuildLayersIntoTF(table), 0);
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), n + 1);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 2, 1), "0");
  EXPECT_EQ(BdmGetStringIdx(table, DMA_content, n + 1, 2), Name(n - 1));
  EXPECT_EQ(BdmGetIntegerIdx(table, DMA_userdata, 4, 1), 2);
  ASSERT_EQ(KV_SetLayerString(2, "RENAMED"), 0);
  ASSERT_EQ(KV_UpdTFMatrixEntryForIndex(table, 2), 0);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 4, 2), "RENAMED");
  ASSERT_EQ(KV_SetLayerString(3, "THIRD"), 0);
  ASSERT_EQ(KV_UpdTFMatrixEntries(table), 0);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 5, 2), "THIRD");
  // A table of another length is built anew.
  BdmSetInteger(table, DMA_rowcount, 0, 3);
  ASSERT_EQ(KV_UpdTFMatrixEntries(table), 0);
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), n + 1);
  EXPECT_EQ(KV_BuildLayersIntoTF(0), 2);
  EXPECT_EQ(KV_UpdTFMatrixEntryForIndex(table, -1), 2);
}

// The filter 1*: by wildcards and by a regular expression, a layer matches
// by its number or its name.
TEST_F(LayerTest, FilterByWildcardsAndRegularExpression) {
  const int n = KV_GetNumOfLayers();
  ASSERT_GE(n, 20);
  ASSERT_EQ(KV_SetLayerString(3, "1ST FLOOR"), 0);
  ASSERT_EQ(KV_SetLayerString(5, "ROOF 1"), 0);
  std::vector<int> want{1, 3};
  for (int k = 10; k <= 19; ++k) want.push_back(k);
  for (int k = 100; k < n && k < 200; ++k) want.push_back(k);
  const DM_ID window = Id("W_KV_GeoLayerFilter");
  const DM_ID table = DM_PathToID(window, "TF_SelectedLayers");
  KV_ActivateRB(DM_PathToID(window, "RB_Wildcards"), 1);
  BdmSetBoolean(DM_PathToID(window, "RB_Wildcards"), DMA_active, 0, 1);
  ASSERT_EQ(KV_LayerCheckFilterUpdTF(window, "1*"), 0);
  EXPECT_EQ(Listed(table), want);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 3, 2), "1ST FLOOR");
  BdmSetBoolean(DM_PathToID(window, "RB_Wildcards"), DMA_active, 0, 0);
  BdmSetBoolean(DM_PathToID(window, "RB_RegExp"), DMA_active, 0, 1);
  ASSERT_EQ(KV_LayerCheckFilterUpdTF(window, "^1.*"), 0);
  EXPECT_EQ(Listed(table), want);
  // "1*" as a regular expression: any text holding nothing or ones, which
  // every layer does.
  ASSERT_EQ(KV_LayerCheckFilterUpdTF(window, "1$"), 0);
  std::vector<int> ending{1, 5};
  for (int k = 11; k < n; k += 10) ending.push_back(k);
  EXPECT_EQ(Listed(table), ending);
  EXPECT_EQ(KV_LayerCheckFilterUpdTF(window, nullptr), 3);
}

}  // namespace KORVEL_UNITY_ID
