// The body sides of the upper-limb assessments (RULA, OCRA, finger
// positions) and the joint names of each side.
#ifndef KORVEL_MISC_PROCESS_MIRTH_MIRTHMANNAME_H
#define KORVEL_MISC_PROCESS_MIRTH_MIRTHMANNAME_H

#include <string>
#include <vector>

// The assessed side.  The third value is rejected by every side-dependent
// operation (MirthError MIRTH_INVALID_BODY_SIDE).  The enumerations here and
// in the RULA, OCRA and ZEFTA classes have a fixed underlying type, so that
// any number a caller passes is a value of them and is refused as such.
enum tMirthBodySide : int { MIRTH_LEFT_SIDE = 0, MIRTH_RIGHT_SIDE = 1, MIRTH_NO_SIDE = 2 };

class MirthManName {
 public:
  // Each returns the kernel's generic joint name of the side; texts live to
  // the end of the process.  MirthError 7 for a side other than 0 or 1.
  static const std::string& getEllbowJointName(tMirthBodySide side);
  static const std::string& getShoulderJointName(tMirthBodySide side);
  static const std::string& getHandJointName(tMirthBodySide side);
  static const std::string& getClavicleJointName(tMirthBodySide side);
  // The side's 15 finger joints in ManName's order; MirthError 7 likewise.
  static const std::vector<std::string>& getFingerJointNames(tMirthBodySide side);
};

#endif  // KORVEL_MISC_PROCESS_MIRTH_MIRTHMANNAME_H
