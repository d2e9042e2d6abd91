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
