#include "ngkernel/flat_interface/kvs_list.h"

#include <initializer_list>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_records.h"

using NSKorvel::NSInterface::InterfaceException;

namespace {

// One array of a list: where its pointer lives and the size of an entry.
struct Array {
  void** slot;
  std::size_t entry_size;
};
template <class T>
Array array(T*& slot) {
  return Array{reinterpret_cast<void**>(&slot), sizeof(T)};
}

// Allocates every array for `count` zeroed entries, or none of them.
template <class List>
void allocate(List& list, long count, std::initializer_list<Array> arrays) {
  for (const Array& a : arrays) *a.slot = nullptr;
  if (count < 1) {
    list.count = 0;
    return;
  }
  for (const Array& a : arrays) {
    *a.slot = MemAlloc0F2(a.entry_size * static_cast<std::size_t>(count), __FILE__, __LINE__);
    if (*a.slot == nullptr) {
      for (const Array& b : arrays) MemFreeF2(b.slot, __FILE__, __LINE__);
      KVS_RAISE("KvsList", InterfaceException::OUT_OF_MEM);
    }
  }
  list.count = static_cast<int>(count);
}

}  // namespace

void KvsList::allocContent(tIDList& list, long count) { allocate(list, count, {array(list.ids)}); }
void KvsList::allocContent(tIDNameList& list, long count) {
  allocate(list, count, {array(list.indices)});
}
void KvsList::allocContent(tIDPointList& list, long count) {
  allocate(list, count, {array(list.ids), array(list.points)});
}
void KvsList::allocContent(tAnthroIDList& list, long count) {
  allocate(list, count, {array(list.ids), array(list.values)});
}
void KvsList::allocJointListContent(tJointAngleList& list, long count) {
  allocate(list, count, {array(list.angles), array(list.ids)});
}
void KvsList::allocNameListContent(tNameList& list, long count) {
  allocate(list, count, {array(list.names)});
}
void KvsList::allocNamePairListContent(tPointNameList& list, long count) {
  allocate(list, count, {array(list.genericNames), array(list.individualNames)});
}
void KvsList::allocPointNameListContent(tPointsAndNamesList& list, long count) {
  allocate(list, count, {array(list.points), array(list.names)});
}
void KvsList::allocManikinListContent(tManikinList& list, long count) {
  allocate(list, count, {array(list.ids), array(list.names)});
}
void KvsList::allocRenderPointListContent(tRenderPointList& list, long count) {
  allocate(list, count, {array(list.points)});
}
void KvsList::allocRenderLineListContent(tRenderLineList& list, long count) {
  allocate(list, count, {array(list.lines)});
}

void KvsList::allocTargetLineListContent(tTargetLineList& list, long count) {
  allocate(list, count, {Array{&list.lines, sizeof(tTargetLine)}});
}
void KvsList::allocTargetVectorListContent(tTargetVectorList& list, long count) {
  allocate(list, count, {Array{&list.vectors, sizeof(tTargetVector)}});
}

std::size_t KvsList::restrictionEntrySize(long type) {
  switch (type) {
    case RT_POINT_FIXATION:
      return sizeof(tFixRestri);
    case RT_LIMIT_SURF_POINT:
    case RT_LIMIT_SURF_SKIN_SURF:
    case RT_LIMIT_SURF_LIN_BODYPART:
      return sizeof(tOrDistRestri);
    case RT_TARGET_POINT:
    case RT_TARGET_SKIN_SURF:
    case RT_TARGET_LIN_BODYPART:
      return sizeof(tTargetRestri);
    case RT_JOINT_FIXATION:
      return sizeof(tJointFixRestri);
    case RT_BALANCE:
      return sizeof(tBalanceRestri);
    case RT_ORIENTATION:
      return sizeof(tObjOrientRestri);
    case RT_TORSO_ANGLE:
      return sizeof(tTorsoAngleRestri);
    case RT_LUMBAR_CURVATURE:
    case RT_LUMBAR_SPINE_FIXATION:
      return sizeof(tLumbarRestri);
    case 20858:  // force couplings
      return sizeof(tForceCouplingRestri);
    default:
      return 0;
  }
}

void KvsList::allocRestrictionContent(tRestrictionList& list, long type, long count) {
  const std::size_t size = restrictionEntrySize(type);
  list.count = 0;
  list.type = 0;
  list.entries = nullptr;
  if (size == 0) KVS_RAISE("KvsList", InterfaceException::INVALID_RESTRICTION_TYPE);
  list.type = static_cast<int>(type);
  if (count < 1) return;
  list.entries = MemAlloc0F2(size * static_cast<std::size_t>(count), __FILE__, __LINE__);
  if (!list.entries) {
    list.type = 0;
    KVS_RAISE("KvsList", InterfaceException::OUT_OF_MEM);
  }
  list.count = static_cast<int>(count);
}

void KvsList::freeContent(tIDNameList& list) {
  if (list.count <= 0) return;
  tListObject object{};
  object.nameIndices = list;
  DestroyListObjectCont(&object, LT_NAME_INDICES);
  list = object.nameIndices;
}

void KvsList::freeNameListContent(tNameList& list) {
  if (list.count <= 0) return;
  tListObject object{};
  object.names = list;
  DestroyListObjectCont(&object, LT_NAMES);
  list = object.names;
}
