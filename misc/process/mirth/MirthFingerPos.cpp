/*
 * Keeps finger postures in two maps, one per body side, keyed by grip mode. Reading and saving
 * pick the map through postures(), which also refuses an invalid side.
 */
#include "misc/process/mirth/MirthFingerPos.h"

#include "misc/process/errors.h"

MirthFingerPos& MirthFingerPos::getInstance() {
  static MirthFingerPos instance;
  return instance;
}

const std::map<long, tMirthAngleList>& MirthFingerPos::postures(tMirthBodySide side) const {
  if (side == MIRTH_RIGHT_SIDE) return right_;
  if (side == MIRTH_LEFT_SIDE) return left_;
  throw MirthError(MIRTH_INVALID_BODY_SIDE, __FILE__, __LINE__);
}

bool MirthFingerPos::postureExists(tMirthBodySide side, long gripMode) const {
  return postures(side).count(gripMode) != 0;
}

// The reference points into the map, so clear() invalidates it and saving the same grip changes
// what it shows.
const tMirthAngleList& MirthFingerPos::getPosture(tMirthBodySide side, long gripMode) const {
  const auto& map = postures(side);
  const auto it = map.find(gripMode);
  if (it == map.end()) throw MirthError(MIRTH_INVALID_ARGUMENT, __FILE__, __LINE__);
  return it->second;
}

void MirthFingerPos::savePosture(tMirthBodySide side, long gripMode,
                                 const tMirthAngleList& angles) {
  // The cast is legitimate because this method is not const.
  const_cast<std::map<long, tMirthAngleList>&>(postures(side))[gripMode] = angles;
}

void MirthFingerPos::clear() {
  right_.clear();
  left_.clear();
}
