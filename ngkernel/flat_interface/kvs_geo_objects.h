// Target objects of the kernel's geometry archive made from the plain
// geometry records of the flat interface, found by name and deleted.  The
// singleton keeps nothing itself: the archive is the registry.
//
// Records are read field by field as their type lays them out; counts come
// before the arrays they count.  A negative count is refused with 90006
// (KVSERR_DEFINE_TARGET_OBJECT) and a positive count with a null array with
// 90029 (KVSERR_NULL_POINTER), both before any array is read, so that a
// refused record creates nothing.  Angles in records are degrees.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_OBJECTS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_OBJECTS_H

#include <string>

#include "base/baseutils.h"
#include "ngkernel/interface/target_geometry.h"

class KvsGeoObjects {
 public:
  static KvsGeoObjects& getInstance();
  KvsGeoObjects(const KvsGeoObjects&) = delete;
  KvsGeoObjects& operator=(const KvsGeoObjects&) = delete;

  // Creates the target object of the record (replacing an archived object
  // of the same name) and returns its identifier; `healed` tells whether a
  // face's boundaries had to be closed.  90029 for no record; 90006 for a
  // missing name, a bad count, or a reference that names no target object
  // of the required kind; 90037 for a type without target object; the
  // kernel's error when it refuses the data.
  long createObject(const kvs_geometry_object* object, bool& healed);
  // 90038 when no target object has that name.
  NSKorvel::NSInterface::ITargetObject findObject(const std::string& name);
  // Deletes it with the objects built on it; 90038 as above.
  void removeObject(const std::string& name);
  // Deletes every target object; nothing on an empty archive.
  void removeAllObjects();

 private:
  KvsGeoObjects() = default;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_OBJECTS_H
