// The skin points window on the standard Man: the table against the
// kernel's states and names after picking, typing (blanks and lower case),
// activating, deactivating, naming and deleting, the entry row, the
// messages, and one undo entry per fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analysis/skinpts.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs.h"

namespace skinpts_test {

class SkinPointsTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    KV_SkinPointsReset();
    t_ = Id("W_KV_SkinPoints.TF_HautPunkte");
    ASSERT_NE(t_, 0u);
    tIDPointList list{};
    ASSERT_EQ(KVS_GetSkinPoints(man_, &list), KVSERR_OK);
    for (int i = 0; i < list.count && names_.size() < 4; i += 11) {
      char* name = nullptr;
      long state = 0, kind = 0;
      char* individual = nullptr;
      if (KVS_MapId2Name(man_, MPM_SKINPOINT, list.ids[i], OF_GENERIC, &name) == KVSERR_OK &&
          KVS_GetSkinPointState(man_, name, &state, &kind, &individual) == KVSERR_OK &&
          state == SPS_INACTIVE && kind == SP_NO_IND_NAME)
        names_.push_back(name);
      StrFreeF2(&name, __FILE__, __LINE__);
      StrFreeF2(&individual, __FILE__, __LINE__);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_POINTS_AND_IDS);
    ASSERT_EQ(names_.size(), 4u);
  }
  void TearDown() override {
    KV_SkinPointsReset();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  std::string Cell(int r, int c) {
    const char* s = BdmGetStringIdx(t_, DMA_content, r, c);
    return s ? s : "";
  }
  int Rows() { return static_cast<int>(BdmGetInteger(t_, DMA_rowcount, 0)); }
  int RowOf(const std::string& name) {
    for (int r = 2; r <= Rows(); ++r)
      if (Cell(r, 1) == name) return r;
    return 0;
  }
  // "active" / "inactive", then ":" and the individual name.
  std::string Kernel(const std::string& name) {
    long state = 0, kind = 0;
    char* individual = nullptr;
    if (KVS_GetSkinPointState(man_, name.c_str(), &state, &kind, &individual) != KVSERR_OK)
      return "?";
    std::string s = state == SPS_ACTIVE ? "active:" : "inactive:";
    if (kind == SP_IND_NAME_EXISTS) s += individual;
    StrFreeF2(&individual, __FILE__, __LINE__);
    return s;
  }
  int Pick(const std::string& name) {
    KDS_InputElem elem{};
    std::string copy = name;
    elem.payload.manikin.manId = static_cast<int32_t>(man_);
    elem.payload.manikin.name = &copy[0];
    KDS_InputList list{1, &elem};
    return KV_SkinPointsPicked(&list);
  }
  int Type(int row, int col, const std::string& text) {
    const std::string previous = Cell(row, col);
    BdmSetStringIdx(t_, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    return KV_SkinPointsModifiedEntry(row, col, previous.c_str());
  }
  void Select(int row) { BdmSetBooleanIdx(t_, DMA_active, static_cast<DM_UInt>(row), 3, 1); }

  DM_ID t_ = 0;
  std::vector<std::string> names_;
};

// The fill lists the kernel's active points, then the entry row; each
// fill is one undo entry.  Picking a new point activates it in the entry
// row; picking it again shows message 36 and changes nothing.
TEST_F(SkinPointsTest, FillAndPick) {
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_UpdateSkinPointsTF(), 0);
  EXPECT_EQ(KV_UndoCount(), undo + 1);
  long active = 0, named = 0;
  ASSERT_EQ(KVS_GetNumSkinPoints(man_, &active, &named), KVSERR_OK);
  EXPECT_EQ(Rows(), active + 2);
  EXPECT_EQ(Cell(Rows(), 1), "");
  for (int r = 2; r < Rows(); ++r) EXPECT_EQ(Kernel(Cell(r, 1)).rfind("active:", 0), 0u);

  ASSERT_EQ(Pick(names_[0]), 0);
  ASSERT_EQ(Rows(), active + 3);
  const int row = RowOf(names_[0]);
  EXPECT_EQ(row, active + 2);
  EXPECT_EQ(Cell(row, 3), "Active");
  EXPECT_EQ(BdmGetIntegerIdx(t_, DMA_userdata, row, 3), SPS_ACTIVE);
  EXPECT_EQ(Kernel(names_[0]), "active:");
  EXPECT_EQ(Cell(Rows(), 1), "") << "a new entry row";
  const int boxes = modals_;
  EXPECT_EQ(Pick(names_[0]), 36);
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(Rows(), active + 3);
}

