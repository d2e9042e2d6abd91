// Layer names: the named-layers entity, its SAT record, the plain layer
// functions and the searches for empty layers.
#include <gtest/gtest.h>

#include <string>

#include "geom/geom_manager.h"
#include "platform/modeller/savres.h"

namespace KORVEL_UNITY_ID {

// A named-layers entity of its own over an empty name table.
class LayerNames : public ::testing::Test {
 protected:
  // The name table is shared by the entities of this class: names restored into another entity
  // show through this one. Clearing first keeps names left by an earlier test out of the results.
  void SetUp() override {
    names = new NAMEDLAYERS();
    names->Clear();
  }
  // Losing the entity does not empty the shared table, so the names are cleared first.
  void TearDown() override {
    names->Clear();
    names->lose();
  }
  NAMEDLAYERS* names = nullptr;
};

TEST_F(LayerNames, SetGetAndNumbers) {
  // Blanks at both ends are trimmed. What remains is layer 3's default name, and that is not
  // stored.
  names->SetLayerName(3, "  Layer 3 ");
  EXPECT_EQ(names->GetLayerName(3, false), "");
  names->SetLayerName(3, "Layer 4");
  EXPECT_EQ(names->GetLayerName(3, false), "Layer 4");
  EXPECT_EQ(names->GetLayerName(8, false), "");
  // With false a layer without a stored name gives an empty string; with true it falls back to its
  // default name.
  EXPECT_EQ(names->GetLayerName(8, true), "Layer 8");
  // Layer 4's default name is taken by layer 3: layer 4 gets a new one.
  EXPECT_EQ(names->GetLayerName(4, true), "Layer 4_1");
  // The call with true has stored the name it generated, so false finds it now.
  EXPECT_EQ(names->GetLayerName(4, false), "Layer 4_1");

  names->SetLayerName(7, " Seat ");
  // The search trims its input and minds case. "Layer 5" answers by default because layer 5 has no
  // name, "Layer 7" does not because that layer is now Seat, and "Layer 4" leads to layer 3, which
  // carries it. "Layer 07" is not a default name.
  const struct {
    const char* name;
    int layer;
  } numbers[] = {{"   ", -1},    {"", -1},        {"Seat", 7},    {" Seat", 7},    {"seat", -1},
                 {"Layer 5", 5}, {"Layer 7", -1}, {"Layer 4", 3}, {"Layer 07", -1}};
  for (const auto& n : numbers) EXPECT_EQ(names->GetLayerNumber(n.name), n.layer) << n.name;
  // Layers 3, 4 and 7 have names at this point, 4 through the generated one.
  EXPECT_EQ(names->GetFirstNamedLayer(), 3);
  EXPECT_EQ(names->GetLastNamedLayer(), 7);

  // Only existing layers answer once the flag is off.
  names->AllLayerExist(false);
  EXPECT_EQ(names->GetLayerNumber("Seat"), -1);
  names->LayerExist(7, true);
  EXPECT_EQ(names->GetLayerNumber("Seat"), 7);
  names->AllLayerExist(true);  // ignored: existing layers are set
  EXPECT_EQ(names->GetLayerNumber("Layer 5"), -1);
  // Emptying the set does not bring back the state in which all layers count as existing: Seat
  // stays unfound.
  names->DeleteExistingLayers();
  EXPECT_EQ(names->GetLayerNumber("Seat"), -1);
}

TEST_F(LayerNames, DefaultNamesAndGeneratedNames) {
  // A default name is exactly "Layer ", then a number in plain digits without a leading zero, sign
  // or trailing text, and small enough for a layer number; otherwise the answer is −1.
  const struct {
    const char* name;
    int layer;
  } defaults[] = {{"Layer 7", 7},   {"Layer 0", 0},   {"Layer 07", -1}, {"Layer ", -1},
                  {"layer 7", -1},  {"Layer 7a", -1}, {"Layer -1", -1}, {"Layer 99999999999", -1},
                  {"Layer 12", 12}, {"XLayer 1", -1}};
  for (const auto& d : defaults)
    EXPECT_EQ(NAMEDLAYERS::IsDefaultLayerName(d.name), d.layer) << d.name;
  // Building a default name does not check the range, so the result need not be accepted by
  // IsDefaultLayerName.
  EXPECT_EQ(NAMEDLAYERS::GetDefaultLayerName(-3), "Layer -3");

  names->SetLayerName(1, "Seat_7");
  names->SetLayerName(2, "Seat_1");
  names->SetLayerName(3, "Frame_0");
  // Seat_1 and Seat_7 are taken, so "Seat" moves on to 2 and "Seat_7" to 8. "Seat_3" is free and
  // stays. In "Seat_10" and "Frame_0" the number counts as part of the name and _1 is added; a
  // bare trailing underscore gets 0.
  const struct {
    const char* name;
    const char* generated;
  } cases[] = {{"Seat", "Seat_2"},       {"Seat_7", "Seat_8"}, {"Seat_10", "Seat_10_1"},
               {"Frame_0", "Frame_0_1"}, {"Door", "Door_1"},   {"Seat_", "Seat_0"},
               {"Seat_3", "Seat_3"},     {"a_b_9", "a_b_9"}};
  for (const auto& c : cases) {
    std::string n = c.name;
    names->GenerateNewLayerName(n);
    EXPECT_EQ(n, c.generated) << c.name;
  }
  // The search gives up at 9998.
  names->SetLayerName(4, "Top_9998");
  std::string n = "Top_9998";
  // Layer 4 holds this name, yet it comes back unchanged: past the limit the result is no longer
  // unique.
  names->GenerateNewLayerName(n);
  EXPECT_EQ(n, "Top_9998");
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. The entity stays
// with the caller, who must still lose it.
std::string SaveNames(NAMEDLAYERS* n) {
  ENTITY_LIST list;
  list.add(n);
  std::string text;
  EXPECT_TRUE(api_save_entity_list_text(text, list).ok());
  return text;
}

TEST_F(LayerNames, RecordAndRestoreWithoutAStore) {
  names->SetLayerName(0, "A");
  names->SetLayerName(1, "A ");  // same name twice, made so by hand
  names->SetLayerName(5, "Wheels and \"axles\"");
  const std::string sat = SaveNames(names);
  // After the count 3 come pairs of layer number and name, the name led by its length: 18
  // characters for the last one, whose quotes are written as they are.
  EXPECT_NE(sat.find("namedlayers-tm $-1 -1 3 0 @1 A 1 @1 A 5 @18 Wheels and \"axles\" #"),
            std::string::npos)
      << sat;
  std::ostringstream printed;
  printed << names;
  EXPECT_EQ(printed.str(),
            "Anzahl Eintraege:\n3\nkey: 0   value: A\nkey: 1   value: A\nkey: 5   value: Wheels "
            "and \"axles\"\n");

  // With an empty table the restored layers keep their numbers, offset 0.
  names->Clear();
  std::ostringstream none;
  none << *names;
  EXPECT_EQ(none.str(), "keine Eintraege vorhanden:\n");
  ENTITY_LIST in;
  ASSERT_TRUE(api_restore_entity_list_text(sat, in).ok());
  ASSERT_TRUE(is_NAMEDLAYERS(in[0]));
  auto* restored = dynamic_cast<NAMEDLAYERS*>(in[0]);
  EXPECT_EQ(restored->LayerNumberOffset(), 0);
  // Of two equal names in one record the later keeps the plain form and the earlier gets the
  // suffix. Such a pair is not reported as a conflict.
  EXPECT_EQ(names->GetLayerName(0, false), "A_1");
  EXPECT_EQ(names->GetLayerName(1, false), "A");
  tLayerNameConflicts c = restored->GetLayerNameConflicts();
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.loadedLayers, nullptr);

  // Restored again on top: the file's layers go above the last named one.
  ENTITY_LIST again;
  ASSERT_TRUE(api_restore_entity_list_text(sat, again).ok());
  auto* second = dynamic_cast<NAMEDLAYERS*>(again[0]);
  // The last named layer is 5, so the offset is 6 and the file's layers 0, 1 and 5 land on 6, 7
  // and 11.
  EXPECT_EQ(second->LayerNumberOffset(), 6);
  c = second->GetLayerNameConflicts();
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.existingLayers[0], 1);  // A
  EXPECT_EQ(c.loadedLayers[0], 7);
  EXPECT_EQ(c.existingLayers[1], 5);
  EXPECT_EQ(c.loadedLayers[1], 11);
  // The two arrays belong to the caller once a count above 0 is returned.
  FreeLayerNameConflicts(c);
  EXPECT_EQ(names->GetLayerName(11, false), "Wheels and \"axles\"_1");
  in[0]->lose();
  again[0]->lose();
}

