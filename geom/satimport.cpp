// Merging a SAT file into the store through the import conversion, so
// that entities written by other systems become the store's simple objects.
#include <cstdio>

#include "geom/cad_import.h"
#include "geom/cad_services.h"
#include "geom/conversions.h"
#include "geom/import_insert.h"
#include "geom/modeller_services.h"
#include "platform/modeller/savres.h"

int KGS_ImportSatFile(const char* path, tGeoIDList* geoIds, tIDList* groupIds) {
  if (path == nullptr) return 1;
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return 1;
  ENTITY_LIST restored;
  const outcome r = api_restore_entity_list(fp, true, restored);
  std::fclose(fp);
  if (!r.ok()) {
    printAcisErrorMessageDeb(r.error_number());
    return r.error_number();
  }
  ENTITY_LIST flat;
  const int converted = convert2korvel(restored, flat, true);
  if (converted != 0) {
    api_del_entity_list(flat);
    return converted;
  }
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects, groups;
  if (import_insert::Insert(gm, flat, objects, groups) != 0) {
    gm->Lose();
    return -1;
  }
  if (groupIds != nullptr) convert_list(groups, groupIds);
  if (geoIds != nullptr) convert_geo_list(objects, geoIds);
  gm->Lose();
  return 0;
}
