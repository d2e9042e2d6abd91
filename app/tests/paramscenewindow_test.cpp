// The parametric scene window on the program's dialog: default names, the
// measure definitions and their checks (duplicates, limits, a current value
// moved by a raised limit), deleting a definition still in use, the current
// values and their limits, applying with failed objects, and saving and
// opening through the window's tables.
#include "app/scene/ParamSceneWindow.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene/ParamSceneFile.h"
#include "app/scene/ParametricScene.h"
#include "app/tests/geoenv_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

const char* kObjects = "W_KV_ParametricalScene.GB_ParametricalObjects.TF_ParametricalObjects";
const char* kDefs = "W_KV_ParametricalScene.GB_MeasureDefinitions.TF_MeasureDefinitions";
const char* kCurrent = "W_KV_ParametricalScene.GB_CurrentMeasures.TF_CurrentMeasures";

class ParamSceneWindowTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PS_Scene().clear();
    PV_CurrentMeasures().clear();
    KV_ParamSceneReset();
    ASSERT_EQ(KV_ParamSceneInit(), 0);
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      DM_ID b = DM_PathToID(box, "PB_Button1");  // OK, Yes
      if (b) DM_QueueEvent(b, DM_EV_select, 0);
    };
  }
  void TearDown() override {
    PS_Scene().clear();
    PS_Scene().measureDefinitions().clear();
    PV_CurrentMeasures().clear();
    PSF_SetTableSource(nullptr);
    PSF_SetOpenedHook(nullptr);
    GeoEnvTest::TearDown();
  }
  std::string Cell(const char* table, int row, int col) {
    const char* s = BdmGetStringIdxEx(Id(table), DMA_content, static_cast<DM_UInt>(row),
                                      static_cast<DM_UInt>(col), 0);
    return s ? s : "";
  }
  // Types a cell as the user would: the text goes in, then the callback
  // with the text it held before.
  int Edit(const char* table, int row, int col, const std::string& text,
           int (*callback)(DM_ID, int, int, const char*)) {
    const std::string before = Cell(table, row, col);
    BdmSetStringIdx(Id(table), DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    return callback(Id(table), row, col, before.c_str());
  }
  void Select(const char* table, int row) {
    BdmSetBooleanIdx(Id(table), DMA_active, static_cast<DM_UInt>(row), 1, 1);
  }
  // Makes the object of the last row follow the measure in Rel-Origin-x.
  void Follow(const std::string& object, const std::string& measure) {
    ParameterValue& v = PS_Scene().findObject(object)->objectParameter().parameters["Rel-Origin-x"];
    v.Type = ParameterValue::kVariable;
    v.MeasureName = measure;
  }
  int Rows(const char* table) { return BdmGetInteger(Id(table), DMA_rowcount, 0); }
  std::vector<std::string> messages_;
  korvel_test::TempDir dir_;
};

TEST_F(ParamSceneWindowTest, DefaultNamesSkipTakenOnes) {
  PS_Scene().addObject(TG_Create(ObjectParameter("ParaObject_02", TG_POINT)));
  for (int k = 0; k < 3; ++k) ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
  EXPECT_EQ(Cell(kObjects, 2, 2), "ParaObject_01");
  EXPECT_EQ(Cell(kObjects, 3, 2), "ParaObject_03");  // 02 taken: skipped
  EXPECT_EQ(Cell(kObjects, 4, 2), "ParaObject_04");
  EXPECT_EQ(Cell(kObjects, 4, 1), "3");
  EXPECT_EQ(Cell(kObjects, 4, 3), "Point");
  EXPECT_EQ(Cell(kObjects, 4, 4), "Active");
  EXPECT_EQ(PS_Scene().objects().size(), 4u);
  // Toggling the state; deleting a selected row renumbers the rest.
  ASSERT_EQ(KV_ParamSceneParaObjectState(Id(kObjects), 3), 0);
  EXPECT_EQ(Cell(kObjects, 3, 4), "Inactive");
  EXPECT_FALSE(PS_Scene().findObject("ParaObject_03")->objectParameter().Active);
  Select(kObjects, 2);
  ASSERT_EQ(KV_ParamSceneDelParaObject(Id(kObjects)), 0);
  EXPECT_EQ(PS_Scene().findObject("ParaObject_01"), nullptr);
  EXPECT_EQ(Cell(kObjects, 2, 2), "ParaObject_03");
  EXPECT_EQ(Cell(kObjects, 2, 1), "1");
  // A rule naming the table by its path passes 0: the window's own table.
  ASSERT_EQ(KV_ParamSceneAddMeasureDef(0), 0);
  EXPECT_EQ(Cell(kDefs, 2, 1), "Measure_01");
}

