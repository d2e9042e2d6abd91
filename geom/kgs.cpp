// Group maintenance and group listing of the geometry interface: removal
// plans and their removal, regrouping, ungrouping, creation into a group,
// and the filtered listings.  Apart from KGS_InquireGeomObjects these are
// written on the interface's own functions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/cad_services.h"
#include "geom/kgs.h"
#include "geom/kgs_frame.h"

using kgs_frame::Guarded;
using kgs_frame::Store;

namespace {

const char kModule[] = "kgs";

// Both ends are included. The code 0, which the type lookup gives for an unknown identifier, falls
// outside, so this test also catches objects that do not exist.
bool InRange(long type) { return type >= 20301 && type <= 20315; }

// A plan with room for `space` identifiers; appends fail beyond it.
class Plan {
 public:
  // Overwrites the list without freeing an earlier array, which is why the callers first refuse a
  // list whose ids is not null. With a space of 0 the array stays null and Add refuses the first
  // identifier.
  Plan(tIDList* out, long space) : out_(out), space_(space) {
    out_->count = 0;
    out_->ids = space > 0 ? static_cast<long*>(MemAllocF2(sizeof(long) * space, kModule, __LINE__))
                          : nullptr;
    if (space > 0 && out_->ids == nullptr) throw std::bad_alloc();
  }
  bool Add(unsigned long id) {
    if (out_->count >= space_) return false;
    out_->ids[out_->count++] = static_cast<long>(id);
    return true;
  }

 private:
  // The caller's list, written in place and not owned: identifiers added before a failure stay in
  // it, and the caller has to release them.
  tIDList* out_;
  long space_;
};

// Frees the list's identifiers.  An empty list may still hold the block a
// plan reserved, which the list destructor leaves alone for a count of 0.
void Release(tIDList* list) {
  DestroyListObjectCont(reinterpret_cast<tListObject*>(list), LT_IDS);
  MemFreeF2(&list->ids, kModule, __LINE__);
  *list = tIDList{0, nullptr};
}

// A copy of the identifiers, so that the list can be released before the store is changed or an
// error returns early.
std::vector<unsigned long> Values(const tIDList& l) {
  std::vector<unsigned long> v;
  for (int i = 0; i < l.count; ++i) v.push_back(static_cast<unsigned long>(l.ids[i]));
  return v;
}

// The object's father and top-level flag; false when unreadable.
bool Father(unsigned long id, unsigned long& father, long& top) {
  char* fn = nullptr;
  char* rn = nullptr;
  unsigned long root = 0;
  // Preset because the lookup leaves father unchanged for an object outside every group; callers
  // can then read 0 as "no group".
  father = 0;
  top = 1;
  const long code = KGS_GetFatherAndRoot(id, &father, &fn, &root, &rn, &top);
  // Both names are new strings that nobody here needs, so they are freed whatever the code was.
  StrFreeF2(&fn, kModule, __LINE__);
  StrFreeF2(&rn, kModule, __LINE__);
  if (top != 0) father = 0;
  return code == 0;
}

// The number of groups above the object; -1 when unreadable.
long GroupsAbove(unsigned long id) {
  long n = 0;
  unsigned long current = id, father = 0;
  long top = 0;
  // Climbs one group per round: an object in group A, which lies in top-level group B, gives 2.
  // The climb ends because the store refuses to put a group into itself or into a group below it.
  while (true) {
    if (!Father(current, father, top)) return -1;
    if (top != 0) return n;
    ++n;
    current = father;
  }
}

// The surface of a curve on surface or face; false when the lookup failed
// or there is none.
bool SurfaceOf(unsigned long id, unsigned long& surface) {
  long type = 0, stype = 0;
  unsigned long local = 0;
  surface = 0;
  if (KGS_GetLocalIndex(id, &type, &local) != 0) return false;
  // Types other than curves on surface and faces are refused by this call, so they end here with
  // false and surface still 0.
  if (GetSurfInfo(type, local, &stype, &surface) != 0) return false;
  unsigned long global = 0;
  KGS_GetGlobalIndex(stype, surface, &global);
  surface = global;
  return true;
}

// The objects lying on the surface (faces and free curves); false when the
// lookup failed.
bool OnSurface(unsigned long surface, std::vector<unsigned long>& out) {
  out.clear();
  tGeoIDList l{0, nullptr, nullptr, nullptr};
  if (ObjectsOnSurface(GT_BSPLINE_SURFACE, surface, &l) != 0) return false;
  // Just the global identifiers are kept; the three arrays belong to this function and are freed
  // once copied.
  for (long i = 0; i < l.count; ++i) out.push_back(static_cast<unsigned long>(l.globalIDs[i]));
  MemFreeF2(&l.types, kModule, __LINE__);
  MemFreeF2(&l.localIDs, kModule, __LINE__);
  MemFreeF2(&l.globalIDs, kModule, __LINE__);
  return true;
}

// Removes one planned object.
long RemovePlanned(unsigned long id) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(id, &type, &local) != 0 || !InRange(type)) return KGSERR_RELATION_LOOKUP;
  // A group is deleted empty or not at all. Plans therefore have to list members before their
  // group, and inner groups before outer ones.
  if (type == GT_GROUP) {
    long objects = 0, groups = 0;
    if (KGS_GetNumChildren(id, 0, &objects, &groups) != 0) return KGSERR_RELATION_LOOKUP;
    if (objects + groups != 0) return KGSERR_GROUP_NOT_EMPTY;
  }
  unsigned long father = 0;
  long top = 1;
  if (!Father(id, father, top)) return KGSERR_RELATION_LOOKUP;
  // The object leaves its group before it is deleted, so that the group's member count has dropped
  // when the group's own turn in the plan comes.
  if (top == 0 && KGS_RemoveFromGroup(id, father) != 0) return KGSERR_STORE_OPERATION;
  char* name = nullptr;
  if (KGS_GetName(id, &name) != 0) return KGSERR_RELATION_LOOKUP;
  // Deletion goes by name, hence the lookup just before; the string is freed before the code is
  // judged.
  const long code = KGS_DeleteByName(name);
  StrFreeF2(&name, kModule, __LINE__);
  return code == 0 ? 0 : KGSERR_DELETE;
}

