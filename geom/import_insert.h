// The last steps every CAD import shares: the converted entities into the
// store, and the new records into the caller's identifier lists.
#ifndef KORVEL_GEOM_IMPORT_INSERT_H
#define KORVEL_GEOM_IMPORT_INSERT_H

#include <cstdio>
#include <string>

#include "geom/geom_manager.h"
#include "geom/kgs.h"

namespace import_insert {

// Inserts the flat list into the store, collecting the new objects and
// groups.  0; -1 when the store refuses it (a modeller failure inside): the
// objects inserted so far are deleted again, so the store is as it was.
int Insert(GEOMETRY_MANAGER* gm, ENTITY_LIST& flat, ID_ptr_list& objects, ID_ptr_list& groups);

// Sets both counts to 0 (the arrays stay the caller's).
void Clear(tGeoIDList* geoIds, tIDList* groupIds);

// Files of the user are written beside their place and renamed into it,
// so that a failure leaves the old file: a new temporary file (mkstemp)
// next to path, or null.
FILE* OpenBeside(const std::string& path, std::string& temporary);
// Closes the temporary file and renames it to path (removing it when
// anything failed); true when the file is in place.
bool CloseInto(FILE* fp, const std::string& temporary, const std::string& path);

}  // namespace import_insert

#endif  // KORVEL_GEOM_IMPORT_INSERT_H
