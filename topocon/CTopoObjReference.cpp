/*
 * Turns a store name into a type and local id, then reads the geometry record those two select.
 */
#include "topocon/CTopoObjReference.h"

#include "geom/kgs.h"

bool CTopoObjReference::resolveObjectReference(const std::string& name,
                                               kvs_geometry_object* object) {
  if (object == nullptr) return false;
  unsigned long local = 0, global = 0;
  // Starts at 1, so a flag left unwritten counts as not found.
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound) != 0 ||
      notFound != 0)
    return false;
  object->name = nullptr;
  return KGS_GetData(type, local, object) == 0;
}