// Works in three steps: reserve an upper bound of room, list what goes by type of object, then
// climb through the groups above. It reads the store without changing it. After a failure the plan
// can hold a block or some identifiers, so the caller releases it in that case too.
long PlanRemoval(unsigned long id, tIDList* plan, unsigned long* keptGroup) {
  if (plan == nullptr || keptGroup == nullptr) return KVSERR_NULL_POINTER;
  // Plan would overwrite the pointer, and the caller's array would be lost.
  if (plan->ids != nullptr) return KVSERR_INVALID_PARAMETER;
  plan->count = 0;
  *keptGroup = 0;
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(id, &type, &local) != 0) return KGSERR_RELATION_LOOKUP;

  // Space: the object and what it takes along, plus the groups above it.
  long space = 1;
  // Declared outside the branch because the face record is read twice: here to count the curves,
  // and further down to list them.
  ScopedGeoObject face;
  if (type == GT_CONS) {
    // Enough for the curve and its surface, the two entries its branch can add.
    space = 3;
  } else if (type == GT_FACE) {
    if (KGS_GetData(GT_FACE, id, &face.r) != 0) return KGSERR_STORE_OPERATION;
    long parts = 0;
    for (int i = 0; i < face.r.data.face.numOfBoundaries; ++i)
      parts += face.r.data.face.boundaries[i].numOfCurveOnSurface;
    // The face, its curves and their surfaces take at most 2 * parts + 1 entries, so this is
    // ample. Boundaries of 4 and 1 curves make parts 5 and room for 21, of which at most 11 are
    // used.
    space = 4 * parts + 1;
  } else if (type == GT_GROUP) {
    long objects = 0, groups = 0;
    // Counted through all depths, which is at least the number of direct members listed below.
    if (KGS_GetNumChildren(id, 1, &objects, &groups) != 0) return KGSERR_STORE_OPERATION;
    space = objects + groups + 1;
  }
  // The climb at the end can add each group above once, so that many places are reserved on top.
  const long above = GroupsAbove(id);
  if (above < 0) return KGSERR_RELATION_LOOKUP;
  Plan out(plan, space + above);
  // An unknown identifier has type 0 and ends here. The plan already has its block by now although
  // its count is 0, the case Release covers with its second free.
  if (!InRange(type)) return KGSERR_TYPE_RANGE;

  // The direct member count at which the nearest group above counts as emptied. It is 1 for the
  // object alone; the face branch sets it anew and adds the curves that sit in a group.
  long k = 1;
  if (type == GT_GROUP) {
    tIDList kids{0, nullptr};
    if (KGS_GetChildren(id, &kids) != 0) return KGSERR_RELATION_LOOKUP;
    const std::vector<unsigned long> members = Values(kids);
    Release(&kids);
    // Members go in from last to first and the group after them, because RemovePlanned refuses a
    // group with members. Group 10 with members 11, 12 and 13 gives 13, 12, 11, 10. Members of
    // member groups are not listed.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
      if (!out.Add(*it)) return KVSERR_NOT_ENOUGH_SPACE;
    if (!out.Add(id)) return KVSERR_NOT_ENOUGH_SPACE;
  } else if (type == GT_CONS) {
    if (!out.Add(id)) return KVSERR_NOT_ENOUGH_SPACE;
    unsigned long surface = 0;
    std::vector<unsigned long> on;
    if (!SurfaceOf(id, surface) || !OnSurface(surface, on)) return KGSERR_STORE_OPERATION;
    // The surface follows its curve when fewer than two objects are found on it. With this curve
    // and a face found there the size is 2, and the surface stays.
    if (on.size() < 2 && !out.Add(surface)) return KVSERR_NOT_ENOUGH_SPACE;
  } else if (type == GT_FACE) {
    if (!out.Add(id)) return KVSERR_NOT_ENOUGH_SPACE;
    unsigned long father = 0;
    long top = 1;
    if (!Father(id, father, top)) return KGSERR_RELATION_LOOKUP;
    k = top == 0 ? 1 : 0;
    // curves and curveSurface run in parallel: curveSurface[i] carries curves[i]. surfaces holds
    // each surface once, so four curves on one surface give four entries in the first two and one
    // here, and the surface is not planned twice.
    std::vector<unsigned long> curves, curveSurface, surfaces;
    for (int i = 0; i < face.r.data.face.numOfBoundaries; ++i) {
      const tFaceBoundary& b = face.r.data.face.boundaries[i];
      for (int p = 0; p < b.numOfCurveOnSurface; ++p) {
        const auto curve =
            static_cast<unsigned long>(b.curveOnSurfaceParts[p].curveOnSurfaceId.objGlobalID);
        unsigned long surface = 0;
        if (!SurfaceOf(curve, surface)) return KGSERR_STORE_OPERATION;
        unsigned long cf = 0;
        long ctop = 1;
        if (Father(curve, cf, ctop) && ctop == 0) ++k;
        curves.push_back(curve);
        curveSurface.push_back(surface);
        if (std::find(surfaces.begin(), surfaces.end(), surface) == surfaces.end())
          surfaces.push_back(surface);
      }
    }
    // Only what served the face alone goes with it.
    auto served = [&](unsigned long surface, bool& alone) {
      std::vector<unsigned long> on;
      if (!OnSurface(surface, on)) return false;
      // True when nothing but this face and its own curves lies on the surface, and also when the
      // list is empty. One foreign face on it makes alone false.
      alone = std::all_of(on.begin(), on.end(), [&](unsigned long o) {
        return o == id || std::find(curves.begin(), curves.end(), o) != curves.end();
      });
      return true;
    };
    // A curve is judged by the surface it lies on: when something else uses that surface, the
    // curve stays as well. Curves are listed before surfaces, so that what lies on a surface is
    // deleted ahead of it.
    for (size_t i = 0; i < curves.size(); ++i) {
      bool alone = true;
      if (!served(curveSurface[i], alone)) return KGSERR_STORE_OPERATION;
      if (alone && !out.Add(curves[i])) return KVSERR_NOT_ENOUGH_SPACE;
    }
    for (unsigned long surface : surfaces) {
      bool alone = true;
      if (!served(surface, alone)) return KGSERR_STORE_OPERATION;
      if (alone && !out.Add(surface)) return KVSERR_NOT_ENOUGH_SPACE;
    }
  } else if (!out.Add(id)) {
    return KVSERR_NOT_ENOUGH_SPACE;
  }

  // The groups the removal leaves empty.
  unsigned long father = 0;
  long top = 1;
  if (!Father(id, father, top)) return KGSERR_RELATION_LOOKUP;
  // Climbs while the group above would be left empty. Take an object alone in group A, and A in
  // group B with 3 members: A has 1 member, equal to k, and is planned; B has 3, not 1, and
  // becomes keptGroup. Reaching the top level leaves keptGroup at 0.
  while (top == 0) {
    long objects = 0, groups = 0;
    if (KGS_GetNumChildren(father, 0, &objects, &groups) != 0) return KGSERR_STORE_OPERATION;
    if (objects + groups != k) {
      *keptGroup = father;
      return 0;
    }
    if (!out.Add(father)) return KVSERR_NOT_ENOUGH_SPACE;
    // From the second group on, what leaves is the single emptied group below, whatever k was for
    // the first.
    k = 1;
    const unsigned long current = father;
    if (!Father(current, father, top)) return KGSERR_RELATION_LOOKUP;
  }
  return 0;
}

}  // namespace

