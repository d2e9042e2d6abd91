// A manikin from a subject's measured landmarks, created by macro
// ("CreateLandmarksBasedManikin") and put on display.  GUI thread only.
//
// The macro command `CreateLandmarksBasedManikin`
// (`KV_StartLandmBasedManCreationMacro`: the measurement and protocol files
// and six of the nine integers; the three display flags are not used).
#ifndef KORVEL_APP_GEOMETRY_LANDMBASEDMAN_H
#define KORVEL_APP_GEOMETRY_LANDMBASEDMAN_H

extern "C" {

// The subject measurement file, the protocol file (empty: none) and nine
// integers: flexibility, posture simulation type, reference points, pelvis,
// foot and thorax calculation flags, then three display flags (not used).
// 0; the creation's error code (1 to 9); 23 for a creation that failed with
// a text or for a missing file name; the registration's code.
int KV_StartLandmBasedManCreationMacro(const char* subjectFile, const char* protocolFile,
                                       const int values[9]);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_LANDMBASEDMAN_H
