// The parametric object window and the template library windows on the
// program's dialog: editing, renaming (a taken name refused, its own name
// accepted), a change of kind, the template values (a fixed direction
// normalised, a variable one kept, a value that is no number), the source
// of a user-defined object (none, missing, the same source keeping its
// copy), the origin and axis picks, and Close leaving scene and store as
// they were.
#include "app/scene/ParaObjectWindow.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene/ParamSceneWindow.h"
#include "app/scene/ParametricScene.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvgeonameselect.h"

namespace KORVEL_UNITY_ID {

const char* kObjects = "W_KV_ParametricalScene.GB_ParametricalObjects.TF_ParametricalObjects";

class ParaObjectWindowTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PS_Scene().clear();
    PS_Scene().destroyTemporaryObject();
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
      if (DM_ID b = DM_PathToID(box, "PB_Button1")) DM_QueueEvent(b, DM_EV_select, 0);
    };
    // Two objects in the table: a segment and a point.
    ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
    ASSERT_EQ(KV_ParamSceneAddParaObject(Id(kObjects)), 0);
  }
  void TearDown() override {
    PS_Scene().destroyTemporaryObject();
    PS_Scene().clear();
    GeoEnvTest::TearDown();
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_ParametricalObject." + path).c_str()); }
  void Type(const std::string& path, const std::string& text) {
    BdmSetString(W(path), DMA_content, 0, text.c_str());
  }
  void Kind(int geoType) {
    BdmSetInteger(W("MT_TemplateID"), DMA_activeitem, 0, geoType + 1);
    ASSERT_EQ(KV_ParamSceneParaObjectTypeChgd(), 0);
  }
  std::vector<std::string> messages_;
};

TEST_F(ParaObjectWindowTest, RenamingAndAChangeOfKind) {
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 2), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_ParametricalObject"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_ParametricalScene"), DMA_sensitive, 0));
  EXPECT_EQ(std::string(BdmGetStringEx(W("ET_Name"), DMA_content, 0, 0)), "ParaObject_01");
  ASSERT_NE(PS_Scene().temporaryObject(), nullptr);
  // A taken name: 10070, the window stays.
  Type("ET_Name", "ParaObject_02");
  EXPECT_EQ(KV_ParamSceneParaObjectOk(), 10070);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("ParaObject_02 exists already"), std::string::npos);
  // The kind becomes a cylinder, the name a new one, the origin 40 mm along x.
  Kind(TG_CYLINDER);
  EXPECT_EQ(PS_Scene().temporaryObject()->objectParameter().GeoType, TG_CYLINDER);
  Type("ET_Name", "Bar");
  Type("GB_RelationOrigin.GB_1.ET_FixedValue", "40");
  ASSERT_EQ(KV_ParamSceneParaObjectOk(), 0);
  EXPECT_EQ(PS_Scene().temporaryObject(), nullptr);
  EXPECT_EQ(PS_Scene().findObject("ParaObject_01"), nullptr);
  TemplateGeometry* bar = PS_Scene().findObject("Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectParameter().GeoType, TG_CYLINDER);
  EXPECT_NEAR(bar->placedCoordSys.Origin[0], 40, 1e-9);
  EXPECT_EQ(std::string(BdmGetStringIdxEx(Id(kObjects), DMA_content, 2, 2, 0)), "Bar");
  EXPECT_EQ(std::string(BdmGetStringIdxEx(Id(kObjects), DMA_content, 2, 3, 0)), "Cylinder");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_ParametricalScene"), DMA_sensitive, 0));
  // Its own name is accepted.
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 2), 0);
  EXPECT_EQ(KV_ParamSceneParaObjectOk(), 0);
  EXPECT_NE(PS_Scene().findObject("Bar"), nullptr);
}

