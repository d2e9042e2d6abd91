// Store records: mirror attributes, adoption, materials, handles, names and
// identifiers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "geom/geom_manager.h"
#include "geom/korvel_material_attrib.h"
#include "geomkvs/DefaultColors.h"
#include "platform/modeller/savres.h"

namespace KORVEL_UNITY_ID {

class Store : public ::testing::Test {
 protected:
  void SetUp() override { gm = GEOMETRY_MANAGER::Exemplar("korvel.jou"); }
  void TearDown() override { GEOMETRY_MANAGER::Shutdown(); }
  GEOMETRY_MANAGER* gm = nullptr;
};

// Every generic attribute of the entity: name -> "kind value actions".
std::map<std::string, std::string> Mirror(const ENTITY* e) {
  std::map<std::string, std::string> out;
  for (const ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    const auto* g = dynamic_cast<const ATTRIB_GEN_NAME*>(a);
    if (g == nullptr) continue;
    std::ostringstream s;
    if (const auto* i = dynamic_cast<const ATTRIB_GEN_INTEGER*>(a))
      s << "int " << i->value();
    else if (const auto* r = dynamic_cast<const ATTRIB_GEN_REAL*>(a))
      s << "real " << r->value();
    else if (const auto* t = dynamic_cast<const ATTRIB_GEN_STRING*>(a))
      s << "string " << t->string_value();
    else if (const auto* v = dynamic_cast<const ATTRIB_GEN_VECTOR*>(a))
      s << "vector " << v->value().x() << "," << v->value().y() << "," << v->value().z();
    s << " " << a->get_split_owner_action() << a->get_merge_owner_action()
      << a->get_trans_owner_action() << a->get_copy_owner_action();
    EXPECT_EQ(out.count(g->name()), 0u) << "two attributes named " << g->name();
    out[g->name()] = s.str();
  }
  return out;
}

tKorvelMaterial MaterialOf(const ColorMaterial* cm) {
  tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CM_GetKorvelMaterial(cm, &m), 0);
  return m;
}

void ExpectMaterial(const tKorvelMaterial& got, const tKorvelMaterial& want) {
  EXPECT_FLOAT_EQ(got.r, want.r);
  EXPECT_FLOAT_EQ(got.g, want.g);
  EXPECT_FLOAT_EQ(got.b, want.b);
  EXPECT_FLOAT_EQ(got.am, want.am);
  EXPECT_FLOAT_EQ(got.di, want.di);
  EXPECT_FLOAT_EQ(got.sp, want.sp);
  EXPECT_FLOAT_EQ(got.al, want.al);
}

const tKorvelMaterial* EntityMaterial(const ENTITY* e) {
  const auto* a = dynamic_cast<const ATTRIB_KORVEL_MATERIAL*>(
      find_leaf_attrib(e, ATTRIB_KORVEL_MATERIAL::type_number()));
  return a != nullptr ? &a->material() : nullptr;
}

