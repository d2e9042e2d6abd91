// Skin visualisation objects shared by the restriction tables, the target
// definition and the distance analysis.
#include "app/geometry/vishaut.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/kvlayer.h"
#include "base/cm_interface.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/konvGOD.h"
#include "graphic/kdsenviron.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_skinsurf.h"

namespace {

// Shows skin surfaces of the active manikin as shared display objects, kept in one name-sorted
// table in g_state. A client has to call VisHaut_Init first; VisHaut_Create then computes a
// surface, makes its store and display objects through Make and sets the client's mark, while a
// further client asking for the same name just adds its mark. Deleting takes a mark away, and
// Destroy runs once no mark is left. Find relies on the sorted order, so insertion sorts again.
// VisHaut_End drops the client's marks and, with the last client, the environment.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNoMemory = 8;
constexpr int kClients = 3;
constexpr int kSkinEnvironment = 2;
constexpr long kGrowth = 20;
constexpr int kIsoLines = 9;

// One surface, shown once for all clients. The table owns the objects: VisHaut_Create allocates
// them and Destroy deletes them.
struct SkinObject {
  std::string name;  // the surface's name, the table's key
  // Global store identifier, as the KGS calls here take it; the display object is made from the
  // local one instead.
  unsigned long id = 0;
  int graph = 0;
  // Geometry type of the stored surface. Destroy hands it to the graphic administration again, so
  // it has to stay the type the entry was registered with.
  long type = 0;
  long marks[kClients] = {0, 0, 0};
};

struct State {
  long initialised[kClients] = {0, 0, 0};
  std::vector<SkinObject*> table;  // sorted by name
  // Counted here in steps of kGrowth, apart from the vector's own capacity, which may be larger.
  long capacity = 0;
  int environment = 0;  // graph identifier of the skin environment
};
State g_state;
ColorMaterial* g_skinColour = nullptr;  // kept for the life of the program

// Has to hold before a client number is used as an index into the flags and marks.
bool Valid(int client) { return client >= 0 && client < kClients; }
bool Ready(int client) { return Valid(client) && g_state.initialised[client]; }
bool AnyInitialised() {
  return std::any_of(std::begin(g_state.initialised), std::end(g_state.initialised),
                     [](long f) { return f != 0; });
}

// Must order names as the comparison in Find does, otherwise the binary search misses entries.
bool Less(const SkinObject* a, const SkinObject* b) {
  return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
}

// The object of the name (binary search of the sorted table), or the end.
std::vector<SkinObject*>::iterator Find(const char* name) {
  auto& t = g_state.table;
  if (!name) return t.end();
  auto it = std::lower_bound(t.begin(), t.end(), name, [](const SkinObject* o, const char* n) {
    return std::strcmp(o->name.c_str(), n) < 0;
  });
  // The search stops at the first name not less than the wanted one, which may be another name.
  // With "A" and "C" in the table, "B" stops at "C", fails the comparison and gives the end.
  return it != t.end() && (*it)->name == name ? it : t.end();
}

// The surface of the name on the active manikin, as a B-spline surface
// record (released by the caller).
int Compute(const char* name, ScopedGeoObject* out) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) return kFailed;
  ScopedGeoObject computed;
  if (KVS_CalcSkinSurf(manikin, name, &computed.r) != KVSERR_OK) return kFailed;
  if (computed.r.type == GT_POLYNOMIAL_SURFACE) {
    if (konvGeoObjDataC(&computed.r, GT_BSPLINE_SURFACE, &out->r) != 0) return kFailed;
    return kOk;
  }
  // Other surface types are passed on as computed; swapping hands the record over without copying
  // its data.
  std::swap(out->r, computed.r);
  return kOk;
}

KDS_EnvironRec* SkinEnvironment() { return KV_DisplayEnvironmentRecord(g_state.environment); }

// Takes the object out of the display, the administration and the store.
int Destroy(std::vector<SkinObject*>::iterator it) {
  SkinObject* o = *it;
  // Failures are remembered instead of returned at once, so the remaining steps still run and the
  // table entry goes in any case.
  int rc = kOk;
  if (KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(o->graph)) {
    if (KDS_EnvironRec* environment = SkinEnvironment())
      if (KDS_EnvironObj_UnDisplay(record, environment) != 0) rc = kFailed;
  }
  KV_GraphAdminDeleteEnvObject(g_state.environment, static_cast<int>(o->type), o->graph);
  if (KV_DisplayEnvObjectDelete(o->graph) != 0) rc = kFailed;
  char* name = nullptr;
  // The store is asked for the name by identifier, because KGS_Create returns a name of its own
  // that may differ from o->name.
  if (KGS_GetName(o->id, &name) != 0 || !name || KGS_DeleteByName(name) != 0) rc = kFailed;
  StrFreeF2(&name, __FILE__, __LINE__);
  delete o;
  // Erasing invalidates iterators from this position on, so a loop that calls Destroy has to go by
  // index or fetch a new iterator.
  g_state.table.erase(it);
  return rc;
}

