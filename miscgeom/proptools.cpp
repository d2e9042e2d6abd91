/*
 * Attaches property sets to geometry objects by turning identifiers and groups into store names
 * and handing these to the container. Registering by name and by identifier call each other: a
 * name whose object lies on a surface first sends that surface's identifier round the same path,
 * until an object of another type is reached. Group calls list the members and repeat the
 * identifier call for each. The queries follow no surface; they look up just the record of the
 * name itself.
 */
#include "miscgeom/proptools.h"

#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "miscgeom/propcontainer.h"

namespace {

const char* const kModule = "proptools.cpp";

// These two types are the ones whose registration is passed on to a surface beneath them.
bool OnSurface(long type) { return type == GT_CONS || type == GT_FACE; }

// The store name of an identifier: 23 when the store fails, 3 without a
// name, 99 for an empty one.
int NameOf(unsigned long id, std::string& name) {
  // Starting from null gives the release below a defined pointer even if the store fails before
  // writing one.
  char* text = nullptr;
  if (KGS_GetName(id, &text) != 0) {
    StrFreeF2(&text, kModule, __LINE__);
    return PM_ERR_STORE;
  }
  if (text == nullptr) return PM_ERR_ARGUMENT;
  // The text is copied into the string because the store's own copy is released on the next line.
  name = text;
  StrFreeF2(&text, kModule, __LINE__);
  return name.empty() ? PM_ERR_EMPTY_NAME : PM_OK;
}

// The identifier of the surface a curve on surface or face lies on.
int SurfaceOf(long type, unsigned long id, unsigned long& surface) {
  long surfaceType = 0;
  unsigned long local = 0;
  // The surface comes back as a type with a number inside that type; the second call turns this
  // pair into the identifier that the callers need.
  if (GetSurfInfo(type, id, &surfaceType, &local) != 0) return PM_ERR_STORE;
  if (KGS_GetGlobalIndex(surfaceType, local, &surface) != 0) return PM_ERR_STORE;
  return PM_OK;
}

// The surface under the named object when it is a curve on surface or a face
// of the store (*found 0 otherwise).
int SurfaceOfName(const char* name, int* found, unsigned long* surface) {
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 0;
  *found = 0;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0) return PM_ERR_STORE;
  // Both cases count as success with *found 0, so the caller goes on with the name alone.
  if (notFound != 0 || !OnSurface(type)) return PM_OK;
  if (SurfaceOf(type, local, *surface) != PM_OK) return PM_ERR_STORE;
  *found = 1;
  return PM_OK;
}

// The group's members on ordinary layers at every level.
int MembersOf(unsigned long group, std::vector<unsigned long>& members) {
  tIDList list{0, nullptr};
  const long code = KGS_GetObjListOfGroup(group, KGS_SELECT_LAYER, KGS_MATCH_EQUAL, 0,
                                          KGS_MATCH_NOT_EQUAL, -99, KGS_MEMBERS_ALL_LEVELS, &list);
  // The identifiers are copied out before the list is released, and also when the store reported a
  // failure. A caller may therefore receive members together with code 23.
  for (int i = 0; i < list.count && list.ids != nullptr; ++i)
    members.push_back(static_cast<unsigned long>(list.ids[i]));
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_IDS);
  return code == 0 ? PM_OK : PM_ERR_STORE;
}

}  // namespace

int PM_ManagerInit() { return PM_OK; }
int PM_ManagerFree() { return PM_OK; }
int PM_ManagerShow() { return PM_OK; }
int PM_ManagerClear() { return ClearPropertyContainer(); }

int PM_ManagerRegisterPropByName_internal(const char* name, const PM_Property* set) {
  return InsertPropertyRecord(name, set);
}

int PM_ManagerDeregisterPropByName_internal(const char* name) {
  if (name == nullptr) return PM_ERR_ARGUMENT;
  if (*name == '\0') return PM_ERR_EMPTY_NAME;
  return DeletePropertyRecord(name);
}

int PM_ManagerIsNameRegistered(const char* name, int* registered) {
  if (registered == nullptr) return PM_ERR_ARGUMENT;
  // The pointer must start as null, since FindPropertyRecord leaves it alone when there is no
  // record. A null name also finds nothing and so answers 0.
  PM_Property* set = nullptr;
  FindPropertyRecord(name, &set);
  *registered = set != nullptr ? 1 : 0;
  return PM_OK;
}

int PM_ManagerIsPropertySetByName(const char* name, int key, int* isSet) {
  if (isSet == nullptr) return PM_ERR_ARGUMENT;
  *isSet = 0;
  PM_Property* set = nullptr;
  FindPropertyRecord(name, &set);
  return set != nullptr ? PM_PropertyIsSet(set, key, isSet) : PM_OK;
}

