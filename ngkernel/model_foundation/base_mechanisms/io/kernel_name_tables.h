// Name tables of the kernel: arrays of constant names indexed by an
// enumeration value of the class that uses them.  Used where an enumeration
// is written to or read from a file, or named to a user.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_NAME_TABLES_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_NAME_TABLES_H

#include <string>

namespace NSModelFoundation {

// Grasp types 0 to 28: the grasp restriction's name of each type, and the
// hand posture that goes with it (also the posture's name in the grasp
// definitions file).
inline constexpr int kNumGraspTypes = 29;
extern const char* const kGraspTypeNames[kNumGraspTypes];
extern const char* const kHandPostureNames[kNumGraspTypes];

// Hands of the grasp restrictions: 0 left, 1 right.
inline constexpr int kNumHandTypes = 2;
extern const char* const kHandTypeNames[kNumHandTypes];

// Supporting feet of the balance restriction: 0 left, 1 right, 2 both.
inline constexpr int kNumStanceTypes = 3;
extern const char* const kStanceTypeNames[kNumStanceTypes];

// Parameter types of an extended grasp: 0 value, 1 direction, 2 geometry.
inline constexpr int kNumExtGraspParamTypes = 3;
extern const char* const kExtGraspParamTypeNames[kNumExtGraspParamTypes];

// The index of `name` in `table` of `size` names; -1 when it is absent.
int findNameIndex(const char* const* table, int size, const std::string& name);

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_KERNEL_NAME_TABLES_H
