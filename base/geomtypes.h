// Plain geometric records shared by the procedural modules of every library:
// points and vectors, lines, the two plane records and the triangle record of
// the distance functions.  They are C structures of doubles (and pointers) so
// that arrays of them can be passed as arrays of doubles.
#ifndef KORVEL_BASE_GEOMTYPES_H
#define KORVEL_BASE_GEOMTYPES_H

#ifdef __cplusplus
extern "C" {
#endif

// A point or vector: three doubles, the layout of Point3d and Vector3d.
typedef struct t3DPoint {
  double x;
  double y;
  double z;
} t3DPoint;
typedef t3DPoint t3DVector;

// Two triples of doubles: a point and a direction (a line) or a start point
// and an end point (a line section).
typedef struct CLine {
  t3DPoint p1;
  t3DPoint p2;
} CLine;
typedef CLine t3DLineSection;

// A polygon: numOfPoints points in a tracked array (MemAllocF2) owned by
// whoever filled the record.
typedef struct t3DPolygon {
  int numOfPoints;
  t3DPoint* points;
} t3DPolygon;

// The plane of points p with n·p = d.
typedef struct CPlane {
  double nx;
  double ny;
  double nz;
  double d;
} CPlane;
typedef CPlane tPlane;

// A plane by a point, two spanning directions and the normal.
typedef struct CPlanePV {
  t3DPoint point;
  t3DVector u;
  t3DVector v;
  t3DVector normal;
} CPlanePV;

// Triangle by its corners V0, V1, V2; the three doubles after the corner
// pointers belong to the callers and are neither read nor written here.
typedef struct tTriangleRef {
  const t3DPoint* V0;
  const t3DPoint* V1;
  const t3DPoint* V2;
  double extra[3];
} tTriangleRef;

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_GEOMTYPES_H
