// The body-measure lists of the standard Man against the kernel's measures
// and names, with the values formatted here independently.
#include "app/posture/bodymeas.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/posture/kvdelman.h"
#include "app/tests/manikinops_fixture.h"

namespace KORVEL_UNITY_ID {

class BodyMeasTest : public ManikinOpsTest {
 protected:
  DM_ID Table(int which) {
    return Id(which == 0 ? "W_KV_BodyMeasuresAnalysis.TF_BodyMeasuresList"
                         : "W_KV_UserBodyMeasuresAnalysis.TF_BodyMeasuresList");
  }
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // The table's rows below the titles.
  Rows Shown(int which) {
    Rows rows;
    const DM_ID t = Table(which);
    const int count = BdmGetInteger(t, DMA_rowcount, 0);
    for (int r = 2; r <= count; ++r) {
      // One read at a time: the texts come in one buffer.
      std::string name = BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), 1);
      std::string value = BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), 2);
      rows.emplace_back(name, value);
    }
    return rows;
  }
  // What the kernel gives: individual names, one decimal, six characters
  // at most.
  Rows Expected(long group) {
    Rows rows;
    tListObject list{};
    EXPECT_EQ(KVS_CalcBodyMeasures(man_, group, &list.bodyMeasIds), KVSERR_OK);
    for (int k = 0; k < list.bodyMeasIds.count; ++k) {
      char* name = nullptr;
      EXPECT_EQ(KVS_MapId2Name(man_, MPM_BODYMEAS, list.bodyMeasIds.ids[k], OF_INDIVIDUAL_PREFERED,
                               &name),
                KVSERR_OK);
      char value[64];
      std::snprintf(value, sizeof value, "%.1f", list.bodyMeasIds.values[k]);
      rows.emplace_back(name ? name : "",
                        std::string(value).size() > 6 ? "******" : std::string(value));
      if (name) kvsFreeString(&name);
    }
    if (list.bodyMeasIds.count > 0) DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return rows;
  }
};

// Each list equals the kernel's measures of its group, in its window; a
// refill after a longer list leaves no stale rows.
TEST_F(BodyMeasTest, ListsEqualTheKernelsMeasures) {
  struct Case {
    int which;
    long group;
  };
  for (const Case& c : {Case{0, BMD_SYSTEM}, Case{1, BMD_USERDEF}, Case{2, BMD_ALL_MEASURES}}) {
    BdmSetInteger(Table(c.which), DMA_rowcount, 0, 400);
    EXPECT_EQ(KV_InitBodyMeasList2(c.which), 0) << c.which;
    const Rows expected = Expected(c.group);
    EXPECT_EQ(Shown(c.which), expected) << c.which;
    if (c.group != BMD_USERDEF) {
      EXPECT_FALSE(expected.empty()) << c.which;
    }
  }
  EXPECT_EQ(KV_InitBodyMeasList(), 0);
  EXPECT_EQ(Shown(0), Expected(BMD_SYSTEM));
  EXPECT_TRUE(boxes_.empty());
}

// Values as the table shows them: one decimal, "." as separator, six
// characters at most (12345.6 needs seven: six asterisks).
TEST(BodyMeasValue, OneDecimalInSixCharacters) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1755.04, "1755.0"}, {72.95, "73.0"},     {0.0, "0.0"},     {9999.94, "9999.9"},
               {12345.6, "******"}, {99999.9, "******"}, {-12.5, "-12.5"}, {-1234.5, "******"}};
  for (const auto& c : cases) {
    char text[7] = "x";
    KV_BodyMeasValueText(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// Without an active manikin: the titles and one cleared row, no message.
TEST_F(BodyMeasTest, NoActiveManikin) {
  ASSERT_EQ(KV_InitBodyMeasList2(0), 0);
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  EXPECT_EQ(KV_InitBodyMeasList2(0), 1);
  const DM_ID t = Table(0);
  EXPECT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 2);
  EXPECT_STREQ(BdmGetStringIdx(t, DMA_content, 2, 1), "");
  EXPECT_STREQ(BdmGetStringIdx(t, DMA_content, 2, 2), "");
  EXPECT_STREQ(BdmGetStringIdx(t, DMA_content, 1, 1), "Body measure");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace KORVEL_UNITY_ID
