// The plain structures in which geometric objects, lists and data records
// cross every library boundary, and the functions that release them.
//
// Whoever fills a structure allocates its owned arrays with MemAllocF2 or
// MemAlloc0F2 and its owned strings with StrNewF2, so that any library can
// release it here.  A released container is empty and may be filled again.
// Counts are 32-bit signed integers unless a list's layout says otherwise.
// Functions return 0 or one of the KVSERR_ numbers below.
#ifndef KORVEL_BASE_BASEUTILS_H
#define KORVEL_BASE_BASEUTILS_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Result numbers of the container functions (the kernel's error table).
enum {
  KVSERR_NULL_POINTER = 3000,
  KVSERR_OUT_OF_MEM = 3001,
  KVSERR_INVALID_PARAMETER = 3002,
  KVSERR_NOT_YET_IMPLEMENTED = 3003,
  KVSERR_UNKNOWN_GEOM_TYPE = 3006
};

// Geometry types.
enum {
  GT_ALL = 0,
  GT_POINT = 20301,
  GT_LINE = 20302,
  GT_POLYLINE = 20303,
  GT_POLYNOMIAL_CURVE = 20304,
  GT_CIRCLE = 20305,
  GT_PLANE = 20306,
  GT_POLYNOMIAL_SURFACE = 20307,
  GT_BSPLINE_CURVE = 20308,
  GT_BSPLINE_SURFACE = 20309,
  GT_CONS = 20310,
  GT_FACE = 20311,
  GT_GROUP = 20312,
  GT_LINE_SEGMENT = 20313,
  GT_TRIANGLE_LIST = 20314
};
// The sphere's type code (four doubles); it has no name in the kernel's table.
#define KVS_GEOTYPE_SPHERE 20315

// B-spline kinds; also rational (0) or polynomial (1) polynomial curves and
// surfaces.
enum { BT_RATIONAL = 0, BT_POLYNOMIAL = 1 };

// x, y and z coefficient of one power.
typedef struct tCoefficient {
  double u;
  double v;
  double w;
} tCoefficient;

typedef struct tPolyline {
  int numOfPoints;
  t3DPoint* points;  // owned, numOfPoints
} tPolyline;

typedef struct tCircle {
  double radius;
  double startAngle;  // degrees
  double endAngle;    // degrees
  t3DPoint center;
  t3DVector dir1;
  t3DVector dir2;
} tCircle;

typedef struct tPolyCurveSegment {
  int order;
  tCoefficient* weights;  // owned, order coefficients by ascending power
  double* denominator;    // owned, order values (rational curves)
} tPolyCurveSegment;

typedef struct tPolyCurve {
  int numOfSegments;
  tPolyCurveSegment* segments;  // owned, numOfSegments
  double* limits;               // owned, numOfSegments + 1
  int polyType;                 // BT_RATIONAL or BT_POLYNOMIAL
} tPolyCurve;

typedef struct tPolySurfacePatch {
  int ordU;
  int ordV;
  tCoefficient** weights;  // owned, ordU owned rows of ordV
  double** denominators;   // owned, ordU owned rows of ordV
} tPolySurfacePatch;

typedef struct tPolySurface {
  int numOfSegmentsU;
  int numOfSegmentsV;
  double* limitsS;               // owned, numOfSegmentsU + 1
  double* limitsT;               // owned, numOfSegmentsV + 1
  tPolySurfacePatch** segments;  // owned, numOfSegmentsU owned rows of numOfSegmentsV
  int polyType;
} tPolySurface;

typedef struct tBSplineCurve {
  int bspType;
  int order;
  int numOfKnots;
  double* knots;  // owned
  int numOfControlPts;
  t3DPoint* controlPts;  // owned
  double* weights;       // owned, numOfControlPts
  double tmin;
  double tmax;
} tBSplineCurve;

typedef struct tBSplineSurface {
  int bspType;
  int ordU;
  int ordV;
  int numOfKnotsU;
  double* knotsU;  // owned
  int numOfKnotsV;
  double* knotsV;  // owned
  int numOfControlPtsU;
  int numOfControlPtsV;
  t3DPoint** controlPts;  // owned, numOfControlPtsU owned rows of numOfControlPtsV
  double** weights;       // owned, the same shape
  double umin;
  double umax;
  double vmin;
  double vmax;
} tBSplineSurface;

// Reference to another object of the geometry store.
typedef struct kvs_geometry_object_ref {
  int typeOfObj;
  int objLocalID;
  int objGlobalID;
  char* objName;  // owned string, may be null
} kvs_geometry_object_ref;

// A parameter pair on a surface.
typedef struct tParamPoint {
  double u;
  double v;
} tParamPoint;

typedef struct tCurveOnSurface {
  int numKnots;
  double* knots;  // owned
  int numCtrlPoints;
  tParamPoint* ctrlPoints;  // owned
  double* weights;          // owned, or null for a non-rational curve
  int order;
  kvs_geometry_object_ref actualSurface;
  kvs_geometry_object_ref sekCurveId;
  double sekCurveLower;
  double sekCurveUpper;
} tCurveOnSurface;

typedef struct tCurveOnSurfacePart {
  kvs_geometry_object_ref curveOnSurfaceId;
  double curveOnSurfaceLower;
  double curveOnSurfaceUpper;
} tCurveOnSurfacePart;

typedef struct tFaceBoundary {
  int numOfCurveOnSurface;
  tCurveOnSurfacePart* curveOnSurfaceParts;  // owned
} tFaceBoundary;

typedef struct tFace {
  int numOfBoundaries;
  tFaceBoundary* boundaries;  // owned
  kvs_geometry_object_ref actualSurface;
} tFace;

// Triangle list; the members after the two named arrays belong to the
// producer and are only cleared or released here.
typedef struct tTriangleListData {
  int numOfPoints;
  t3DPoint* listOfPoints;  // owned
  int numOfTriangles;
  int* listOfTriangles;  // owned
  int extraCount1;
  void* extraArray1;  // owned
  int extraCount2;
  void* extraArray2;  // owned
  char* extraText;    // owned string
} tTriangleListData;

typedef struct kvs_geometry_object {
  char* name;  // owned string, may be null
  int type;    // GT_ code
  union {
    t3DPoint point;
    CLine line;  // GT_LINE: point and direction; GT_LINE_SEGMENT: start and end
    tPolyline polyline;
    tPolyCurve polyCurve;
    tCircle circle;
    CPlane plane;
    tPolySurface polySurface;
    tBSplineCurve bsplineCurve;
    tBSplineSurface bsplineSurface;
    tCurveOnSurface cons;
    tFace face;
    tTriangleListData triangleList;
    double sphere[4];
  } data;
} kvs_geometry_object;

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_BASEUTILS_H
