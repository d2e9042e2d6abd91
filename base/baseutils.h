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

#include <stdint.h>

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Result numbers of the container functions (part of the kernel's result
// table), geometry types, B-spline kinds (also rational (0) or polynomial
// (1) polynomial curves and surfaces), list types and restriction types:
// one list, base/kvs_base_constants.def.
enum {
#define KVS_BASE_ERROR(name, value) name = value,
#define KVS_BASE_CONST(type, name, value, named) name = value,
#include "base/kvs_base_constants.def"
};
// The restriction types as a type of their own (the entry layout of a
// tRestrictionList); a plain long wherever a record or argument holds one.
typedef long tResType;
// The rotation axes likewise.
typedef long tAxisOfRotation;
#define KVS_GEOTYPE_SPHERE GT_SPHERE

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

// Arc centre + radius·(cos t·majorAxis + sin t·minorAxis), t from startAngle
// to endAngle.
typedef struct tCircle {
  double radius;
  double startAngle;
  double endAngle;
  t3DPoint center;
  t3DVector majorAxis;  // direction of angle zero
  t3DVector minorAxis;  // direction of angle 90 degrees
} tCircle;

typedef struct tSphere {
  t3DPoint center;
  double radius;
} tSphere;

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
  long objGlobalID;  // a kernel identifier: an address
  char* objName;     // owned string, may be null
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

// One triangle of a triangle list: pointers into the list's arrays (the
// normal and texture pointers all null when the triangle has none).
typedef struct t3DTriangle {
  t3DPoint* vertices[3];
  t3DVector* normals[3];
  double* texCoords[3];  // each a pair u, v
} t3DTriangle;

typedef struct tTriangleListData {
  int numOfTriangles;
  t3DTriangle* listOfTriangles;  // owned
  int numOfPoints;
  t3DPoint* listOfPoints;  // owned
  int numOfNormals;
  t3DVector* listOfNormals;  // owned, may be null
  int numOfTexCoords;
  double* listOfTexCoords;  // owned, pairs u, v, may be null
  char* textureFile;        // owned string, may be null
} tTriangleListData;
typedef tTriangleListData t3DTriangleList;

// Vertex of a facet list: position and vertex normal.
typedef struct tShadingPointWithNormale {
  double x;
  double y;
  double z;
  double nx;
  double ny;
  double nz;
} tShadingPointWithNormale;

// Triangle of a facet list: three vertex records.  Triangles that share a
// vertex share its record; consumers merge vertices by pointer identity.
typedef struct tGeoTriangle {
  tShadingPointWithNormale* vertices[3];
} tGeoTriangle;

// Facet list of the geometry store and of the kernel's meshes.
typedef struct tGeoTriangleList {
  int numOfTriangles;
  tGeoTriangle* triangles;  // numOfTriangles
} tGeoTriangleList;

// Group of objects; its payload is not released by this library.
typedef struct tGroup {
  int numOfObjects;
  kvs_geometry_object_ref* objects;
} tGroup;

typedef struct kvs_geometry_object {
  char* name;  // owned string, may be null
  int type;    // GT_ code
  union {
    t3DPoint point;
    CLine line;  // GT_LINE: point and direction; GT_LINE_SEGMENT: start and end
    tPolyline polyline;
    tPolyCurve polyCurve;
    tCircle circle;
    CPlane plane;      // GT_PLANE in normal form
    CPlanePV planePV;  // GT_PLANE in point-and-vectors form (the store's)
    tPolySurface polySurface;
    tBSplineCurve bsplineCurve;
    tBSplineSurface bsplineSurface;
    tCurveOnSurface cons;
    tFace face;
    tTriangleListData triangleList;
    tGroup group;
    tSphere sphere;
  } data;
} kvs_geometry_object;

// ---- List containers ----

// Three angles of a joint (x, y, z).
typedef double t3DAngle[3];

// Every list but the equilibration information starts with its count.  The
// element types of the plain arrays are the producers'; identifiers are
// longs because the kernel hands out addresses as identifiers.
typedef struct tPointList {  // LT_POINT_COORDINATES
  int count;
  t3DPoint* points;
} tPointList;

typedef struct tPointNameList {  // LT_POINT_NAMES
  int count;
  char** genericNames;     // owned strings
  char** individualNames;  // owned strings
} tPointNameList;

typedef struct tPointsAndNamesList {  // LT_POINTS_AND_NAMES
  int count;
  t3DPoint* points;
  char** names;  // owned strings
} tPointsAndNamesList;

typedef struct tJointAngleList {  // LT_JOINTS
  int count;
  t3DAngle* angles;
  long* ids;
} tJointAngleList;

typedef struct tManikinList {  // LT_MANIKINS
  int count;
  long* ids;
  char** names;  // owned strings
} tManikinList;

typedef struct tNameList {  // LT_NAMES
  int count;
  char** names;  // owned strings
} tNameList;

typedef struct tIDList {  // LT_IDS
  int count;
  long* ids;
} tIDList;

typedef struct tTargetLineList {  // LT_TARGET_LINES
  int count;
  void* lines;
} tTargetLineList;

typedef struct tBodyMeasStringList {  // LT_BODYMEAS_W_STRINGS
  int count;
  double* values;
  char** names;  // owned strings
} tBodyMeasStringList;

typedef struct tIDPointList {  // LT_POINTS_AND_IDS
  int count;
  long* ids;
  t3DPoint* points;
} tIDPointList;

typedef struct tIDNameList {  // LT_NAME_INDICES
  int count;
  long* indices;
} tIDNameList;

typedef struct tTargetVectorList {  // LT_TARGET_VECTORS
  int count;
  void* vectors;
} tTargetVectorList;

typedef struct tIDPolyline {
  int count;
  t3DPoint* points;
  long* ids;
} tIDPolyline;

typedef struct tIDPolylineList {  // LT_ID_POLYLINES_AND_IDS
  int count;
  long* ids;
  tIDPolyline* polylines;
} tIDPolylineList;

typedef struct tForceList {  // LT_FORCES
  int count;
  long* bodyPointIds;
  t3DVector* forces;
  long* forceIds;
} tForceList;

typedef struct tComplexDistance {
  char* name;       // owned string
  char* element1;   // owned string
  char* element2;   // owned string
  double distance;  // this and the points are the producer's
  t3DPoint point1;
  t3DPoint point2;
} tComplexDistance;

typedef struct tComplexDistanceList {  // LT_COMPLEX_DISTANCES
  int count;
  tComplexDistance* entries;
} tComplexDistanceList;

typedef struct tAnthroIDList {  // LT_BODYMEAS_W_IDS
  int count;
  long* ids;
  double* values;
} tAnthroIDList;

typedef struct tBodyMeasLimitList {  // LT_BODYMEAS_LIMITS
  int count;
  long* ids;
  double* lower;
  double* upper;
} tBodyMeasLimitList;

typedef struct tAngleEntry {
  char* name;       // owned string
  char* elements1;  // owned string
  char* elements2;  // owned string
  char* angleText;  // owned string
  double angle;     // degrees
} tAngleEntry;

typedef struct tAngleList {  // LT_ANGLES
  int count;
  tAngleEntry* entries;
} tAngleList;

typedef struct tTamberRefPoint {
  long elementId;  // body part carrying the point
  char* name;      // owned string
  t3DPoint coords;
} tTamberRefPoint;

typedef struct tTamberRefPointList {  // LT_TAMBER_REFPOINTS
  int count;
  tTamberRefPoint* points;
} tTamberRefPointList;

typedef struct tRenderPointList {  // LT_RENDER_POINTS
  int count;
  t3DPoint* points;
} tRenderPointList;

typedef struct tRenderLineList {  // LT_RENDER_LINES
  int count;
  CLine* lines;
} tRenderLineList;

// One collision: kind 0 is a body part against a body part, kind 1 a body
// part against a named geometry object, whose name is then owned.
typedef struct tCollisionPair {
  long kind;
  long firstManikin;
  long firstBodyPart;
  union {
    long secondManikin;  // kind 0
    char* objectName;    // kind 1: owned string
  } third;
  long secondBodyPart;  // kind 0
} tCollisionPair;

typedef struct tCollisionResultList {  // LT_COLLISION_RESULTS
  int count;
  tCollisionPair* pairs;
} tCollisionResultList;

typedef struct tDoubleValList {  // LT_DOUBLE_VALUES
  int count;
  double* values;
} tDoubleValList;

// LT_EQUILIBRATION_INFO: the force and moment equilibrium of one posture
// computation.  Destroying it frees the three arrays (when numCouplings is
// above 0) and sets numCouplings to 0; the leading members stay.
typedef struct tEquilibrationInfo {
  long equilibrationUsed;       // 0 or 1: the computation had an equilibrium restriction
  long equilibrationFulfilled;  // 0 or 1: it was fulfilled at the end
  t3DVector resultingForce;
  t3DVector resultingMoment;
  long numCouplings;
  long* couplingIds;           // owned, numCouplings restriction identifiers
  t3DVector* couplingForces;   // owned, numCouplings
  t3DVector* couplingMoments;  // owned, numCouplings, about the equilibrium's reference point
} tEquilibrationInfo;

// Restriction entries: each begins with the restriction's condition text and
// ends with its state and identifier.
typedef struct tFixRestri {  // RT_POINT_FIXATION
  char* condition;           // owned string
  char* bodyPointName;       // owned string
  t3DPoint point;
  double dispersion;
  long state;
  long id;
} tFixRestri;

typedef struct tTargetRestri {  // RT_TARGET_POINT, _SKIN_SURF, _LIN_BODYPART
  char* condition;              // owned string
  char* bodyObjectName;         // owned string
  char* geomObjName;            // owned string
  double dispersion;
  long addConstraint;
  long state;
  long id;
} tTargetRestri;

typedef struct tOrDistRestri {  // RT_LIMIT_SURF_POINT, _SKIN_SURF, _LIN_BODYPART
  char* condition;              // owned string
  char* bodyObjectName;         // owned string
  char* geomObjName;            // owned string
  t3DVector direction;
  long orientationType;
  double minDist;
  long state;
  long id;
} tOrDistRestri;

typedef struct tJointFixRestri {  // RT_JOINT_FIXATION
  char* condition;                // owned string
  char* jointName;                // owned string
  t3DAngle angles;
  long state;
  long id;
} tJointFixRestri;

typedef struct tBalanceRestri {  // RT_BALANCE
  char* condition;               // owned string
  long footType;
  long state;
  long id;
} tBalanceRestri;

typedef struct tObjOrientRestri {  // RT_ORIENTATION
  char* condition;                 // owned string
  char* elementName;               // owned string
  long axis;
  double toleranceDeg;
  t3DVector direction;
  double dispersion;
  long state;
  long id;
} tObjOrientRestri;

typedef struct tTorsoAngleRestri {  // RT_TORSO_ANGLE
  char* condition;                  // owned string
  double angle;                     // degrees
  long state;
  long id;
} tTorsoAngleRestri;

typedef struct tLumbarRestri {  // RT_LUMBAR_CURVATURE, RT_LUMBAR_SPINE_FIXATION
  char* condition;              // owned string
  long state;
  long id;
} tLumbarRestri;

// The force of a force coupling (couplingType 21780 constant, 21781 variable
// normal, 21782 variable adhesion force).
typedef struct tForceCouplingDef {
  long couplingType;
  union {
    struct {  // 21780
      t3DVector direction;
      double value;
    } constant;
    struct {                 // 21781, 21782
      long directionType;    // 21790 world axes, 21791 from the geometry, 21792 given
      t3DVector direction;   // 21792
      long invertDirection;  // 21791: nonzero inverts the geometry's direction
    } variable;
  } force;
} tForceCouplingDef;

typedef struct tForceCouplingRestri {  // list type 20858
  char* condition;                     // owned string
  char* bodyPointName;                 // owned string
  char* geomObjName;                   // owned string, null without target object
  long addConstraint;
  tForceCouplingDef definition;
  long state;
  long id;
} tForceCouplingRestri;

typedef struct tRestrictionList {  // LT_RESTRICTIONS
  int count;
  int type;       // RT_ code: the layout of the entries
  void* entries;  // one block of count entries
} tRestrictionList;

// Any list container; the list type code says which member is meant.
typedef union tListObject {
  int count;
  tPointList points;
  tPointNameList pointNames;
  tPointsAndNamesList pointsAndNames;
  tJointAngleList joints;
  tManikinList manikins;
  tNameList names;
  tIDList ids;
  tRestrictionList restrictions;
  tTargetLineList targetLines;
  tBodyMeasStringList bodyMeasStrings;
  tIDPointList idPoints;
  tIDNameList nameIndices;
  tTargetVectorList targetVectors;
  tIDPolylineList idPolylines;
  tForceList forces;
  tComplexDistanceList complexDistances;
  tAnthroIDList bodyMeasIds;
  tBodyMeasLimitList bodyMeasLimits;
  tAngleList angles;
  tTamberRefPointList tamberRefPoints;
  tRenderPointList renderPoints;
  tRenderLineList renderLines;
  tCollisionResultList collisions;
  tDoubleValList doubleValues;
  tEquilibrationInfo equilibration;
} tListObject;

// ---- Data records ----

// Four owned arrays with their counts; the long members are only copied.
typedef struct tDataRecord {
  long intCapacity;
  int intCount;
  int32_t* ints;
  long floatCapacity;
  int floatCount;
  float* floats;
  long doubleCapacity;
  int doubleCount;
  double* doubles;
  long wordCapacity;
  int wordCount;
  double* words;  // 8-byte words
  long tailBytes;
} tDataRecord;

// ---- Functions ----

// Frees the name and the payload's owned members and clears the payload; the
// object block stays.  The names inside references (the surface and secondary
// curve of a curve on surface, the surface and every boundary part of a face)
// are freed with the payload.  A released polynomial curve or surface is
// marked BT_POLYNOMIAL, as is a released B-spline curve or surface.  3000 for null; 3006 (payload
// untouched, name freed) for a type whose payload is not known here, GT_GROUP included.
int DestroyGeoObjCont(kvs_geometry_object* obj);
// DestroyGeoObjCont, then frees the block and nulls *obj in every case.
// 3000 for a null address or pointer.
int DestroyGeoObj(kvs_geometry_object** obj);
// Frees the surface's owned members; a null surface or one with a count of
// zero or less is left unchanged.  Always 0.
int DestroyBSplineSurfaceCont(tBSplineSurface* srf);

// Frees the container's owned members by list type; the container stays.
// A count of zero or less leaves it unchanged.  3000 for null, 3002 for an
// unknown list type; restriction lists: 3002 for a type outside 20841 to
// 20860 or without a name, 3003 for a type whose entries are not known here
// (the list is cleared without freeing the entries).
int DestroyListObjectCont(tListObject* list, int listType);
// DestroyListObjectCont, then frees the block and nulls *list in every case.
int DestroyListObject(tListObject** list, int listType);

int InitDataRecordCont(tDataRecord* rec);
int DestroyDataRecordCont(tDataRecord* rec);
// Deep copy; on 3001 dst holds the arrays copied so far, the others null,
// so that DestroyDataRecordCont releases it.
int CopyDataRecordCont(tDataRecord* dst, const tDataRecord* src);

// Process-wide application identifier (1 the GUI program, 2 another
// application) and edition number; both 0 until set.
long SetApplicationName(long id);
long GetApplicationName(void);
long SetKorvelBranchSolution(long edition);
long GetKorvelBranchSolution(void);

#ifdef __cplusplus
}

// A geometry record whose contents are released with its scope
// (DestroyGeoObjCont); starts zeroed.
struct ScopedGeoObject {
  kvs_geometry_object r;
  ScopedGeoObject() : r() {}
  ~ScopedGeoObject() { DestroyGeoObjCont(&r); }
  ScopedGeoObject(const ScopedGeoObject&) = delete;
  ScopedGeoObject& operator=(const ScopedGeoObject&) = delete;
};
#endif

#endif  // KORVEL_BASE_BASEUTILS_H
