// Labels of store objects: the manager's operations and the plain functions.
#include <gtest/gtest.h>

#include <string>

#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/geom_manager.h"

namespace KORVEL_UNITY_ID {

class Labels : public ::testing::Test {
 protected:
  void SetUp() override { gm = GEOMETRY_MANAGER::Exemplar("korvel.jou"); }
  void TearDown() override { GEOMETRY_MANAGER::Shutdown(); }
  GEOMETRY_MANAGER* gm = nullptr;
};

TEST_F(Labels, PlainFunctionsSetReadAndRemove) {
  ID* p = gm->CreateObject(KORVEL_POINT, "P", 0);
  const unsigned long id = p->Identifier();
  gm->SetLabelFontFamily(id, "Sans");
  gm->SetLabelColor(id, 0.5, 0.25, 1.0);
  char text[] = "Seat reference";
  const tGeoLabel in{text, {1.0, -2.0, 3.5}, 7, 14};
  EXPECT_EQ(SetLabel(id, in), 0);

  tGeoLabel out = GetLabel(id);
  ASSERT_NE(out.text, nullptr);
  EXPECT_STREQ(out.text, "Seat reference");
  EXPECT_NE(out.text, text);  // a copy of its own
  EXPECT_EQ(out.position[0], 1.0);
  EXPECT_EQ(out.position[1], -2.0);
  EXPECT_EQ(out.position[2], 3.5);
  EXPECT_EQ(out.visibility, 1);  // any non-zero value is stored as 1
  EXPECT_EQ(out.fontSize, 14u);
  StrFreeF2(&out.text, __FILE__, __LINE__);
  EXPECT_EQ(out.text, nullptr);
  // Font family and colour are not the plain structure's business.
  EXPECT_EQ(gm->GetLabelFontFamily(id), "Sans");
  double r = 0, g = 0, b = 0;
  EXPECT_TRUE(gm->GetLabelColor(id, r, g, b));
  EXPECT_EQ(g, 0.25);
  // The mirror attribute goes with the entity.
  const auto* a = FindNamedAttrib<ATTRIB_GEN_STRING>(p->Entity(), "LabelText");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::string(a->string_value()), "Seat reference");

  RemoveLabel(id);
  EXPECT_EQ(gm->GetLabelText(id), "");
  EXPECT_EQ(gm->GetLabelFontFamily(id), "");
  EXPECT_FALSE(gm->GetLabelColor(id, r, g, b));
  EXPECT_EQ(FindNamedAttrib<ATTRIB_GEN_STRING>(p->Entity(), "LabelText"), nullptr);
}

TEST_F(Labels, UnknownObjectsGiveEmptyAnswersAndStayUntouched) {
  const unsigned long unknown = 987654ul;
  char text[] = "x";
  EXPECT_EQ(SetLabel(unknown, tGeoLabel{text, {1, 1, 1}, 1, 9}), 0);
  tGeoLabel out = GetLabel(unknown);
  ASSERT_NE(out.text, nullptr);
  EXPECT_STREQ(out.text, "");
  EXPECT_EQ(out.position[0], 0.0);
  EXPECT_EQ(out.position[1], 0.0);
  EXPECT_EQ(out.position[2], 0.0);
  EXPECT_EQ(out.visibility, 0);
  EXPECT_EQ(out.fontSize, 0u);
  StrFreeF2(&out.text, __FILE__, __LINE__);
  double r = 1, g = 1, b = 1;
  EXPECT_FALSE(gm->GetLabelColor(unknown, r, g, b));
  EXPECT_EQ(r + g + b, 0.0);
  RemoveLabel(unknown);  // nothing to do, nothing breaks
  EXPECT_EQ(gm->ListAll().size(), 0u);
}

}  // namespace KORVEL_UNITY_ID
