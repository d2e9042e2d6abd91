// The visibility requirements of one or more sectors (A to F) of the test
// circle: the maximal lamp distance and lists of alternative maximal shadow
// widths.  Two merges build a configuration from several files: overwrite
// (take what the other side has set) and add unset (fill what is missing).
#ifndef KORVEL_MISC_ISO5006_ISO5006SECTORPARAM_H
#define KORVEL_MISC_ISO5006_ISO5006SECTORPARAM_H

#include <list>

#include "misc/iso5006/Iso5006Values.h"

class Iso5006SectorParam {
 public:
  // Bit values, so that one parameter can stand for several sectors.
  enum Sector : int { SEC_A = 1, SEC_B = 2, SEC_C = 4, SEC_D = 8, SEC_E = 16, SEC_F = 32 };
  typedef std::list<Iso5006ValueMMSpec> Alternative;
  typedef std::list<Alternative> Alternatives;

  long sectors() const { return sectors_; }
  void initSectors(Sector s) { sectors_ = s; }
  void addSector(Sector s) { sectors_ |= s; }
  static long sectorId(Sector s) { return static_cast<long>(s); }

  Iso5006ValueMM& maxLampDist() { return maxLampDist_; }
  const Iso5006ValueMM& maxLampDist() const { return maxLampDist_; }

  const Alternatives& shadows() const { return shadows_; }
  // Appends an empty alternative; its widths are appended to it directly.
  Alternative& addAlternative();
  // Width j of alternative i, both from 0; ISO5006_ERR_INDEX when either is
  // out of range.
  Iso5006ValueMMSpec& maxShadowWidth(int i, int j);

  // Takes the set maximal lamp distance of `other`, and for each
  // alternative here the set widths of the alternative of `other` with the
  // same number of widths (the last such one where several have it).
  void overwriteParameters(const Iso5006SectorParam& other);
  // Fills what is unset here from `other`: the lamp distance, all of its
  // alternatives when this has none, else width by width of alternatives
  // paired in order (ISO5006_ERR_SECTOR_MISMATCH when their numbers or
  // lengths differ; pairs before the failing one stay filled).
  void addUnsetParameters(const Iso5006SectorParam& other);

 private:
  long sectors_ = 0;
  Iso5006ValueMM maxLampDist_;
  Alternatives shadows_;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006SECTORPARAM_H