// Typed names: blanks and lower case are taken out; an individual name
// typed into the entry row is refused (93); naming, deactivating a named
// and an unnamed point; two adjacent selected unnamed rows go at once;
// deleting a named point removes its name.
TEST_F(SkinPointsTest, TypingNamingAndStates) {
  ASSERT_EQ(KV_UpdateSkinPointsTF(), 0);
  std::string spaced;
  for (char c : names_[1]) {
    spaced += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    spaced += ' ';
  }
  int entry = Rows();
  EXPECT_EQ(Type(entry, 1, "  " + spaced), 0);
  EXPECT_EQ(Cell(entry, 1), names_[1]);
  EXPECT_EQ(Kernel(names_[1]), "active:");
  EXPECT_EQ(Rows(), entry + 1);

  entry = Rows();
  EXPECT_EQ(Type(entry, 2, "SOMENAME"), 93);
  EXPECT_EQ(Cell(entry, 2), "");

  // An unknown name: message 38, the cell as before.
  EXPECT_EQ(Type(entry, 1, "NO_SUCH_POINT"), 88);
  EXPECT_EQ(Cell(entry, 1), "");

  const int named = RowOf(names_[1]);
  EXPECT_EQ(Type(named, 2, " my point "), 0);
  EXPECT_EQ(Cell(named, 2), "MYPOINT");
  EXPECT_EQ(Kernel(names_[1]), "active:MYPOINT");
  // Deactivating the named point keeps its row.
  EXPECT_EQ(KV_ChangeSkinPointActivation(named), 0);
  EXPECT_EQ(RowOf(names_[1]), named);
  EXPECT_EQ(Cell(named, 3), "Inactive");
  EXPECT_EQ(Kernel(names_[1]), "inactive:MYPOINT");
  // A fill lists it after the active points.
  ASSERT_EQ(KV_UpdateSkinPointsTF(), 0);
  EXPECT_EQ(RowOf(names_[1]), Rows() - 1);

  // Two adjacent unnamed rows, selected and deactivated in one call.
  ASSERT_EQ(Pick(names_[2]), 0);
  ASSERT_EQ(Pick(names_[3]), 0);
  const int first = RowOf(names_[2]);
  ASSERT_EQ(RowOf(names_[3]), first + 1);
  Select(first);
  Select(first + 1);
  const int before = Rows();
  EXPECT_EQ(KV_SetStateSelectedSkinPoints(SPS_INACTIVE), 0);
  EXPECT_EQ(Rows(), before - 2);
  EXPECT_EQ(RowOf(names_[2]), 0);
  EXPECT_EQ(RowOf(names_[3]), 0);
  EXPECT_EQ(Kernel(names_[2]), "inactive:");
  EXPECT_EQ(Kernel(names_[3]), "inactive:");

  // Deleting the named point: its name goes, its row too.
  for (int r = 2; r <= Rows(); ++r) BdmSetBooleanIdx(t_, DMA_active, r, 3, 0);
  Select(RowOf(names_[1]));
  EXPECT_EQ(KV_DeleteSelectedSkinPoints(), 0);
  EXPECT_EQ(RowOf(names_[1]), 0);
  EXPECT_EQ(Kernel(names_[1]), "inactive:");

  // Typing an inactive point's individual name into the entry row finds
  // its generic name.
  std::string point = names_[0], fresh = "OTHERNAME";
  ASSERT_EQ(KVS_ChgSkinPointNames(man_, SPAM_SPECIFIED, SPO_SET, &point[0], &fresh[0]), KVSERR_OK);
  entry = Rows();
  EXPECT_EQ(Type(entry, 1, "othername"), 0);
  EXPECT_EQ(Cell(entry, 1), names_[0]);
  EXPECT_EQ(Kernel(names_[0]), "active:OTHERNAME");
}

}  // namespace skinpts_test