extern "C" {

long KGS_GetObjListToRemove(unsigned long id, tIDList* plan, unsigned long* keptGroup) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&] { return PlanRemoval(id, plan, keptGroup); });
}

long KGS_RemoveGeoObject(unsigned long id) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&] {
    tIDList plan{0, nullptr};
    unsigned long kept = 0;
    // The whole plan is made before the first deletion, because it is read from relations that the
    // deletions take apart.
    if (const long code = PlanRemoval(id, &plan, &kept)) {
      Release(&plan);
      return code;
    }
    // Follows the plan's order strictly; RemovePlanned depends on it for groups. Objects deleted
    // before a failure stay deleted.
    for (unsigned long planned : Values(plan)) {
      if (const long code = RemovePlanned(planned)) {
        Release(&plan);
        return code;
      }
    }
    Release(&plan);
    return 0L;
  });
}

long KGS_GetObjListToRemoveFromGroup(unsigned long id, tIDList* plan, unsigned long* keptGroup) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    if (plan == nullptr || keptGroup == nullptr) return KVSERR_NULL_POINTER;
    if (plan->ids != nullptr) return KVSERR_INVALID_PARAMETER;
    plan->count = 0;
    *keptGroup = 0;
    const long above = GroupsAbove(id);
    if (above < 0) return KGSERR_RELATION_LOOKUP;
    // One place per group above is enough, since the object itself is not listed: it stays in the
    // store.
    Plan out(plan, above);
    unsigned long father = 0;
    long top = 1;
    if (!Father(id, father, top)) {
      Release(plan);
      return KGSERR_RELATION_LOOKUP;
    }
    while (top == 0) {
      long objects = 0, groups = 0;
      if (KGS_GetNumChildren(father, 0, &objects, &groups) != 0) return KGSERR_STORE_OPERATION;
      // A count of 1 means that the group holds nothing but the object, or the emptied group
      // below, that is leaving. With 4 members it is kept and the climb stops.
      if (objects + groups != 1) {
        *keptGroup = father;
        // Leaves the loop instead of the function, so that the release of an empty plan below
        // still runs.
        break;
      }
      if (!out.Add(father)) return KVSERR_NOT_ENOUGH_SPACE;
      const unsigned long current = father;
      if (!Father(current, father, top)) return KGSERR_RELATION_LOOKUP;
    }
    // Room was reserved for the groups above even if none is emptied. Releasing it hands back a
    // null array with count 0, which the caller need not free.
    if (plan->count == 0) Release(plan);
    return 0;
  });
}

