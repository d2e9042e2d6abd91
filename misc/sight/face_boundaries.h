// Faces from loose outline rings in one plane: each face is an outer ring
// followed by the rings that lie inside it, those oriented against the outer
// ring.  Three preparation steps close gaps between open polylines, cut
// self-crossing rings into simple loops and drop what is unusable; the faces
// can be written to an OBJ file as line elements for inspection.
//
// A ring is a vector of points; a closed ring repeats its first point at the
// end.
#ifndef KORVEL_MISC_SIGHT_FACE_BOUNDARIES_H
#define KORVEL_MISC_SIGHT_FACE_BOUNDARIES_H

#include <string>
#include <vector>

#include "base/geomtypes.h"

enum CFB_Errorcode {
  CFB_OK = 0,           // faces computed
  CFB_NO_POLYGONS = 1,  // no ring given
  CFB_NO_PLANE = 2,     // too few points to set up the rings' plane
};

// Dot product.
double operator*(const t3DVector& a, const t3DVector& b);
// Scales the vector in place.
t3DVector& operator*=(t3DVector& v, double s);

// Appends the faces of the rings to `faces` (outer rings by their reach along
// the plane's dominant axis, each with every remaining ring inside it).  Open
// or degenerate rings are used as they are.
CFB_Errorcode ComputeFaceBoundaries(const std::vector<std::vector<t3DPoint>>& rings,
                                    std::vector<std::vector<std::vector<t3DPoint>>>& faces);

// The usable rings: more than three points, closed within 0.01, not crossing
// themselves.  With `stitch` the rings are stitched (gap 200) and split first.
std::vector<std::vector<t3DPoint>> getPolygonsForFaces(
    const std::vector<std::vector<t3DPoint>>& rings, bool stitch);

// Joins open polylines whose ends lie less than `maxGap` apart, then closes
// the open rings whose own ends are that near.
void stitchPolygonsForFaces(std::vector<std::vector<t3DPoint>>& rings, double maxGap);

// Replaces every ring by its simple loops (side loops first, then the main
// piece); rings of fewer than three points disappear.
void splitPolygons(std::vector<std::vector<t3DPoint>>& rings);

// Writes the faces as OBJ line elements; reports on standard output.
void WriteOBJ(const std::string& fileName,
              const std::vector<std::vector<std::vector<t3DPoint>>>& faces);

#endif  // KORVEL_MISC_SIGHT_FACE_BOUNDARIES_H
