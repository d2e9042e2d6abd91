#include "app/core/kvgraphadmin.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/memory.h"

namespace {

union Payload {
  tGAManikin manikin;
  tGACoorSys coorSys;
  tGAEnvElement environment;
  tGATargetLine targetLine;
  tGAAnimArc animArc;
  tGAVector vector;
  tGADistanceLine distanceLine;
  tGAArc3D arc3D;
};

// A record: the payload first, so that a payload pointer is its record.
struct Node {
  Payload payload;
  int kind;
  int capacity[KV_GA_GEOTYPES];  // environments: allocated records per type
  Node* prev;
  Node* next;
};

struct List {
  Node* head = nullptr;
  int count = 0;
};

const int kKinds[] = {KV_GA_MANIKIN, KV_GA_COORSYS, KV_GA_ENVIRONMENT,  KV_GA_TARGETLINE,
                      KV_GA_ANIMARC, KV_GA_VECTOR,  KV_GA_DISTANCELINE, KV_GA_ARC3D};
List g_lists[8];
// Kinds whose inserts are refused as if memory had run out.
int g_refused = 0;

List* ListOf(int kind) {
  for (int k = 0; k < 8; ++k)
    if (kKinds[k] == kind) return &g_lists[k];
  return nullptr;
}

// The graph identifier of a record (each payload holds one).
int GraphIdOf(const Node* n) {
  switch (n->kind) {
    case KV_GA_MANIKIN:
      return n->payload.manikin.graphID;
    case KV_GA_COORSYS:
      return n->payload.coorSys.graphID;
    case KV_GA_ENVIRONMENT:
      return n->payload.environment.graphID;
    case KV_GA_TARGETLINE:
      return n->payload.targetLine.graphID;
    case KV_GA_ANIMARC:
      return n->payload.animArc.graphID;
    case KV_GA_VECTOR:
      return n->payload.vector.graphID;
    case KV_GA_DISTANCELINE:
      return n->payload.distanceLine.graphID;
    default:
      return n->payload.arc3D.graphID;
  }
}

void FreeEnvArrays(Node* n) {
  tGAEnvElement& e = n->payload.environment;
  for (int t = 0; t < KV_GA_GEOTYPES; ++t) {
    if (e.objects[t]) MemFreeF2(&e.objects[t], __FILE__, __LINE__);
    e.objects[t] = nullptr;
    e.count[t] = 0;
    n->capacity[t] = 0;
  }
}

void Unlink(List* list, Node* n) {
  if (n->prev)
    n->prev->next = n->next;
  else
    list->head = n->next;
  if (n->next) n->next->prev = n->prev;
  --list->count;
  if (n->kind == KV_GA_ENVIRONMENT) FreeEnvArrays(n);
  delete n;
}

template <typename T>
int Insert(int kind, const T* record) {
  if (!record) return 3;
  if (g_refused & kind) return 8;
  Node* n = new (std::nothrow) Node{};
  if (!n) return 8;
  std::memcpy(&n->payload, record, sizeof(T));
  n->kind = kind;
  List* list = ListOf(kind);
  n->next = list->head;
  if (list->head) list->head->prev = n;
  list->head = n;
  ++list->count;
  return 0;
}

int DeleteByGraphId(int kind, int graphID) {
  List* list = ListOf(kind);
  for (Node* n = list->head; n; n = n->next)
    if (GraphIdOf(n) == graphID) {
      Unlink(list, n);
      return 0;
    }
  return 1;
}

// The first record of the kind for which `match` holds.
template <typename F>
const Node* Find(int kind, F match) {
  for (const Node* n = ListOf(kind)->head; n; n = n->next)
    if (match(n->payload)) return n;
  return nullptr;
}

Node* EnvByGraphId(int graphID) {
  for (Node* n = ListOf(KV_GA_ENVIRONMENT)->head; n; n = n->next)
    if (n->payload.environment.graphID == graphID) return n;
  return nullptr;
}

bool TypeIndex(int type, int* index) {
  if (type < KV_GA_GEOTYPE_FIRST || type > KV_GA_GEOTYPE_LAST) return false;
  *index = type - KV_GA_GEOTYPE_FIRST;
  return true;
}

// The first position whose graph identifier is not below `graphID`; *found
// tells whether it is that identifier.
int Search(const tGAEnvObject* a, int count, int graphID, bool* found) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (a[mid].graphID == graphID) {
      *found = true;
      return mid;
    }
    if (a[mid].graphID < graphID)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  *found = false;
  return lo;
}