long KGS_RemoveGeoObjectFromGroup(unsigned long id) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    tIDList plan{0, nullptr};
    unsigned long kept = 0;
    if (const long code = KGS_GetObjListToRemoveFromGroup(id, &plan, &kept)) {
      Release(&plan);
      return code;
    }
    unsigned long fl = 0, fg = 0;
    char* fn = nullptr;
    const long got = KGS_GetFather(id, &fl, &fg, &fn);
    StrFreeF2(&fn, kModule, __LINE__);
    if (got != 0) {
      Release(&plan);
      return KGSERR_NO_FATHER;
    }
    // The object has to leave first: the planned groups run from the innermost outwards, and
    // RemovePlanned would refuse the innermost one while the object is still in it.
    if (KGS_RemoveFromGroup(id, fg) != 0) {
      Release(&plan);
      return KGSERR_STORE_OPERATION;
    }
    for (unsigned long planned : Values(plan)) {
      if (const long code = RemovePlanned(planned)) {
        Release(&plan);
        return code;
      }
    }
    Release(&plan);
    return 0;
  });
}

// Unlike KGS_RemoveGeoObjectFromGroup, this deletes no group: one that is emptied stays in the
// store.
long KGS_MoveGeoObjectFromGroup(unsigned long id) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    unsigned long fl = 0, fg = 0;
    char* fn = nullptr;
    const long got = KGS_GetFather(id, &fl, &fg, &fn);
    StrFreeF2(&fn, kModule, __LINE__);
    if (got != 0) return KGSERR_NO_FATHER;
    if (fg == 0) return 0;
    return KGS_RemoveFromGroup(id, fg) == 0 ? 0 : KGSERR_STORE_OPERATION;
  });
}

