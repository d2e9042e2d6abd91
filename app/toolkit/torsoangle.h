// The active manikin's torso posture as the reports and the joint
// selection read it: the current torso angle and total lumbar curvature.
// GUI thread only.
//
// All joints made symmetric from one side (`KV_MakeSymmetricalAllJoints`) and
// the torso angle and lumbar curvature for the reports and the joint selection
// (`KV_GetPlainTorsoPostureDataForReport`).
#ifndef KORVEL_APP_TOOLKIT_TORSOANGLE_H
#define KORVEL_APP_TOOLKIT_TORSOANGLE_H

extern "C" {

// The lumbar curvature part of the report data.
typedef struct tTorsoPostureReportData {
  double lumbarCurvature;  // total lumbar curvature, degrees
} tTorsoPostureReportData;

// 10 without an active manikin (every output 0), else 0; a value the
// kernel cannot give is 0 with its valid flag 0.  Null outputs are skipped.
int KV_GetPlainTorsoPostureDataForReport(tTorsoPostureReportData* record, int* lumbarValid,
                                         double* torsoAngle, int* torsoValid);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_TORSOANGLE_H