int CopyIds(int n, const int* ids, int* count, int** out) {
  *count = 0;
  *out = nullptr;
  if (n == 0) return 0;
  int* a =
      static_cast<int*>(MemAllocF2(sizeof(int) * static_cast<std::size_t>(n), __FILE__, __LINE__));
  if (!a) return 8;
  std::memcpy(a, ids, sizeof(int) * static_cast<std::size_t>(n));
  *count = n;
  *out = a;
  return 0;
}

}  // namespace

extern "C" {

int KV_GraphAdminInit() {
  for (List& l : g_lists) l = List{};
  return 0;
}

int KV_GraphAdminFree() {
  for (List& l : g_lists)
    while (l.head) Unlink(&l, l.head);
  return 0;
}

int KV_GraphAdminInsertManikin(const tGAManikin* r) { return Insert(KV_GA_MANIKIN, r); }
int KV_GraphAdminInsertCoorSys(const tGACoorSys* r) { return Insert(KV_GA_COORSYS, r); }
int KV_GraphAdminInsertTargetLine(const tGATargetLine* r) { return Insert(KV_GA_TARGETLINE, r); }
int KV_GraphAdminInsertAnimArc(const tGAAnimArc* r) { return Insert(KV_GA_ANIMARC, r); }
int KV_GraphAdminInsertVector(const tGAVector* r) { return Insert(KV_GA_VECTOR, r); }
int KV_GraphAdminInsertDistanceLine(const tGADistanceLine* r) {
  return Insert(KV_GA_DISTANCELINE, r);
}
int KV_GraphAdminInsertArc3D(const tGAArc3D* r) { return Insert(KV_GA_ARC3D, r); }

int KV_GraphAdminInsertEnvironment(const tGAEnvElement* r) {
  if (!r) return 3;
  tGAEnvElement copy = *r;
  for (int t = 0; t < KV_GA_GEOTYPES; ++t) copy.objects[t] = nullptr;
  if (int rc = Insert(KV_GA_ENVIRONMENT, &copy)) return rc;
  // The caller's objects are copied into arrays of whole blocks.
  Node* n = ListOf(KV_GA_ENVIRONMENT)->head;
  for (int t = 0; t < KV_GA_GEOTYPES; ++t) {
    const int count = r->count[t] > 0 && r->objects[t] ? r->count[t] : 0;
    n->payload.environment.count[t] = 0;
    if (count == 0) continue;
    const int capacity = (count + KV_GA_ENVOBJ_BLOCK - 1) / KV_GA_ENVOBJ_BLOCK * KV_GA_ENVOBJ_BLOCK;
    auto* a = static_cast<tGAEnvObject*>(
        MemAllocF2(sizeof(tGAEnvObject) * static_cast<std::size_t>(capacity), __FILE__, __LINE__));
    if (!a) {
      Unlink(ListOf(KV_GA_ENVIRONMENT), n);
      return 8;
    }
    std::memcpy(a, r->objects[t], sizeof(tGAEnvObject) * static_cast<std::size_t>(count));
    n->payload.environment.objects[t] = a;
    n->payload.environment.count[t] = count;
    n->capacity[t] = capacity;
  }
  return 0;
}

int KV_GraphAdminInitEnvElement(tGAEnvElement* e) {
  if (!e) return 3;
  std::memset(e, 0, sizeof *e);
  return 0;
}

int KV_GraphAdminDeleteManikin(int g) { return DeleteByGraphId(KV_GA_MANIKIN, g); }
int KV_GraphAdminDeleteCoorSys(int g) { return DeleteByGraphId(KV_GA_COORSYS, g); }
int KV_GraphAdminDeleteEnvironment(int g) { return DeleteByGraphId(KV_GA_ENVIRONMENT, g); }
int KV_GraphAdminDeleteTargetLine(int g) { return DeleteByGraphId(KV_GA_TARGETLINE, g); }
int KV_GraphAdminDeleteAnimArc(int g) { return DeleteByGraphId(KV_GA_ANIMARC, g); }
int KV_GraphAdminDeleteVector(int g) { return DeleteByGraphId(KV_GA_VECTOR, g); }
int KV_GraphAdminDeleteDistanceLine(int g) { return DeleteByGraphId(KV_GA_DISTANCELINE, g); }
int KV_GraphAdminDeleteArc3D(int g) { return DeleteByGraphId(KV_GA_ARC3D, g); }

int KV_GraphAdminGetManikinGraphID(int manikinID, int* graphID) {
  if (!graphID) return 3;
  const Node* n =
      Find(KV_GA_MANIKIN, [&](const Payload& p) { return p.manikin.manikinID == manikinID; });
  if (!n) return 1;
  *graphID = n->payload.manikin.graphID;
  return 0;
}

int KV_GraphAdminGetEnvironmentGraphID(int envID, int* graphID) {
  if (!graphID) return 3;
  const Node* n =
      Find(KV_GA_ENVIRONMENT, [&](const Payload& p) { return p.environment.envID == envID; });
  if (!n) return 1;
  *graphID = n->payload.environment.graphID;
  return 0;
}

int KV_GraphAdminGetVectorGraphID(int key1, int key2, int* graphID) {
  if (!graphID) return 3;
  const Node* n = Find(KV_GA_VECTOR, [&](const Payload& p) {
    return p.vector.key1 == key1 && p.vector.key2 == key2;
  });
  if (!n) return 1;
  *graphID = n->payload.vector.graphID;
  return 0;
}

int KV_GraphAdminGetTargetLineGraphID(int owner, int kind, int key1, int /*key2*/, int* graphID) {
  if (!graphID) return 3;
  const Node* n = Find(KV_GA_TARGETLINE, [&](const Payload& p) {
    return p.targetLine.owner == owner && p.targetLine.kind == kind && p.targetLine.key1 == key1;
  });
  if (!n) return 1;
  *graphID = n->payload.targetLine.graphID;
  return 0;
}

int KV_GraphAdminGetDistanceLineGraphID(int key1, int key2, int* graphID) {
  if (!graphID) return 3;
  const Node* n = Find(KV_GA_DISTANCELINE, [&](const Payload& p) {
    return p.distanceLine.key1 == key1 && p.distanceLine.key2 == key2;
  });
  if (!n) return 1;
  *graphID = n->payload.distanceLine.graphID;
  return 0;
}

int KV_GraphAdminGetAllGraphIDs(int kind, int* count, int** graphIDs) {
  if (!count || !graphIDs) return 3;
  List* list = ListOf(kind);
  if (!list) return 2;
  *count = 0;
  *graphIDs = nullptr;
  if (list->count == 0) return 0;
  int* a = static_cast<int*>(
      MemAllocF2(sizeof(int) * static_cast<std::size_t>(list->count), __FILE__, __LINE__));
  if (!a) return 8;
  // Exactly this list's own count of records.
  const Node* n = list->head;
  for (int k = 0; k < list->count && n; ++k, n = n->next) a[k] = GraphIdOf(n);
  *count = list->count;
  *graphIDs = a;
  return 0;
}

int KV_GraphAdminGetManikinIDs(int* count, int** manikinIDs) {
  if (!count || !manikinIDs) return 3;
  List* list = ListOf(KV_GA_MANIKIN);
  *count = 0;
  *manikinIDs = nullptr;
  if (list->count == 0) return 0;
  int* a = static_cast<int*>(
      MemAllocF2(sizeof(int) * static_cast<std::size_t>(list->count), __FILE__, __LINE__));
  if (!a) return 8;
  const Node* n = list->head;
  for (int k = 0; k < list->count && n; ++k, n = n->next) a[k] = n->payload.manikin.manikinID;
  *count = list->count;
  *manikinIDs = a;
  return 0;
}

const void* KV_GraphAdminFirst(int kind) {
  List* list = ListOf(kind);
  return list && list->head ? &list->head->payload : nullptr;
}

const void* KV_GraphAdminNext(const void* record) {
  if (!record) return nullptr;
  const Node* n = static_cast<const Node*>(record);
  return n->next ? &n->next->payload : nullptr;
}

int KV_GraphAdminInsertEnvObject(int envGraphID, const tGAEnvObject* object) {
  if (!object) return 3;
  int t;
  if (!TypeIndex(object->type, &t)) return 47;
  Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  tGAEnvElement& e = n->payload.environment;
  bool found;
  const int at = Search(e.objects[t], e.count[t], object->graphID, &found);
  if (found) return 48;
  if (e.count[t] % KV_GA_ENVOBJ_BLOCK == 0) {
    const int capacity = e.count[t] + KV_GA_ENVOBJ_BLOCK;
    tGAEnvObject* old = e.objects[t];
    tGAEnvObject* grown = MemReAllocF2(
        &old, sizeof(tGAEnvObject) * static_cast<std::size_t>(capacity), __FILE__, __LINE__);
    if (!grown) return 8;
    e.objects[t] = grown;
    n->capacity[t] = capacity;
  }
  std::memmove(e.objects[t] + at + 1, e.objects[t] + at,
               sizeof(tGAEnvObject) * static_cast<std::size_t>(e.count[t] - at));
  e.objects[t][at] = *object;
  ++e.count[t];
  return 0;
}

int KV_GraphAdminGetEnvObjGraphID(int envGraphID, int type, int key, int* graphID) {
  if (!graphID) return 3;
  int t;
  if (!TypeIndex(type, &t)) return 47;
  const Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  const tGAEnvElement& e = n->payload.environment;
  for (int k = 0; k < e.count[t]; ++k)
    if (e.objects[t][k].key == key) {
      *graphID = e.objects[t][k].graphID;
      return 0;
    }
  return 1;
}

int KV_GraphAdminGetAllEnvObjGraphIDs(int envGraphID, int type, int* count, int** graphIDs) {
  if (!count || !graphIDs) return 3;
  int t;
  if (!TypeIndex(type, &t)) return 47;
  const Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  const tGAEnvElement& e = n->payload.environment;
  std::unique_ptr<int[]> ids(new (std::nothrow) int[static_cast<std::size_t>(e.count[t]) + 1]);
  if (!ids) return 8;
  for (int k = 0; k < e.count[t]; ++k) ids[k] = e.objects[t][k].graphID;
  return CopyIds(e.count[t], ids.get(), count, graphIDs);
}

int KV_GraphAdminDeleteEnvObject(int envGraphID, int type, int graphID) {
  int t;
  if (!TypeIndex(type, &t)) return 47;
  Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  tGAEnvElement& e = n->payload.environment;
  bool found;
  const int at = Search(e.objects[t], e.count[t], graphID, &found);
  if (!found) return 1;
  std::memmove(e.objects[t] + at, e.objects[t] + at + 1,
               sizeof(tGAEnvObject) * static_cast<std::size_t>(e.count[t] - at - 1));
  --e.count[t];
  if (e.count[t] % KV_GA_ENVOBJ_BLOCK == 0) {
    if (e.count[t] == 0) {
      MemFreeF2(&e.objects[t], __FILE__, __LINE__);
      e.objects[t] = nullptr;
    } else {
      auto* exact = static_cast<tGAEnvObject*>(MemAllocF2(
          sizeof(tGAEnvObject) * static_cast<std::size_t>(e.count[t]), __FILE__, __LINE__));
      if (!exact) return 23;
      std::memcpy(exact, e.objects[t], sizeof(tGAEnvObject) * static_cast<std::size_t>(e.count[t]));
      MemFreeF2(&e.objects[t], __FILE__, __LINE__);
      e.objects[t] = exact;
    }
    n->capacity[t] = e.count[t];
  }
  return 0;
}

int KV_GraphAdminClearEnvironment(int envGraphID) {
  Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  FreeEnvArrays(n);
  return 0;
}

int KV_GraphAdminEnvIsEmpty(int envGraphID, int* empty) {
  if (!empty) return 3;
  const Node* n = EnvByGraphId(envGraphID);
  if (!n) return 1;
  *empty = 1;
  for (int t = 0; t < KV_GA_GEOTYPES; ++t)
    if (n->payload.environment.count[t] != 0) *empty = 0;
  return 0;
}

const tGAEnvElement* KV_GraphAdminGetEnvElement(int envGraphID) {
  const Node* n = EnvByGraphId(envGraphID);
  return n ? &n->payload.environment : nullptr;
}

int KV_GraphAdminEnvObjCapacity(int envGraphID, int type) {
  int t;
  const Node* n = EnvByGraphId(envGraphID);
  return n && TypeIndex(type, &t) ? n->capacity[t] : 0;
}

}  // extern "C"

extern "C" void KV_GraphAdminSetInsertRefusal(int kinds) { g_refused = kinds; }
