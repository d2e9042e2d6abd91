// Words of the body-dimension configuration's trajectory list.
#ifndef KORVEL_APP_ANALYSIS_KVR_H
#define KORVEL_APP_ANALYSIS_KVR_H

extern "C" {

// The trajectory type of a kind word (exact comparison): 1 "Marker3D",
// 3 "Marker6DByVectors", 4 "Marker6DByAngles", 5 "Angle", 0 any other word
// or none.
int KV_GetKVRTrajectoryType(const char* word);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_KVR_H