TEST_F(LayerNames, HandMadeRecordsStayUnique) {
  const std::string sat =
      "1600 0 1 0 \n@7 Unknown @12 ACIS 16.0 NT @24 Fri Dec 18 13:03:18 2026 \n"
      "1 9.9999999999999995e-07 1e-10 \n"
      "namedlayers-tm $-1 -1 3 0 @1 A 1 @3  A  2147483647 @4 Huge #\nEnd-of-ACIS-data \n";
  // A name on layer 3 makes the offset 4, so 0 and 1 land on 4 and 5. Adding 4 to 2147483647 would
  // overflow, and that entry is dropped.
  names->SetLayerName(3, "Kept");
  ENTITY_LIST in;
  ASSERT_TRUE(api_restore_entity_list_text(sat, in).ok());
  EXPECT_EQ(names->GetLayerName(4, false), "A_1");
  EXPECT_EQ(names->GetLayerName(5, false), "A");
  EXPECT_EQ(names->GetLayerNumber("Huge"), -1) << "past the last layer number";
  EXPECT_EQ(names->GetLayerName(3, false), "Kept");
  in[0]->lose();
}

TEST(LayerNamesInTheStore, EngineOntoLayerTwelve) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  gm->ClearLayerNames();
  auto* file = new NAMEDLAYERS();
  file->SetLayerName(2, "Engine");
  const std::string sat = SaveNames(file);
  // Saving is done; the shared table must be empty again, or Engine on layer 2 would still be
  // there when the store's names are set.
  file->Clear();
  file->lose();

  // Objects on layers 0 to 9 push the offset to 10, above the last named layer 4, so the file's
  // layer 2 becomes 12.
  for (int l = 0; l <= 9; ++l) gm->CreateObject(KORVEL_POINT, "", l);
  gm->SetLayerName(4, "Engine");
  gm->AllLayerExist(false);
  gm->LayerExist(4, true);
  GEOMETRY_MANAGER::ClearFirstNewLayerCache();
  ENTITY_LIST in;
  ASSERT_TRUE(api_restore_entity_list_text(sat, in).ok());
  // The restored entity takes over as the store's own layer-name entity.
  EXPECT_EQ(GEOMETRY_MANAGER::LayerNameEntity(), in[0]);
  EXPECT_EQ(std::string(GetLayerName(12)), "Engine_1");
  EXPECT_EQ(GetLayerNumber("Engine"), 4) << "existing layers carried over";
  tLayerNameConflicts c = GetLayerNamesConflicts();
  ASSERT_EQ(c.count, 1);
  EXPECT_EQ(c.existingLayers[0], 4);
  EXPECT_EQ(c.loadedLayers[0], 12);
  FreeLayerNameConflicts(c);
  EXPECT_EQ(GetFirstNamedLayer(), 4);
  EXPECT_EQ(GetLastNamedLayer(), 12);
  // These two go by layers holding objects, the named-layer pair above by names: 0 to 9 against 4
  // to 12.
  EXPECT_EQ(GetFirstLayer(), 0);
  EXPECT_EQ(GetLastLayer(), 9);
  // Engine is on layer 4 and Engine_1 on layer 12, so 2 is the first free suffix.
  EXPECT_EQ(gm->GenerateNewLayerName("Engine"), "Engine_2");
  testing::internal::CaptureStdout();
  PrintLayerNames();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Anzahl Eintraege:\n2\nkey: 4   value: Engine\nkey: 12   value: Engine_1\n");
  // An empty name removes the stored one, and the default shows again.
  SetLayerName(12, "");
  EXPECT_EQ(std::string(GetLayerName(12)), "Layer 12");
  ClearLayerNames();
  EXPECT_EQ(GetLastNamedLayer(), -1);
  GEOMETRY_MANAGER::ClearFirstNewLayerCache();
  // The restored entity stays with its list: deleting it leaves the store without.
  in[0]->lose();
  EXPECT_EQ(GEOMETRY_MANAGER::LayerNameEntity(), nullptr);
  gm->SetLayerName(1, "Made by the store");
  GEOMETRY_MANAGER::Shutdown();

  // A new store starts without the entity; the names stay with the class.
  gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  EXPECT_EQ(GEOMETRY_MANAGER::LayerNameEntity(), nullptr);
  testing::internal::CaptureStdout();
  gm->PrintLayerNames();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no layernames defined\n");
  EXPECT_EQ(gm->GetFirstNamedLayer(), -1);
  // Without the entity, clearing returns 0 and leaves the names of the class alone, as the next
  // check shows.
  EXPECT_EQ(gm->ClearLayerNames(), 0);
  EXPECT_EQ(gm->GetLayerName(1), "Made by the store");
  gm->ClearLayerNames();
  EXPECT_EQ(gm->GetDefaultLayerName(3), "Layer 3");
  GEOMETRY_MANAGER::Shutdown();
}

