#include "ngkernel/common_code/posture_prediction/restrictions/perm_codes.h"

#include <cmath>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace {

constexpr int kInvalidAxisCode = 27;

struct AxisCode {
  const char* code;
  double x, y, z;
};

// In the order in which vectors are matched.
constexpr AxisCode kCodes[] = {
    {"+x", 1, 0, 0},  {"-x", -1, 0, 0}, {"+y", 0, 1, 0},
    {"-y", 0, -1, 0}, {"+z", 0, 0, 1},  {"-z", 0, 0, -1},
};

}  // namespace

Vector3d PermCodeToVector(const std::string& code) {
  for (const AxisCode& c : kCodes) {
    if (code == c.code) return Vector3d(c.x, c.y, c.z);
  }
  throw NSModelFoundation::ModelBaseException("PermCodes", __LINE__, kInvalidAxisCode, code);
}

std::string VectorToPermCode(const Vector3d& v) {
  constexpr double kTolerance = 1e-7;
  for (const AxisCode& c : kCodes) {
    if (std::fabs(v.x() - c.x) < kTolerance && std::fabs(v.y() - c.y) < kTolerance &&
        std::fabs(v.z() - c.z) < kTolerance) {
      return c.code;
    }
  }
  throw NSModelFoundation::ModelBaseException("PermCodes", __LINE__, kInvalidAxisCode, "");
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
