// Target objects of the geometry archive.
#include <string>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_geoobj.h"
#include "ngkernel/flat_interface/kvs_geo_export.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"

using NSKorvel::NSInterface::InterfaceException;

extern "C" long KVS_DefineTargetRestriObject(long /*manikinId*/, kvs_geometry_object* object,
                                             long* objectId) {
  return kvsFrame("KVS_DefineTargetRestriObject", [&]() -> long {
    kvsCheckPointers(object, objectId);
    *objectId = -1;
    KvsInterf::getInstance().checkInitFlag(true);
    // Written before the object is made, so that refused records are in
    // the file too.
    kvs_write_target_geometry(*object);
    bool healed = false;
    *objectId = KvsGeoObjects::getInstance().createObject(object, healed);
    return healed ? KVSERR_TARGET_OBJECT_HEALED : KVSERR_OK;
  });
}

extern "C" long KVS_GetTargetRestriObjectId(long /*manikinId*/, const char* name, long* objectId) {
  return kvsFrame("KVS_GetTargetRestriObjectId", [&] {
    kvsCheckPointers(name, objectId);
    KvsInterf::getInstance().checkInitFlag(true);
    *objectId = KvsId::getId(KvsGeoObjects::getInstance().findObject(name));
  });
}

extern "C" long KVS_DelTargetRestriObject(long /*manikinId*/, const char* name) {
  return kvsFrame("KVS_DelTargetRestriObject", [&] {
    kvsCheckPointers(name);
    KvsInterf::getInstance().checkInitFlag(true);
    KvsGeoObjects::getInstance().removeObject(name);
  });
}

extern "C" long KVS_DelAllTargetRestriObject(void) {
  return kvsFrame("KVS_DelAllTargetRestriObject", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    KvsGeoObjects::getInstance().removeAllObjects();
  });
}
