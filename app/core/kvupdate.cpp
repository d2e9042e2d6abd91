// Update and clear-all registries.
#include "app/core/kvupdate.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/macroplay.h"
#include "base/memory.h"
#include "graphic/bdm.h"

namespace {

// The status line's text after New.
constexpr long kNewStudyStatus = 4113;

struct Registration {
  std::string window;
  DM_ID object = 0;
  bool resolved = false;
  int mask;
  tUpdateFunc function;
};
std::vector<Registration> g_registrations;
std::deque<tUpdateFunc> g_pending;
int g_nesting = 0;

struct ClearAll {
  tClearAllFunc function;
  void* data;
};
std::vector<ClearAll> g_clearAll;  // newest last

}  // namespace

extern "C" {

int KV_AddUpdateFunction(const char* window, int mask, tUpdateFunc function) {
  Registration r;
  r.window = window ? window : "";
  r.mask = mask;
  r.function = function;
  g_registrations.push_back(std::move(r));
  return 0;
}

int KV_RemUpdateFunction(const char* window, int mask, tUpdateFunc function) {
  const std::string name = window ? window : "";
  auto it =
      std::find_if(g_registrations.begin(), g_registrations.end(), [&](const Registration& r) {
        return r.mask == mask && r.function == function && r.window == name;
      });
  if (it != g_registrations.end()) g_registrations.erase(it);
  return 0;
}

int KV_UpdateAnalysis(int mask) {
  ++g_nesting;
  const bool front = mask & KV_UPD_MANIKINS;
  // Registrations may change while functions run: walk a copy of the list's
  // indices, not iterators.
  for (std::size_t k = 0; k < g_registrations.size(); ++k) {
    Registration& r = g_registrations[k];
    if (!(mask & r.mask)) continue;
    if (!r.window.empty()) {
      if (!r.resolved) {
        r.object = KV_FindObject(r.window.c_str());
        r.resolved = true;
      }
      if (!r.object || !BdmGetBoolean(r.object, DMA_visible, 0)) continue;
    }
    if (std::find(g_pending.begin(), g_pending.end(), r.function) != g_pending.end()) continue;
    if (front)
      g_pending.push_front(r.function);
    else
      g_pending.push_back(r.function);
  }
  if (g_nesting == 1) {
    while (!g_pending.empty()) {
      tUpdateFunc f = g_pending.front();
      g_pending.pop_front();
      f(0);
    }
  }
  --g_nesting;
  return 0;
}

int KV_RegisterClearAllCallback(tClearAllFunc function, void* data) {
  g_clearAll.push_back({function, data});
  return 0;
}

}  // extern "C"

namespace {

void ClearSessionDrawings() {
  struct Kind {
    int kind;
    int (*display)(int);
    int (*admin)(int);
  };
  static const Kind kKinds[] = {
      {KV_GA_TARGETLINE, KV_DisplayTargetLineDelete, KV_GraphAdminDeleteTargetLine},
      {KV_GA_VECTOR, KV_DisplayVectorDelete, KV_GraphAdminDeleteVector},
      {KV_GA_ARC3D, KV_DisplayArc3DDelete, KV_GraphAdminDeleteArc3D},
  };
  for (const Kind& k : kKinds) {
    int count = 0;
    int* ids = nullptr;
    if (KV_GraphAdminGetAllGraphIDs(k.kind, &count, &ids) != 0) continue;
    for (int i = 0; i < count; ++i) {
      k.display(ids[i]);
      k.admin(ids[i]);
    }
    if (ids) MemFreeF2(reinterpret_cast<void**>(&ids), __FILE__, __LINE__);
  }
}

}  // namespace

extern "C" {

int KV_New() {
  if (!KV_MacroPlayMode()) {
    int answer = 0;
    KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 7, &answer, 0);
    if (answer == KV_ANS_NO) return 0;
  }
  for (auto it = g_clearAll.rbegin(); it != g_clearAll.rend(); ++it) it->function(it->data);
  // Whatever the old session still draws of its tasks (target lines and
  // crosses, vectors, arcs) goes with it.
  ClearSessionDrawings();
  // The workspaces reset their visibility modes and redraw here once they
  // exist; recording writes the command once macro recording exists.
  KV_UpdateAnalysis(KV_UPD_ALL);
  // The status line says so, in place of what the old study did last.
  KV_Statusline(kNewStudyStatus, MSG_PAR_END);
  return 0;
}

void KV_ClearUpdateRegistry() {
  g_registrations.clear();
  g_pending.clear();
  g_clearAll.clear();
  g_nesting = 0;
}

}  // extern "C"
