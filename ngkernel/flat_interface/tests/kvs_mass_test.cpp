// Mass and centre of gravity through the flat interface, checked against
// sums computed here from the elements.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace {

using NSKorvel::NSInterface::Manikin;

class KvsMassTest : public kvs_test::KvsSession {
 protected:
  KvsMassTest() : man_(Create("man")) { EXPECT_GT(man_, 0); }
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  std::vector<std::string> Elements() {
    tNameList names{};
    EXPECT_EQ(KVS_GetElementNames(man_, &names), KVSERR_OK);
    std::vector<std::string> out(names.names, names.names + names.count);
    tListObject list{};
    list.names = names;
    DestroyListObjectCont(&list, LT_NAMES);
    return out;
  }
  long man_;
};

TEST_F(KvsMassTest, CentreOfGravityIsTheMassWeightedMeanOfTheElements) {
  double mass = 0;
  t3DPoint cog{};
  ASSERT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
  ASSERT_EQ(KVS_CalcCOG(man_, &cog), KVSERR_OK);
  double total = 0;
  t3DPoint weighted{0, 0, 0};
  int with_mass = 0;
  for (const std::string& element : Elements()) {
    if (element == "STE") continue;  // the whole body
    long found = -1;
    double m = 0;
    t3DPoint c{};
    ASSERT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, element.c_str(), &found, &m, &c),
              KVSERR_OK);
    if (found != 1 || m <= 0) continue;
    ++with_mass;
    total += m;
    weighted = {weighted.x + m * c.x, weighted.y + m * c.y, weighted.z + m * c.z};
  }
  ASSERT_GT(with_mass, 10);
  EXPECT_NEAR(total, mass, 1e-6 * mass);
  EXPECT_NEAR(weighted.x / total, cog.x, 1e-6);
  EXPECT_NEAR(weighted.y / total, cog.y, 1e-6);
  EXPECT_NEAR(weighted.z / total, cog.z, 1e-6);
  EXPECT_GT(mass, 40.0);
  EXPECT_LT(mass, 120.0);
}

TEST_F(KvsMassTest, MassAndCentreModes) {
  double mass = -7;
  t3DPoint centre{-7, -7, -7};
  long found = -7;
  // The centre only: no mass pointer needed.
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_COG_ONLY, "OSR", &found, nullptr, &centre), KVSERR_OK);
  EXPECT_EQ(found, 1);
  EXPECT_NE(centre.x, -7);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, "OSR", &found, nullptr, &centre),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, "OSR", &found, &mass, nullptr), KVSERR_OK);
  EXPECT_GT(mass, 0);
  // An unknown name: found 0, nothing else written.
  mass = -7;
  centre = {-7, -7, -7};
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_AND_COG, "NoSuch", &found, &mass, &centre),
            KVSERR_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(mass, -7);
  EXPECT_EQ(centre.x, -7);
  // A mode outside the three is refused with nothing written.
  found = -7;
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, 20994, "OSR", &found, &mass, &centre),
            KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(found, -7);
  EXPECT_EQ(mass, -7);
  EXPECT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, nullptr, &found, &mass, &centre),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcBodyMass(man_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcCOG(man_ + 100, &centre), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsMassTest, ObsoleteFunctionsBeforeAnythingElse) {
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_DefineExternalForce(0, 0, nullptr, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DelExternalForce(0, 0), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_GetExternalForces(0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DefineSupportPoint(0, 0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_DeleteSupportPoint(0, 0), KVSERR_OBSOLETE_KVS_FUNCTION);
  EXPECT_EQ(KVS_GetSupportPoints(0, nullptr), KVSERR_OBSOLETE_KVS_FUNCTION);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace
