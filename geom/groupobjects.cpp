#include "geom/groupobjects.h"

#include <set>

#include "base/memory.h"
#include "geom/kgs.h"

namespace {
const char* const kModule = "groupobjects.cpp";
constexpr int kMaskBits = GT_SPHERE - GT_POINT + 1;  // 15 type codes

bool Wanted(long mask, long type) {
  const long k = type - GT_POINT;
  return k >= 0 && k < kMaskBits && (mask & (1L << k)) != 0;
}
}  // namespace

int KGSU_GetObjectsOfGroup(unsigned long id, long typeMask, tIDList* list) {
  if (list == nullptr) return KVSERR_NULL_POINTER;
  if (list->count < 0 || (list->count > 0 && list->ids == nullptr)) return KVSERR_INVALID_PARAMETER;
  long type = 0;
  unsigned long local = 0;
  if (const long code = KGS_GetLocalIndex(id, &type, &local)) return static_cast<int>(code);
  std::set<unsigned long> found;
  if (type != GT_GROUP) {
    if (Wanted(typeMask, type)) found.insert(id);
  } else {
    for (int k = 0; k < kMaskBits; ++k) {
      if (!Wanted(typeMask, GT_POINT + k)) continue;
      tIDList members{0, nullptr};
      if (KGS_GetObjListOfGroup(id, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, GT_POINT + k, KGS_MATCH_EQUAL,
                                0, KGS_MEMBERS_ALL_LEVELS, &members) == 0)
        for (int i = 0; i < members.count && members.ids != nullptr; ++i)
          found.insert(static_cast<unsigned long>(members.ids[i]));
      DestroyListObjectCont(reinterpret_cast<tListObject*>(&members), LT_IDS);
    }
  }
  if (found.empty()) return 0;
  const std::size_t total = static_cast<std::size_t>(list->count) + found.size();
  long* grown = MemReAllocF2(&list->ids, total * sizeof(long), kModule, __LINE__);
  if (grown == nullptr) return KVSERR_OUT_OF_MEM;
  list->ids = grown;
  for (unsigned long member : found) list->ids[list->count++] = static_cast<long>(member);
  return 0;
}

int GeoOfTypeExists(const char* name, long type, unsigned long* id) {
  if (name == nullptr || *name == '\0' || id == nullptr) return 0;
  unsigned long local = 0, global = 0;
  long found = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &found, &global, &notFound) != 0 || notFound != 0)
    return 0;
  *id = global;
  return found == type ? 1 : 0;
}
