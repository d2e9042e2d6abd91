// Extended grips through the flat interface: a grip mode's parameter list,
// a grip defined with matching and mismatching descriptions and read back,
// geometry names cut at 256 characters, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/task.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel::NSInterface;

constexpr long kCarryHandle = 25001;

struct Grip {
  tExtGripRestr r{};
  ~Grip() {
    if (r.descriptions) MemFreeF2(&r.descriptions, __FILE__, __LINE__);
    if (r.condition) StrFreeF2(&r.condition, __FILE__, __LINE__);
  }
};

class KvsExtGripTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("Man");
    ASSERT_GT(id_, 0);
  }
  Task task() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin().getTask(); }
  long id_ = 0;
};

TEST_F(KvsExtGripTest, TheModesParametersComeFromTheKernel) {
  Grip info;
  ASSERT_EQ(KVS_InquireExtGripInfo(kCarryHandle, &info.r), KVSERR_OK);
  const std::string type = KvsEnum::getInstance().mapExtGripMode(kCarryHandle);
  const auto kernel = IExtendedGraspRestriction::getParameterInfo(type);
  ASSERT_EQ(info.r.count, static_cast<long>(kernel.size()));
  ASSERT_GT(info.r.count, 0);
  EXPECT_EQ(info.r.mode, kCarryHandle);
  EXPECT_EQ(info.r.condition, nullptr);
  for (long i = 0; i < info.r.count; ++i) {
    const tExtGripDescr& d = info.r.descriptions[i];
    EXPECT_EQ(d.text, KvsEnum::getInstance().mapExtParameterInfo(kernel[i].second));
    EXPECT_EQ(d.type, KvsEnum::getInstance().mapExtParameterType(kernel[i].first));
    EXPECT_EQ(d.flag, KvsEnum::getInstance().mapExtParameterFlag(kCarryHandle, d.text));
  }
  Grip unknown;
  EXPECT_EQ(KVS_InquireExtGripInfo(25023, &unknown.r), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(unknown.r.count, 0);
  EXPECT_EQ(unknown.r.mode, 25023);
  EXPECT_EQ(KVS_InquireExtGripInfo(kCarryHandle, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsExtGripTest, AGripGoesRoundDefineGetDelete) {
  long right = 0, left = 0;
  ASSERT_EQ(KVS_GetDefExtGripRestr(id_, &right, &left), KVSERR_OK);
  EXPECT_EQ(right, -1);
  EXPECT_EQ(left, -1);

  Grip info;
  ASSERT_EQ(KVS_InquireExtGripInfo(kCarryHandle, &info.r), KVSERR_OK);
  // Values for every parameter; a long geometry name without its zero in
  // the field's last place.
  const std::string long_name(300, 'g');
  std::vector<tExtGripDescr> set(info.r.descriptions, info.r.descriptions + info.r.count);
  for (tExtGripDescr& d : set) {
    if (d.type == 0) d.param.value = 31.5;
    if (d.type == 2) d.param.vector = {0, 0, 1};
    if (d.type == 1) std::memset(d.param.geometry, 'g', sizeof d.param.geometry);
  }
  tExtGripRestr grip{nullptr, kCarryHandle, static_cast<long>(set.size()), set.data()};
  long id = 0;
  ASSERT_EQ(KVS_DefineExtGripRestr(id_, HT_RIGHT, &grip, &id), KVSERR_OK);
  ASSERT_NE(id, -1);
  Grip got;
  ASSERT_EQ(KVS_GetExtGripRestr(id_, id, &got.r), KVSERR_OK);
  ASSERT_EQ(got.r.count, info.r.count);
  EXPECT_EQ(got.r.mode, kCarryHandle);
  EXPECT_EQ(got.r.condition, nullptr);
  for (long i = 0; i < got.r.count; ++i) {
    const tExtGripDescr& d = got.r.descriptions[i];
    EXPECT_EQ(d.text, set[i].text);
    EXPECT_EQ(d.type, set[i].type);
    if (d.type == 0) {
      EXPECT_EQ(d.param.value, 31.5);
    } else if (d.type == 2) {
      EXPECT_EQ(d.param.vector.z, 1);
    } else {
      EXPECT_EQ(std::string(d.param.geometry), std::string(256, 'g'));
    }
  }

  // A mismatching text leaves that parameter at its default.
  std::vector<tExtGripDescr> shifted = set;
  for (tExtGripDescr& d : shifted) d.text = d.text == 20 ? 19 : 20;
  grip.descriptions = shifted.data();
  long left_id = 0;
  ASSERT_EQ(KVS_DefineExtGripRestr(id_, HT_LEFT, &grip, &left_id), KVSERR_OK);
  Grip plain;
  ASSERT_EQ(KVS_GetExtGripRestr(id_, left_id, &plain.r), KVSERR_OK);
  for (long i = 0; i < plain.r.count; ++i) {
    if (plain.r.descriptions[i].type == 0) {
      EXPECT_NE(plain.r.descriptions[i].param.value, 31.5);
    }
  }
  ASSERT_EQ(KVS_GetDefExtGripRestr(id_, &right, &left), KVSERR_OK);
  EXPECT_EQ(right, id);
  EXPECT_EQ(left, left_id);

  ASSERT_EQ(KVS_DeleteExtGripRestr(id_, id), KVSERR_OK);
  EXPECT_EQ(KVS_DeleteExtGripRestr(id_, id), KVSERR_INQUIRE_RESTRICTION);
  Grip gone;
  EXPECT_EQ(KVS_GetExtGripRestr(id_, id, &gone.r), KVSERR_INQUIRE_RESTRICTION);
  EXPECT_EQ(task().getListOfExtendedGraspRestriction().size(), 1u);
}

TEST_F(KvsExtGripTest, BadDescriptionsMakeNothing) {
  long torso = 0;
  ASSERT_EQ(KVS_DefineTorsoAngleRestri(id_, 0, "", &torso), KVSERR_OK);
  tExtGripDescr one{};
  one.type = 3;
  const struct {
    long count;
    tExtGripDescr* descriptions;
    long code;
  } cases[] = {
      {1, nullptr, KVSERR_NULL_POINTER},
      {-1, nullptr, KVSERR_INVALID_PARAMETER},
      {1, &one, KVSERR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    tExtGripRestr grip{nullptr, kCarryHandle, c.count, c.descriptions};
    long id = 0;
    EXPECT_EQ(KVS_DefineExtGripRestr(id_, HT_RIGHT, &grip, &id), c.code);
    EXPECT_EQ(id, -1);
  }
  tExtGripRestr grip{nullptr, 25030, 0, nullptr};
  long id = 0;
  EXPECT_EQ(KVS_DefineExtGripRestr(id_, HT_RIGHT, &grip, &id), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_TRUE(task().getListOfExtendedGraspRestriction().empty());
  // Count 0: the defaults.
  grip.mode = kCarryHandle;
  ASSERT_EQ(KVS_DefineExtGripRestr(id_, HT_RIGHT, &grip, &id), KVSERR_OK);
  EXPECT_EQ(task().getListOfExtendedGraspRestriction().size(), 1u);
  // Another kind's identifier names no extended grip.
  Grip other;
  EXPECT_EQ(KVS_GetExtGripRestr(id_, torso, &other.r), KVSERR_INQUIRE_RESTRICTION);
  EXPECT_EQ(KVS_DeleteExtGripRestr(id_, torso), KVSERR_INQUIRE_RESTRICTION);
}

}  // namespace KORVEL_UNITY_ID
