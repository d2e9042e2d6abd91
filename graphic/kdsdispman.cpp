/*
 * Keeps, for each manager, the renderable objects of one manikin, masks of what can be highlighted
 * on them, and 0/1 flag lists saying which items are highlighted. The C functions check the
 * handle, run on the manager through guarded and return result codes. Flag sets need a size from
 * SetHLFlagsSize before anything can be flagged in them; callers then read the flags through
 * GetHLFlags. UpdateRenderables replaces the per-object sets with unsized ones, so sizes must be
 * given again before RebuildHighlight replays the remembered highlights. Managers share two caches
 * keyed by object name and a set of live handles.
 */
#include "graphic/kdsdispman.h"

#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "graphic/kdserror.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Indexed by highlight type. The bits do not follow the type order: type 2 has 0x80000 and type 3
// has 0x40000, and types 4 and 5 are crossed in the same way, so look the bit up here instead of
// shifting 0x10000 by the type.
constexpr int kTypeBits[8] = {0x10000,  0x20000,  0x80000,  0x40000,
                              0x200000, 0x100000, 0x400000, 0x800000};
// True: one flag set for each renderable object. False: a single set for the whole manikin,
// reached with object index 0.
constexpr bool kPerObject[8] = {true, false, true, false, true, true, false, false};

// Classification of a renderable object by its class: the highlight bits
// that apply and the primitives it has (1 points, 2 lines, 4 triangles).
struct ClassValue {
  int cls;
  int highlightBits;
  int primitives;
};
// Row order matters, because classify gives a name the values of the first row whose listing
// contains it. In terms of kTypeBits, 0xF0000 covers types 0 to 3 and 0xF00000 covers types 4 to
// 7.
constexpr ClassValue kClasses[] = {{1, 0xF0000, 3}, {2, 0xF00000, 7},    {4, 0xF00000, 6},
                                   {8, 0xF0000, 4}, {0x10, 0xF00000, 7}, {0x20, 0xF00000, 6}};
// Used for a name that no listing claimed. Such a name is not cached, so the next update tries to
// classify it again.
constexpr int kUnclassifiedBits = 0xF00000;
constexpr int kUnclassifiedPrimitives = 7;

// Library-wide caches, name -> value; entries are kept for the run.
std::map<std::string, int>& highlightCache() {
  // The key is the object name without its manikin, so a value found through one manager also
  // serves the others.
  static std::map<std::string, int> cache;
  return cache;
}
std::map<std::string, int>& primitiveCache() {
  static std::map<std::string, int> cache;
  return cache;
}

// The kernel frees contents through the generic list object, hence the wrapping. Resetting the
// caller's list leaves no pointer to released names.
void freeNames(tNameList& list) {
  tListObject object{};
  object.names = list;
  DestroyListObjectCont(&object, LT_NAMES);
  list = tNameList{};
}
void freeIds(tIDList& list) {
  tListObject object{};
  object.ids = list;
  DestroyListObjectCont(&object, LT_IDS);
  list = tIDList{};
}

// Kernel lists released in every path.
struct NameListGuard {
  tNameList list{};
  ~NameListGuard() { freeNames(list); }
};
struct IdListGuard {
  tIDList list{};
  ~IdListGuard() { freeIds(list); }
};
struct TextGuard {
  char* text = nullptr;
  ~TextGuard() { kvsFreeString(&text); }
};

// On failure anything already put into the list is released before the throw, so the caller is
// left with an empty list.
void listRenderables(long manikin, long classes, tNameList& out) {
  if (KVS_GetListOfRenderableObjects(manikin, classes, &out) != KVSERR_OK) {
    freeNames(out);
    throw KDS_DispMan_Error(103);
  }
}

// Order counts: the same names in another sequence compare as different.
bool sameNames(const tNameList& a, const tNameList& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    if (std::string(a.names[i]) != b.names[i]) return false;
  }
  return true;
}

