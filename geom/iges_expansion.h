// What the instancing entities of an IGES file make of it before a
// translator sees it.  A subfigure definition (308, network 320) holds
// entities; each singular instance (408, 420) places a definition once,
// each rectangular (412) or circular (414) array instance places its base
// entity at every spot of the array.  Definitions placed inside
// definitions multiply: twenty levels of two placements each are already a
// million entities, forty levels a million millions, which no store can
// hold and no translator finishes.  The scan reads only the directory and
// the parameters of those entity kinds, in one pass over the file, and
// counts what translating the file would place.
#ifndef KORVEL_GEOM_IGES_EXPANSION_H
#define KORVEL_GEOM_IGES_EXPANSION_H

#include <cstdint>
#include <istream>
#include <string>

// The most objects the store can hold: its records are numbered by one
// 32-bit counter that never repeats.
constexpr std::uint64_t kIgesStoreCapacity = UINT32_MAX;

struct IgesExpansion {
  // Entities the file places once its instances are expanded (each entity
  // that no instancing entity refers to, with what it places); the count
  // stops at 2^62.
  std::uint64_t entities = 0;
  // The directory sequence number of an instancing entity that places
  // itself, directly or through others (0 when none does): its expansion
  // never ends.
  long ring = 0;
};

// Scans the file as IGES text (its fixed form is not checked here: lines
// that are not directory or parameter lines are passed over, references
// that name no entity count nothing).
IgesExpansion ScanIgesExpansion(std::istream& in);

// Why the file cannot be translated into the store because of its
// instances, in words ("its subfigures place 1099511627776 entities, more
// than the 4294967295 objects the store can hold"); empty when it can, or
// when the file cannot be opened (the translator says so then).
std::string IgesExpansionProblem(const char* path);

#endif  // KORVEL_GEOM_IGES_EXPANSION_H
