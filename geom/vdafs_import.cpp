#include "geom/vdafs_import.h"

#include "base/c4tran.h"
#include "geom/cad_services.h"
#include "geom/entity_tm.h"
#include "geom/geom_manager.h"
#include "geom/vda/numbering_check.h"
#include "geom/vda/vft.h"
#include "platform/modeller/entity.h"

namespace {
std::vector<std::string>& SkippedNotes() {
  static std::vector<std::string> notes;
  return notes;
}
}  // namespace

const std::vector<std::string>& KGS_VDAFSSkipped() { return SkippedNotes(); }

void RemoveDeletable(ENTITY_LIST* list) {
  if (list == nullptr) return;
  std::vector<ENTITY*> marked;
  EntityListIter it(*list);
  for (ENTITY* e = it.first(); e != nullptr; e = it.next()) {
    ATTRIB_GEN_NAME* found = nullptr;
    if (api_find_named_attribute(e, "DELETABLE", found).ok() && found != nullptr)
      marked.push_back(e);
  }
  for (ENTITY* e : marked) list->remove(e);
}

extern "C" int KGS_ImportVDAFSFile(const char* inputPath, const char* reportPath,
                                   tGeoIDList* geoIds, tIDList* ids, int* reserved) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ENTITY_LIST entities;
  ID_ptr_list objects, groups;
  if (reserved != nullptr) *reserved = 0;
  if (ids != nullptr) ids->count = 0;
  if (geoIds != nullptr) geoIds->count = 0;
  SkippedNotes().clear();
  const int env = SetVdaEnvironment(inputPath, reportPath);
  if (env != 0) {
    gm->Lose();
    return env;
  }
  initVFSImport(&entities);
  CallFortran(reinterpret_cast<void*>(&vda2sat), CTOF_END);
  RemoveDeletable(&entities);
  // A file the translator could not read to its end adds nothing to the
  // store; entities it skipped (statements in error, curves on surfaces and
  // faces whose surface is missing, ...) are left out and named, the rest
  // comes in.
  const int refused = vft.mainCode != 0       ? KGS_VDAFS_UNREADABLE
                      : vft.cutShort          ? KGS_VDAFS_PARTIAL
                      : entities.count() == 0 ? KGS_VDAFS_EMPTY
                                              : 0;
  SkippedNotes().clear();
  if (refused == 0) SkippedNotes() = vft.errorNotes;
  // The insertion frees some entities itself (rejected curves with their
  // loops, stray faces): the serials tell which are still alive after it.
  const auto made = VfsMadeEntities();
  ID_rename_map* map =
      refused != 0 ? nullptr : gm->InsertFromEntityList(&entities, objects, groups, false, false);
  {
    // What no store object holds (the originals of the faces' copies, the
    // curves only curves on surfaces named, whatever the store refused)
    // goes now.
    std::vector<ENTITY*> left;
    for (const auto& [e, serial] : made)
      if (entity_serial(e) == serial) left.push_back(e);
    ENTITY_LIST roots;
    for (const ID_ptr_list* l : {&objects, &groups})
      for (const ID_ptr& p : *l)
        if (p->Entity() != nullptr) roots.add(p->Entity());
    gm->FreeUnusedRestored(left, roots);
  }
  gm->Lose();
  endVFSImport();
  if (refused != 0) return refused;
  if (map == nullptr) return 1;
  delete map;
  if (ids != nullptr) convert_list(groups, ids);
  if (geoIds != nullptr) convert_geo_list(objects, geoIds);
  return 0;
}

extern "C" int CheckVdaFile(int mode, const char* path, int* result) {
  if (result == nullptr) return 1;
  *result = 1;
  void* check = mode == 0   ? reinterpret_cast<void*>(&checkVdaFsNumbering)
                : mode == 1 ? reinterpret_cast<void*>(&checkIgesNumbering)
                            : nullptr;
  if (check == nullptr) return 0;
  if (path == nullptr) return 1;
  int code = -1, reserved = 0;
  CallFortran(check, CTOF_STRING_IN, path, -1, CTOF_INT, &code, CTOF_INT, &reserved, CTOF_END);
  if (code == -1) return 1;  // the call was refused
  switch (code) {
    case 0:
      *result = 0;
      break;
    case 1:
      *result = 2;
      break;
    case 2:
      *result = 3;
      break;
    case 3:
      *result = 4;
      break;
    case 4:
      *result = 5;
      break;
    case 5:
      *result = 6;
      break;
    case 10:
    case 20:
    case 30:
      *result = mode == 0 ? 7 : 8;
      break;
    default:
      break;
  }
  return 0;
}