// One flag set; the public record points into `storage`.
struct FlagSet {
  // Size -1 means not set yet. Each index from 0 up is then past the end, so set and clear throw
  // 202 until a size is given.
  KDS_DispManHLFlags pub{-1, 0, nullptr};
  std::vector<int32_t> storage;

  // The list is allocated at the first flag. Until then the public pointer stays null, which
  // readers take as no individual highlights.
  void set(int index) {
    if (index < 0 || index >= pub.size) throw KDS_DispMan_Error(202);
    if (storage.empty()) {
      if (pub.size <= 0) throw KDS_DispMan_Error(203);
      storage.assign(static_cast<std::size_t>(pub.size), 0);
      pub.flags = storage.data();
      pub.count = pub.size;
    }
    storage[static_cast<std::size_t>(index)] = 1;
  }
  void clear(int index) {
    if (index < 0 || index >= pub.size) throw KDS_DispMan_Error(202);
    if (storage.empty()) return;
    storage[static_cast<std::size_t>(index)] = 0;
    // Once the last flag is gone the list is released, so a non-null list always holds at least
    // one set flag. With flags {0, 1, 0}, clearing index 1 frees it.
    for (int32_t f : storage) {
      if (f) return;
    }
    freeFlags();
  }
  bool hasFlags() const { return !storage.empty(); }
  // The size survives, so the set can be filled again without a new SetHLFlagsSize.
  void freeFlags() {
    std::vector<int32_t>().swap(storage);
    pub.flags = nullptr;
    pub.count = 0;
  }
};

using Triple = std::tuple<int, int, std::string>;  // type, primitive, object name

}  // namespace

// Elements and objects are remembered by name, not by index, so they outlast a change of the
// renderable list and can be replayed by rebuild.
struct KDS_DispMan {
  explicit KDS_DispMan(long manikinId) : manikin(manikinId) { readBodyPoints(); }
  ~KDS_DispMan() { freeRenderables(); }

  long manikin;
  // Both sets hold the departures from the total state: while `total` is nonzero, an entry is
  // something switched off, not on.
  std::set<std::string> elements;  // highlighted elements
  std::set<Triple> objects;        // highlighted single objects
  std::set<std::string> matFiles;
  // Filled by fillTables for the length of one highlightElements call and empty otherwise. The
  // position in a table is the flag index in types 3, 6 and 7.
  std::vector<long> jointElements, activeElements, refElements;  // element ids, -1 none

  std::vector<int32_t> isJoint;
  std::vector<long> jointIds;
  KDS_DispManBpJointInfo bpInfo{0, nullptr, nullptr};

  bool haveRenderables = false;
  tNameList all{};
  // Parallel to `all`. A set bit means the highlight type does not apply, or the primitive is
  // absent.
  std::vector<int32_t> exclusion, missing;
  KDS_DispManRenderObjInfo info{};

  int32_t total = 0;
  // Held by pointer so that the address of a set, handed out by GetHLFlags, does not move when the
  // vector grows.
  std::vector<std::unique_ptr<FlagSet>> perObject[8];  // types 0, 2, 4, 5
  FlagSet manikinWide[8];                              // types 1, 3, 6, 7

