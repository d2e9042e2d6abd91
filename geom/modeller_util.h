// The modeller's memory statistics and bodies made from single entities.
#ifndef KORVEL_GEOM_MODELLER_UTIL_H
#define KORVEL_GEOM_MODELLER_UTIL_H

#include <cstdint>

class ENTITY;
class BODY;
class FACE;

// The counters of the modeller's memory manager, in the order the memory
// statistics window reads them.
struct AcisMemoryStatistics {
  std::int32_t highWaterMark;
  std::int32_t totalBytesAllocated;
  std::int32_t allocationCalls;
  std::int32_t totalBytesFreed;
  std::int32_t freeCalls;
  std::int32_t bytesInUse;
  std::int32_t allocationsInUse;
  std::int32_t nonAuditDeleteCount;
  std::int32_t mismatchedCallers;
  std::int32_t mismatchedSizes;
  std::int32_t preAllocCalls;
  std::int32_t globalNewCalls;
  std::int32_t globalDeleteCalls;
  std::int32_t rangeBegin;
  std::int32_t rangeEnd;
};

void getAcisMemoryStatistics(AcisMemoryStatistics& stats);
// The same fifteen values as a sample of the memory statistics window
// (the signature of the GUI's sampler, KV_SetMemStatSampler); returns 0.
int sampleAcisMemoryStatistics(long sample[15]);
// Prints the statistics block to standard output.
void printAcisMemoryStatistics();

// A new body holding the entity's geometry: a two-sided sheet for a spline
// surface or a face, a wire body for a curve, an edge or a coedge.  Other
// entities (points, vertices, ...) give none.  Modeller errors are not
// reported; whatever body was made is returned.  The caller owns the body.
BODY* makeBodyFromEntity(ENTITY* entity);

// The first face of the first shell of the body's first lump; none for a
// null body or one without faces.
FACE* firstFaceOfBody(BODY* body);

#endif  // KORVEL_GEOM_MODELLER_UTIL_H
