// Display start-up, identifier sources and result codes.
#include "graphic/kdsinit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphic/kdserror.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

// Each test starts with the display ended.
class KdsInit : public ::testing::Test {
 protected:
  // Ends the display only if a test left it started. Some tests finish with it already ended, and
  // there KDS_End would return KDS_ERR_NOT_INITIALIZED and fail the check.
  void TearDown() override {
    if (KDS_IntUtil_IsStarted()) {
      EXPECT_EQ(KDS_End(), 0);
    }
  }
};

// Stops at the first failure, so a short result means the source ran dry. The error code itself is
// dropped; callers that need it make one more request.
std::vector<uint32_t> objectIds(int n) {
  std::vector<uint32_t> ids;
  for (int i = 0; i < n; ++i) {
    uint32_t id = 0;
    if (KDS_IntUtil_Get_ObjectId(&id) != 0) break;
    ids.push_back(id);
  }
  return ids;
}

TEST_F(KdsInit, StartsOnceAndEndsOnce) {
  EXPECT_EQ(KDS_End(), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_IntUtil_PruefeInit(1, 1), 1);
  ASSERT_EQ(KDS_Init(0), 0);
  EXPECT_EQ(KDS_IntUtil_PruefeInit(1, 1), 0);
  EXPECT_EQ(KDS_IntUtil_PruefeInit(1, 0), 1);
  // The modules took their identifiers from the ascending generator from 1.
  const std::vector<uint32_t> first = objectIds(1);
  ASSERT_EQ(first.size(), 1u);
  // Only a lower bound, so the number of identifiers the modules take at start is left open.
  EXPECT_GT(first[0], 1u);
  EXPECT_EQ(KDS_Init(0), KDS_ERR_IS_INITIALIZED);
  // The second start changed nothing: the source counts on.
  EXPECT_EQ(objectIds(1), (std::vector<uint32_t>{first[0] + 1}));
  ASSERT_EQ(KDS_End(), 0);
  EXPECT_EQ(KDS_IntUtil_PruefeInit(1, 1), 1);
  EXPECT_EQ(KDS_End(), KDS_ERR_NOT_INITIALIZED);
  // The object source is cleared at the end; a start without it fails at the
  // first module that needs identifiers and leaves the display not started.
  EXPECT_EQ(KDS_Init(KDS_INIT_NO_OBJECT_IDS), KDS_ERR_GENERATE_ID);
  EXPECT_EQ(KDS_IntUtil_IsStarted(), 0);
  EXPECT_EQ(KDS_End(), KDS_ERR_NOT_INITIALIZED);
  uint32_t id = 0;
  EXPECT_EQ(KDS_IntUtil_Get_ObjectId(&id), KDS_ERR_GENERATE_ID);
  // Names have a source of their own: it still delivers here, while the object source fails.
  EXPECT_EQ(KDS_IntUtil_Get_NameId(&id), 0);
  // A source set up by the caller serves the next start.
  const KDS_IdListData list{};
  uint32_t many[40];
  for (uint32_t i = 0; i < 40; ++i) many[i] = 101 + i;
  const KDS_IdListData given{40, many};
  EXPECT_EQ(KDS_Init_ObjectId(KDS_ID_LIST, &list), KDS_ERR_INVALID_INIT_DATA);
  ASSERT_EQ(KDS_Init_ObjectId(KDS_ID_LIST, &given), 0);
  ASSERT_EQ(KDS_Init(KDS_INIT_NO_OBJECT_IDS), 0);
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&id), 0);
  // The modules draw from the same list during the start, so 101 is already gone. The list must
  // hold at least one identifier more than they take, or the request above fails.
  EXPECT_GT(id, 101u);
  EXPECT_LE(id, 140u);
}

