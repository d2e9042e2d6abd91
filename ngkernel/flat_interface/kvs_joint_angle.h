// The three angles of a joint as the flat interface passes them.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H

#include "ngkernel/flat_interface/kvs_types.h"

class KvsJointAngle {
 public:
  // 1, 2, 3 for DOF_X, DOF_Y, DOF_Z; 0 for anything else.
  static int getAngleIndex(long dof);
  // The angle's component for index 1, 2 or 3; null for any other index.
  static double* getAnglePtr(t3DAngle* angle, int index);
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H
