// Merging a SAT file into the store.  A store archive (written by this
// store or a known product) is read by the archive load, the reader of
// File → Import SAT and of the geometry data sets, so that its points,
// groups and layers come in as they were saved; the files of other systems
// go through the import conversion, so that their entities become the
// store's simple objects.
#include <cstdio>
#include <list>
#include <string>

#include "geom/cad_import.h"
#include "geom/cad_services.h"
#include "geom/check_entities.h"
#include "geom/conversions.h"
#include "geom/import_insert.h"
#include "geom/modeller_services.h"
#include "platform/modeller/savres.h"

namespace {

bool ReadWhole(const char* path, std::string& text) {
  FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return false;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
  const bool failed = std::ferror(fp) != 0;
  return std::fclose(fp) == 0 && !failed;
}

// The import conversion of a file from another system.
int Convert(GEOMETRY_MANAGER* gm, const std::string& text, ID_ptr_list& objects,
            ID_ptr_list& groups) {
  // The store's later saves keep its own identification, not the file's.
  FileInfo own;
  api_get_file_info(own);
  ENTITY_LIST restored;
  const outcome r = api_restore_entity_list_text(text, restored);
  api_set_file_info(FileIdent | FileUnits, own);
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
  return import_insert::Insert(gm, flat, objects, groups) != 0 ? -1 : 0;
}

}  // namespace

int KGS_ImportSatFile(const char* path, tGeoIDList* geoIds, tIDList* groupIds) {
  if (path == nullptr) return 1;
  std::string text;
  if (!ReadWhole(path, text)) return 1;
  FileInfo info;
  const outcome header = api_read_file_info_text(text, info);
  if (!header.ok()) {
    printAcisErrorMessageDeb(header.error_number());
    return header.error_number();
  }
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects, groups;
  int result = 0;
  long loaded = 10;  // solid bodies: the archive load leaves them to the conversion
  if (GEOMETRY_MANAGER::ArchiveProduct(info.product_id)) {
    ID_rename_map* map = nullptr;
    std::list<tBadEntityDescription> bad;
    loaded = gm->LoadSAT(path, objects, groups, map, bad);
    delete map;
    if (loaded == 1)
      result = 1;
    else if (loaded != 0 && loaded != 10)
      result = SAT_READ_ERROR;
  }
  if (loaded == 10) result = Convert(gm, text, objects, groups);
  if (result == 0) {
    if (groupIds != nullptr) convert_list(groups, groupIds);
    if (geoIds != nullptr) convert_geo_list(objects, geoIds);
  }
  gm->Lose();
  return result;
}
