/*
 * Picks the joint name or finger joint list of one body side from ManName. The single names go
 * through bySide, which throws for a side that is neither left nor right.
 */
#include "misc/process/mirth/MirthManName.h"

#include "misc/man_name.h"
#include "misc/process/errors.h"

namespace {

// The right or the left name; any other side is refused.
template <class T>
const T& bySide(tMirthBodySide side, const T& right, const T& left) {
  // Both names have already been fetched by the caller when the side is tested; the choice only
  // passes one reference on.
  if (side == MIRTH_RIGHT_SIDE) return right;
  if (side == MIRTH_LEFT_SIDE) return left;
  throw MirthError(MIRTH_INVALID_BODY_SIDE, __FILE__, __LINE__);
}

}  // namespace

const std::string& MirthManName::getEllbowJointName(tMirthBodySide side) {
  return bySide(side, ManName::getRightEllbowJointName(), ManName::getLeftEllbowJointName());
}

const std::string& MirthManName::getShoulderJointName(tMirthBodySide side) {
  return bySide(side, ManName::getRightShoulderJointName(), ManName::getLeftShoulderJointName());
}

const std::string& MirthManName::getHandJointName(tMirthBodySide side) {
  return bySide(side, ManName::getRightHandJointName(), ManName::getLeftHandJointName());
}

const std::string& MirthManName::getClavicleJointName(tMirthBodySide side) {
  return bySide(side, ManName::getRightClavicleJointName(), ManName::getLeftClavicleJointName());
}

// Tests the side itself instead of using bySide, so only the requested list is fetched.
const std::vector<std::string>& MirthManName::getFingerJointNames(tMirthBodySide side) {
  if (side == MIRTH_RIGHT_SIDE) return ManName::getRightFingerJointNames();
  if (side == MIRTH_LEFT_SIDE) return ManName::getLeftFingerJointNames();
  throw MirthError(MIRTH_INVALID_BODY_SIDE, __FILE__, __LINE__);
}
