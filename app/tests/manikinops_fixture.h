// The scene of the operations on whole manikins: the standard Man shown in
// the headless workspace, the undo stacks, a second manikin on request,
// every message box recorded (its title and text) and answered by the
// button texts queued in `answers_` (none: the box runs dry), and a count
// of the manikin-change updates (mask 32) the operations send.
#ifndef KORVEL_APP_TESTS_MANIKINOPS_FIXTURE_H
#define KORVEL_APP_TESTS_MANIKINOPS_FIXTURE_H

#include <deque>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"
#include "ngkernel/flat_interface/kvs.h"

class ManikinOpsTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    g_updates = 0;
    KV_AddUpdateFunction("", 32, CountUpdate);
    answer_ = [this](DM_ID box) {
      Box b;
      b.title = BdmGetStringEx(box, DMA_title, 0, 0);
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) b.text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(b);
      if (answers_.empty()) return;
      const std::string wanted = answers_.front();
      answers_.pop_front();
      for (int k = 1; k <= 5; ++k) {
        DM_ID button = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (button && BdmGetBoolean(button, DMA_visible, 0) &&
            BdmGetStringEx(button, DMA_text, 0, 0) == wanted) {
          DM_QueueEvent(button, DM_EV_select, 0);
          return;
        }
      }
      ADD_FAILURE() << "no button \"" << wanted << "\" in the box";
    };
  }
  void TearDown() override {
    KV_MacroSetState(MACRO_STATE_IDLE);
    KV_SelectInit();
    KV_SelectClear();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    KV_PrefmanEnd();  // the materials a shoe change looked up
    WorkspaceSceneTest::TearDown();
  }

  // A second manikin (the active one from then on), standing `dy`
  // millimetres beside the Man, drawn by the workspace.
  long AddManikin(const char* name, double dy) {
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    long id = 0;
    EXPECT_EQ(KV_CreateManikin(name, &definition, &typology, "", &id), 0);
    long root = 0;
    EXPECT_EQ(KVS_MapName2Id(id, MPM_BODYPOINT, "GHZ", &root), KVSERR_OK);
    const t3DPoint by{0, dy, 0};
    EXPECT_EQ(KVS_TranslateManikin(id, AM_INCREMENTAL, &by, root), KVSERR_OK);
    UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
    return id;
  }
  static long Active() {
    long id = 0;
    return KVS_GetActiveManikin(&id) == KVSERR_OK ? id : 0;
  }
  static std::vector<long> Manikins() {
    tListObject all{};
    std::vector<long> ids;
    if (KVS_GetAllManikins(&all.manikins) != KVSERR_OK) return ids;
    ids.assign(all.manikins.ids, all.manikins.ids + all.manikins.count);
    if (all.manikins.count > 0) DestroyListObjectCont(&all, LT_MANIKINS);
    return ids;
  }
  // The text of a dialog text object ("" when it has none).
  std::string Text(const char* name) {
    const DM_ID t = Id(name);
    return t ? BdmGetStringEx(t, DMA_text, 0, 0) : "";
  }
  std::string Status() { return BdmGetStringEx(Id("W_KV_Main.ET_Status"), DMA_content, 0, 0); }
  // Whether the workspace's workstation shows the manikin's display record.
  static bool Shown(const tWspContext* w, long manikin) {
    int graph = 0, shown = 0;
    if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return false;
    return KV_WspGetDisplayHooks()->manikinDisplayed(w->workstation, graph, &shown) == 0 &&
           shown == 1;
  }
  // An undo and a redo entry that do nothing.
  static void FillUndoRedo() {
    static auto nothing = [](void*) { return 0; };
    ASSERT_EQ(KV_SetUndo(+nothing, nullptr, nullptr, "TX_Test"), 0);
    ASSERT_EQ(KV_SetRedo(+nothing, nullptr, nullptr, "TX_Test"), 0);
    ASSERT_EQ(KV_UndoCount(), 1);
    ASSERT_EQ(KV_RedoCount(), 1);
  }

  struct Box {
    std::string title, text;
  };
  std::vector<Box> boxes_;
  std::deque<std::string> answers_;
  static inline int g_updates = 0;

 private:
  static void CountUpdate(int) { ++g_updates; }
};

#endif  // KORVEL_APP_TESTS_MANIKINOPS_FIXTURE_H
