#include "geom/import_insert.h"

namespace import_insert {

int Insert(GEOMETRY_MANAGER* gm, ENTITY_LIST& flat, ID_ptr_list& objects, ID_ptr_list& groups) {
  try {
    delete gm->InsertFromEntityList(&flat, objects, groups);
    return 0;
  } catch (...) {
    ID_ptr_list all = objects;
    all.insert(all.end(), groups.begin(), groups.end());
    try {
      gm->DeleteListedObjects(all);
    } catch (...) {
    }
    objects.clear();
    groups.clear();
    return -1;
  }
}

void Clear(tGeoIDList* geoIds, tIDList* groupIds) {
  if (geoIds != nullptr) geoIds->count = 0;
  if (groupIds != nullptr) groupIds->count = 0;
}

}  // namespace import_insert