int PM_ManagerRegisterPropByName(const char* name, const PM_Property* set) {
  if (name == nullptr || set == nullptr) return PM_ERR_ARGUMENT;
  if (*name == '\0') return PM_ERR_EMPTY_NAME;
  int onSurface = 0;
  unsigned long surface = 0;
  // Nothing has been stored at this point, so a failed look-up leaves the container as it was.
  if (const int code = SurfaceOfName(name, &onSurface, &surface)) return code;
  // The surface goes first, so its failure keeps the name from being registered. For a face F on
  // surface S the container receives S, then F. If S already has a record, for instance from
  // another face, Insert keeps that one and answers 0, and F is still stored.
  if (onSurface)
    if (const int code = PM_ManagerRegisterPropByIndex(surface, set)) return code;
  return InsertPropertyRecord(name, set);
}

int PM_ManagerDeregisterPropByName(const char* name) {
  if (name == nullptr) return PM_ERR_ARGUMENT;
  if (*name == '\0') return PM_ERR_EMPTY_NAME;
  int onSurface = 0;
  unsigned long surface = 0;
  if (const int code = SurfaceOfName(name, &onSurface, &surface)) return code;
  // A failure for the surface returns before the name's own record is touched, which then stays in
  // the container.
  if (onSurface)
    if (const int code = PM_ManagerDeregisterPropByIndex(surface)) return code;
  return DeletePropertyRecord(name);
}

int PM_ManagerRegisterPropByIndex(unsigned long id, const PM_Property* set) {
  if (set == nullptr) return PM_ERR_ARGUMENT;
  std::string name;
  if (const int code = NameOf(id, name)) return code;
  return PM_ManagerRegisterPropByName(name.c_str(), set);
}

int PM_ManagerDeregisterPropByIndex(unsigned long id) {
  std::string name;
  if (const int code = NameOf(id, name)) return code;
  long type = 0, layer = 0;
  if (KGS_GetTypeAndLayer(id, &type, &layer) != 0) return PM_ERR_STORE;
  if (OnSurface(type)) {
    unsigned long surface = 0;
    if (SurfaceOf(type, id, surface) != PM_OK) return PM_ERR_STORE;
    PM_ManagerDeregisterPropByIndex(surface);
  }
  return PM_ManagerDeregisterPropByName(name.c_str());
}

int PM_ManagerIsIndexRegistered(unsigned long id, int* registered) {
  if (registered == nullptr) return PM_ERR_ARGUMENT;
  *registered = 0;
  std::string name;
  const int code = NameOf(id, name);
  // A query treats an identifier without an object as a plain "no", while registering the same
  // identifier gives 99.
  if (code == PM_ERR_EMPTY_NAME) return PM_OK;  // no object, no record
  if (code != PM_OK) return code;
  return PM_ManagerIsNameRegistered(name.c_str(), registered);
}

int PM_ManagerIsPropertySetByIndex(unsigned long id, int key, int* isSet) {
  if (isSet == nullptr) return PM_ERR_ARGUMENT;
  *isSet = 0;
  std::string name;
  const int code = NameOf(id, name);
  // The answer stays at the 0 written above, as in PM_ManagerIsIndexRegistered.
  if (code == PM_ERR_EMPTY_NAME) return PM_OK;
  if (code != PM_OK) return code;
  return PM_ManagerIsPropertySetByName(name.c_str(), key, isSet);
}

int PM_ManagerRegisterPropByGroupIndex(unsigned long group, const PM_Property* set) {
  // The group is registered before its members are listed, so its record can exist even when the
  // listing fails.
  const int own = PM_ManagerRegisterPropByIndex(group, set);
  std::vector<unsigned long> members;
  const int listed = MembersOf(group, members);
  if (members.empty()) return listed != PM_OK ? listed : own;
  // A failed listing that still produced members does not stop the loop; it only fixes the result
  // at 23. Member results 0, 99, 0 also give 23, although the last one succeeded.
  bool failed = listed != PM_OK;
  int last = PM_OK;
  for (unsigned long member : members) {
    last = PM_ManagerRegisterPropByIndex(member, set);
    failed = failed || last != PM_OK;
  }
  return failed ? PM_ERR_STORE : last;
}

int PM_ManagerRegisterPropByGroupIndexExtented(unsigned long group, const PM_Property* set,
                                               int skipGroup) {
  std::vector<unsigned long> members;
  // Listing comes first here, so a failure leaves the container untouched, the group included.
  if (MembersOf(group, members) != PM_OK) return PM_ERR_STORE;
  int last = PM_OK;
  if (skipGroup == 0) last = PM_ManagerRegisterPropByIndex(group, set);
  // Each result overwrites the one before: 99 followed by 0 gives 0. With skipGroup set and no
  // members the answer is 0.
  for (unsigned long member : members) last = PM_ManagerRegisterPropByIndex(member, set);
  return last;
}

int PM_ManagerDeregisterPropByGroupIndex(unsigned long group) {
  std::vector<unsigned long> members;
  // The members are collected before anything is removed; a failure further down leaves the
  // records removed so far removed.
  if (MembersOf(group, members) != PM_OK) return PM_ERR_STORE;
  if (const int code = PM_ManagerDeregisterPropByIndex(group)) return code;
  for (unsigned long member : members)
    if (const int code = PM_ManagerDeregisterPropByIndex(member)) return code;
  return PM_OK;
}
