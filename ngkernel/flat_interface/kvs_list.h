// Allocation of the result lists that KVS_ functions hand to their callers.
// Each member sets up `count` zeroed entries of the list's arrays with the
// base library's tracked allocator, so that the caller releases the list
// with DestroyListObjectCont and its list type.  A count below 1 gives an
// empty list (count 0, null arrays) and never fails; when an array cannot
// be allocated, those allocated for the list are freed, the count stays
// unset and 90051 is raised.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_LIST_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_LIST_H

#include <cstddef>

#include "base/baseutils.h"

class KvsList {
 public:
  static void allocContent(tIDList& list, long count);                     // LT_IDS
  static void allocContent(tIDNameList& list, long count);                 // LT_NAME_INDICES
  static void allocContent(tIDPointList& list, long count);                // LT_POINTS_AND_IDS
  static void allocContent(tAnthroIDList& list, long count);               // LT_BODYMEAS_W_IDS
  static void allocNameListContent(tNameList& list, long count);           // LT_NAMES
  static void allocNamePairListContent(tPointNameList& list, long count);  // LT_POINT_NAMES
  static void allocPointNameListContent(tPointsAndNamesList& list, long count);  // 30003
  static void allocManikinListContent(tManikinList& list, long count);           // LT_MANIKINS
  static void allocJointListContent(tJointAngleList& list, long count);          // LT_JOINTS
  static void allocRenderPointListContent(tRenderPointList& list, long count);
  static void allocRenderLineListContent(tRenderLineList& list, long count);
  // Entries of tTargetLine and tTargetVector (kvs_records.h).
  static void allocTargetLineListContent(tTargetLineList& list, long count);      // LT_TARGET_LINES
  static void allocTargetVectorListContent(tTargetVectorList& list, long count);  // 30016
  // Zeroed entries of the type's record; for a type without entry record
  // the list is cleared (type 0) and 90020 raised.
  static void allocRestrictionContent(tRestrictionList& list, long type, long count);
  // The entry size of a restriction type, 0 for a type without record.
  static std::size_t restrictionEntrySize(long type);

  static void freeContent(tIDNameList& list);
  static void freeNameListContent(tNameList& list);
  // Given, count 0 and no entries.
  static bool isEmptyList(const tIDList* list) { return list && list->count == 0 && !list->ids; }
  static bool isEmptyList(std::nullptr_t) { return false; }
  static bool isEmptyList(const tTargetLineList* list) {
    return list && list->count == 0 && !list->lines;
  }
  static bool isEmptyList(const tTargetVectorList* list) {
    return list && list->count == 0 && !list->vectors;
  }
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_LIST_H