  void readBodyPoints() {
    // Releases the kernel's list on the throwing paths as well as the normal one.
    struct Guard {
      tPointNameList list{};
      ~Guard() {
        tListObject object{};
        object.pointNames = list;
        DestroyListObjectCont(&object, LT_POINT_NAMES);
      }
    } points;
    if (KVS_GetBodyPoints(manikin, &points.list) != KVSERR_OK) throw KDS_DispMan_Error(104);
    const int n = points.list.count > 0 ? points.list.count : 0;
    // Both arrays run parallel to the body points; a point that is no joint keeps flag 0 and id
    // -1.
    isJoint.assign(static_cast<std::size_t>(n), 0);
    jointIds.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      const char* name = points.list.genericNames[i];
      long flag = 0;
      if (KVS_IsJoint(manikin, name, &flag) != KVSERR_OK) throw KDS_DispMan_Error(101);
      if (!flag) continue;
      long id = -1;
      if (KVS_MapName2Id(manikin, MPM_JOINT, name, &id) != KVSERR_OK) throw KDS_DispMan_Error(102);
      isJoint[static_cast<std::size_t>(i)] = 1;
      jointIds[static_cast<std::size_t>(i)] = id;
    }
    // The record points into the two vectors, so they must not be resized after this without
    // setting it again.
    bpInfo.count = n;
    bpInfo.isJoint = isJoint.data();
    bpInfo.jointIds = jointIds.data();
  }

  // Destroys the per-object sets together with their sizes, while the manikin-wide sets lose only
  // their flags. The remembered names stay.
  void freeRenderables() {
    freeNames(all);
    freeNames(info.skinObjects);
    freeNames(info.boneObjects);
    freeNames(info.attachedObjects);
    exclusion.clear();
    missing.clear();
    for (int t = 0; t < 8; ++t) {
      perObject[t].clear();
      manikinWide[t].freeFlags();
    }
  }

  // Must run after each change of `all` or the masks, since the public record holds bare pointers
  // into them.
  void syncInfo() {
    info.count = all.count;
    info.names = all.names;
    info.exclusionMasks = exclusion.empty() ? nullptr : exclusion.data();
    info.missingMasks = missing.empty() ? nullptr : missing.data();
  }

  // Only names absent from the cache are looked up, and a name leaves `open` at its first match.
  // An object listed under classes 1 and 2 therefore gets the values of class 1.
  void classify(int classes) {
    std::map<std::string, int>& hl = highlightCache();
    std::map<std::string, int>& prim = primitiveCache();
    std::set<std::string> open;
    for (int i = 0; i < all.count; ++i) {
      if (!hl.count(all.names[i])) open.insert(all.names[i]);
    }
    for (const ClassValue& c : kClasses) {
      // Stops asking the kernel as soon as every name has its values.
      if (open.empty()) break;
      if (!(classes & c.cls)) continue;
      NameListGuard listed;
      listRenderables(manikin, c.cls | (classes & 0x20), listed.list);
      for (int i = 0; i < listed.list.count; ++i) {
        const std::string name = listed.list.names[i];
        if (open.erase(name)) {
          hl[name] = c.highlightBits;
          prim[name] = c.primitives;
        }
      }
    }
  }

  // Returns whether highlights are remembered.
  bool updateRenderables(int classes) {
    // The old state is dropped and the emptied record published before the new listing. If that
    // listing throws, callers see zero objects and not freed names.
    if (haveRenderables) {
      freeRenderables();
      total = 0;
      haveRenderables = false;
      syncInfo();
    }
    listRenderables(manikin, classes, all);
    haveRenderables = true;
    if (classes & 0x26) listRenderables(manikin, classes & 0x26, info.skinObjects);
    if (classes & 8) listRenderables(manikin, 8, info.boneObjects);
    if (classes & 0x10) listRenderables(manikin, 0x10, info.attachedObjects);
    const std::size_t n = static_cast<std::size_t>(all.count > 0 ? all.count : 0);
    // Starts with everything excluded and missing, then removes what the class allows. For class
    // 1, 0x37FF0000 becomes 0x37F00000, leaving types 0 to 3 usable, and 7 becomes 4, so only
    // triangles are missing.
    exclusion.assign(n, 0x37FF0000);
    missing.assign(n, 7);
    classify(classes);
    for (std::size_t i = 0; i < n; ++i) {
      auto h = highlightCache().find(all.names[i]);
      auto p = primitiveCache().find(all.names[i]);
      exclusion[i] &= ~(h == highlightCache().end() ? kUnclassifiedBits : h->second);
      missing[i] &= ~(p == primitiveCache().end() ? kUnclassifiedPrimitives : p->second);
    }
    for (int t = 0; t < 8; ++t) {
      if (!kPerObject[t]) continue;
      perObject[t].clear();
      // New sets start with size -1; the caller has to size them before highlighting.
      for (std::size_t i = 0; i < n; ++i) perObject[t].push_back(std::make_unique<FlagSet>());
    }
    syncInfo();
    return !elements.empty() || !objects.empty();
  }

  static void checkType(int type) {
    if (type < 0 || type > 7) throw KDS_DispMan_Error(201);
  }
  // Throws only for a bad type. An object index without a set gives null, which callers treat as
  // nothing to flag.
  FlagSet* address(int type, int objectIndex) {
    checkType(type);
    if (kPerObject[type]) {
      if (objectIndex < 0 || static_cast<std::size_t>(objectIndex) >= perObject[type].size())
        return nullptr;
      return perObject[type][static_cast<std::size_t>(objectIndex)].get();
    }
    return objectIndex == 0 ? &manikinWide[type] : nullptr;
  }

  // A flag differing from the total state adds an entry, an equal one removes it. With total 1,
  // flag 0 records the primitive as an exception and flag 1 takes that exception away.
  void highlightObject(int type, int objectIndex, int primitive, int flag) {
    checkType(type);
    if (objectIndex < 0 || objectIndex >= all.count) throw KDS_DispMan_Error(202);
    Triple triple{type, primitive, all.names[objectIndex]};
    FlagSet* set = address(type, objectIndex);
    if ((flag != 0) != (total != 0)) {
      if (objects.count(triple)) return;
      // Flags first: if the index is out of range, set throws and the triple is not remembered.
      if (set) set->set(primitive);
      objects.insert(triple);
    } else {
      auto it = objects.find(triple);
      if (it == objects.end()) return;
      objects.erase(it);
      if (set) set->clear(primitive);
    }
  }

  // Element of each point of `ids`: its generic name, that name's element.
  std::vector<long> pointElements(long (*list)(long, tIDList*)) {
    std::vector<long> out;
    IdListGuard ids;
    if (list(manikin, &ids.list) != KVSERR_OK) return out;
    for (int i = 0; i < ids.list.count; ++i) {
      // A point that cannot be mapped still gets an entry of -1, because skipping it would shift
      // the flag index of all later points.
      long element = -1;
      TextGuard name, elementName;
      long mapType = 0, id = -1;
      if (KVS_MapId2Name(manikin, MPM_SKINPOINT, ids.list.ids[i], OF_GENERIC, &name.text) ==
              KVSERR_OK &&
          KVS_MapElement2Type(manikin, name.text, &elementName.text, &mapType) == KVSERR_OK &&
          KVS_MapName2Id(manikin, MPM_ELEMENT, elementName.text, &id) == KVSERR_OK) {
        element = id;
      }
      out.push_back(element);
    }
    return out;
  }

  // Joints are indexed by body point, so a point that is no joint, or has no incoming element,
  // takes a -1 entry to keep the positions aligned.
  void fillTables() {
    jointElements.clear();
    for (int i = 0; i < bpInfo.count; ++i) {
      long element = -1;
      if (isJoint[static_cast<std::size_t>(i)]) {
        TextGuard name;
        long id = -1;
        if (KVS_GetIncomingElement(manikin, jointIds[static_cast<std::size_t>(i)], &name.text) ==
                KVSERR_OK &&
            KVS_MapName2Id(manikin, MPM_ELEMENT, name.text, &id) == KVSERR_OK) {
          element = id;
        }
      }
      jointElements.push_back(element);
    }
    activeElements = pointElements(&KVS_GetActiveBodyPoints);
    refElements = pointElements(&KVS_GetRefPoints);
  }

  void applyElement(long element, bool on) {
    struct PerObjectType {
      int type;
      int bit;
      int missingBit;
      long (*indices)(long, long, const char*, tIDList*);
    };
    // Types 0 and 5 both use the line indices of the element, type 2 its point indices. Types 1
    // and 4 are not touched by elements.
    const PerObjectType kinds[] = {{0, 0x10000, 2, &KVS_GetRenderLineIndicesOfElement},
                                   {2, 0x80000, 1, &KVS_GetRenderPointIndicesOfElement},
                                   {5, 0x100000, 2, &KVS_GetRenderLineIndicesOfElement}};
    for (const PerObjectType& k : kinds) {
      for (int o = 0; o < all.count; ++o) {
        const std::size_t oi = static_cast<std::size_t>(o);
        // Objects whose class rules out the type or that lack the primitive are passed over before
        // the kernel is asked.
        if ((exclusion[oi] & k.bit) || (missing[oi] & k.missingBit)) continue;
        // After highlightTotal the per-object sets are gone although `all` is still filled.
        if (oi >= perObject[k.type].size()) continue;
        IdListGuard ids;
        if (k.indices(manikin, element, all.names[o], &ids.list) != KVSERR_OK) continue;
        FlagSet& set = *perObject[k.type][oi];
        for (int i = 0; i < ids.list.count; ++i) {
          const int index = static_cast<int>(ids.list.ids[i]);
          if (on) {
            set.set(index);
          } else {
            set.clear(index);
          }
        }
      }
    }
    const std::pair<int, const std::vector<long>*> wide[] = {
        {3, &jointElements}, {6, &activeElements}, {7, &refElements}};
    for (const auto& w : wide) {
      // One element may own several points, so the whole table is searched instead of stopping at
      // the first match.
      for (std::size_t i = 0; i < w.second->size(); ++i) {
        if ((*w.second)[i] != element) continue;
        if (on) {
          manikinWide[w.first].set(static_cast<int>(i));
        } else {
          manikinWide[w.first].clear(static_cast<int>(i));
        }
      }
    }
  }

  void highlightElements(const tNameList& names, int flag) {
    // Empties the tables on every exit, including a throw, so no later call works with stale ids.
    struct Empty {
      KDS_DispMan* m;
      ~Empty() {
        m->jointElements.clear();
        m->activeElements.clear();
        m->refElements.clear();
      }
    } empty{this};
    fillTables();
    // Same rule as in highlightObject: a flag unlike the total state adds an element, one like it
    // removes it.
    const bool on = (flag != 0) != (total != 0);
    for (int i = 0; i < names.count; ++i) {
      if (!names.names[i]) continue;
      const std::string name = names.names[i];
      if (on) {
        if (elements.count(name)) continue;
        elements.insert(name);
      } else {
        if (!elements.count(name)) continue;
        elements.erase(name);
      }
      long id = -1;
      if (KVS_MapName2Id(manikin, MPM_ELEMENT, name.c_str(), &id) != KVSERR_OK)
        throw KDS_DispMan_Error(102);
      applyElement(id, on);
    }
  }

  // Starts over from a uniform state: individual highlights are forgotten. Bits are or-ed into
  // `*changed`, so it needs a value beforehand; null is accepted.
  void highlightTotal(int state, int32_t* changed) {
    // This is the sum of all type bits except 0x200000 of type 4, which is reported below only if
    // a type 4 set had flags.
    if ((state != 0) != (total != 0) && changed) *changed |= 0xDF0000;
    elements.clear();
    objects.clear();
    for (int t = 0; t < 8; ++t) {
      // Has to be read before the flags are released, or the type would never be reported as
      // changed.
      bool had = manikinWide[t].hasFlags();
      manikinWide[t].freeFlags();
      for (const auto& set : perObject[t]) had = had || set->hasFlags();
      // The sets themselves go, not just their flags, so address gives null for these types until
      // updateRenderables makes new ones.
      if (kPerObject[t]) perObject[t].clear();
      if (had && changed) *changed |= kTypeBits[t];
    }
    total = state;
  }

  // Replays with flag 1, which adds an entry only while `total` is 0, the state updateRenderables
  // leaves. The sets must have their sizes by then: an unsized one throws 202, which ends the
  // element part but is skipped for single objects.
  void rebuild() {
    if (!elements.empty()) {
      // The names are moved aside first because highlightElements ignores those already
      // remembered. The copies also keep the text pointers valid during the call.
      std::vector<std::string> names(elements.begin(), elements.end());
      elements.clear();
      std::vector<char*> texts;
      for (std::string& n : names) texts.push_back(&n[0]);
      tNameList list{static_cast<int>(texts.size()), texts.data()};
      highlightElements(list, 1);
    }
    if (!objects.empty()) {
      // Maps each name to its position in the new list, which may differ from the old one. A name
      // that occurs twice keeps the first position.
      std::map<std::string, int> index;
      for (int i = 0; i < all.count; ++i) index.emplace(all.names[i], i);
      std::set<Triple> triples;
      triples.swap(objects);
      for (const Triple& t : triples) {
        auto it = index.find(std::get<2>(t));
        // An object no longer listed is dropped from the remembered set for good.
        if (it == index.end()) continue;
        try {
          highlightObject(std::get<0>(t), it->second, std::get<1>(t), 1);
        } catch (const KDS_DispMan_Error& e) {
          // The primitive no longer fits the object's size, so this highlight is dropped and the
          // others go on.
          if (e.code() != 202) throw;
        }
      }
    }
  }
};

