// The objects of wanted types that a store object stands for, as a vector:
// the object itself, or the members of a group at every depth, by a type
// mask with bit (code - 20301) per wanted type code.
#ifndef KORVEL_GEOM_MASK_MEMBERS_H
#define KORVEL_GEOM_MASK_MEMBERS_H

#include <vector>

#include "geom/groupobjects.h"
#include "geom/kgs.h"

namespace kgs_members {

// 0 with the identifiers in ascending order (each once), or the code of the
// failed look-up.
inline long OfMask(unsigned long id, long mask, std::vector<unsigned long>& out) {
  out.clear();
  tIDList list{0, nullptr};
  const long rc = KGSU_GetObjectsOfGroup(id, mask, &list);
  if (rc == 0)
    for (int i = 0; i < list.count; ++i) out.push_back(static_cast<unsigned long>(list.ids[i]));
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
  return rc;
}

}  // namespace kgs_members

#endif  // KORVEL_GEOM_MASK_MEMBERS_H
