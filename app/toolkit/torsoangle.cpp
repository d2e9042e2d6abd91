/*
 * Reads the torso angle and the lumbar curvature of the active manikin from the kernel in two
 * independent queries, so one may fail and the other still be delivered.
 */
#include "app/toolkit/torsoangle.h"

#include "ngkernel/flat_interface/kvs.h"

extern "C" int KV_GetPlainTorsoPostureDataForReport(tTorsoPostureReportData* record,
                                                    int* lumbarValid, double* torsoAngle,
                                                    int* torsoValid) {
  // Cleared before the first return, so a caller that ignores the 10 still reads zeros and invalid
  // flags.
  if (record) record->lumbarCurvature = 0.0;
  if (lumbarValid) *lumbarValid = 0;
  if (torsoAngle) *torsoAngle = 0.0;
  if (torsoValid) *torsoValid = 0;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 10;
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  if (KVS_GetTorsoAngleData(manikin, &mn, &mx, &value, &state) == KVSERR_OK) {
    if (torsoAngle) *torsoAngle = value;
    if (torsoValid) *torsoValid = 1;
  }
  if (KVS_GetTLCData(manikin, &mn, &mx, &value, &state) == KVSERR_OK) {
    if (record) record->lumbarCurvature = value;
    if (lumbarValid) *lumbarValid = 1;
  }
  return 0;
}
