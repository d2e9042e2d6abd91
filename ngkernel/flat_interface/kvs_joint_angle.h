// The three angles of a joint as the flat interface passes them.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H

#include <string>

#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/body_points.h"

// Which of a joint's degrees of freedom is its x, y or z: the name "x",
// "y" or "z", or the joint's name, "-" and one of those letters ("GHUR-y"
// of the joint GHUR is 2).  Every other name is 0, and names compare with
// their case.
class KvsJointAngle {
 public:
  static int getAngleIndex(const std::string& joint_name, const std::string& dof_name);
  // The index of the joint's degree of freedom `dof` (0-based).
  static int getAngleIndex(const NSKorvel::NSInterface::IJoint& joint, int dof);
  // 1, 2, 3 for DOF_X, DOF_Y, DOF_Z; 0 for anything else.
  static int getAngleIndex(long dof);
  // The angle's component for index 1, 2 or 3; null for any other index.
  static double* getAnglePtr(t3DAngle* angle, int index);
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_JOINT_ANGLE_H
