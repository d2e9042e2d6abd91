/*
 * Hands out fixed short texts by reference, so a caller may keep the reference instead of copying
 * the string. A macro builds the getters for single names, each with its own static, while the two
 * finger lists share one filling function that receives the list and a side letter. No setup call
 * or order of calls is needed, because each getter creates what it returns. The strings and lists
 * are made with new and never deleted, so code that runs during static destruction can still read
 * them.
 */
#include "misc/man_name.h"

namespace {

// A text made on first use and never destroyed.
const std::string& keep(const char* text) { return *new std::string(text); }

}  // namespace

// Each member owns its text through a function-local static.
#define KORVEL_MAN_NAME(member, text)            \
  const std::string& ManName::member() {         \
    static const std::string& name = keep(text); \
    return name;                                 \
  }

// Right and left texts of a pair differ in one letter, R or L, as in GELR and GELL or FUR_3_6 and
// FUL_3_6. A mix-up would still compile, so check both lines when changing one.
KORVEL_MAN_NAME(getRightEllbowJointName, "GELR")
KORVEL_MAN_NAME(getLeftEllbowJointName, "GELL")
KORVEL_MAN_NAME(getRightShoulderJointName, "GSR")
KORVEL_MAN_NAME(getLeftShoulderJointName, "GSL")
KORVEL_MAN_NAME(getRightHandJointName, "GHAR")
KORVEL_MAN_NAME(getLeftHandJointName, "GHAL")
KORVEL_MAN_NAME(getRightFirstMiddleFingerJointName, "GM1R")
KORVEL_MAN_NAME(getLeftFirstMiddleFingerJointName, "GM1L")
KORVEL_MAN_NAME(getRightClavicleJointName, "GSBR")
KORVEL_MAN_NAME(getLeftClavicleJointName, "GSBL")
KORVEL_MAN_NAME(getCervicalJointName, "GHH")
KORVEL_MAN_NAME(getHeadJointName, "GKH")
KORVEL_MAN_NAME(getChestJointName, "GBRK")
KORVEL_MAN_NAME(getRightAnkleJointName, "GSPR")
KORVEL_MAN_NAME(getLeftAnkleJointName, "GSPL")
KORVEL_MAN_NAME(getRightBallJointName, "GFBR")
KORVEL_MAN_NAME(getLeftBallJointName, "GFBL")
KORVEL_MAN_NAME(getHipCenterName, "GHZ")
KORVEL_MAN_NAME(getEndOfChestName, "POBE")
KORVEL_MAN_NAME(getVertexName, "PKSP")
KORVEL_MAN_NAME(getRightHeelName, "FUR_3_6")
KORVEL_MAN_NAME(getLeftHeelName, "FUL_3_6")
KORVEL_MAN_NAME(getStartElementName, "STE")
KORVEL_MAN_NAME(getPelvisElementName, "BEC")
KORVEL_MAN_NAME(getLowerLumbarSpineElementName, "ULW")
KORVEL_MAN_NAME(getUpperLumbarSpineElementName, "OLW")
KORVEL_MAN_NAME(getLowerThoracalSpineElementName, "UBW")
KORVEL_MAN_NAME(getUpperThoracalSpineElementName, "OBW")
KORVEL_MAN_NAME(getThoraxElementname, "BRK")
KORVEL_MAN_NAME(getLowerCervicalSpineElementName, "UHW")
KORVEL_MAN_NAME(getUpperCervicalSpineElementName, "OHW")
KORVEL_MAN_NAME(getHeadElementName, "KO")
KORVEL_MAN_NAME(getLineOfVisionElementname, "SEH")
KORVEL_MAN_NAME(getRightClavicleElementName, "SBR")
KORVEL_MAN_NAME(getRightLowerArmElementName, "UAR")
KORVEL_MAN_NAME(getRightHandElementName, "HAR")
KORVEL_MAN_NAME(getRightFirstMiddleFingerElementName, "MG1R")
KORVEL_MAN_NAME(getLeftClavicleElementName, "SBL")
KORVEL_MAN_NAME(getLeftLowerArmElementName, "UAL")
KORVEL_MAN_NAME(getLeftHandElementName, "HAL")
KORVEL_MAN_NAME(getLeftFirstMiddleFingerElementName, "MG1L")
KORVEL_MAN_NAME(getRightThightElementName, "OSR")
KORVEL_MAN_NAME(getRightFootElementName, "FUR")
KORVEL_MAN_NAME(getRightBallElementName, "FBR")
KORVEL_MAN_NAME(getLeftThightElementName, "OSL")
KORVEL_MAN_NAME(getLeftFootElementName, "FUL")
KORVEL_MAN_NAME(getLeftBallElementName, "FBL")

#undef KORVEL_MAN_NAME

namespace {

// Filled on first use: the finger letters D (thumb), Z, M, R, K, joints 1
// to 3, and the side letter.
const std::vector<std::string>& fingerJoints(std::vector<std::string>& names, char side) {
  // Without this test each call would append another 15 names to the same list.
  if (names.empty()) {
    // The finger is the outer loop, so joint j of finger f (from 0) stands at 3 * f + j - 1: M is
    // finger 2, which puts GM1R at index 6, the same text as getRightFirstMiddleFingerJointName.
    for (const char finger : {'D', 'Z', 'M', 'R', 'K'})
      for (const char joint : {'1', '2', '3'})
        names.push_back(std::string{'G', finger, joint, side});
  }
  return names;
}

}  // namespace

const std::vector<std::string>& ManName::getRightFingerJointNames() {
  // Each side needs its own list, since filling depends only on the list being empty: with a
  // shared one, the side asked for first would answer for both.
  static std::vector<std::string>& names = *new std::vector<std::string>;
  return fingerJoints(names, 'R');
}

const std::vector<std::string>& ManName::getLeftFingerJointNames() {
  static std::vector<std::string>& names = *new std::vector<std::string>;
  return fingerJoints(names, 'L');
}