TEST_F(Store, SettersLeaveExactlyTheMirrorAttributes) {
  ID* r = gm->CreateObject(KORVEL_POINT, "P", 4);
  ENTITY* e = r->Entity();
  using M = std::map<std::string, std::string>;
  M want = {{"Name", "string P 1112"}, {"Layer", "int 4 1112"}};
  EXPECT_EQ(Mirror(e), want);
  EXPECT_FALSE(r->HasRenderQuality());
  EXPECT_FALSE(r->HasHighLightSize());
  EXPECT_FALSE(r->HasIsoLines());

  const struct {
    const char* what;
    std::function<void()> set;
    M changes;  // empty value: the attribute is gone
  } steps[] = {
      {"hide", [&] { r->SetShowFlag(false); }, {{"Show", "int 0 1112"}}},
      {"show again", [&] { r->SetShowFlag(true); }, {{"Show", ""}}},
      {"render quality", [&] { r->SetRenderQuality(5); }, {{"RenderQuality", "int 5 1112"}}},
      {"iso u", [&] { r->SetNumIsoLinesU(7); }, {{"NumIsoLinesU", "int 7 1112"}}},
      {"iso v", [&] { r->SetNumIsoLinesV(8); }, {{"NumIsoLinesV", "int 8 1112"}}},
      {"highlight", [&] { r->SetHighLightSize(3.5f); }, {{"HighLightSize", "real 3.5 1112"}}},
      {"label text", [&] { r->SetLabelText("hello"); }, {{"LabelText", "string hello 1112"}}},
      {"font", [&] { r->SetLabelFontFamily("Sans"); }, {{"LabelFontFamily", "string Sans 1112"}}},
      {"position created",
       [&] { r->SetLabelPosition(SPAposition(1, 2, 3)); },
       {{"LabelPosition", "vector 1,2,3 1112"}}},
      {"position replaced",
       [&] { r->SetLabelPosition(SPAposition(4, 5, 6)); },
       {{"LabelPosition", "vector 4,5,6 1122"}}},
      {"colour created",
       [&] { r->SetLabelColor(0.5, 0.25, 1); },
       {{"LabelColor", "vector 0.5,0.25,1 1112"}}},
      {"colour replaced",
       [&] { r->SetLabelColor(0, 0, 0); },
       {{"LabelColor", "vector 0,0,0 1122"}}},
      {"visibility 5 stores 1",
       [&] { r->SetLabelVisibility(5); },
       {{"LabelVisibility", "int 1 1112"}}},
      {"font size", [&] { r->SetLabelFontSize(12); }, {{"LabelFontSize", "int 12 1112"}}},
      {"individual name",
       [&] { r->SetIndividualName("Door"); },
       {{"IndividualName", "string Door 1112"}}},
      {"empty individual name removes it",
       [&] { r->SetIndividualName(""); },
       {{"IndividualName", ""}}},
      {"layer", [&] { gm->SetLayer(r, 9); }, {{"Layer", "int 9 1112"}}},
      {"name", [&] { EXPECT_TRUE(gm->SetName(r, "Q")); }, {{"Name", "string Q 1112"}}},
      {"remove label",
       [&] { r->RemoveLabel(); },
       {{"LabelText", ""},
        {"LabelFontFamily", ""},
        {"LabelPosition", ""},
        {"LabelColor", ""},
        {"LabelVisibility", ""},
        {"LabelFontSize", ""}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.set();
    for (const auto& c : step.changes) {
      if (c.second.empty())
        want.erase(c.first);
      else
        want[c.first] = c.second;
    }
    EXPECT_EQ(Mirror(e), want);
  }
  EXPECT_TRUE(r->HasRenderQuality());
  EXPECT_TRUE(r->HasHighLightSize());
  EXPECT_TRUE(r->HasIsoLines());
  double cr, cg, cb;
  EXPECT_FALSE(r->GetLabelColor(cr, cg, cb));
  EXPECT_EQ(cr + cg + cb, 0.0);
}

TEST_F(Store, SetMaterialReplacesTheModellerColour) {
  ID* r = gm->CreateObject(KORVEL_SPHERE, "", 0);
  ExpectMaterial(r->Material(), MaterialOf(DefCol_GetDefaultColorMaterial(GT_SPHERE)));
  ExpectMaterial(*EntityMaterial(r->Entity()), r->Material());
  new ATTRIB_RGB(r->Entity(), rgb_color{1, 0, 0});
  const tKorvelMaterial m{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
  r->SetMaterial(m);
  ExpectMaterial(*EntityMaterial(r->Entity()), m);
  EXPECT_EQ(find_leaf_attrib(r->Entity(), ATTRIB_RGB::type_number()), nullptr);
  int materials = 0;
  for (const ATTRIB* a = r->Entity()->attrib(); a != nullptr; a = a->next())
    materials += is_ATTRIB_KORVEL_MATERIAL(a) ? 1 : 0;
  EXPECT_EQ(materials, 1);
}

TEST_F(Store, SavedEntityAdoptsBackEveryField) {
  ID* r = gm->CreateObject(KORVEL_SPHERE, "Roof", 6);
  r->SetShowFlag(false);
  r->SetRenderQuality(4);
  r->SetNumIsoLinesU(5);
  r->SetNumIsoLinesV(6);
  r->SetHighLightSize(12.5f);
  r->SetMaterial(tKorvelMaterial{0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f});
  r->SetLabelText("roof label");
  r->SetLabelFontFamily("Serif");
  r->SetLabelPosition(SPAposition(1.5, -2, 3));
  r->SetLabelColor(0.1, 0.2, 0.3);
  r->SetLabelVisibility(0);
  r->SetLabelFontSize(14);
  r->SetIndividualName("Roof panel");

  ENTITY_LIST out;
  out.add(r->Entity());
  std::string sat;
  ASSERT_TRUE(api_save_entity_list_text(sat, out).ok());
  ENTITY_LIST in;
  ASSERT_TRUE(api_restore_entity_list_text(sat, in).ok());
  ASSERT_EQ(in.iteration_count(), 1);

  GEOMETRY_MANAGER* merge = GEOMETRY_MANAGER::ExemplarForMerge();
  const ID* a = merge->CreateObject(in[0], KORVEL_SPHERE, false);
  EXPECT_EQ(a->Entity(), in[0]);
  EXPECT_EQ(a->Name(), "Roof");
  EXPECT_EQ(a->Layer(), 6);
  EXPECT_FALSE(a->ShowFlag());
  EXPECT_EQ(a->RenderQuality(), 4);
  EXPECT_EQ(a->NumIsoLinesU(), 5);
  EXPECT_EQ(a->NumIsoLinesV(), 6);
  EXPECT_FLOAT_EQ(a->HighLightSize(), 12.5f);
  ExpectMaterial(a->Material(), r->Material());
  EXPECT_EQ(a->LabelText(), "roof label");
  EXPECT_EQ(a->LabelFontFamily(), "Serif");
  EXPECT_EQ(a->GetLabelPosition().x(), 1.5);
  EXPECT_EQ(a->GetLabelPosition().y(), -2);
  double c[3];
  EXPECT_TRUE(a->GetLabelColor(c[0], c[1], c[2]));
  EXPECT_EQ(c[2], 0.3);
  EXPECT_EQ(a->LabelVisibility(), 0);
  EXPECT_EQ(a->LabelFontSize(), 14u);
  EXPECT_EQ(merge->Id("Roof panel"), a);
  EXPECT_EQ(a->Identifier(), r->Identifier() + 1);
  merge->Lose();
}

// An adopted entity that carries only a name and the colour of the case.
TEST_F(Store, AdoptionTakesTheSavedColour) {
  const ColorMaterial* red = nullptr;
  ColorMaterial* made = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0.25f, 0.5f, 0.75f, &made), 0);
  red = made;
  const tKorvelMaterial own{0.3f, 0.3f, 0.3f, 0.2f, 0.8f, 0.1f, 1.0f};
  const tKorvelMaterial pointDefault = MaterialOf(DefCol_GetDefaultColorMaterial(GT_POINT));
  const struct {
    const char* what;
    std::function<void(ENTITY*)> colour;
    tKorvelMaterial want;
    bool written;  // the material attribute on the entity afterwards
  } cases[] = {
      {"ColorIndex 0: kind default",
       [](ENTITY* e) { api_add_generic_named_attribute(e, "ColorIndex", 0); }, pointDefault, true},
      {"ColorIndex 3: old SAT colour 3",
       [](ENTITY* e) { api_add_generic_named_attribute(e, "ColorIndex", 3); },
       MaterialOf(CM_GetOldSatColor(3)), true},
      {"ColorIndex 17: old GUI colour 1",
       [](ENTITY* e) { api_add_generic_named_attribute(e, "ColorIndex", 17); },
       MaterialOf(CM_GetOldGuiColor(1)), true},
      {"own material attribute", [&](ENTITY* e) { new ATTRIB_KORVEL_MATERIAL(e, own); }, own, true},
      {"modeller colour",
       [](ENTITY* e) {
         new ATTRIB_RGB(e, rgb_color{0.25, 0.5, 0.75});
       },
       MaterialOf(red), false},
      {"nothing: kind default", [](ENTITY*) {}, pointDefault, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* e = new APOINT(1, 2, 3);
    api_add_generic_named_attribute(e, "Name", ("Loaded" + std::to_string(n++)).c_str());
    c.colour(e);
    const ID* r = gm->CreateObject(e, KORVEL_POINT, false);
    ExpectMaterial(r->Material(), c.want);
    ATTRIB_GEN_NAME* ci = nullptr;
    api_find_named_attribute(e, "ColorIndex", ci);
    EXPECT_EQ(ci, nullptr);
    ASSERT_EQ(EntityMaterial(e) != nullptr, c.written);
    if (c.written) ExpectMaterial(*EntityMaterial(e), c.want);
    EXPECT_EQ(Mirror(e).at("Layer"), "int 0 1112");
  }
  CM_Destroy(&made);
}

TEST_F(Store, AdoptionWithoutNameStopsAtTheName) {
  auto* e = new APOINT();
  api_add_generic_named_attribute(e, "Layer", 5);
  api_add_generic_named_attribute(e, "ColorIndex", 3);
  const ID* r = gm->CreateObject(e, KORVEL_POINT, false);
  EXPECT_EQ(r->Name(), "");
  EXPECT_EQ(r->Layer(), 0);
  ExpectMaterial(r->Material(), MaterialOf(DefCol_GetDefaultColorMaterial(GT_POINT)));
  ATTRIB_GEN_NAME* ci = nullptr;
  api_find_named_attribute(e, "ColorIndex", ci);
  EXPECT_NE(ci, nullptr) << "adoption ended before the colour";

  auto* f = new APOINT();
  api_add_generic_named_attribute(f, "Name", "Old");
  const ID* g = gm->CreateObject(f, KORVEL_POINT, true);
  EXPECT_EQ(g->Name().rfind("PNT", 0), 0u);
  EXPECT_EQ(Mirror(f).at("Name"), "string " + g->Name() + " 1112");
}

TEST(Records, HandlesKeepTheRecordAndItsEntity) {
  const std::size_t before = mmgr_live_entities();
  {
    ID_ptr a(KORVEL_POINT);
    EXPECT_EQ(a->RefCount(), 1);
    {
      const ID_ptr b = a;
      EXPECT_EQ(a->RefCount(), 2);
      EXPECT_TRUE(b == a);
    }
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_GT(mmgr_live_entities(), before);
    ID_ptr g(KORVEL_GROUP);
    ID_ptr later(KORVEL_POINT);
    EXPECT_TRUE(a < later);
    EXPECT_FALSE(later < a);
  }
  // The point, its attributes and the group entity are gone.
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(Records, SmallCases) {
  ID_ptr r(KORVEL_LINE);
  double c[3] = {9, 9, 9};
  EXPECT_FALSE(r->GetLabelColor(c[0], c[1], c[2]));
  EXPECT_EQ(c[0] + c[1] + c[2], 0.0);
  r->SetLabelVisibility(5);
  EXPECT_EQ(r->LabelVisibility(), 1);
  r->SetLabelVisibility(0);
  EXPECT_EQ(r->LabelVisibility(), 0);
  // Kinds without entity keep their fields alone.
  ID_ptr plane(KORVEL_PLANE_NO_ENTITY);
  EXPECT_EQ(plane->Entity(), nullptr);
  plane->SetShowFlag(false);
  plane->SetRenderQuality(7);
  EXPECT_FALSE(plane->ShowFlag());
  EXPECT_EQ(plane->RenderQuality(), 7);
  EXPECT_FALSE(plane->HasRenderQuality());

  const struct {
    const char* text;
    int valid;
  } names[] = {{"PNT1", 1}, {"", 0}, {"a b", 0}, {"tab\t", 0}, {"~!", 1}, {"\xC3\xA4", 0}};
  for (const auto& n : names) EXPECT_EQ(ValidGeoObjName(n.text), n.valid) << n.text;
  EXPECT_EQ(ValidGeoObjName(nullptr), 0);

  EXPECT_EQ(KindToInterfaceCode(KORVEL_PLANE_NO_ENTITY), GT_PLANE);
  EXPECT_EQ(KindToInterfaceCode(KORVEL_PLANE), GT_PLANE);
  EXPECT_EQ(InterfaceCodeToKind(GT_PLANE), KORVEL_PLANE);
  EXPECT_EQ(InterfaceCodeToKind(GT_GROUP), KORVEL_GROUP);
  EXPECT_EQ(KindToInterfaceCode(KORVEL_WIRE), 0);
  EXPECT_EQ(InterfaceCodeToKind(0), 0);
  EXPECT_STREQ(KindNamePrefix(99), "XXX");

  std::ostringstream out;
  out << r;
  EXPECT_NE(out.str().find("Typ:        3\n"), std::string::npos);
  EXPECT_NE(out.str().find("KorvelMaterial: [to do]\n"), std::string::npos);
  EXPECT_NE(out.str().find("Attrib:     "), std::string::npos);
}

// Counters are process-wide: these run in a fresh process each.
class FreshProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

#define IN_FRESH_PROCESS(body)                            \
  EXPECT_EXIT(                                            \
      {                                                   \
        body;                                             \
        std::exit(::testing::Test::HasFailure() ? 1 : 0); \
      },                                                  \
      ::testing::ExitedWithCode(0), "")

TEST_F(FreshProcess, IdentifiersNeverRepeat) {
  IN_FRESH_PROCESS({
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    ID* first = gm->CreateObject(KORVEL_POINT, "", 0);
    EXPECT_EQ(first->Identifier(), 1u);
    gm->DeleteObject(first);
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Identifier(), 2u);
    gm->Reset("korvel.jou");
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Identifier(), 3u);
    GEOMETRY_MANAGER::Shutdown();
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    EXPECT_EQ(gm->CreateObject(KORVEL_LINE, "", 0)->Identifier(), 4u);
    GEOMETRY_MANAGER::Shutdown();
  });
}

TEST_F(FreshProcess, GeneratedNamesSkipTakenOnes) {
  IN_FRESH_PROCESS({
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Name(), "PNT1");
    auto* loaded = new APOINT();
    api_add_generic_named_attribute(loaded, "Name", "PNT2");
    EXPECT_EQ(gm->CreateObject(loaded, KORVEL_POINT, false)->Name(), "PNT2");
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Name(), "PNT3");
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Name(), "PNT4");
    EXPECT_EQ(gm->CreateObject(KORVEL_PLANE, "", 0)->Name(), "PLN1");
    EXPECT_EQ(gm->CreateObject(KORVEL_PLANE_NO_ENTITY, "", 0)->Name(), "PLN2");
    EXPECT_EQ(gm->CreateObject(KORVEL_GROUP, "", 0)->Name(), "GRP1");
    // The counters survive the store.
    GEOMETRY_MANAGER::Shutdown();
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    EXPECT_EQ(gm->CreateObject(KORVEL_POINT, "", 0)->Name(), "PNT5");
    GEOMETRY_MANAGER::Shutdown();
  });
}

}  // namespace KORVEL_UNITY_ID
