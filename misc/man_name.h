// The short names of the kernel manikin's joints, points and body elements
// that the assessment methods address, kept in one place.  Each member
// returns a text made on first use that lives to the end of the process.
#ifndef KORVEL_MISC_MAN_NAME_H
#define KORVEL_MISC_MAN_NAME_H

#include <string>
#include <vector>

class ManName {
 public:
  static const std::string& getRightEllbowJointName();
  static const std::string& getLeftEllbowJointName();
  static const std::string& getRightShoulderJointName();
  static const std::string& getLeftShoulderJointName();
  static const std::string& getRightHandJointName();
  static const std::string& getLeftHandJointName();
  static const std::string& getRightFirstMiddleFingerJointName();
  static const std::string& getLeftFirstMiddleFingerJointName();
  static const std::string& getRightClavicleJointName();
  static const std::string& getLeftClavicleJointName();
  static const std::string& getCervicalJointName();
  static const std::string& getHeadJointName();
  static const std::string& getChestJointName();
  static const std::string& getRightAnkleJointName();
  static const std::string& getLeftAnkleJointName();
  static const std::string& getRightBallJointName();
  static const std::string& getLeftBallJointName();
  static const std::string& getHipCenterName();
  static const std::string& getEndOfChestName();
  static const std::string& getVertexName();
  static const std::string& getRightHeelName();
  static const std::string& getLeftHeelName();
  static const std::string& getStartElementName();
  static const std::string& getPelvisElementName();
  static const std::string& getLowerLumbarSpineElementName();
  static const std::string& getUpperLumbarSpineElementName();
  static const std::string& getLowerThoracalSpineElementName();
  static const std::string& getUpperThoracalSpineElementName();
  static const std::string& getThoraxElementname();
  static const std::string& getLowerCervicalSpineElementName();
  static const std::string& getUpperCervicalSpineElementName();
  static const std::string& getHeadElementName();
  static const std::string& getLineOfVisionElementname();
  static const std::string& getRightClavicleElementName();
  static const std::string& getRightLowerArmElementName();
  static const std::string& getRightHandElementName();
  static const std::string& getRightFirstMiddleFingerElementName();
  static const std::string& getLeftClavicleElementName();
  static const std::string& getLeftLowerArmElementName();
  static const std::string& getLeftHandElementName();
  static const std::string& getLeftFirstMiddleFingerElementName();
  static const std::string& getRightThightElementName();
  static const std::string& getRightFootElementName();
  static const std::string& getRightBallElementName();
  static const std::string& getLeftThightElementName();
  static const std::string& getLeftFootElementName();
  static const std::string& getLeftBallElementName();

  // The 15 finger joints of one hand, three per finger from the thumb to
  // the little finger, each finger from the hand outwards; the seventh is
  // the first joint of the middle finger.  Callers pair the angle lists of
  // one side by this order.
  static const std::vector<std::string>& getRightFingerJointNames();
  static const std::vector<std::string>& getLeftFingerJointNames();
};

#endif  // KORVEL_MISC_MAN_NAME_H
