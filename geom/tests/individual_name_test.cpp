// Individual names: unique across the store, found by lookups, derived on
// clashes when objects enter the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/individual_name.h"

namespace KORVEL_UNITY_ID {

class IndividualNames : public ::testing::Test {
 protected:
  void SetUp() override { gm = GEOMETRY_MANAGER::Exemplar("korvel.jou"); }
  void TearDown() override { GEOMETRY_MANAGER::Shutdown(); }
  unsigned long Point(const std::string& name) {
    return gm->CreateObject(KORVEL_POINT, name, 0)->Identifier();
  }
  std::string Individual(unsigned long id) {
    std::string name;
    gm->GetIndividualName(id, name);
    return name;
  }
  GEOMETRY_MANAGER* gm = nullptr;
};

TEST_F(IndividualNames, UniqueAcrossTheStore) {
  const unsigned long a = Point("A"), b = Point("B");
  EXPECT_TRUE(gm->SetIndividualName(b, "Hatch"));
  EXPECT_TRUE(gm->SetIndividualName(a, "Door"));
  EXPECT_FALSE(gm->SetIndividualName(b, "Door"));  // taken by A
  EXPECT_EQ(Individual(b), "Hatch");
  EXPECT_EQ(gm->Id(std::string("Door"))->Identifier(), a);
  EXPECT_FALSE(gm->SetIndividualName(a, "Door"));  // taken, by A itself

  // Renaming frees the old name for others.
  EXPECT_TRUE(gm->SetIndividualName(a, "Gate"));
  EXPECT_EQ(gm->Id(std::string("Door")), nullptr);
  EXPECT_TRUE(gm->SetIndividualName(b, "Door"));
  EXPECT_EQ(gm->Id(std::string("Door"))->Identifier(), b);
  EXPECT_EQ(gm->Id(std::string("Hatch")), nullptr);
  // An individual name may equal an object name; lookups prefer it.
  EXPECT_TRUE(gm->SetIndividualName(a, "B"));
  EXPECT_EQ(gm->Id(std::string("B"))->Identifier(), a);

  // The empty name removes; a second removal has nothing to remove.
  EXPECT_TRUE(gm->SetIndividualName(a, ""));
  EXPECT_EQ(Individual(a), "");
  EXPECT_EQ(gm->Id(std::string("B"))->Identifier(), b);
  EXPECT_FALSE(gm->SetIndividualName(a, ""));
  EXPECT_FALSE(gm->RemoveIndividualName(a));

  // Unknown objects, and a plane without entity that cannot carry the name.
  EXPECT_FALSE(gm->SetIndividualName(424242ul, "X"));
  EXPECT_FALSE(gm->RemoveIndividualName(424242ul));
  std::string name = "stale";
  EXPECT_FALSE(gm->GetIndividualName(424242ul, name));
  EXPECT_EQ(name, "");
  const unsigned long plane = gm->CreateObject(KORVEL_PLANE_NO_ENTITY, "PL", 0)->Identifier();
  EXPECT_FALSE(gm->SetIndividualName(plane, "Floor"));
  EXPECT_EQ(gm->Id(std::string("Floor")), nullptr);
  EXPECT_TRUE(gm->SetIndividualName(a, "Floor"));

  // Deleting the holder frees the name.
  gm->DeleteObject(b);
  EXPECT_EQ(gm->Id(std::string("Door")), nullptr);
  EXPECT_TRUE(gm->SetIndividualName(a, "Door"));
}

TEST_F(IndividualNames, EnteringObjectsGetDerivedNames) {
  const unsigned long a = Point("A");
  ASSERT_TRUE(gm->SetIndividualName(a, "Door"));
  // Adopted entities (as loading makes them) carrying a taken name.
  std::vector<unsigned long> loaded;
  for (int i = 0; i < 2; ++i) {
    ENTITY* e = new APOINT(SPAposition(i, 0, 0));
    api_add_generic_named_attribute(e, "IndividualName", "Door");
    loaded.push_back(gm->CreateObject(e, KORVEL_POINT, true)->Identifier());
  }
  EXPECT_EQ(Individual(loaded[0]), "Door_1");
  EXPECT_EQ(Individual(loaded[1]), "Door_2");
  EXPECT_EQ(gm->Id(std::string("Door_2"))->Identifier(), loaded[1]);
  EXPECT_EQ(gm->Id(std::string("Door"))->Identifier(), a);
}

TEST_F(IndividualNames, PlainFunctions) {
  const unsigned long a = Point("A"), b = Point("B");
  char* name = reinterpret_cast<char*>(&name);  // not null before the call
  EXPECT_EQ(KGS_GetIndividualName(a, &name), 1);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(KGS_SetIndividualName(a, "Door"), 0);
  EXPECT_EQ(KGS_SetIndividualName(b, "Door"), 1);
  EXPECT_EQ(KGS_GetIndividualName(a, &name), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Door");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_EQ(KGS_GetIndividualName(a, nullptr), 1);
  EXPECT_EQ(KGS_RemoveIndividualName(a), 0);
  EXPECT_EQ(KGS_RemoveIndividualName(a), 1);
  EXPECT_EQ(KGS_SetIndividualName(b, "Door"), 0);
  EXPECT_EQ(KGS_RemoveIndividualName(999999ul), 1);
}

}  // namespace KORVEL_UNITY_ID