namespace {

// The managers alive, for the handle check only: membership, never walked,
// so its address order decides nothing.
std::set<const KDS_DispMan*>& liveManagers() {
  static std::set<const KDS_DispMan*> live;
  return live;
}

// Compares the address only and does not dereference the handle, so a deleted manager is rejected
// before its members are read.
bool valid(const KDS_DispMan* handle) { return handle && liveManagers().count(handle); }

// The four kernel failures, 101 to 104, become one public code; a number not in the table gives
// KDS_ERR_INVALID_CASE.
int32_t translate(int code) {
  static const std::map<int, int32_t> table = {
      {101, KDS_ERR_KVSCALL},       {102, KDS_ERR_KVSCALL},      {103, KDS_ERR_KVSCALL},
      {104, KDS_ERR_KVSCALL},       {201, KDS_ERR_INVALID_TYPE}, {202, KDS_ERR_INVALID_ID},
      {203, KDS_ERR_INVALID_NUMBER}};
  auto it = table.find(code);
  return it == table.end() ? KDS_ERR_INVALID_CASE : it->second;
}

// Runs `body` on a valid manager, turning exceptions into result codes.
template <typename F>
int32_t guarded(KDS_DispMan* handle, bool allocates, F body) {
  // Null and unknown handles end here and the body does not run, so output arguments keep their
  // old values. `allocates` only decides which code an out-of-memory failure gives.
  if (!valid(handle)) return KDS_ERR_INVALID_ID;
  try {
    body(*handle);
    return KDS_OK;
  } catch (const KDS_DispMan_Error& e) {
    return translate(e.code());
  } catch (const std::bad_alloc&) {
    return allocates ? KDS_ERR_MEMORY_ALLOC : KDS_ERR_INVALID_CASE;
  } catch (...) {
    return KDS_ERR_INVALID_CASE;
  }
}

// Null lists and null names are skipped. As the result is a set, order and duplicates across the
// lists do not matter.
std::set<std::string> unionOf(const tNameList* a, const tNameList* b, const tNameList* c) {
  std::set<std::string> out;
  for (const tNameList* l : {a, b, c}) {
    if (!l) continue;
    for (int i = 0; i < l->count; ++i) {
      if (l->names && l->names[i]) out.insert(l->names[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" {

int32_t KDS_DispMan_Create(long manikinId, int32_t classes, KDS_DispManHandle* handle) {
  if (!handle) return KDS_NULL_POINTER_ASSIGNED;
  // The caller must pass a handle set to null; a nonzero one is refused and left as it is.
  if (*handle) return KDS_ERR_DATA_EXIST;
  try {
    auto manager = std::make_unique<KDS_DispMan>(manikinId);
    manager->updateRenderables(classes);
    // Registered only when fully built. Until release the unique_ptr owns the manager, so a
    // failure in any step destroys it.
    liveManagers().insert(manager.get());
    *handle = manager.release();
    return KDS_OK;
  } catch (const KDS_DispMan_Error& e) {
    return translate(e.code());
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  } catch (...) {
    return KDS_ERR_INVALID_CASE;
  }
}

int32_t KDS_DispMan_Delete(KDS_DispManHandle* handle) {
  if (!handle) return KDS_NULL_POINTER_ASSIGNED;
  if (!valid(*handle)) return KDS_ERR_INVALID_ID;
  // Taken off the live set before deletion, so copies of the handle fail the check from now on.
  liveManagers().erase(*handle);
  delete *handle;
  *handle = nullptr;
  return KDS_OK;
}

int32_t KDS_DispMan_GetNumBps(KDS_DispManHandle handle, int32_t* count) {
  if (!count) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, false, [&](KDS_DispMan& m) { *count = m.bpInfo.count; });
}

int32_t KDS_DispMan_GetBpJointInfo(KDS_DispManHandle handle, KDS_DispManBpJointInfo** info) {
  if (!info) return KDS_NULL_POINTER_ASSIGNED;
  // Points into the manager, so it ends with Delete.
  return guarded(handle, false, [&](KDS_DispMan& m) { *info = &m.bpInfo; });
}

int32_t KDS_DispMan_GetRenderObjInfo(KDS_DispManHandle handle, KDS_DispManRenderObjInfo** info) {
  if (!info) return KDS_NULL_POINTER_ASSIGNED;
  // The record's address holds until Delete, but the arrays in it are replaced at each
  // UpdateRenderables.
  return guarded(handle, false, [&](KDS_DispMan& m) { *info = &m.info; });
}

int32_t KDS_DispMan_GetHighlightInfo(KDS_DispManHandle handle, int32_t** state) {
  if (!state) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, false, [&](KDS_DispMan& m) { *state = &m.total; });
}

int32_t KDS_DispMan_GetHLFlags(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                               KDS_DispManHLFlags** flags) {
  if (!flags) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, false, [&](KDS_DispMan& m) {
    // A valid type with no set for the index gives null and KDS_OK. A per-object record dies at
    // the next UpdateRenderables or HighlightTotal, so fetch it again after those.
    FlagSet* set = m.address(type, objectIndex);
    *flags = set ? &set->pub : nullptr;
  });
}

int32_t KDS_DispMan_SetHLFlagsSize(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                                   int32_t size) {
  return guarded(handle, false, [&](KDS_DispMan& m) {
    KDS_DispMan::checkType(type);
    if (size < 0) throw KDS_DispMan_Error(203);
    // Size 0 is accepted and counts as set. An index without a set is ignored and still returns
    // KDS_OK.
    if (FlagSet* set = m.address(type, objectIndex)) set->pub.size = size;
  });
}

int32_t KDS_DispMan_CheckHLFlagsSize(KDS_DispManHandle handle, int32_t bits, int32_t* missing) {
  if (!missing) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, false, [&](KDS_DispMan& m) {
    int32_t out = 0;
    for (int t = 0; t < 8; ++t) {
      const int bit = kTypeBits[t];
      if (!(bits & bit)) continue;
      if (kPerObject[t]) {
        for (std::size_t o = 0; o < m.perObject[t].size(); ++o) {
          // Objects excluded from the type need no size. One unsized object is enough to report
          // the bit.
          if (!(m.exclusion[o] & bit) && m.perObject[t][o]->pub.size < 0) {
            out |= bit;
            break;
          }
        }
      } else if (m.manikinWide[t].pub.size < 0) {
        out |= bit;
      }
    }
    *missing = out;
  });
}

int32_t KDS_DispMan_HighlightTotal(KDS_DispManHandle handle, int32_t state, int32_t* changed) {
  return guarded(handle, false, [&](KDS_DispMan& m) { m.highlightTotal(state, changed); });
}

int32_t KDS_DispMan_HighlightObject(KDS_DispManHandle handle, int32_t type, int32_t objectIndex,
                                    int32_t primitiveIndex, int32_t flag) {
  return guarded(handle, true, [&](KDS_DispMan& m) {
    m.highlightObject(type, objectIndex, primitiveIndex, flag);
  });
}

int32_t KDS_DispMan_HighlightElements(KDS_DispManHandle handle, const tNameList* elements,
                                      int32_t flag) {
  if (!elements) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, true, [&](KDS_DispMan& m) { m.highlightElements(*elements, flag); });
}

int32_t KDS_DispMan_RebuildHighlight(KDS_DispManHandle handle) {
  return guarded(handle, true, [&](KDS_DispMan& m) { m.rebuild(); });
}

int32_t KDS_DispMan_UpdateRenderables(KDS_DispManHandle handle, int32_t classes,
                                      int32_t* needsRebuild) {
  if (!needsRebuild) return KDS_NULL_POINTER_ASSIGNED;
  return guarded(handle, true,
                 [&](KDS_DispMan& m) { *needsRebuild = m.updateRenderables(classes) ? 1 : 0; });
}

int32_t KDS_DispMan_SetMatFiles(KDS_DispManHandle handle, const tNameList* a, const tNameList* b,
                                const tNameList* c) {
  // Stores the state that IsMatFilesChange compares against.
  return guarded(handle, true, [&](KDS_DispMan& m) { m.matFiles = unionOf(a, b, c); });
}

int32_t KDS_DispMan_IsMatFilesChange(KDS_DispManHandle handle, const tNameList* a,
                                     const tNameList* b, const tNameList* c) {
  int32_t changed = 0;
  // The result code is dropped, so an invalid handle or a failure reads as no change.
  guarded(handle, false, [&](KDS_DispMan& m) { changed = unionOf(a, b, c) != m.matFiles; });
  return changed;
}

int32_t KDS_DispMan_IsAttObjectChange(KDS_DispManHandle handle) {
  int32_t changed = 0;
  guarded(handle, false, [&](KDS_DispMan& m) {
    NameListGuard current;
    // Asks the kernel for the present list and compares it with the one from the last update. If
    // the listing throws, the answer stays 0.
    listRenderables(m.manikin, 0x10, current.list);
    changed = !sameNames(current.list, m.info.attachedObjects);
  });
  return changed;
}

int32_t KDS_DispMan_IsShoeChange(KDS_DispManHandle handle, int32_t classes) {
  // Without class 2 or 4 the answer is 0 before the handle is even checked.
  if (!(classes & 6)) return 0;
  int32_t changed = 0;
  guarded(handle, false, [&](KDS_DispMan& m) {
    NameListGuard current;
    listRenderables(m.manikin, classes & 6, current.list);
    changed = !sameNames(current.list, m.info.skinObjects);
  });
  return changed;
}

int32_t KDS_DispMan_IsIndividualList(const KDS_DispManHLFlags* flags) {
  // The list exists only while a flag is set, so its presence alone answers the question.
  return flags && flags->flags ? 1 : 0;
}

int32_t KDS_DispMan_IsIndividualFlag(const KDS_DispManHLFlags* flags, int32_t index) {
  // Bounds come from `count`, which is 0 without a list; null records and indices out of range
  // read as not highlighted.
  return flags && flags->flags && index >= 0 && index < flags->count && flags->flags[index] ? 1 : 0;
}

}  // extern "C"