long KGS_GetObjListToReGroup(unsigned long group, unsigned long* father, tIDList* members) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    if (father == nullptr || members == nullptr) return KVSERR_NULL_POINTER;
    if (members->ids != nullptr) return KVSERR_INVALID_PARAMETER;
    // The members are filled in before the father is read, so a failure below can leave an array
    // that the caller has to release.
    if (KGS_GetChildren(group, members) != 0) return KGSERR_RELATION_LOOKUP;
    long top = 1;
    if (!Father(group, *father, top)) return KGSERR_RELATION_LOOKUP;
    return 0;
  });
}

long KGS_UngroupEntity(unsigned long group) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    unsigned long father = 0;
    tIDList members{0, nullptr};
    if (const long code = KGS_GetObjListToReGroup(group, &father, &members)) {
      Release(&members);
      return code;
    }
    // A snapshot, since the loop below changes the very membership it walks through.
    const std::vector<unsigned long> kids = Values(members);
    Release(&members);
    // Members are moved one at a time, out of the group and then into its father, and the group
    // itself leaves last. For group 10 inside 20 with members 11 and 12, 20 gains 11 and 12 and
    // loses 10. At top level father is 0, and the group is deleted directly.
    if (father != 0) {
      for (unsigned long m : kids)
        if (KGS_RemoveFromGroup(m, group) != 0 || KGS_AddToGroup(m, father) != 0)
          return KGSERR_STORE_OPERATION;
      if (KGS_RemoveFromGroup(group, father) != 0) return KGSERR_STORE_OPERATION;
    }
    char* name = nullptr;
    if (KGS_GetName(group, &name) != 0) return KGSERR_RELATION_LOOKUP;
    const long code = KGS_DeleteByName(name);
    StrFreeF2(&name, kModule, __LINE__);
    return code == 0 ? 0 : KGSERR_STORE_OPERATION;
  });
}

long KGS_CreateGeoObjectEntry(long type, const char* name, long layer, unsigned long group,
                              long allowRename, long* nameChanged, unsigned long* localIndex,
                              unsigned long* globalIndex, char** uniqueName) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    if (nameChanged == nullptr || localIndex == nullptr || globalIndex == nullptr ||
        uniqueName == nullptr)
      return KVSERR_NULL_POINTER;
    // The new string would overwrite this pointer, so a leftover one is refused.
    if (*uniqueName != nullptr) return KVSERR_INVALID_PARAMETER;
    *nameChanged = 0;
    *localIndex = *globalIndex = 0;
    // A null name cannot clash, as the store generates one, so the lookup is skipped. When a clash
    // is allowed, KGS_Create makes the name unique and reports that through nameChanged.
    if (name != nullptr) {
      unsigned long l = 0, g = 0;
      long t = 0, notFound = 1;
      if (KGS_GetTypeAndIdsByName(name, &l, &t, &g, &notFound) != 0) return KGSERR_STORE_OPERATION;
      if (notFound == 0 && allowRename == 0) {
        *nameChanged = 1;
        return KGSERR_NAME_EXISTS;
      }
    }
    // Checked before anything is created, so that a wrong group leaves no object behind. An
    // unknown identifier yields type 0 and is refused like any other object that is not a group.
    if (group != 0) {
      long t = 0;
      unsigned long l = 0;
      KGS_GetLocalIndex(group, &t, &l);
      if (t != GT_GROUP) return KGSERR_NOT_A_GROUP;
    }
    if (KGS_Create(type, layer, name, nameChanged, localIndex, globalIndex, uniqueName) != 0)
      return KGSERR_STORE_OPERATION;
    // If this step fails, the object exists already, and the outputs carry its indices and name.
    if (group != 0 && KGS_AddToGroup(*globalIndex, group) != 0) return KGSERR_STORE_OPERATION;
    return 0;
  });
}