TEST_F(ParaObjectWindowTest, TemplateValues) {
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 2), 0);
  Kind(TG_LINE);
  ASSERT_EQ(KV_ParamSceneTempLibEdit(TG_LINE), 0);
  DM_ID lib = Id("W_KV_TL_Line");
  EXPECT_TRUE(BdmGetBoolean(lib, DMA_visible, 0));
  auto set = [&](const char* path, const char* text) {
    BdmSetString(DM_PathToID(lib, path), DMA_content, 0, text);
  };
  set("GB_Direction.GB_1.ET_FixedValue", "0");
  set("GB_Direction.GB_2.ET_FixedValue", "0");
  set("GB_Direction.GB_3.ET_FixedValue", "3");
  ASSERT_EQ(KV_ParamSceneTempLibOk(lib), 0);
  EXPECT_FALSE(BdmGetBoolean(lib, DMA_visible, 0));
  const ParameterSet& p = PS_Scene().temporaryObject()->objectParameter().parameters;
  EXPECT_EQ(p.at("Direction-w").FixedValue, 1.0);  // (0, 0, 3) becomes (0, 0, 1)
  EXPECT_EQ(p.at("Direction-u").FixedValue, 0.0);
  // A variable component: the direction is stored as entered.
  ASSERT_EQ(KV_ParamSceneTempLibEdit(TG_LINE), 0);
  set("GB_Direction.GB_3.ET_FixedValue", "3");
  BdmSetInteger(DM_PathToID(lib, "GB_Direction.GB_1.MT_ParameterType"), DMA_activeitem, 0, 2);
  set("GB_Direction.GB_1.ET_FixedValue", "4");
  ASSERT_EQ(KV_ParamSceneTempLibOk(lib), 0);
  EXPECT_EQ(p.at("Direction-w").FixedValue, 3.0);
  EXPECT_EQ(p.at("Direction-u").Type, ParameterValue::kVariable);
  // A value that is no number: 10074, the window stays open.
  ASSERT_EQ(KV_ParamSceneTempLibEdit(TG_LINE), 0);
  set("GB_Direction.GB_2.ET_FixedValue", "two");
  EXPECT_EQ(KV_ParamSceneTempLibOk(lib), 10074);
  EXPECT_TRUE(BdmGetBoolean(lib, DMA_visible, 0));
  EXPECT_EQ(KV_ParamSceneTempLibEdit(9), 23);
}

TEST_F(ParaObjectWindowTest, SourcesPicksAndClose) {
  // A plate in the store as the source.
  auto plate = TG_Create(ObjectParameter("plate", TG_PARALLELOGRAM));
  ASSERT_NE(plate->placeGeometry().id, 0);
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 3), 0);
  Kind(TG_USER_DEFINED);
  EXPECT_TRUE(BdmGetBoolean(W("GB_GeoObject"), DMA_visible, 0));
  EXPECT_FALSE(BdmGetBoolean(W("PB_Edit"), DMA_visible, 0));
  // No source: 153; a missing one: 132.
  EXPECT_EQ(KV_ParamSceneParaObjectOk(), 153);
  KV_GeometryNameSelectSetGeoName(W("GB_GeoObject"), "NOWHERE");
  EXPECT_EQ(KV_ParamSceneParaObjectOk(), 132);
  // The origin picked sets the relative origin; the x axis picked opposite
  // turns the system 180° about y.
  const double origin[3] = {10, 20, 30};
  ASSERT_EQ(KV_ParamSceneOriginPicked(origin), 0);
  const ParameterSet& p = PS_Scene().temporaryObject()->objectParameter().parameters;
  EXPECT_NEAR(p.at("Rel-Origin-x").FixedValue, 10, 1e-9);
  EXPECT_NEAR(p.at("Rel-Origin-z").FixedValue, 30, 1e-9);
  const double minusX[3] = {-1, 0, 0};
  ASSERT_EQ(KV_ParamSceneAxisPicked(minusX, 'x'), 0);
  const ParaCoordSys& c = PS_Scene().temporaryObject()->placedCoordSys;
  EXPECT_NEAR(c.AxisX[0], -1, 1e-9);
  EXPECT_NEAR(c.AxisY[1], 1, 1e-9);   // y stays
  EXPECT_NEAR(c.AxisZ[2], -1, 1e-9);  // z reversed
  const double zero[3] = {0, 0, 0};
  messages_.clear();
  EXPECT_EQ(KV_ParamSceneAxisPicked(zero, 'y'), 904);
  EXPECT_NEAR(c.AxisY[1], 1, 1e-9) << "unchanged";
  // With the plate: the copy is made; the same source again keeps it.
  KV_GeometryNameSelectSetGeoName(W("GB_GeoObject"), "PLATE");
  ASSERT_EQ(KV_ParamSceneParaObjectOk(), 0);
  auto* u = dynamic_cast<TG_UserDefined*>(PS_Scene().findObject("ParaObject_02"));
  ASSERT_NE(u, nullptr);
  const long copy = u->copyId;
  ASSERT_NE(copy, 0);
  EXPECT_TRUE(u->ownsCopy);
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 3), 0);
  ASSERT_EQ(KV_ParamSceneParaObjectOk(), 0);
  u = dynamic_cast<TG_UserDefined*>(PS_Scene().findObject("ParaObject_02"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->copyId, copy);
  EXPECT_NE(IdOf(u->copyName), 0u);
  // Close: scene and store as they were.
  ASSERT_EQ(KV_ParamSceneParaObjectEdit(Id(kObjects), 3), 0);
  Type("ET_Name", "Changed");
  ASSERT_EQ(KV_ParamSceneParaObjectClose(), 0);
  EXPECT_EQ(PS_Scene().temporaryObject(), nullptr);
  EXPECT_NE(PS_Scene().findObject("ParaObject_02"), nullptr);
  EXPECT_EQ(PS_Scene().findObject("Changed"), nullptr);
  EXPECT_NE(IdOf(u->copyName), 0u) << "the clone did not own the copy";
}

}  // namespace KORVEL_UNITY_ID
