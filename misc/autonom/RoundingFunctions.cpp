#include "misc/autonom/RoundingFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "misc/autonom/Base3D.h"

bool gCirca(const double& a, const double& b, const double& tolerance) {
  return b - tolerance < a && a < b + tolerance;
}

bool gCirca(const CBase3D& a, const CBase3D& b, const double& tolerance) {
  return gCirca(a.x, b.x, tolerance) && gCirca(a.y, b.y, tolerance) && gCirca(a.z, b.z, tolerance);
}

bool gRoundTo(double& value, const double& target, const double& tolerance) {
  if (!gCirca(value, target, tolerance)) return false;
  value = target;
  return true;
}

void gRoundToDecimals(double& value, int decimals) {
  if (decimals < 0) decimals = 0;
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, magnitude);
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%.*f", decimals, magnitude);
  const double rounded = std::strtod(text.c_str(), nullptr);
  value = negative ? -rounded : rounded;
}

bool gRoundSinCos(double& value, const double& tolerance) {
  if (-1.0 - tolerance < value && value < tolerance - 1.0) {
    value = -1.0;
  } else if (-tolerance < value && value < tolerance) {
    value = 0.0;
  } else if (1.0 - tolerance < value && value < tolerance + 1.0) {
    value = 1.0;
  } else {
    return false;
  }
  return true;
}
