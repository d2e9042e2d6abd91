// Arbitrary bytes as a forces and support points file, loaded by
// KV_ForceEditLoadForces into the force editor of the program's dialog for
// the standard Man, over a kernel double that keeps forces and support
// points (the kernel's own functions keep none).  Every answer is one of the
// editor's numbers, nothing crashes or leaks, and the editor's tables list
// exactly what the double holds afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvupdate.h"
#include "app/geometry/forceedit.h"
#include "base/memory.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"

namespace {

// Force id to body point and vector. The map iterates by id, and ids only grow, so GetForces lists
// forces in the order they were defined.
std::map<long, std::pair<long, t3DVector>> g_forces;
// Body point ids, which also serve as the support ids. The same body point may occur more than
// once.
std::vector<long> g_supports;
// Next force id. It is not reset between inputs, so a force id does not recur when the map is
// cleared.
long g_next = 1;
long g_man = 0;
std::string g_file;

long GetForces(long, tForceList* out) {
  // Each array gets n + 1 zeroed elements, so an empty map still requests a non-zero size. The
  // double keeps no pointer to the arrays; releasing them is up to the caller.
  const std::size_t n = g_forces.size();
  out->count = static_cast<int>(n);
  out->bodyPointIds = static_cast<long*>(MemAlloc0F2((n + 1) * sizeof(long), __FILE__, __LINE__));
  out->forces =
      static_cast<t3DVector*>(MemAlloc0F2((n + 1) * sizeof(t3DVector), __FILE__, __LINE__));
  out->forceIds = static_cast<long*>(MemAlloc0F2((n + 1) * sizeof(long), __FILE__, __LINE__));
  int k = 0;
  for (const auto& f : g_forces) {
    out->forceIds[k] = f.first;
    out->bodyPointIds[k] = f.second.first;
    // The index advances in this last assignment, after the id and body point have used it.
    out->forces[k++] = f.second.second;
  }
  return 0;
}
long DefineForce(long, long bodyPoint, const t3DVector* f, long* id) {
  // With 64 forces held, the next is refused with 1 and *id is left unwritten, so an input can
  // also reach the failure path of a definition.
  if (g_forces.size() >= 64) return 1;  // a kernel's limit
  *id = g_next++;
  g_forces[*id] = {bodyPoint, *f};
  return 0;
}
long DeleteForce(long, long id) { return g_forces.erase(id) ? 0 : 1; }
long GetSupports(long, tIDList* out) {
  out->count = static_cast<int>(g_supports.size());
  out->ids =
      static_cast<long*>(MemAlloc0F2((g_supports.size() + 1) * sizeof(long), __FILE__, __LINE__));
  for (std::size_t k = 0; k < g_supports.size(); ++k) out->ids[k] = g_supports[k];
  return 0;
}
long DefineSupport(long, long bodyPoint, long* id) {
  if (g_supports.size() >= 64) return 1;
  g_supports.push_back(bodyPoint);
  *id = bodyPoint;
  return 0;
}
long DeleteSupport(long, long id) {
  // Only the first match goes: with supports 7, 9, 7, deleting 7 leaves 9, 7. An unknown id
  // returns 1 and changes nothing.
  for (auto it = g_supports.begin(); it != g_supports.end(); ++it)
    if (*it == id) {
      g_supports.erase(it);
      return 0;
    }
  return 1;
}

// Every message box answered with its first button.
void Answer(DM_ID box, void*) {
  if (const DM_ID button = DM_PathToID(box, "PB_Button1")) DM_QueueEvent(button, DM_EV_select, 0);
}

bool SetUp() {
  // The initializer runs once, on the first input. A failure is remembered too, and the caller
  // aborts on it.
  static const bool ready = [] {
    fuzz_support::UseRepositoryInstallation("forces_file");
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    KV_InitEventHandling();
    DM_SetAnswerer(Answer, nullptr);
    KV_SetGetStringFunc(KV_GetStringFromISA);
    if (KVS_Init() != KVSERR_OK || KGS_Init() != 0) return false;
    if (korvel_test::CreateTypologyManikin("Man", &g_man) != KVSERR_OK ||
        KVS_SetActiveManikin(g_man) != KVSERR_OK)
      return false;
    if (KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KV_DisplayInstall() != 0) return false;
    int graph = 0;
    if (KV_DisplayManikinCreate(g_man, &graph) != 0) return false;
    const tGAManikin record{static_cast<int>(g_man), graph};
    if (KV_GraphAdminInsertManikin(&record) != 0) return false;
    // Static, so the table outlives this initializer and its address stays valid for later inputs.
    static const tForceKernel kDouble{GetForces,   DefineForce,   DeleteForce,
                                      GetSupports, DefineSupport, DeleteSupport};
    KV_ForceEditSetKernel(&kDouble);
    g_file = fuzz_support::TempDirPath() + "/input.forces";
    return true;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!SetUp()) std::abort();
  // Every input starts from an empty editor.
  KV_ForceEditDeInit();
  // The double is emptied between closing and reopening the editor, so that the editor starts on a
  // kernel without forces or supports.
  g_forces.clear();
  g_supports.clear();
  KV_ForceEditInit();
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  // An empty input skips the write, as data may then be null; opening with "wb" has already left
  // an empty file.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int rc = KV_ForceEditLoadForces(g_file.c_str());
  // Zero counts towards the floor, the listed codes are accepted refusals, and any other code
  // stops the run. A refusal still goes on to the table check below, so whatever was defined
  // before it must be reflected there.
  switch (rc) {
    case 0:
      fuzz_floor::Reached();
      break;
    case 13:
    case 81:
    case 83:
    case 99:
    case 206:
      break;
    default:
      std::abort();
  }
  const DM_ID forces = KV_FindObject("W_KV_ForceEditor.GB_Forces.TF_Forces");
  const DM_ID supports = KV_FindObject("W_KV_ForceEditor.GB_SupportPoints.TF_SupportPoints");
  // Row counts are compared, each table having two rows beyond its entries: three forces require a
  // row count of 5, none require 2.
  if (BdmGetInteger(forces, DMA_rowcount, 0) != static_cast<DM_Int>(g_forces.size() + 2) ||
      BdmGetInteger(supports, DMA_rowcount, 0) != static_cast<DM_Int>(g_supports.size() + 2))
    std::abort();
  return 0;
}