TEST_F(KdsInit, GeneratorsAndLists) {
  ASSERT_EQ(KDS_Init(0), 0);
  // The source KDS_Init sets up, from its start.
  const KDS_IdGeneratorData fromOne{1, 1, 0};
  // Replacing the source restarts the count at 1, although the modules already hold these numbers.
  // That does no harm here, as the test only compares numbers and compiles no lists.
  ASSERT_EQ(KDS_Init_ObjectId(KDS_ID_GENERATOR, &fromOne), 0);
  EXPECT_EQ(objectIds(2), (std::vector<uint32_t>{1, 2}));
  uint32_t first = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ContObjectIds(256, &first), 0);
  EXPECT_EQ(first, 3u);  // 3..258
  EXPECT_EQ(objectIds(1), (std::vector<uint32_t>{259}));

  struct Case {
    KDS_IdGeneratorData data;
    std::vector<uint32_t> ids;  // then exhausted (or the bound of 6 reached)
    int32_t after;
  };
  // Mode 3 counts from the third value up to and including the second: {3, 10, 5} gives 5 to 10.
  // Modes 2 and 1 count down and up from the second value and wrap around at 32 bits, so they
  // never run out. Modes 0 and 4 are accepted at set-up and fail only at the first request.
  const Case cases[] = {
      {{3, 10, 5}, {5, 6, 7, 8, 9, 10}, KDS_ERR_NO_MORE_ID},
      {{3, 7, 7}, {7}, KDS_ERR_NO_MORE_ID},
      {{2, 3, 0}, {3, 2, 1, 0, 4294967295u, 4294967294u}, 0},
      {{1, 4294967294u, 0}, {4294967294u, 4294967295u, 0, 1, 2, 3}, 0},
      {{0, 1, 9}, {}, KDS_ERR_GENERATE_ID},
      {{4, 1, 9}, {}, KDS_ERR_NO_MORE_ID},
  };
  // The order of the rows matters: the last one leaves a mode 4 source in place, which the range
  // request after the loop needs in order to be refused.
  for (const Case& c : cases) {
    ASSERT_EQ(KDS_Init_ObjectId(KDS_ID_GENERATOR, &c.data), 0);
    EXPECT_EQ(objectIds(static_cast<int>(c.ids.size())), c.ids) << c.data.mode;
    uint32_t id = 0;
    EXPECT_EQ(KDS_IntUtil_Get_ObjectId(&id), c.after) << c.data.mode;
  }
  // Only an ascending generator reserves ranges.
  EXPECT_EQ(KDS_IntUtil_Get_ContObjectIds(4, &first), KDS_ERR_GENERATE_ID);

  const uint32_t given[3] = {40, 7, 99};
  KDS_IdListData list{3, given};
  ASSERT_EQ(KDS_Init_NameId(KDS_ID_LIST, &list), 0);
  for (uint32_t expected : given) {
    uint32_t id = 0;
    ASSERT_EQ(KDS_IntUtil_Get_NameId(&id), 0);
    EXPECT_EQ(id, expected);
  }
  uint32_t id = 0;
  EXPECT_EQ(KDS_IntUtil_Get_NameId(&id), KDS_ERR_NO_MORE_ID);
  // The pointer is valid here, so the count of 0 alone causes the refusal.
  KDS_IdListData empty{0, given};
  EXPECT_EQ(KDS_Init_NameId(KDS_ID_LIST, &empty), KDS_ERR_INVALID_INIT_DATA);
  EXPECT_EQ(KDS_Init_NameId(3, &list), KDS_ERR_INVALID_INIT_DATA);
  EXPECT_EQ(KDS_Init_NameId(KDS_ID_GENERATOR, nullptr), KDS_ERR_INVALID_INIT_DATA);
  EXPECT_EQ(KDS_IntUtil_Get_NameId(&id), KDS_ERR_NO_MORE_ID);  // still the old list
  const KDS_IdGeneratorData ascending{1, 1, 0};
  // Replaces the used-up list, so the test does not leave behind a name source that answers
  // KDS_ERR_NO_MORE_ID.
  ASSERT_EQ(KDS_Init_NameId(KDS_ID_GENERATOR, &ascending), 0);
}

// The list calls need a current GL context, hence the window fixture. The TearDown of KdsInit does
// not apply here, so a test has to end the display itself.
class KdsInitGl : public korvel_test::GlWindowTest {};

TEST_F(KdsInitGl, GivingObjectIdentifiersBackDeletesTheirLists) {
  ASSERT_EQ(KDS_Init(0), 0);
  uint32_t ids[3] = {};
  for (uint32_t& id : ids) ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&id), 0);
  // The middle identifier stays without a list, to show that giving back a mixed range works too.
  // Even an empty list counts for glIsList.
  for (uint32_t id : {ids[0], ids[2]}) {
    glNewList(id, GL_COMPILE);
    glEndList();
  }
  ASSERT_TRUE(glIsList(ids[0]) && glIsList(ids[2]) && !glIsList(ids[1]));
  EXPECT_EQ(KDS_IntUtil_GetBack_ObjectIds(3, ids), 0);
  EXPECT_FALSE(glIsList(ids[0]));
  EXPECT_FALSE(glIsList(ids[2]));
  // Given back, never handed out again.
  uint32_t next = 0;
  ASSERT_EQ(KDS_IntUtil_Get_ObjectId(&next), 0);
  EXPECT_GT(next, ids[2]);
  EXPECT_EQ(KDS_End(), 0);
}

TEST(KdsError, NamesComeFromTheTable) {
  EXPECT_STREQ(kdserror_string(0), "KDS_OK");
  EXPECT_STREQ(kdserror_string(KDS_ERR_INVALID_ID), "KDS_ERR_INVALID_ID");
  EXPECT_EQ(KDS_ERR_INVALID_ID, 25);
  EXPECT_STREQ(kdserror_string(53), "KDS_ERR_NOT_ENOUGH_STENCIL_BITS");
  EXPECT_STREQ(kdserror_string(55), "KDS_ERR_COLORMATERIAL");
  for (int code = 0; code <= 55; ++code) {
    const std::string name = kdserror_string(code);
    EXPECT_EQ(name.rfind("KDS_", 0), 0u) << code;
    // Comparing each name with all earlier ones catches an entry that appears twice in the table.
    for (int other = 0; other < code; ++other) EXPECT_NE(name, kdserror_string(other));
  }
  EXPECT_STREQ(kdserror_string(56), "???");
  EXPECT_STREQ(kdserror_string(-1), "???");
}

TEST(KdsError, PrintWritesTheNameUnlessTheCodeIsZero) {
  char buffer[256] = {};
  FILE* stream = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(print_kdserror(stream, "failed: %s\n", 0), 0);
  const int written = print_kdserror(stream, "failed: %s (100%%)\n", 29);
  // A format that would read more arguments than there are is refused.
  EXPECT_EQ(print_kdserror(stream, "%s %s\n", 29), -1);
  EXPECT_EQ(print_kdserror(stream, "%d\n", 29), -1);
  EXPECT_EQ(print_kdserror(nullptr, "%s", 29), -1);
  // The stream is buffered, so the text is sure to be in the buffer only after closing.
  std::fclose(stream);
  EXPECT_STREQ(buffer, "failed: KDS_ERR_VECTOR_INVALID (100%)\n");
  // The one accepted call wrote 8 + 22 + 8 = 38 characters. Equal lengths show that code 0 and the
  // refused formats added nothing.
  EXPECT_EQ(written, static_cast<int>(std::string(buffer).size()));
}

}  // namespace KORVEL_UNITY_ID
