// The value-string functions that read a manikin through the kernel's C
// interface: generic and individual names, the H30 text.
#include <gtest/gtest.h>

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

}  // namespace