long KGS_InsertGeoObjectIntoGroup(unsigned long id, unsigned long group, long allowMove) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    unsigned long fl = 0, fg = 0;
    char* fn = nullptr;
    const long got = KGS_GetFather(id, &fl, &fg, &fn);
    StrFreeF2(&fn, kModule, __LINE__);
    if (got != 0) return KGSERR_RELATION_LOOKUP;
    long t = 0;
    unsigned long l = 0;
    KGS_GetLocalIndex(group, &t, &l);
    if (t != GT_GROUP) return KGSERR_NOT_A_GROUP;
    // Stands before the allowMove test, so putting an object into the group it is already in
    // succeeds even when moving is forbidden.
    if (fg == group) return 0;
    if (fg != 0) {
      if (allowMove == 0) return KGSERR_IN_OTHER_GROUP;
      // The old group stays in the store even if this empties it.
      if (const long code = KGS_MoveGeoObjectFromGroup(id)) return code;
    }
    return KGS_AddToGroup(id, group) == 0 ? 0 : KGSERR_STORE_OPERATION;
  });
}

long KGS_GetObjListOfGroup(unsigned long group, long selection, long typeMatch, long type,
                           long layerMatch, long layer, long level, tIDList* result) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    if (result == nullptr) return KVSERR_NULL_POINTER;
    if (result->ids != nullptr) return KVSERR_INVALID_PARAMETER;
    if (level == KGS_MEMBERS_DIRECT) {
      if (selection == KGS_SELECT_ALL) return KGS_GetChildren(group, result);
      if (selection == KGS_SELECT_TYPE || selection == KGS_SELECT_TYPE_AND_LAYER)
        return KVSERR_NOT_YET_IMPLEMENTED;
      if (selection != KGS_SELECT_LAYER) return KVSERR_INVALID_PARAMETER;
      tIDList kids{0, nullptr};
      if (KGS_GetChildren(group, &kids) != 0) return KGSERR_RELATION_LOOKUP;
      const std::vector<unsigned long> members = Values(kids);
      Release(&kids);
      // Sized for all members, so Add cannot run out of room here; the block may be longer than
      // the final count.
      Plan out(result, static_cast<long>(members.size()));
      for (unsigned long m : members) {
        long t = 0, l = 0;
        KGS_GetTypeAndLayer(m, &t, &l);
        // A layerMatch that is neither of the two codes keeps nothing.
        const bool keep = (layerMatch == KGS_MATCH_EQUAL && l == layer) ||
                          (layerMatch == KGS_MATCH_NOT_EQUAL && l != layer);
        if (keep) out.Add(m);
      }
      return 0;
    }
    // The level is tested here because KGS_InquireGeomObjects does not read it.
    if (level != KGS_MEMBERS_ALL_LEVELS) return KVSERR_INVALID_PARAMETER;
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList fathers{0, nullptr}, layers{0, nullptr};
    const long code = KGS_InquireGeomObjects(group, selection, typeMatch, type, layerMatch, layer,
                                             level, &objects, &fathers, &layers);
    // Without a match no block is reserved, and the result keeps its null array.
    if (code == 0 && objects.count > 0) {
      Plan out(result, objects.count);
      for (long i = 0; i < objects.count; ++i)
        out.Add(static_cast<unsigned long>(objects.globalIDs[i]));
    }
    // The result has its own copy of the identifiers, so everything the inquiry handed out is
    // freed, on failure as well.
    MemFreeF2(&objects.types, kModule, __LINE__);
    MemFreeF2(&objects.localIDs, kModule, __LINE__);
    MemFreeF2(&objects.globalIDs, kModule, __LINE__);
    Release(&fathers);
    Release(&layers);
    return code;
  });
}

