// Frames of the landmark-based creation: a frame from three measured points,
// its 4x4 matrix, points and frames moved between frames, landmark names
// with alternatives ("MSJN / SJN"), and the kernel element axis and name
// queries of the result protocol.
//
// Matrices are sixteen doubles row by row (base/matfunc.h); a frame's matrix
// is the translation to its origin times the matrix whose first three
// columns are its axes, so it maps frame coordinates to global ones.
// Degenerate frames and unmeasured landmarks are thrown as texts
// (std::string).
#ifndef KORVEL_MISC_ANTHRO_LBMC_LBMC_FRAMES_H
#define KORVEL_MISC_ANTHRO_LBMC_LBMC_FRAMES_H

#include <map>
#include <string>
#include <vector>

#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"

using tLbmcCoordSys = LandmarksBasedManikinCreation::tCoordSys;

// A 4x4 matrix (row by row).
struct tLbmcMatrix {
  double m[16];
};

// Origin p0, x towards p1, y normal to the plane of the three points
// (x × (p2 − p0)), z = x × y, all normalised.  Throws "markers are too close"
// when one axis is shorter than 0.00001.
tLbmcCoordSys coordSysFromPoints(const t3DPoint& p1, const t3DPoint& p0, const t3DPoint& p2);
tLbmcMatrix coordSysToMatrix(const tLbmcCoordSys& frame);
tLbmcMatrix matrixFromPoints(const t3DPoint& p1, const t3DPoint& p0, const t3DPoint& p2);
// The point in the frame's coordinates (rigid inverse of its matrix).
t3DPoint globalToLocal(const tLbmcCoordSys& frame, const t3DPoint& point);
// The frame of matrix(frame) · M.
tLbmcCoordSys transformCoordSys(const tLbmcCoordSys& frame, const tLbmcMatrix& matrix);
// The frame of matrix(C) · matrix(A)⁻¹ · matrix(B): B's pose relative to A
// placed relative to C.
tLbmcCoordSys rebaseCoordSys(const tLbmcCoordSys& a, const tLbmcCoordSys& b,
                             const tLbmcCoordSys& c);
// The pieces between " / ", left to right.
std::vector<std::string> splitAlternatives(const std::string& text);
// The position of the first alternative that the map holds; throws the
// whole text when none is.
t3DPoint findAlternativePosition(const std::string& text,
                                 const std::map<std::string, t3DPoint>& positions);

// The element's axis (EA_TANGENT x, EA_NORMAL y, EA_BINORMAL z) in global
// coordinates; a failing kernel query gives what the kernel left (zeros).
// Another constant throws a zero t3DVector.
t3DVector getElementAxis(const std::string& element, long manikin, long axis);
// The object's preferred (individual, else generic) name, empty on failure.
std::string getPreferredName(long mapType, const std::string& name, long manikin);

#endif  // KORVEL_MISC_ANTHRO_LBMC_LBMC_FRAMES_H