TEST_F(ParamSceneWindowTest, DefinitionsTheirChecksAndTheCurrentValues) {
  ASSERT_EQ(KV_ParamSceneAddMeasureDef(Id(kDefs)), 0);
  ASSERT_EQ(Rows(kDefs), 2);
  const std::vector<std::string> row = {Cell(kDefs, 2, 1), Cell(kDefs, 2, 2), Cell(kDefs, 2, 3),
                                        Cell(kDefs, 2, 4), Cell(kDefs, 2, 5), Cell(kDefs, 2, 6)};
  EXPECT_EQ(row, (std::vector<std::string>{"Measure_01", "-", "[mm]", "-5000.0", "5000.0", "-"}));
  ASSERT_EQ(KV_ParamSceneAddMeasureDef(Id(kDefs)), 0);
  // A taken name is refused (10076) and the old one comes back.
  EXPECT_EQ(Edit(kDefs, 3, 1, "Measure_01", KV_ParamSceneMeasureDefChgd), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Measure_01 exists already"), std::string::npos);
  EXPECT_EQ(Cell(kDefs, 3, 1), "Measure_02");
  // A renamed measure follows into the objects.
  ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
  Follow("ParaObject_01", "Measure_02");
  ASSERT_EQ(KV_ParamSceneRefreshCurrentMeasures(), 0);
  EXPECT_EQ(Edit(kDefs, 3, 1, "Reach", KV_ParamSceneMeasureDefChgd), 0);
  EXPECT_EQ(PS_Scene().usedMeasures(), std::set<std::string>{"Reach"});
  ASSERT_EQ(Rows(kCurrent), 2);
  EXPECT_EQ(Cell(kCurrent, 2, 1), "Reach");
  EXPECT_EQ(Cell(kCurrent, 2, 6), "0.0");  // the middle of its limits

  messages_.clear();
  struct Case {
    int column;
    const char* text;
    const char* message;  // null: accepted
    const char* cell;     // the cell afterwards
  };
  const Case limits[] = {
      {4, "abc", "not a number", "-5000.0"},
      {5, "-6000", "lies below the lower limit", "5000.0"},
      {4, "-100.25", nullptr, "-100.2"},  // one decimal in millimetres
      {4, "250", "moved to the new limit", "250.0"},
  };
  for (const Case& c : limits) {
    messages_.clear();
    EXPECT_EQ(Edit(kDefs, 3, c.column, c.text, KV_ParamSceneMeasureDefChgd), 0);
    EXPECT_EQ(Cell(kDefs, 3, c.column), c.cell) << c.text;
    if (c.message) {
      ASSERT_EQ(messages_.size(), 1u) << c.text;
      EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_[0];
    }
  }
  // The raised lower limit moved the current value, and the object with it.
  EXPECT_EQ(PV_CurrentMeasures().at("Reach"), 250);
  EXPECT_EQ(Cell(kCurrent, 2, 6), "250.0");
  EXPECT_NEAR(PS_Scene().findObject("ParaObject_01")->placedCoordSys.Origin[0], 250, 1e-9);

  // Current values: outside the limits 10072, a column other than 6 is 23.
  messages_.clear();
  EXPECT_EQ(Edit(kCurrent, 2, 6, "6000", KV_ParamSceneCurMeasureChgd), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("outside the limits 250.0 and 5000.0"), std::string::npos)
      << messages_[0];
  EXPECT_EQ(Cell(kCurrent, 2, 6), "250.0");
  EXPECT_EQ(Edit(kCurrent, 2, 6, "400", KV_ParamSceneCurMeasureChgd), 0);
  EXPECT_EQ(PV_CurrentMeasures().at("Reach"), 400);
  EXPECT_NEAR(PS_Scene().findObject("ParaObject_01")->placedCoordSys.Origin[0], 400, 1e-9);
  EXPECT_EQ(KV_ParamSceneCurMeasureChgd(Id(kCurrent), 2, 5, nullptr), 23);
}

TEST_F(ParamSceneWindowTest, ADefinitionInUseIsKept) {
  ASSERT_EQ(KV_ParamSceneAddMeasureDef(Id(kDefs)), 0);
  for (int k = 0; k < 11; ++k) {
    ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
    Follow(Cell(kObjects, Rows(kObjects), 2), "Measure_01");
  }
  Select(kDefs, 2);
  ASSERT_EQ(KV_ParamSceneDelMeasureDef(Id(kDefs)), 0);
  ASSERT_EQ(messages_.size(), 2u);  // the query, then the refusal
  const std::string& refusal = messages_[1];
  EXPECT_NE(refusal.find("ParaObject_10"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find("ParaObject_11"), std::string::npos) << "ten names only";
  EXPECT_NE(refusal.find("..."), std::string::npos);
  EXPECT_EQ(Rows(kDefs), 2);
  // Unused: deleted.
  for (int k = 0; k < 11; ++k) PS_Scene().removeObject(Cell(kObjects, k + 2, 2), false);
  messages_.clear();
  ASSERT_EQ(KV_ParamSceneDelMeasureDef(Id(kDefs)), 0);
  EXPECT_EQ(Rows(kDefs), 1);
  EXPECT_EQ(PSW_NameList({"a", "b"}), "\na\nb");
}

TEST_F(ParamSceneWindowTest, ApplyListsFailedObjectsAndTheTablesSaveAndOpen) {
  ASSERT_EQ(KV_ParamSceneAddMeasureDef(Id(kDefs)), 0);
  ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
  ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
  Follow("ParaObject_01", "Measure_01");
  auto bad = TG_Create(ObjectParameter("Broken", TG_SPHERE));
  bad->objectParameter().parameters["Diameter"].FixedValue = 0;
  PS_Scene().addObject(std::move(bad));
  ASSERT_EQ(KV_ParamSceneRefreshCurrentMeasures(), 0);
  ASSERT_EQ(Edit(kCurrent, 2, 6, "120", KV_ParamSceneCurMeasureChgd), 0);
  messages_.clear();
  ASSERT_EQ(KV_ParamSceneApply(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("could not be built:Broken"), std::string::npos) << messages_[0];
  EXPECT_NE(IdOf("PARAOBJECT_01"), 0u);

  // Saved from the window's tables, opened into an emptied window.
  const std::string path = dir_.path() + "/w.psd";
  ASSERT_EQ(ParamSceneSaveFile(path.c_str()), 0);
  PS_Scene().clear();
  PV_CurrentMeasures().clear();
  BdmSetInteger(Id(kDefs), DMA_rowcount, 0, 1);
  BdmSetInteger(Id(kCurrent), DMA_rowcount, 0, 1);
  BdmSetInteger(Id(kObjects), DMA_rowcount, 0, 1);
  ASSERT_EQ(ParamSceneOpenFile(path.c_str()), 0);
  EXPECT_EQ(Rows(kObjects), 4);
  EXPECT_EQ(Cell(kObjects, 4, 2), "Broken");
  EXPECT_EQ(Cell(kDefs, 2, 1), "Measure_01");
  EXPECT_EQ(Cell(kCurrent, 2, 6), "120.0");
  EXPECT_EQ(PV_CurrentMeasures().at("Measure_01"), 120);
  // The opening applied the scene.
  ScopedGeoObject p;
  ASSERT_EQ(KGSU_GetData(IdOf("PARAOBJECT_01"), &p.r), 0);
  EXPECT_NEAR(p.r.data.point.x, 120, 1e-9);
}

}  // namespace KORVEL_UNITY_ID
