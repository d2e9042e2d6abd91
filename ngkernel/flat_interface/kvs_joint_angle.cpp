#include "ngkernel/flat_interface/kvs_joint_angle.h"

int KvsJointAngle::getAngleIndex(long dof) {
  switch (dof) {
    case DOF_X:
      return 1;
    case DOF_Y:
      return 2;
    case DOF_Z:
      return 3;
    default:
      return 0;
  }
}

double* KvsJointAngle::getAnglePtr(t3DAngle* angle, int index) {
  if (!angle || index < 1 || index > 3) return nullptr;
  return &(*angle)[index - 1];
}

int KvsJointAngle::getAngleIndex(const std::string& joint_name, const std::string& dof_name) {
  std::string letter = dof_name;
  if (dof_name.size() == joint_name.size() + 2 &&
      dof_name.compare(0, joint_name.size(), joint_name) == 0 &&
      dof_name[joint_name.size()] == '-') {
    letter = dof_name.substr(joint_name.size() + 1);
  }
  if (letter == "x") return 1;
  if (letter == "y") return 2;
  if (letter == "z") return 3;
  return 0;
}

int KvsJointAngle::getAngleIndex(const NSKorvel::NSInterface::IJoint& joint, int dof) {
  return getAngleIndex(joint.getName(), joint.getDOFName(dof));
}
