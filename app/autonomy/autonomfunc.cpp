// The autonomous manikin's dialog callbacks and the topology provider of
// the geometry windows' topology object entry.
#include "app/autonomy/autonomfunc.h"

#include <string>

#include "app/autonomy/AutonomGuiUtil.h"
#include "app/geometry/topoindname.h"
#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/AutonomCInterface.h"

using namespace autonom_gui;

namespace {

// Puts C entry points in front of the AutonomGui singleton. The dialog callbacks forward to
// controller methods inside KV_RunGuiCallback, so an exception ends as a return value instead of
// crossing the C boundary. Plain and Code decide how much of the error the caller sees. The
// functions at the end answer topology queries from the core's C interface and are registered as
// the provider of the geometry windows: one collects the names of a kind, one shows such a list in
// the selection window, and one reads a row back.
AutonomGui& G() { return AutonomGui::getInstance(); }

// 0, or 1 for any exception.
template <class F>
int Plain(F&& f) {
  // Folds every failure into 1: an error number 42 arrives as 1 here, while Code would return 42.
  return KV_RunGuiCallback(f) == 0 ? 0 : 1;
}
// 0, the number of a GuiKorvelError, or 1.
template <class F>
int Code(F&& f) {
  return KV_RunGuiCallback(f);
}

void InstallProvider() {
  // Static, so the address handed over stays valid after the return, and repeated calls register
  // the same table. The entries are positional and must follow the member order of
  // KV_TopologyProvider.
  static const KV_TopologyProvider kProvider{
      KV_AutonomGetTopologyType, KV_AutonomGetTopologyObjList, KV_AutonomShowTopologyObjList,
      KV_AutonomGetTopologyObjListEntry, KV_AutonomGetTopologyName};
  KV_TopologySetProvider(&kProvider);
}

}  // namespace

