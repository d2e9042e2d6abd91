/*
 * Keeps sector parameters in a vector and gives each of the six sectors a position in it, so
 * sectors with shared requirements hold the same position and a sector without any holds -1. The
 * two merge methods walk the sectors from A to F, striking finished groups off a bit mask so that
 * a shared parameter is not merged again for each member, and then go through the boundary values
 * by index.
 */
#include "misc/iso5006/Iso5006VehicleParam.h"

#include "misc/iso5006/Iso5006Error.h"

namespace {
const char kIso5006Module[] = "Iso5006VehicleParam.cpp";

// The table position of a single sector, -1 for anything else.
int SlotOf(Iso5006SectorParam::Sector s) {
  for (int i = 0; i < 6; ++i)
    if (Iso5006VehicleParam::kSectors[i] == s) return i;
  return -1;
}
}  // namespace

// An entry's place in this table is its slot in sectorIndex_, so the two must stay equal in
// length.
const Iso5006VehicleParam::Sector Iso5006VehicleParam::kSectors[6] = {
    Iso5006SectorParam::SEC_A, Iso5006SectorParam::SEC_B, Iso5006SectorParam::SEC_C,
    Iso5006SectorParam::SEC_D, Iso5006SectorParam::SEC_E, Iso5006SectorParam::SEC_F};

Iso5006VehicleParam::Iso5006VehicleParam() {
  for (int& index : sectorIndex_) index = -1;
}

Iso5006ValueMM& Iso5006VehicleParam::valueAt(int i) {
  return const_cast<Iso5006ValueMM&>(static_cast<const Iso5006VehicleParam&>(*this).valueAt(i));
}

const Iso5006ValueMM& Iso5006VehicleParam::valueAt(int i) const {
  const Iso5006ValueMM* values[kValueCount] = {
      &limitRBMaxLampDist_, &limitRBMaxShadowWidth_, &distRBFront_,      &distRBBack_,
      &distRBLeft_,         &distRBRight_,           &lowerLimitDistHH_, &upperLimitDistHH_,
      &lowerLimitDistRR_,   &upperLimitDistRR_};
  if (i < 0 || i >= kValueCount) ISO5006_THROW(ISO5006_ERR_INDEX);
  return *values[i];
}

int Iso5006VehicleParam::sectorIndex(Sector s) const {
  const int slot = SlotOf(s);
  return slot < 0 ? -1 : sectorIndex_[slot];
}

int& Iso5006VehicleParam::sectorIndexRef(Sector s) {
  const int slot = SlotOf(s);
  // A reference needs a real slot, so this throws where sectorIndex would answer -1.
  if (slot < 0) ISO5006_THROW(ISO5006_ERR_INVALID_SECTOR);
  return sectorIndex_[slot];
}

const Iso5006SectorParam& Iso5006VehicleParam::sectorParam(Sector s) const {
  static const Iso5006SectorParam empty;
  const int index = sectorIndex(s);
  return index < 0 ? empty : sectorParams_[static_cast<std::size_t>(index)];
}

Iso5006SectorParam& Iso5006VehicleParam::sectorParamRef(Sector s) {
  const int index = sectorIndexRef(s);
  if (index < 0) ISO5006_THROW(ISO5006_ERR_INVALID_SECTOR);
  return sectorParams_[static_cast<std::size_t>(index)];
}

Iso5006SectorParam& Iso5006VehicleParam::addSectorParam(Sector s) {
  // Room for six entries keeps references handed out earlier valid while the vector grows to that
  // size.
  if (sectorParams_.empty()) sectorParams_.reserve(6);
  // Fetched before the vector grows, so an invalid sector throws without leaving an entry behind.
  int& index = sectorIndexRef(s);
  index = static_cast<int>(sectorParams_.size());
  sectorParams_.emplace_back();
  sectorParams_.back().initSectors(s);
  return sectorParams_.back();
}

void Iso5006VehicleParam::identicalSectorParam(Sector s, Sector r) {
  const int shared = sectorIndex(r);
  if (shared < 0) ISO5006_THROW(ISO5006_ERR_INVALID_SECTOR);
  sectorIndexRef(s) = shared;
  sectorParams_[static_cast<std::size_t>(shared)].addSector(s);
}

void Iso5006VehicleParam::overwriteParameters(const Iso5006VehicleParam& other) {
  // 63 has six bits set, one for each sector; a cleared bit means the sector is done.
  long todo = 63;
  for (Sector s : kSectors) {
    if (!(todo & s) || other.sectorIndex(s) < 0) continue;
    if (sectorIndex(s) < 0) continue;
    const Iso5006SectorParam& theirs = other.sectorParam(s);
    Iso5006SectorParam& mine = sectorParamRef(s);
    if (mine.sectors() != theirs.sectors()) ISO5006_THROW(ISO5006_ERR_SECTOR_MISMATCH);
    mine.overwriteParameters(theirs);
    // Clears the whole group: when A and B share a parameter, the merge at A also settles B.
    todo &= ~mine.sectors();
  }
  for (int i = 0; i < kValueCount; ++i)
    if (other.valueAt(i).isSet()) valueAt(i) = other.valueAt(i);
}

void Iso5006VehicleParam::addUnsetParameters(const Iso5006VehicleParam& other) {
  long todo = 63;
  for (Sector s : kSectors) {
    if (!(todo & s) || other.sectorIndex(s) < 0) continue;
    const Iso5006SectorParam& theirs = other.sectorParam(s);
    if (sectorIndex(s) < 0) {
      Iso5006SectorParam& copy = addSectorParam(s);
      copy = theirs;
      todo &= ~static_cast<long>(s);
      if (theirs.sectors() != s) {
        // Copying the parameter does not touch the index table, so the group is built up again
        // from s, with identicalSectorParam entering each partner in both places.
        copy.initSectors(s);
        for (Sector b : kSectors) {
          if (b == s || !(theirs.sectors() & b)) continue;
          // A partner that already has its own parameter here would lose its link to it by
          // sharing.
          if (sectorIndex(b) >= 0) ISO5006_THROW(ISO5006_ERR_SECTOR_MISMATCH);
          identicalSectorParam(b, s);
        }
      }
    } else {
      Iso5006SectorParam& mine = sectorParamRef(s);
      if (mine.sectors() != theirs.sectors()) ISO5006_THROW(ISO5006_ERR_SECTOR_MISMATCH);
      mine.addUnsetParameters(theirs);
      todo &= ~mine.sectors();
    }
  }
  for (int i = 0; i < kValueCount; ++i)
    if (!valueAt(i).isSet() && other.valueAt(i).isSet()) valueAt(i) = other.valueAt(i);
}