TEST(EmptyLayers, Searches) {
  // Must run before Exemplar creates the store. The two searches report a missing store
  // differently: 0 here, −1 below.
  EXPECT_EQ(getFirstEmptyLayer(5), 0) << "no store: the query fails";
  EXPECT_EQ(getFirstEmptyLayerExtended(1, 2, 3), -1);
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  gm->CreateObject(KORVEL_POINT, "", 2);
  ID* six = gm->CreateObject(KORVEL_POINT, "", 6);
  gm->CreateObject(KORVEL_POINT, "", 3);
  // Layers 2, 3 and 6 are in use. From 2 to 4 just 4 is free, and a run of 3 from there hits 6.
  // The upper bound limits where a run starts, not where it ends: {0, 2, 0} uses layers 0 and 1. A
  // first layer above the last gives −1.
  const struct {
    int first, run, last, want;
  } runs[] = {{2, 3, 4, -1}, {4, 2, 9, 4}, {2, 1, 2, -1}, {5, 0, 4, -1},
              {5, 0, 9, 5},  {0, 2, 0, 0}, {6, 1, 9, 7}};
  for (const auto& r : runs)
    EXPECT_EQ(getFirstEmptyLayerExtended(r.first, r.run, r.last), r.want)
        << r.first << " " << r.run << " " << r.last;
  EXPECT_EQ(getFirstEmptyLayer(2), 4);
  EXPECT_EQ(getFirstEmptyLayer(0), 0);
  EXPECT_EQ(getFirstEmptyLayer(6), 7);
  // Layers 2 and 6 in use: a run of 3 from 2 up to 4 starts at 3.
  gm->DeleteAll();
  gm->CreateObject(KORVEL_POINT, "", 2);
  gm->CreateObject(KORVEL_POINT, "", 6);
  EXPECT_EQ(getFirstEmptyLayerExtended(2, 3, 4), 3);
  // Moving the object from 6 to 5 leaves 3 and 4 free, too short for a run of 3.
  gm->SetLayer(gm->GetFirstIDofLayer(6), 5);
  EXPECT_EQ(getFirstEmptyLayerExtended(2, 3, 4), -1);
  (void)six;
  GEOMETRY_MANAGER::Shutdown();
}

}  // namespace KORVEL_UNITY_ID