// Refreshes the object's surface from the kernel.
int Refresh(SkinObject* o) {
  // The new surface is computed before the store is touched, so a failed computation leaves the
  // old shape shown. The identifiers do not change, which keeps those given out by
  // VisHaut_GetGeoId usable.
  ScopedGeoObject surface;
  if (const int rc = Compute(o->name.c_str(), &surface)) return rc;
  if (KGS_SetData(o->id, &surface.r) != 0) return kFailed;
  KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(o->graph);
  if (!record || KDS_EnvironObj_Update(record) != 0) return kFailed;
  return kOk;
}

// The store object and its display object for a computed surface.
int Make(const std::string& name, const ScopedGeoObject& surface, SkinObject* o) {
  long changed = 0;
  // The local index goes into the display object and the administration entry, the global one into
  // the store calls.
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_Create(surface.r.type, KV_GetDefaultLayer(KV_LAYER_KIND_ANALYSIS), name.c_str(), &changed,
                 &local, &global, &unique) != 0 ||
      !unique) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return kFailed;
  }
  // Copied before the string is released, since the failure paths below delete the store object by
  // this name.
  const std::string made = unique;
  StrFreeF2(&unique, __FILE__, __LINE__);
  o->id = global;
  o->type = surface.r.type;
  // A highlight of the skin, shown only: no save or export writes it.
  if (KGS_SetTransient(global, 1) != 0 || KGS_SetData(global, &surface.r) != 0) {
    KGS_DeleteByName(made.c_str());
    return kFailed;
  }
  // Made on first use and shared by later objects. After a failure the pointer is null, so this
  // call fails and the next one tries again.
  if (!g_skinColour && CM_CreateFromRGB(0.9411765f, 0.56078434f, 0.41568628f, &g_skinColour) != 0)
    g_skinColour = nullptr;
  int graph = 0;
  KDS_EnvironObjRec* record = nullptr;
  const tGAEnvObject entry{static_cast<int>(local), static_cast<int>(o->type), 0};
  bool ok =
      g_skinColour && KV_DisplayEnvObjectCreate(static_cast<int>(o->type), local, &graph) == 0;
  if (ok) {
    record = KV_DisplayEnvObjectRecord(graph);
    tGAEnvObject registered = entry;
    registered.graphID = graph;
    ok = record && KDS_EnvironObj_SetColorMaterial(record, g_skinColour) == 0 &&
         KDS_EnvironObj_SetNumOfIsoLines(record, kIsoLines, kIsoLines) == 0 && SkinEnvironment() &&
         KV_GraphAdminInsertEnvObject(g_state.environment, &registered) == 0;
    // Displaying comes last, so its failure also has to take back the registration; the block
    // below removes the display and store objects.
    if (ok && KDS_EnvironObj_Display(record, SkinEnvironment()) != 0) {
      KV_GraphAdminDeleteEnvObject(g_state.environment, static_cast<int>(o->type), graph);
      ok = false;
    }
  }
  if (!ok) {
    if (graph) KV_DisplayEnvObjectDelete(graph);
    KGS_DeleteByName(made.c_str());
    return kFailed;
  }
  o->graph = graph;
  return kOk;
}

}  // namespace

