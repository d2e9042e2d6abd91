// The value-string functions that read a manikin through the kernel's C
// interface: generic and individual names, the H30 text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/str.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace {

using namespace NSKorvel::NSInterface;

class KvUtilsKernel : public kvs_test::KvsSession {
 protected:
  KvUtilsKernel() : id_(Create("Probe")) {}

  struct Answer {
    int result;
    long kind;
    std::string other;
  };
  Answer Ask(const std::string& name, long map_type) {
    long kind = -7;
    char* other = nullptr;
    Answer answer{GenOrIndName(id_, name.c_str(), map_type, &kind, &other), kind,
                  other != nullptr ? other : "<null>"};
    StrFreeF2(&other, __FILE__, __LINE__);
    return answer;
  }

  long id_;
};

TEST_F(KvUtilsKernel, GenericAndIndividualNamesLeadToEachOther) {
  ASSERT_GT(id_, 0);
  Manikin man = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
  const std::vector<std::string> defaults = man.getAllNames("GHUL");
  ASSERT_FALSE(defaults.empty());

  const Answer generic = Ask("GHUL", MPM_JOINT);
  EXPECT_EQ(generic.result, 0);
  EXPECT_EQ(generic.kind, OF_GENERIC);
  EXPECT_EQ(generic.other, defaults.front());

  const Answer individual = Ask(defaults.front(), MPM_JOINT);
  EXPECT_EQ(individual.result, 0);
  EXPECT_EQ(individual.kind, OF_INDIVIDUAL);
  EXPECT_EQ(individual.other, "GHUL");

  // A skin point that has no individual name yet, then one the user gave.
  std::vector<std::string> objects;
  std::vector<IRenderable> renderables;
  man.getListOfRenderables(renderables);
  for (const IRenderable& r : renderables)
    if (r.getName() != "InnerModel") objects.push_back(r.getName());
  std::vector<ISkinPoint> skin;
  man.getListOfSkinPoints(objects, skin, Manikin::ALL_POINTS);
  std::string bare;
  for (const ISkinPoint& p : skin) {
    const std::string name = man.getGenName(p);
    if (man.getAllNames(name).empty()) {
      bare = name;
      break;
    }
  }
  ASSERT_FALSE(bare.empty());
  const Answer none = Ask(bare, MPM_SKINPOINT);
  EXPECT_EQ(none.result, 1);
  EXPECT_EQ(none.kind, OF_GENERIC);
  EXPECT_EQ(none.other, "<null>");
  man.setUserdefName(bare, "Mine");
  EXPECT_EQ(Ask(bare, MPM_SKINPOINT).other, "Mine");
  const Answer mine = Ask("Mine", MPM_SKINPOINT);
  EXPECT_EQ(mine.kind, OF_INDIVIDUAL);
  EXPECT_EQ(mine.other, bare);
}

TEST_F(KvUtilsKernel, UnknownNamesAndBadArguments) {
  ASSERT_GT(id_, 0);
  for (long type : {MPM_JOINT, MPM_SKINPOINT, MPM_ELEMENT, MPM_BODYMEAS}) {
    const Answer answer = Ask("NoSuchPart", type);
    EXPECT_EQ(answer.result, 3) << type;
    EXPECT_EQ(answer.kind, 0) << type;
    EXPECT_EQ(answer.other, "<null>") << type;
  }
  long kind = 0;
  char* other = nullptr;
  EXPECT_EQ(GenOrIndName(id_ + 1000, "GHUL", MPM_JOINT, &kind, &other), 3);
  EXPECT_EQ(GenOrIndName(id_, "GHUL", MPM_JOINT, nullptr, &other), 3);
  EXPECT_EQ(GenOrIndName(id_, "GHUL", MPM_JOINT, &kind, nullptr), 3);
}

TEST_F(KvUtilsKernel, H30TextCarriesTheKernelsValueAndTheModelName) {
  ASSERT_EQ(KVS_SetH30Value(312.34), KVSERR_OK);
  KV_SetCurrentH30ModelNameStr(nullptr);
  EXPECT_EQ(std::string(KV_GetCurrentH30Str()),
            std::string(KV_MapPostureModel(PM_H30)) + " (312.3 mm)");
  KV_SetCurrentH30ModelNameStr("Sedan");
  EXPECT_STREQ(KV_GetCurrentH30Str(), "H30 (Sedan : 312.3 mm)");
  KV_SetCurrentH30ModelNameStr(nullptr);
}

// Every element of the standard Man: a local point goes out and comes back,
// and the frame's origin and axes are where the kernel says.
TEST_F(KvUtilsKernel, LocalAndGlobalCoordinatesConvertBothWays) {
  ASSERT_GT(id_, 0);
  long count = 0;
  tListObject list{};
  tNameList& names = list.names;
  ASSERT_EQ(KVS_GetElementNames(id_, &names), KVSERR_OK);
  ASSERT_GT(names.count, 10);
  const t3DPoint local{12.5, -40.0, 230.25};
  for (int i = 0; i < names.count; ++i) {
    SCOPED_TRACE(names.names[i]);
    long element = 0;
    ASSERT_EQ(KVS_MapName2Id(id_, MPM_ELEMENT, names.names[i], &element), KVSERR_OK);
    t3DPoint o{}, ex{}, ey{}, ez{};
    ASSERT_EQ(KVS_GetElementCoordSys(id_, element, &o, &ex, &ey, &ez), KVSERR_OK);
    t3DPoint global{}, back{};
    ASSERT_EQ(KVutils_CoordLocal2Global(id_, element, &local, &global), 0);
    EXPECT_NEAR(global.x, o.x + local.x * ex.x + local.y * ey.x + local.z * ez.x, 1e-9);
    EXPECT_NEAR(global.y, o.y + local.x * ex.y + local.y * ey.y + local.z * ez.y, 1e-9);
    EXPECT_NEAR(global.z, o.z + local.x * ex.z + local.y * ey.z + local.z * ez.z, 1e-9);
    ASSERT_EQ(KVutils_CoordGlobal2Local(id_, element, &global, &back), 0);
    EXPECT_NEAR(back.x, local.x, 1e-9);
    EXPECT_NEAR(back.y, local.y, 1e-9);
    EXPECT_NEAR(back.z, local.z, 1e-9);
    ++count;
  }
  EXPECT_EQ(count, names.count);
  DestroyListObjectCont(&list, LT_NAMES);

  t3DPoint out{};
  EXPECT_EQ(KVutils_CoordLocal2Global(id_, 1, nullptr, &out), 3);
  EXPECT_EQ(KVutils_CoordGlobal2Local(id_, 1, &local, nullptr), 3);
  EXPECT_EQ(KVutils_CoordLocal2Global(0, 1, &local, &out), 10);
  EXPECT_EQ(KVutils_CoordGlobal2Local(-1, 1, &local, &out), 10);
  EXPECT_EQ(KVutils_CoordLocal2Global(id_, -999, &local, &out), 1);
  EXPECT_EQ(KVutils_CoordGlobal2Local(id_ + 1000, 1, &local, &out), 1);
}

}  // namespace
