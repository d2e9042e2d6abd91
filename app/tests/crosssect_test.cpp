// Skin points along a cross section on the standard Man: a pick shows and
// highlights the point; steps of +1 and -1 go round the kernel's ring;
// a name of no skin point is refused; accepting activates the point into
// the skin points window, except a named one; cancelling drops the
// highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/crosssect.h"
#include "app/analysis/skinpts.h"
#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs.h"

namespace crosssect_test {

class CrossSectTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_CrossSectReset();
    KV_SkinPointsReset();
  }
  void TearDown() override {
    KV_CrossSectReset();
    KV_SkinPointsReset();
    KV_ClearUpdateRegistry();
    WorkspaceSceneTest::TearDown();
  }
  std::string Field(const char* name) {
    const char* t =
        BdmGetString(Id((std::string("W_KV_CrossSection.") + name).c_str()), DMA_content, 0);
    return t ? t : "";
  }
  void SetName(const std::string& name) {
    BdmSetString(Id("W_KV_CrossSection.ET_Name"), DMA_content, 0, name.c_str());
  }
  std::string Name(long id) {
    char* text = nullptr;
    EXPECT_EQ(KVS_MapId2Name(man_, MPM_SKINPOINT, id, OF_GENERIC, &text), KVSERR_OK);
    std::string s = text ? text : "";
    StrFreeF2(&text, __FILE__, __LINE__);
    return s;
  }
  // The ring of the cross section of the first skin point, by name.
  std::vector<std::string> Ring() {
    tIDPointList all{};
    EXPECT_EQ(KVS_GetSkinPoints(man_, &all), KVSERR_OK);
    char* section = nullptr;
    EXPECT_EQ(KVS_MapSkinPoint2CrossSection(man_, all.ids[all.count / 3], &section), KVSERR_OK);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&all), LT_POINTS_AND_IDS);
    tIDList list{};
    EXPECT_EQ(KVS_GetSkinPointsOnCrossSection(man_, section, &list), KVSERR_OK);
    StrFreeF2(&section, __FILE__, __LINE__);
    std::vector<std::string> ring;
    for (int i = 0; i < list.count; ++i) ring.push_back(Name(list.ids[i]));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
    return ring;
  }
  int Pick(const std::string& name) {
    KDS_InputElem elem{};
    std::string copy = name;
    elem.payload.manikin.manId = static_cast<int32_t>(man_);
    elem.payload.manikin.name = &copy[0];
    KDS_InputList list{1, &elem};
    return KV_CrossSectPicked(&list);
  }
};

TEST_F(CrossSectTest, StepsGoRoundTheRingAndAcceptActivates) {
  const std::vector<std::string> ring = Ring();
  ASSERT_GT(ring.size(), 3u);
  ASSERT_EQ(KV_InitSelectCrossSect(), 0);
  ASSERT_EQ(Pick(ring[1]), 0);
  EXPECT_EQ(Field("ET_Name"), ring[1]);
  EXPECT_EQ(Field("ET_Status"), "Inactive");
  EXPECT_GE(KV_CrossSectHighlighted(), 0);
  const int first = KV_CrossSectHighlighted();
  struct Case {
    std::string from;
    int step;
    std::string to;
  } cases[] = {
      {ring[1], 1, ring[2]},
      {ring.back(), 1, ring[0]},
      {ring[0], -1, ring.back()},
      {ring[1], static_cast<int>(ring.size()), ring[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + std::to_string(c.step));
    SetName(c.from);
    ASSERT_EQ(KV_NextSkinPoint(c.step), 0);
    EXPECT_EQ(Field("ET_Name"), c.to);
  }
  EXPECT_NE(KV_CrossSectHighlighted(), -1);
  SetName(ring[2]);
  ASSERT_EQ(KV_NextSkinPoint(-1), 0);
  EXPECT_EQ(KV_CrossSectHighlighted(), first) << "the highlight follows";
  SetName("NOPOINT");
  EXPECT_EQ(KV_NextSkinPoint(1), 35);
  SetName("");
  EXPECT_EQ(KV_NextSkinPoint(1), 421);

  // Accepting: the skin points window gains the row.
  const DM_ID table = Id("W_KV_SkinPoints.TF_HautPunkte");
  ASSERT_EQ(KV_UpdateSkinPointsTF(), 0);
  const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  SetName(ring[1]);
  ASSERT_EQ(KV_AcceptSkinPoint(), 0);
  EXPECT_EQ(Field("ET_Status"), "Active");
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), rows + 1);
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, rows, 1), ring[1].c_str());
  long state = 0, kind = 0;
  char* individual = nullptr;
  ASSERT_EQ(KVS_GetSkinPointState(man_, ring[1].c_str(), &state, &kind, &individual), KVSERR_OK);
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(state, SPS_ACTIVE);
  const int boxes = modals_;
  EXPECT_EQ(KV_AcceptSkinPoint(), 0) << "already active: message 36, result 0";
  EXPECT_EQ(modals_, boxes + 1);
  // A named inactive point stays as it is, without a message.
  std::string point = ring[3], fresh = "NAMEDPOINT";
  ASSERT_EQ(KVS_ChgSkinPointNames(man_, SPAM_SPECIFIED, SPO_SET, &point[0], &fresh[0]), KVSERR_OK);
  SetName(ring[3]);
  EXPECT_EQ(KV_AcceptSkinPoint(), 0);
  EXPECT_EQ(modals_, boxes + 1);
  ASSERT_EQ(KVS_GetSkinPointState(man_, ring[3].c_str(), &state, &kind, &individual), KVSERR_OK);
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(state, SPS_INACTIVE);

  ASSERT_EQ(KV_CancelSelectCrossSect(), 0);
  EXPECT_EQ(KV_CrossSectHighlighted(), -1);
}

}  // namespace crosssect_test