extern "C" {

int KV_AutonomInit(void) {
  // Done outside the guarded call, so the provider is registered even when init throws and the
  // result is 1.
  InstallProvider();
  return Plain([] { G().init(); });
}
int KV_AutonomInitForTopologies(void) {
  InstallProvider();
  return Plain([] { G().init(false); });
}
int KV_AutonomDeInit(void) {
  return Plain([] { G().deInit(); });
}
int KV_AutonomReset(void) {
  return Plain([] { G().reset(); });
}
int KV_AutonomClose(void) {
  return Plain([] { G().close(); });
}
int KV_AutonomTimerCallback(void) {
  return Plain([] { G().timerTick(); });
}
int KV_AutonomControl(int control) {
  return Plain([control] {
    // The dialog counts controls from 1 and the controller from 0, so 1 to 5 become 0 to 4. For 0
    // or 6 Process does not return, and the callback gives 1.
    if (control < 1 || control > 5) Process(PROCERR_INVALID_VALUE, __LINE__);
    G().control(control - 1, false);
  });
}
int KV_AutonomSpeedScroll(void) {
  return Plain([] { G().speedScrolled(); });
}
int KV_AutonomSpeedModified(void) {
  return Plain([] { G().speedModified(); });
}
int KV_AutonomUpdateBehaviourList(void) {
  return Plain([] { G().refreshBehaviourList(); });
}
int KV_AutonomLoadBehaviours(void) {
  return Plain([] { G().loadBehaviours(); });
}
int KV_AutonomSaveBehaviours(void) {
  return Plain([] { G().saveBehaviours(); });
}
int KV_AutonomDeleteSelBehaviours(void) {
  return Plain([] { G().deleteSelectedBehaviours(); });
}
int KV_AutonomUpdateEditButtonSens(void) {
  return Plain([] { G().updateEditButtons(); });
}
int KV_AutonomCreateInit(void) {
  return Plain([] {
    // If the preparation throws, the window is not shown.
    G().createInit();
    G().showEditWindow(true);
  });
}
int KV_AutonomCreateReInit(void) {
  return Plain([] {
    G().createReInit();
    G().showEditWindow(true);
  });
}
int KV_AutonomEditInit(int behaviour) {
  return Plain([behaviour] {
    G().editInit(behaviour);
    G().showEditWindow(true);
  });
}
int KV_AutonomEditClose(int) {
  return Plain([] {
    G().showEditWindow(false);
    G().editClose();
  });
}
int KV_AutonomEditCreate(void) {
  return Plain([] {
    // An exception here skips both updates, so the table and the buttons keep their state when no
    // behaviour could be created.
    G().createBehaviour();
    G().refreshBehaviourList();
    G().updateEditButtons();
  });
}
int KV_AutonomEditApply(int behaviour) {
  return Plain([behaviour] {
    G().applyBehaviour(behaviour);
    G().refreshBehaviourList();
    G().updateEditButtons();
  });
}
int KV_AutonomStartTimeModified(void) {
  return Plain([] { G().startTimeModified(); });
}
int KV_AutonomUpdateWalkButtonSens(void) {
  return Plain([] { G().updateWalkButtons(); });
}
int KV_AutonomDeleteSelWalkPoints(void) {
  return Plain([] { G().deleteSelectedWalkPoints(); });
}
int KV_AutonomEditPointInit(int row) {
  return Plain([row] { G().editPointInit(row); });
}
int KV_AutonomEditPointClose(void) {
  return Plain([] { G().editPointClose(); });
}
int KV_AutonomGetFirstActiveRow(DM_ID table) {
  int row = 0;
  // The return value is a row number, so a failure is reported as row 0 and not as an error code.
  if (KV_RunGuiCallback([&] { row = G().firstActiveRow(table); }) != 0) return 0;
  return row;
}
int KV_AutonomOnlyOneActiveRow(DM_ID table) {
  return Plain([table] { G().onlyOneActiveRow(table); });
}
int KV_AutonomChangeRows(DM_ID table, int a, int b) {
  return Plain([=] { G().changeRows(table, a, b); });
}
int KV_AutonomOpenTopologyEditor(void) {
  // Registered here too, so opening this editor does not depend on one of the init calls having
  // run before.
  InstallProvider();
  return Plain([] { G().showTopologyWindow(true); });
}
int KV_AutonomCloseTopologyEditor(void) {
  return Plain([] { G().showTopologyWindow(false); });
}
int KV_AutonomLoadTopologies(void) {
  return Plain([] { G().loadTopologies(); });
}
int KV_AutonomSaveTopologies(void) {
  return Plain([] { G().saveTopologies(); });
}
int KV_AutonomUpdateTopologies(void) {
  return Plain([] { G().refreshTopologyList(); });
}
int KV_AutonomDeleteSelTopologies(void) {
  return Plain([] { G().deleteSelectedTopologies(); });
}
int KV_AutonomUpdateTopologyButtons(void) {
  return Plain([] { G().updateTopologyButtons(); });
}
int KV_AutonomClearTopologySpecCont(void) {
  return Plain([] { G().clearTopologyData(); });
}
int KV_AutonomTopologyCreateInit(void) {
  return Plain([] { G().topologyCreateInit(); });
}
int KV_AutonomTopologyCreateReInit(void) {
  return Plain([] { G().topologyCreateReInit(); });
}
int KV_AutonomTopologyEditInit(const char* name) {
  return Plain([name] { G().topologyEditInit(name); });
}
int KV_AutonomTopologyEditClose(int) {
  return Plain([] { G().topologyEditClose(); });
}
int KV_AutonomTopologyEditCreate(void) {
  // Uses Code, so the caller receives the error's own number; the behaviour editor's create
  // reports only 1.
  return Code([] {
    G().createTopology();
    G().refreshTopologyList();
    G().updateTopologyButtons();
  });
}
int KV_AutonomTopologyEditApply(void) {
  return Code([] {
    G().applyTopology();
    G().refreshTopologyList();
    G().updateTopologyButtons();
  });
}
int KV_AutonomTopologyStepSizeModif(DM_ID entry) {
  return Code([entry] { G().stepSizeModified(entry); });
}
int KV_AutonomTopologyOffsetFactMod(DM_ID entry) {
  return Code([entry] { G().offsetFactorModified(entry); });
}
int KV_AutonomTopologyNumberModif(DM_ID entry) {
  return Code([entry] { G().numberModified(entry); });
}

int KV_AutonomGetTopologyType(const char* name, long* kind, int* notFound) {
  // The result 1 is kept for null arguments. An unknown name is a normal answer: result 0, kind 0
  // and notFound 1.
  if (!name || !kind || !notFound) return 1;
  *kind = 0;
  *notFound = 1;
  tAutonomTopoObject r{};
  if (KVAutonomGetTopoObject(name, &r) == ED_OK) {
    *notFound = 0;
    *kind = r.kind;
  }
  // Released whether or not the lookup succeeded; the kind has been copied out by then.
  KVAutonomFreeTopoObject(&r);
  return 0;
}

int KV_AutonomGetTopologyName(const char* geometry, long, char** name, long* nameKind) {
  if (!geometry || !name || !nameKind) return 1;
  *name = nullptr;
  *nameKind = 0;
  return 618;
}

int KV_AutonomGetTopologyObjList(long kind, tNameList* list) {
  // The list is overwritten without being released, so it must not still own names. Afterwards the
  // array and its strings belong to the caller.
  if (!list) return 1;
  *list = tNameList{0, nullptr};
  tAutonomTopoObjectList all{};
  if (KVAutonomGetTopoObjects(&all) == ED_OK) {
    int n = 0;
    // The first pass only counts, to size the array exactly: kinds 2, 5, 2 with 2 wanted give n =
    // 2. Without a match the list stays empty and the result is still 0.
    for (int k = 0; k < all.count; ++k) n += all.objects[k].kind == kind;
    if (n > 0) {
      list->names = static_cast<char**>(
          MemAlloc0F2(sizeof(char*) * static_cast<std::size_t>(n), __FILE__, __LINE__));
      if (list->names) {
        // The second pass uses the count as write index, so it ends at n. Names are copied because
        // the core's list is freed below.
        for (int k = 0; k < all.count; ++k)
          if (all.objects[k].kind == kind)
            list->names[list->count++] =
                StrNewF2(all.objects[k].name ? all.objects[k].name : "", __FILE__, __LINE__);
      }
    }
  }
  KVAutonomFreeTopoObjList(&all);
  return 0;
}

int KV_AutonomShowTopologyObjList(const tNameList* list) {
  if (!list) return 1;
  return Plain([list] {
    const unsigned long box = G().id(kObjList);
    // Emptied first, so no rows of an earlier list remain and an empty list shows an empty box.
    Gui().setLbItemCount(box, 0);
    if (list->count > 0) {
      Gui().setLbItemCount(box, list->count);
      for (int k = 0; k < list->count; ++k)
        Gui().setLbText(box, k + 1, list->names[k] ? list->names[k] : "");
      Gui().setLbTopItem(box, 1);
    }
    // Shown last, once the rows are in place, and also for an empty list.
    Gui().setVisible(G().id(kObjSelect));
  });
}

const char* KV_AutonomGetTopologyObjListEntry(int entry) {
  // Owns the returned text, so the pointer is good only until the next call, and callers that keep
  // the text must copy it. Cleared up front, it gives "" after a failure.
  static std::string text;
  text.clear();
  KV_RunGuiCallback([entry] {
    const unsigned long box = G().id(kObjList);
    // Rows count from 1: with three rows, 0 and 4 both give "".
    if (entry >= 1 && entry <= Gui().getLbItemCount(box)) text = Gui().getLbText(box, entry);
  });
  return text.c_str();
}

}  // extern "C"
