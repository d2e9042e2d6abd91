/*
 * Inserts converted entities into the store, undoing a failed insertion, and replaces a user's
 * file through a temporary one. OpenBeside comes first and hands out the open file and its name,
 * which CloseInto needs. The old file stays until the final rename.
 */
#include "geom/import_insert.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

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

FILE* OpenBeside(const std::string& path, std::string& temporary) {
  std::vector<char> name(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) name.push_back(c);
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  FILE* fp = fdopen(fd, "w");
  if (fp == nullptr) {
    close(fd);
    unlink(name.data());
    return nullptr;
  }
  temporary = name.data();
  return fp;
}

bool CloseInto(FILE* fp, const std::string& temporary, const std::string& path) {
  // The data must reach the disk before the rename makes it the user's file.
  bool ok = std::fflush(fp) == 0 && fsync(fileno(fp)) == 0;
  // fclose stands first so that the file is closed even after a failed flush.
  ok = std::fclose(fp) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace import_insert
