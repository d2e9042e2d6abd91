// Defining a target with clicks into the workspace that shows the standard
// Man: the selection framework hands the task editor its picks.
#include <string>

#include <gtest/gtest.h>

#include "app/posture/restrfix.h"
#include "app/posture/restriction.h"
#include "app/posture/restrrows.h"
#include "app/posture/restrtarget.h"
#include "app/posture/restrutil.h"
#include "app/shell/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

class PickSceneTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SetGetStringFunc(KV_GetStringFromISA);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    KV_RestrFixInstall();
    KV_RestrTargetInstall();
    ASSERT_EQ(KV_InitRestrict(), 0);
  }
  void TearDown() override {
    KV_CancelResDefinition(0);
    KV_CancelResDefinition(1);
    KV_DeInitRestrict();
    KV_ClearUpdateRegistry();
    KV_RestrForgetRegistrations();
    KV_SelectInit();
    KV_SelectClear();
    KV_SetGetStringFunc(nullptr);
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Table(int kind) {
    DM_ID table = 0;
    EXPECT_EQ(ResUtil_GetTableFieldId(kind, &table), 0);
    return table;
  }
  std::string Cell(int kind, int row, int col) {
    const char* s = BdmGetStringIdx(Table(kind), DMA_content, static_cast<DM_UInt>(row),
                                    static_cast<DM_UInt>(col));
    return s ? s : "";
  }
  int Rows(int kind) { return static_cast<int>(BdmGetInteger(Table(kind), DMA_rowcount, 0)); }
  t3DPoint BodyPoint(const char* name) {
    long id = -1;
    t3DPoint at{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &at), KVSERR_OK);
    return at;
  }
  void Click(const t3DPoint& p) {
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    ClickAt(workspace_, world);
  }
};

// A click on the scene's point while a target is being defined names the
// row's geometry and waits for the manikin element; a second click on the
// point changes nothing but the definition's geometry.
TEST_F(PickSceneTest, AClickedGeometryStartsATarget) {
  ASSERT_EQ(KV_NewRestriction(0), 0);
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 11);
  ASSERT_EQ(Rows(0), 2);
  EXPECT_EQ(Cell(0, 2, 3), "P_Scene");
  EXPECT_EQ(Cell(0, 2, 1), "");
  Click(kPoint);
  EXPECT_EQ(KV_RestrTargetPickState(0), 11);
  EXPECT_EQ(Rows(0), 2);
  // Cancelled: the row stays as an incomplete row.
  ASSERT_EQ(KV_CancelResDefinition(0), 0);
  EXPECT_EQ(Rows(0), 3);
  EXPECT_EQ(Cell(0, 2, 3), "P_Scene");
  EXPECT_EQ(Cell(0, 3, 3), "");
}

}  // namespace
