// The requirements of one vehicle type: the sector parameters of the test
// circle's sectors A to F (several sectors may share one) and the ten
// values of the rectangular boundary.  Value semantics.
#ifndef KORVEL_MISC_ISO5006_ISO5006VEHICLEPARAM_H
#define KORVEL_MISC_ISO5006_ISO5006VEHICLEPARAM_H

#include <vector>

#include "misc/iso5006/Iso5006SectorParam.h"
#include "misc/iso5006/Iso5006Values.h"

class Iso5006VehicleParam {
 public:
  typedef Iso5006SectorParam::Sector Sector;

  Iso5006VehicleParam();

#define ISO5006_VEHICLE_VALUE(name)          \
  Iso5006ValueMM& name() { return name##_; } \
  const Iso5006ValueMM& name() const { return name##_; }
  ISO5006_VEHICLE_VALUE(limitRBMaxLampDist)
  ISO5006_VEHICLE_VALUE(limitRBMaxShadowWidth)
  ISO5006_VEHICLE_VALUE(distRBFront)
  ISO5006_VEHICLE_VALUE(distRBBack)
  ISO5006_VEHICLE_VALUE(distRBLeft)
  ISO5006_VEHICLE_VALUE(distRBRight)
  ISO5006_VEHICLE_VALUE(lowerLimitDistHH)
  ISO5006_VEHICLE_VALUE(upperLimitDistHH)
  ISO5006_VEHICLE_VALUE(lowerLimitDistRR)
  ISO5006_VEHICLE_VALUE(upperLimitDistRR)
#undef ISO5006_VEHICLE_VALUE

  const std::vector<Iso5006SectorParam>& allSectorParams() const { return sectorParams_; }
  // The position of the sector's parameter; -1 when it has none or the
  // argument is not one single sector.
  int sectorIndex(Sector s) const;
  Iso5006SectorParam& sectorParam(int position) { return sectorParams_.at(position); }
  // The sector's parameter, or a shared empty one when it has none.
  const Iso5006SectorParam& sectorParam(Sector s) const;
  // The same on a non-const object (a sector is no position).
  const Iso5006SectorParam& sectorParam(Sector s) {
    return static_cast<const Iso5006VehicleParam&>(*this).sectorParam(s);
  }
  // A new parameter for the sector (ISO5006_ERR_INVALID_SECTOR when s is not
  // a single sector); a parameter the sector had stays in the vector.
  Iso5006SectorParam& addSectorParam(Sector s);
  // Sector s shares the parameter of sector r (306 when r has none).
  void identicalSectorParam(Sector s, Sector r);

  // Sector by sector (A to F), the parameters both sides have take over the
  // set values of `other` (ISO5006_ERR_SECTOR_MISMATCH when their sector
  // groups differ); then the ten values set in `other`.
  void overwriteParameters(const Iso5006VehicleParam& other);
  // Sectors without a parameter here get a copy of `other`'s (with its
  // sharing), the others are filled; then the ten values still unset.
  void addUnsetParameters(const Iso5006VehicleParam& other);

  // The ten values in file order (limitRBMaxLampDist … upperLimitDistRR).
  static constexpr int kValueCount = 10;
  Iso5006ValueMM& valueAt(int i);
  const Iso5006ValueMM& valueAt(int i) const;

  // The six sectors in the order A to F.
  static const Sector kSectors[6];

 private:
  int& sectorIndexRef(Sector s);
  Iso5006SectorParam& sectorParamRef(Sector s);

  int sectorIndex_[6];
  std::vector<Iso5006SectorParam> sectorParams_;
  Iso5006ValueMM limitRBMaxLampDist_;
  Iso5006ValueMM limitRBMaxShadowWidth_;
  Iso5006ValueMM distRBFront_;
  Iso5006ValueMM distRBBack_;
  Iso5006ValueMM distRBLeft_;
  Iso5006ValueMM distRBRight_;
  Iso5006ValueMM lowerLimitDistHH_;
  Iso5006ValueMM upperLimitDistHH_;
  Iso5006ValueMM lowerLimitDistRR_;
  Iso5006ValueMM upperLimitDistRR_;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006VEHICLEPARAM_H
