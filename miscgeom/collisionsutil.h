// The collision check: which geometry objects come closer to the active
// manikin's skin than the clearance configured per body part.
//
// The configuration file %KORVEL_RT%/numerik/collision.cfg is a sequence of
// records "pattern tolerance" separated by white space: a pattern over the
// generic body-part names (at most 255 characters) and a tolerance in model
// units for every part it matches.  A word followed by something that is no
// number is skipped and reading goes on with that next word.  The first
// record that names a part sets its tolerance; later ones for the same part
// are skipped (and still count as valid).
#ifndef KORVEL_MISCGEOM_COLLISIONSUTIL_H
#define KORVEL_MISCGEOM_COLLISIONSUTIL_H

#include <cstddef>
#include <string>
#include <vector>

extern "C" {

// One pair closer than its part's tolerance.
typedef struct tCollisionRecord {
  int partId;    // generic body-part identifier, 0 to 62
  int objectId;  // store identifier of the object
  double distance;
  double tolerance;
} tCollisionRecord;

// The report; records is a tracked allocation (base/memory.h, MemFreeF2),
// null when count is 0.
typedef struct tCollisionRecordList {
  int count;
  tCollisionRecord* records;
} tCollisionRecordList;

// The objects whose check failed; ids is a tracked allocation, null when
// count is 0.
typedef struct tCollisionFailedList {
  int count;
  unsigned long* ids;
} tCollisionFailedList;

// Checks the objects against the active manikin's skin triangles with the
// facetting quality index (1, 2, 3: facetting qualities 0, 5, 10).  Both
// outputs are emptied first (they must not hold arrays).  Records come
// sorted by part identifier.
//   0 checked; 10 no active manikin; 23 no skin triangles or no facetting;
//   104 no objects; 293 no configuration file; 392 a pattern matches no
//   part; 394 no valid record; of the objects' checks the first failure:
//   393 a line without direction, a surface that cannot be facetted or
//   geometry that cannot be read; 8 no memory for a record.
int CD_CheckCollision(const unsigned long* ids, int count, int quality,
                      tCollisionRecordList* records, tCollisionFailedList* failed);

}  // extern "C"

// A configured body part.
struct CollisionPart {
  int id;
  std::string name;
  double tolerance;
};

// Reads configuration text: the parts sorted by identifier and the status
// (0, 392 for the first record whose pattern matches no part name or is
// longer than 255 characters, 394 when no record is valid; the parts are
// empty then).
int readCollisionConfig(const char* text, std::size_t size, std::vector<CollisionPart>& parts);

// What the last CD_CheckCollision did, for tests and benchmarks: the
// facetting quality it set, the triangle distances it computed, and the
// distances it would have computed without the box pruning.
struct CollisionCheckStats {
  long qualityUsed = -1;
  long long trianglesMeasured = 0;
  long long trianglesPruned = 0;
};
const CollisionCheckStats& lastCollisionCheckStats();
// Replaces the start of the facetting module (null: GeoFacet_Init), so that
// tests can make it fail.
void setCollisionFacetInit(long (*init)());

#endif  // KORVEL_MISCGEOM_COLLISIONSUTIL_H
