// The objects of wanted types that a store object stands for: the object
// itself, or the members of a group at every depth, by a type mask with bit
// (code - 20301) per wanted type code.
#ifndef KORVEL_GEOM_MASK_MEMBERS_H
#define KORVEL_GEOM_MASK_MEMBERS_H

#include <set>
#include <vector>

#include "geom/kgs.h"

namespace kgs_members {

// 0 with the identifiers in ascending order (each once), or the type
// lookup's code.
inline long OfMask(unsigned long id, long mask, std::vector<unsigned long>& out) {
  out.clear();
  long type = 0;
  unsigned long local = 0;
  const long rc = KGS_GetLocalIndex(id, &type, &local);
  if (rc != 0) return rc;
  if (type != GT_GROUP) {
    if (type >= GT_POINT && type <= GT_SPHERE && (mask & (1L << (type - GT_POINT))) != 0)
      out.push_back(id);
    return 0;
  }
  std::set<unsigned long> all;
  for (long k = 0; k <= GT_SPHERE - GT_POINT; ++k) {
    if ((mask & (1L << k)) == 0) continue;
    tIDList list{0, nullptr};
    if (KGS_GetObjListOfGroup(id, KGS_SELECT_TYPE, KGS_MATCH_EQUAL, GT_POINT + k, KGS_MATCH_EQUAL,
                              0, KGS_MEMBERS_ALL_LEVELS, &list) == 0)
      for (int i = 0; i < list.count; ++i) all.insert(static_cast<unsigned long>(list.ids[i]));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
  }
  out.assign(all.begin(), all.end());
  return 0;
}

}  // namespace kgs_members

#endif  // KORVEL_GEOM_MASK_MEMBERS_H
