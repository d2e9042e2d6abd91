// The geometry label window: typed names, the offset from the box centre of
// a picked point, the round trip through the store with the font-size
// options, the label following a moved object, the label protection and
// the undo step.
#include "app/geometry/geolabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/tests/geoenv_fixture.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsmath.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class GeoLabelTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    BdmSetBoolean(Id("W_KV_GeometryLabel"), DMA_visible, 0, 1);
  }
  void TearDown() override {
    KV_GeomLabelClose();
    KV_LabelSwitchBypassFlag(0);
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  std::string Field(const char* path) {
    return BdmGetString(Id((std::string("W_KV_GeometryLabel.") + path).c_str()), DMA_content, 0);
  }
  void SetField(const char* path, const char* text) {
    BdmSetString(Id((std::string("W_KV_GeometryLabel.") + path).c_str()), DMA_content, 0, text);
  }
  int PickPoint(unsigned long id) {
    KDS_InputList pick{0, nullptr};
    EXPECT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(id), &pick, 0), 0);
    const int rc = KV_GeomLabelPointPicked(&pick);
    KDS_Input_DeleteList(&pick);
    return rc;
  }
};

TEST(GeoLabelOptions, FontSizes) {
  struct Case {
    int size, option;
  } cases[] = {{12, 1}, {14, 2}, {16, 3}, {18, 4}, {20, 5}, {13, 1}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(KV_GeomLabelFontSizeOption(c.size), c.option) << c.size;
  for (int option = 2; option <= 5; ++option)
    EXPECT_EQ(KV_GeomLabelFontSizeOption(KV_GeomLabelOptionFontSize(option)), option);
}

// A typed name chooses the object; a picked point gives the offset from
// the object's box centre; the label goes to the store as one undo step
// and moves with the object.
TEST_F(GeoLabelTest, PlaceApplyAndFollow) {
  const unsigned long target = MakePoint("LB_TARGET", 10);
  const unsigned long at = MakePoint("LB_AT", 60);
  // Without an object the picked point changes no offset.
  ASSERT_EQ(PickPoint(at), 0);
  EXPECT_EQ(Field("GB_Label.ET_X"), "0.00");
  ASSERT_EQ(KV_GeomLabelGeomObjectModified("  lb_target "), 0);
  EXPECT_EQ(Field("GB_Geometry.ET_GeometryObject"), "LB_TARGET");
  EXPECT_FALSE(Field("GB_Geometry.ET_GeometryType").empty());
  ASSERT_EQ(PickPoint(at), 0);
  int graph = 0;
  ASSERT_EQ(KV_GraphAdminGetEnvObjGraphID(env_, GT_POINT, static_cast<int>(target), &graph), 0);
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_EnvironObj_GetMinMaxBox(KV_DisplayEnvObjectRecord(graph), &box), 0);
  const double cx = box.xmin + (box.xmax - box.xmin) * 0.5;
  EXPECT_EQ(Field("GB_Label.ET_X"), [&] {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", 60 - cx);
    return std::string(t);
  }());
  SetField("GB_Label.ET_Y", "1.5");
  ASSERT_EQ(KV_GeomLabelLabelPosModified(1), 0);
  // Texts that are no finite number are refused, one message each.
  for (const char* text : {"nan", "inf", "-1e999", "abc"}) {
    SetField("GB_Label.ET_Z", text);
    PressBox(1);
    EXPECT_EQ(KV_GeomLabelLabelPosModified(2), 43) << text;
  }
  EXPECT_EQ(KV_GeomLabelLabelPosModified(3), 3);
  ASSERT_EQ(KV_GeomLabelLabelTextModified("Handle"), 0);
  ASSERT_EQ(KV_GeomLabelSetFontSize(20), 0);
  ASSERT_EQ(KV_GeomLabelApply(), 0);
  tGeoLabel l = GetLabel(target);
  EXPECT_STREQ(l.text, "Handle");
  EXPECT_NEAR(l.position[0], 60 - cx, 1e-3);
  EXPECT_DOUBLE_EQ(l.position[1], 1.5);
  EXPECT_TRUE(std::isfinite(l.position[2]));
  EXPECT_EQ(l.fontSize, 20u);
  StrFreeF2(&l.text, __FILE__, __LINE__);
  EXPECT_EQ(KV_UndoCount(), 1);
  // Chosen again: the window shows the stored label with option 5.
  ASSERT_EQ(KV_GeomLabelGeomObjectModified("LB_TARGET"), 0);
  EXPECT_EQ(Field("GB_Label.ET_LabelText"), "Handle");
  EXPECT_EQ(BdmGetInteger(Id("W_KV_GeometryLabel.GB_Label.MT_LabelTextSize"), DMA_activeitem, 0),
            5);
  // Moving the object keeps the offset: the label moves with it.
  ASSERT_EQ(KGS_Translate(GT_POINT, target, t3DVector{100, 0, 0}), 0);
  l = GetLabel(target);
  EXPECT_NEAR(l.position[0], 60 - cx, 1e-3);
  StrFreeF2(&l.text, __FILE__, __LINE__);
  // Undo brings the old label back.
  ASSERT_EQ(KV_Undo(1), 0);
  l = GetLabel(target);
  EXPECT_STRNE(l.text ? l.text : "", "Handle");
  StrFreeF2(&l.text, __FILE__, __LINE__);
  // Errors: an unknown object, an empty name, a hidden window.
  EXPECT_EQ(KV_GeomLabelGeomObjectModified("NO_SUCH"), 324);
  EXPECT_EQ(KV_GeomLabelGeomObjectModified("   "), 38);
  BdmSetBoolean(Id("W_KV_GeometryLabel"), DMA_visible, 0, 0);
  const int boxes = modals_;
  EXPECT_EQ(KV_GeomLabelGeomObjectModified("LB_TARGET"), 38);
  EXPECT_EQ(modals_, boxes);
}

// Property 7 keeps the label (one information per apply) unless bypassed.
TEST_F(GeoLabelTest, ProtectedLabel) {
  const unsigned long p = MakePoint("LB_KEPT", 1);
  PM_Property* set = nullptr;
  ASSERT_EQ(PM_PropertyNew(&set), 0);
  ASSERT_EQ(PM_PropertyAdd(set, 7), 0);
  ASSERT_EQ(PM_ManagerRegisterPropByIndex(p, set), 0);
  PM_PropertyFree(&set);
  ASSERT_EQ(KV_GeomLabelGeomObjectModified("LB_KEPT"), 0);
  ASSERT_EQ(KV_GeomLabelLabelTextModified("New"), 0);
  PressBox(1);
  const int boxes = modals_;
  ASSERT_EQ(KV_GeomLabelApply(), 0);
  EXPECT_EQ(modals_ - boxes, 1);
  tGeoLabel l = GetLabel(p);
  EXPECT_STRNE(l.text ? l.text : "", "New");
  StrFreeF2(&l.text, __FILE__, __LINE__);
  EXPECT_EQ(KV_UndoCount(), 0);
  KV_LabelSwitchBypassFlag(1);
  ASSERT_EQ(KV_GeomLabelApply(), 0);
  l = GetLabel(p);
  EXPECT_STREQ(l.text, "New");
  StrFreeF2(&l.text, __FILE__, __LINE__);
}

}  // namespace KORVEL_UNITY_ID
