// The import of VDA-FS files into the geometry store, and the check of a
// file's line numbering before a VDA-FS or IGES import.
#ifndef KORVEL_GEOM_VDAFS_IMPORT_H
#define KORVEL_GEOM_VDAFS_IMPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geom/kgs.h"

class ENTITY;
class ENTITY_LIST;

extern "C" {
// The import's refusals of a file: the translator could not read or
// convert it; it read only part of it (the input ends without END, an
// ENDSET or END that does not close what it should ends the reading); it
// read no geometry from it.  Statements in error and entities that cannot
// be made (a CONS or FACE whose surface is missing, a SURF whose values
// are broken off) are skipped, the rest is imported, and
// KGS_VDAFSSkipped names them.
enum { KGS_VDAFS_UNREADABLE = 30, KGS_VDAFS_PARTIAL = 31, KGS_VDAFS_EMPTY = 32 };

// Imports the VDA-FS file `inputPath` and writes the translator's report to
// `reportPath`.  On return the lists describe the store objects made (the
// caller frees their arrays) and *reserved is 0.  Returns 0, 1 when the
// insertion into the store gave no result, the refusals above (the store
// as it was: the whole file or nothing), or the environment's code (1 a
// null path, 2 an empty or blank one, 3 ... 21 a variable that could not be
// set) before any file is touched.  What went wrong in the translation
// stands in the report.  TMP_DIR must name a directory: each run makes a
// private directory in it for its temporary files and removes it again.
int KGS_ImportVDAFSFile(const char* inputPath, const char* reportPath, tGeoIDList* geoIds,
                        tIDList* ids, int* reserved);

// Checks the line numbering of a file: mode 0 a VDA-FS file, mode 1 an IGES
// file.  *result: 0 acceptable, 2 cannot be opened, 3 read error, 4 close
// error, 5 empty, 6 fewer than ten records, 7 (VDA-FS) or 8 (IGES) bad line
// numbering, 1 otherwise.  Returns 1 when the check could not be run (another
// mode, a null path), else 0.
int CheckVdaFile(int mode, const char* path, int* result);
}

// What the last import (that answered 0) left out, one note per message of
// the translator in error, in the order written: the element and line of
// a statement in error with the cause ("P2, line 00000030: Real number
// expected"), or the element store's text, which names the elements
// ("CONS C1: surface S9 not found").  Empty after a refusal.
const std::vector<std::string>& KGS_VDAFSSkipped();

// Takes every entity that carries the named attribute "DELETABLE" out of the
// list (the entities themselves stay).
void RemoveDeletable(ENTITY_LIST* list);

// The list into which the conversion puts the entities it makes: set for the
// length of a translation (null outside one).
void initVFSImport(ENTITY_LIST* list);
void endVFSImport();
ENTITY_LIST* VfsImportList();
// The entities the current translation made that are still alive, each with
// its serial, in the order made.  The translation frees none of them: what
// its caller takes stays, the rest is the caller's to free.
std::vector<std::pair<ENTITY*, std::uint64_t>> VfsMadeEntities();

#endif  // KORVEL_GEOM_VDAFS_IMPORT_H