extern "C" {

int VisHaut_Init(int client) {
  if (!Valid(client) || g_state.initialised[client]) return kFailed;
  // The environment is made for the first client alone. If registering it fails, the display
  // environment is removed again and no flag is set, so a later call can start over.
  if (!AnyInitialised()) {
    int graph = 0;
    if (const int rc = KV_DisplayEnvironmentCreate(kSkinEnvironment, &graph)) return rc;
    tGAEnvElement element;
    KV_GraphAdminInitEnvElement(&element);
    element.envID = kSkinEnvironment;
    element.graphID = graph;
    if (const int rc = KV_GraphAdminInsertEnvironment(&element)) {
      KV_DisplayEnvironmentDelete(graph);
      return rc;
    }
    g_state.environment = graph;
  }
  g_state.initialised[client] = 1;
  return kOk;
}

int VisHaut_IsInit(int client) {
  return Valid(client) ? static_cast<int>(g_state.initialised[client]) : 0;
}

int VisHaut_GetCount(int client, long* count) {
  if (!count) return kFailed;
  *count = 0;
  if (!Ready(client)) return kFailed;
  for (const SkinObject* o : g_state.table) *count += o->marks[client] ? 1 : 0;
  return kOk;
}

int VisHaut_Create(int client, const char* surfaceName) {
  if (!Ready(client) || !surfaceName) return kFailed;
  auto it = Find(surfaceName);
  if (it != g_state.table.end()) {
    // A second request by the same client is a failure, not a second mark: marks are flags, not
    // counters.
    if ((*it)->marks[client]) return kFailed;
    (*it)->marks[client] = 1;
    return kOk;
  }
  ScopedGeoObject surface;
  if (const int rc = Compute(surfaceName, &surface)) return rc;
  // Room is reserved before any store or display object exists, so the push_back below need not
  // allocate. The capacity goes from 0 to 20 with the first object and from 20 to 40 with the
  // twenty-first.
  if (static_cast<long>(g_state.table.size()) >= g_state.capacity) {
    try {
      g_state.table.reserve(static_cast<std::size_t>(g_state.capacity + kGrowth));
    } catch (const std::bad_alloc&) {
      return kNoMemory;
    }
    g_state.capacity += kGrowth;
  }
  auto* o = new (std::nothrow) SkinObject;
  if (!o) return kNoMemory;
  o->name = surfaceName;
  if (const int rc = Make(o->name, surface, o)) {
    delete o;
    return rc;
  }
  o->marks[client] = 1;
  g_state.table.push_back(o);
  // Restores the order Find needs after appending at the end.
  if (g_state.table.size() > 1) std::sort(g_state.table.begin(), g_state.table.end(), Less);
  return kOk;
}

int VisHaut_Update(int client, const char* surfaceName) {
  if (!Ready(client)) return kFailed;
  auto it = Find(surfaceName);
  if (it == g_state.table.end() || !(*it)->marks[client]) return kFailed;
  return Refresh(*it);
}

int VisHaut_UpdateAll(int client) {
  if (!Ready(client)) return kFailed;
  int last = kOk;
  for (SkinObject* o : g_state.table)
    if (o->marks[client])
      if (const int rc = Refresh(o)) last = rc;
  return last;
}

int VisHaut_Delete(int client, const char* surfaceName) {
  if (!Ready(client)) return kFailed;
  auto it = Find(surfaceName);
  if (it == g_state.table.end()) return kFailed;
  SkinObject* o = *it;
  if (!o->marks[client]) return kOk;
  o->marks[client] = 0;
  const bool marked =
      std::any_of(std::begin(o->marks), std::end(o->marks), [](long m) { return m != 0; });
  return marked ? kOk : Destroy(it);
}

int VisHaut_DeleteAll(int client) {
  if (!Ready(client)) return kFailed;
  int rc = kOk;
  // Runs from the end by index because Destroy erases the entry: with entries 0 to 2, erasing 2
  // leaves 0 and 1 in place.
  for (std::size_t k = g_state.table.size(); k-- > 0;) {
    SkinObject* o = g_state.table[k];
    if (!o->marks[client]) continue;
    o->marks[client] = 0;
    const bool marked =
        std::any_of(std::begin(o->marks), std::end(o->marks), [](long m) { return m != 0; });
    if (!marked && Destroy(g_state.table.begin() + static_cast<std::ptrdiff_t>(k)) != kOk)
      rc = kFailed;
  }
  return rc;
}

int VisHaut_Exist(int client, const char* surfaceName) {
  if (!Ready(client)) return 0;
  auto it = Find(surfaceName);
  // Find accepts a null name and gives the end for it, so such a call answers 0.
  return it == g_state.table.end() ? 0 : static_cast<int>((*it)->marks[client]);
}

int VisHaut_GetGeoId(int client, const char* surfaceName, unsigned long* globalIndex) {
  if (!Ready(client) || !globalIndex) return kFailed;
  auto it = Find(surfaceName);
  if (it == g_state.table.end() || !(*it)->marks[client]) return kFailed;
  *globalIndex = (*it)->id;
  return kOk;
}

int VisHaut_End(int client) {
  if (!Ready(client)) return kFailed;
  if (const int rc = VisHaut_DeleteAll(client)) return rc;
  long others = 0;
  // Counts the other initialised clients; with none left, the table and the environment go too.
  for (int k = 0; k < kClients; ++k) others += (k != client && g_state.initialised[k]) ? 1 : 0;
  if (others == 0) {
    // Objects no client marks cannot remain; any left are taken along.
    while (!g_state.table.empty()) Destroy(g_state.table.end() - 1);
    // Swapping with an empty vector gives the memory back, which clear() would not do; the counted
    // capacity is reset to match.
    std::vector<SkinObject*>().swap(g_state.table);
    g_state.capacity = 0;
    if (const int rc = KV_GraphAdminDeleteEnvironment(g_state.environment)) return rc;
    const int rc = KV_DisplayEnvironmentDelete(g_state.environment);
    g_state.environment = 0;
    if (rc != 0) {
      g_state.initialised[client] = 0;
      return kFailed;
    }
  }
  g_state.initialised[client] = 0;
  return kOk;
}

long VisHaut_TableCapacity() { return g_state.capacity; }

int VisHaut_EnvironmentGraph() { return g_state.environment; }

}  // extern "C"
