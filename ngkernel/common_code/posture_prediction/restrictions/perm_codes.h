// Axis codes: the six signed unit axes written as "+x", "-x", "+y", "-y",
// "+z", "-z".  Joint frames and the start body part's axes are stored in
// model files with them.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PERM_CODES_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PERM_CODES_H

#include <string>

#include "base/vector.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

// The unit vector of an axis code.  Any other text throws
// ModelBaseException 27.
Vector3d PermCodeToVector(const std::string& code);

// The code of the first of +x, -x, +y, -y, +z, -z that the vector matches
// strictly within 1e-7 in every component.  A vector that matches none
// throws ModelBaseException 27.
std::string VectorToPermCode(const Vector3d& vector);

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_PERM_CODES_H
