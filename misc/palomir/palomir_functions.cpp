/*
 * Wraps PalomirUserModel for C callers: a file is read into a model that makes or adjusts a
 * manikin, and a manikin is read into a model that is written to a file. Exceptions end here as
 * result codes. The outer import adds a file check and its own codes, then turns the mean acuity
 * into the flare angle at the head of one static parameter array, from which later queries copy.
 */
#include "misc/palomir/palomir_functions.h"

#include <cstring>
#include <string>

#include "base/filestat.h"
#include "misc/palomir/palomir_user_model.h"

namespace {

double* visionFieldParameters() {
  static double parameters[9] = {2.5, -15.0, 15.0, -30.0, 0.0, -60.0, 60.0, -60.0, 30.0};
  return parameters;
}

}  // namespace

extern "C" int importPalomirUserModelFile(const char* fileName, int withJointLimits, int withVision,
                                          double* acuity, long* manikinId) {
  try {
    if (fileName == nullptr || manikinId == nullptr) return 3;
    PalomirUserModel model(fileName, withJointLimits != 0, withVision != 0);
    if (model.getGender().empty()) return 4;
    if (withVision != 0 && acuity != nullptr) *acuity = model.getVisualAcuity();
    // The id is stored even when it is 0; code 5 then reports that no manikin was made.
    const long id = model.createManikin(withJointLimits != 0);
    *manikinId = id;
    return id != 0 ? 0 : 5;
  } catch (...) {
    return 3;
  }
}

extern "C" int exportPalomirUserModelFile(long manikinId, const char* fileName) {
  try {
    if (fileName == nullptr) return 1;
    PalomirUserModel model(manikinId);
    model.exportPalomirUserModelFile(fileName);
    return 0;
  } catch (...) {
    return 1;
  }
}

extern "C" int PALOMIR_CreateManikinFromPalomirUserModelFile(const char* fileName,
                                                             int withJointLimits, int withVision,
                                                             long* manikinId) {
  if (fileName == nullptr || manikinId == nullptr) return 3;
  if (FileExists(fileName) != 1) return 4;
  double* parameters = visionFieldParameters();
  double acuity = 0.0;
  const int result =
      importPalomirUserModelFile(fileName, withJointLimits, withVision, &acuity, manikinId);
  // Code 4 already means a missing file here, so a missing gender becomes 6, while 3 and 5 both
  // become 5.
  if (result == 4) return 6;
  if (result != 0) return 5;
  if (withVision != 0) parameters[0] = calcFlareAngle(acuity, 1.0);
  return 0;
}

extern "C" int PALOMIR_GetVisionFieldParameters(double* parameters) {
  if (parameters == nullptr) return 3;
  std::memcpy(parameters, visionFieldParameters(), 9 * sizeof(double));
  return 0;
}

// Interpolates linearly between points scaled by maxVisus: visus 0.25 with maximum 1.0 lies
// halfway between 0.2 and 0.3 and gives 11 - 4.5 / 2 = 8.75.
extern "C" double calcFlareAngle(double visus, double maxVisus) {
  // Comparisons with a NaN are false, so it falls out here as well.
  if (!(visus >= 0.1 && visus <= 2.0 && maxVisus >= 0.1 && maxVisus <= 2.0 && visus <= maxVisus))
    return -1.0;
  // The point at 0.05 serves the smallest accepted ratio, 0.1 / 2.0.
  static const double kPoints[10][2] = {{0.05, 43.0}, {0.1, 24.0}, {0.15, 16.0}, {0.2, 11.0},
                                        {0.3, 6.5},   {0.4, 4.0},  {0.5, 2.0},   {0.6, 1.0},
                                        {0.8, 0.3},   {1.0, 0.0}};
  for (int i = 0; i + 1 < 10; ++i) {
    const double p = kPoints[i][0] * maxVisus;
    const double q = kPoints[i + 1][0] * maxVisus;
    if (p <= visus && visus <= q)
      return kPoints[i][1] + (kPoints[i + 1][1] - kPoints[i][1]) * (visus - p) / (q - p);
  }
  return -1.0;
}
