// Conversion between the nested plain geometry payloads (base/baseutils.h) and
// the flat records of the geometry store: polynomial curves and surfaces,
// B-spline curves and surfaces; creation and release of store records; line
// and plane records.
//
// In every conversion the source is read only and the target's owned arrays
// must be null on entry (3002 otherwise); the target then owns the new arrays
// (tracked allocations, released with MemFreeF2).  Results: 0, or the
// KVSERR_ numbers of base/baseutils.h (3000 null argument, 3001 no memory,
// 3002 invalid argument, 3003 unsupported type); a failing MemCopy passes on
// its own result.  Arrays of a count of zero or less are left null.
#ifndef KORVEL_BASE_KGSCONVUTIL_H
#define KORVEL_BASE_KGSCONVUTIL_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// Polynomial curve, store form.  The coefficients array holds all x
// coefficients (segment after segment, by ascending power), then all y, then
// all z.
typedef struct KGSCurve {
  int numOfSegments;
  int numOfCoefficients;  // sum of the segment orders
  int isPolynomial;       // non-zero: polynomial, 0: rational
  int* orders;            // numOfSegments
  double* limits;         // numOfSegments + 1
  double* coefficients;   // 3 × numOfCoefficients
  double* denominators;   // numOfCoefficients
} KGSCurve;

// Polynomial surface, store form.  Patch [i][j] (row i in U, column j in V)
// has store index j × numOfSegmentsU + i; within a patch, U powers run fastest.
typedef struct KGSSurface {
  int numOfSegmentsU;
  int numOfSegmentsV;
  int numOfPatches;
  int numOfCoefficients;  // sum of ordU × ordV over the patches
  int isPolynomial;
  int* ordersU;          // numOfPatches
  int* ordersV;          // numOfPatches
  double* limitsS;       // numOfSegmentsU + 1
  double* limitsT;       // numOfSegmentsV + 1
  double* coefficients;  // 3 × numOfCoefficients
  double* denominators;  // numOfCoefficients
} KGSSurface;

// B-spline curve, store form.
typedef struct KGSBSplCrv {
  int order;
  int numOfKnots;
  int bspType;
  int numOfControlPts;
  double* x;
  double* y;
  double* z;
  double* weights;
  double tmin;
  double tmax;
  double* knots;
} KGSBSplCrv;

// B-spline surface, store form.  Control point [i][j] has index
// j × numOfControlPtsU + i.
typedef struct KGSBSplSrf {
  int ordU;
  int ordV;
  int numOfControlPtsU;
  int numOfControlPtsV;
  int numOfKnotsU;
  int numOfKnotsV;
  int bspType;
  int numOfControlPts;
  double* x;
  double* y;
  double* z;
  double* weights;
  double umin;
  double umax;
  double vmin;
  double vmax;
  double* knotsU;
  double* knotsV;
} KGSBSplSrf;

typedef struct KGSGeoObj {
  int type;  // GT_ code
  union {
    KGSCurve curve;
    KGSSurface surface;
    KGSBSplCrv bsplCrv;
    KGSBSplSrf bsplSrf;
  } data;
} KGSGeoObj;

// Array sizes of a store record to be created.
typedef struct tGeoObjSizes {
  int numOfBSplCrvCtrlPts;
  int numOfBSplSrfCtrlPtsU;
  int numOfBSplSrfCtrlPtsV;
  int numOfSegmentsOrPatches;
  int numOfSegmentsU;
  int numOfSegmentsV;
  int numOfBSplCrvKnots;
  int numOfBSplSrfKnotsU;
  int numOfBSplSrfKnotsV;
  int numOfCoefficients;
} tGeoObjSizes;

// Allocates a store record of `type` into *obj (which must be null: 3002)
// with zeroed arrays of the given sizes.  An unsupported type gives 3003 with
// the record allocated, its type set and its payload cleared; an allocation
// failure of an array gives 3001 with the record kept and its payload cleared.
int CreateGeoObjKGS(int type, KGSGeoObj** obj, const tGeoObjSizes* sizes);
// Frees the payload's arrays and clears the payload (3003 for other types).
int DestroyGeoObjKGSCont(KGSGeoObj* obj);
// As DestroyGeoObjKGSCont; when that gives 0, frees the record and nulls *obj.
int DestroyGeoObjKGS(KGSGeoObj** obj);

// Converts a plain object's payload to store form (the target's arrays are
// reset to null first, so the target may be uninitialised) and sets the type.
int CGeoObjToKGSGeoObj(const kvs_geometry_object* src, KGSGeoObj* dst);
// Converts a store record into a plain object whose name must be null.  The
// plain object owns nothing that DestroyGeoObjCont would leave: a curve
// without segments or a surface without patches comes without arrays, and
// a B-spline record with knots but no control points or the reverse (for a
// surface: not knots in both directions and a grid of control points, or
// none of them) is refused with 3002.
int KGSGeoObjToCGeoObj(const KGSGeoObj* src, kvs_geometry_object* dst);

int CCurveToKGSCurve(const tPolyCurve* c, KGSCurve* k);
int CSurfaceToKGSSurface(const tPolySurface* c, KGSSurface* k);
int CBSplCrvToKGSBSplCrv(const tBSplineCurve* c, KGSBSplCrv* k);
int CBSplSrfToKGSBSplSrf(const tBSplineSurface* c, KGSBSplSrf* k);
int KGSCurveToCCurve(const KGSCurve* k, tPolyCurve* c);
int KGSSurfaceToCSurface(const KGSSurface* k, tPolySurface* c);
int KGSBSplCrvToCBSplCrv(const KGSBSplCrv* k, tBSplineCurve* c);
int KGSBSplSrfToCBSplSrf(const KGSBSplSrf* k, tBSplineSurface* c);

// Copy the store's line record (six doubles) and plane record (twelve).
int KGSLineToCLine(const CLine* store, CLine* line);
int KGSPlaneToCPlanePV(const CPlanePV* store, CPlanePV* plane);
// Point-and-vectors form to coefficients: n = the normal, d = n·point.
int CPlanePVToCPlane(const CPlanePV* pv, CPlane* plane);
// Coefficients to point-and-vectors form: the unit normal, the point of the
// plane on the axis of the normal's largest component, and two unit
// directions u, v with (u, v, normal) right-handed.  A zero normal gives 3002.
int CPlaneToCPlanePV(const CPlane* plane, CPlanePV* pv);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_KGSCONVUTIL_H
