/*
 * Looks up single shadow widths by index and merges two parameter sets value by value. A value
 * takes part in a merge only when isSet() says so, so unset values never erase set ones. Neither
 * merge touches the sector bits.
 */
#include "misc/iso5006/Iso5006SectorParam.h"

#include "misc/iso5006/Iso5006Error.h"

namespace {
const char kIso5006Module[] = "Iso5006SectorParam.cpp";
}

Iso5006SectorParam::Alternative& Iso5006SectorParam::addAlternative() {
  shadows_.emplace_back();
  return shadows_.back();
}

Iso5006ValueMMSpec& Iso5006SectorParam::maxShadowWidth(int i, int j) {
  // Negative indices must be caught here: the loops below would not step for them and would hand
  // back the first element.
  if (i < 0 || j < 0) ISO5006_THROW(ISO5006_ERR_INDEX);
  auto alternative = shadows_.begin();
  for (int k = 0; k < i && alternative != shadows_.end(); ++k) ++alternative;
  if (alternative == shadows_.end()) ISO5006_THROW(ISO5006_ERR_INDEX);
  auto value = alternative->begin();
  for (int k = 0; k < j && value != alternative->end(); ++k) ++value;
  if (value == alternative->end()) ISO5006_THROW(ISO5006_ERR_INDEX);
  return *value;
}

void Iso5006SectorParam::overwriteParameters(const Iso5006SectorParam& other) {
  if (other.maxLampDist_.isSet()) maxLampDist_ = other.maxLampDist_;
  for (Alternative& mine : shadows_) {
    for (const Alternative& theirs : other.shadows_) {
      if (theirs.size() != mine.size()) continue;
      auto from = theirs.begin();
      for (Iso5006ValueMMSpec& value : mine) {
        // A width left unset by a later match keeps what an earlier match wrote, so several
        // matches can combine.
        if (from->isSet()) value = *from;
        ++from;
      }
    }
  }
}

void Iso5006SectorParam::addUnsetParameters(const Iso5006SectorParam& other) {
  if (!maxLampDist_.isSet() && other.maxLampDist_.isSet()) maxLampDist_ = other.maxLampDist_;
  if (shadows_.empty()) {
    shadows_ = other.shadows_;
    return;
  }
  // The lamp distance above is already merged when this throws.
  if (shadows_.size() != other.shadows_.size()) ISO5006_THROW(ISO5006_ERR_SECTOR_MISMATCH);
  auto theirs = other.shadows_.begin();
  for (Alternative& mine : shadows_) {
    if (mine.size() != theirs->size()) ISO5006_THROW(ISO5006_ERR_SECTOR_MISMATCH);
    auto from = theirs->begin();
    for (Iso5006ValueMMSpec& value : mine) {
      if (!value.isSet()) value = *from;
      ++from;
    }
    ++theirs;
  }
}