long KGS_InquireGeomObjects(unsigned long group, long selection, long typeMatch, long type,
                            long layerMatch, long layer, long /*level*/, tGeoIDList* objects,
                            tIDList* fathers, tIDList* layers) {
  return Guarded(KVSERR_UNSPECIFIED_ERROR, [&]() -> long {
    if (objects == nullptr || fathers == nullptr || layers == nullptr) return KVSERR_NULL_POINTER;
    *objects = tGeoIDList{0, nullptr, nullptr, nullptr};
    *fathers = tIDList{0, nullptr};
    *layers = tIDList{0, nullptr};
    Store gm;
    const ID* g = gm->Id(group);
    // An identifier that names no object or no group is a success with the empty lists set above.
    if (g == nullptr || g->Type() != KORVEL_GROUP) return 0;
    ID_ptr_list all;
    gm->ListObjectsOfGroupRecursively(group, all);
    const int kind = InterfaceCodeToKind(type);
    const bool byType = selection == KGS_SELECT_TYPE || selection == KGS_SELECT_TYPE_AND_LAYER;
    const bool byLayer = selection == KGS_SELECT_LAYER || selection == KGS_SELECT_TYPE_AND_LAYER;
    std::vector<ID_ptr> kept;
    for (const ID_ptr& p : all) {
      // Skips p when its match and the wish differ. For layer 5 and KGS_MATCH_NOT_EQUAL, an object
      // on layer 5 compares true with false and is skipped, while one on layer 7 compares false
      // with false and stays. Codes other than KGS_MATCH_EQUAL act as "not equal".
      if (byType && (p->Type() == kind) != (typeMatch == KGS_MATCH_EQUAL)) continue;
      if (byLayer && (p->Layer() == layer) != (layerMatch == KGS_MATCH_EQUAL)) continue;
      kept.push_back(p);
    }
    if (kept.empty()) return 0;
    const long n = static_cast<long>(kept.size());
    // Filled in local lists with null arrays, so that the handler below can free whichever were
    // made, and the caller's lists stay empty until all five exist.
    tGeoIDList o{n, nullptr, nullptr, nullptr};
    tIDList f{static_cast<int>(n), nullptr}, l{static_cast<int>(n), nullptr};
    try {
      o.types = kgs_frame::NewArray<long>(n, kModule);
      o.localIDs = kgs_frame::NewArray<long>(n, kModule);
      o.globalIDs = kgs_frame::NewArray<long>(n, kModule);
      f.ids = kgs_frame::NewArray<long>(n, kModule);
      l.ids = kgs_frame::NewArray<long>(n, kModule);
    } catch (...) {
      // l.ids is missing here because it is allocated last: if that allocation throws, there is
      // nothing of it to free.
      MemFreeF2(&o.types, kModule, __LINE__);
      MemFreeF2(&o.localIDs, kModule, __LINE__);
      MemFreeF2(&o.globalIDs, kModule, __LINE__);
      MemFreeF2(&f.ids, kModule, __LINE__);
      throw;
    }
    for (long i = 0; i < n; ++i) {
      const ID_ptr& p = kept[i];
      o.types[i] = KindToInterfaceCode(p->Type());
      o.localIDs[i] = o.globalIDs[i] = static_cast<long>(p->Identifier());
      // The group directly holding the object, which for nested members is not the group asked
      // about. With 11 in 10 and 10 in 20, an inquiry on 20 reports 10 as the father of 11.
      const ID* holder = gm->GetGroupID(p.get());
      f.ids[i] = holder != nullptr ? static_cast<long>(holder->Identifier()) : 0;
      l.ids[i] = p->Layer();
    }
    *objects = o;
    *fathers = f;
    *layers = l;
    return 0;
  });
}

}  // extern "C"
