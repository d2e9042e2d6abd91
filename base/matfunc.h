// Plain-array 3D arithmetic for the procedural modules.
//
// Points and vectors are three doubles (x, y, z); 4×4 matrices are sixteen
// doubles stored row by row, multiplying column vectors on their right
// (M·p), with the translation in column 3.  A product A·B applies B first.
// The 4-vectors of MAT_MulMV4 and MAT_MulV4M are stored (w, x, y, z).  Planes
// are CPlane records (n·x = d) or CPlanePV records (only point and normal
// read).  Angles are in radians.
//
// All functions keep no state and write only their outputs.  The vector
// functions and the products read their inputs before writing, so an output
// may be one of the inputs (except u and n of MAT_SpanningVectorsFromNormal).
// Nothing is validated beyond the tests stated per function; degenerate input
// follows floating-point arithmetic.
#ifndef KORVEL_BASE_MATFUNC_H
#define KORVEL_BASE_MATFUNC_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Points and vectors (three-double arrays)

// v = b − a; returns v.
double* MAT_VectorFromPoints(double* v, const double* a, const double* b);
// |b − a|.
double MAT_DistancePointPoint(const double* a, const double* b);
// p = p + v; returns p.
double* MAT_TranslatePoint(double* p, const double* v);
// m = (a + b)/2; returns m.
double* MAT_MiddlePoint(double* m, const double* a, const double* b);
// m = the point halfway along the polyline a, b, c by length; returns m.
double* MAT_PolygonMiddlePoint(double* m, const double* a, const double* b, const double* c);
// r = a + b; returns r.
double* MAT_VecAdd(double* r, const double* a, const double* b);
// r = a − b; returns r.
double* MAT_VecSub(double* r, const double* a, const double* b);
// v = −v; returns v.
double* MAT_VecNeg(double* v);
// r = s·v; returns r.
double* MAT_ScalarTimesVector(double* r, double s, const double* v);
// a·b.
double MAT_ScalarProduct(const double* a, const double* b);
// r = a × b; returns r.
double* MAT_CrossProduct(double* r, const double* a, const double* b);
// (a × b)·c.
double MAT_SpatProduct(const double* a, const double* b, const double* c);
// v = v/|v|; a vector of length exactly 0 stays unchanged.  Returns v.
double* MAT_NormalizeVector(double* v);
// |v|; MAT_NormOfVector is the same function.
double MAT_VectorLen(const double* v);
double MAT_NormOfVector(const double* v);
// Angle between a and b in [0, π] (cosine clamped); NaN for a zero vector.
double MAT_Angle(const double* a, const double* b);
// 1 when |a × b| is exactly 0, else 0.
int MAT_Collinear(const double* a, const double* b);
// v = v − ((v·d)/(d·d))·d; v unchanged when |d| < 1e-4.  Returns v.
double* MAT_OrthogonalizeVector(double* v, const double* d);
// Two unit vectors u, v spanning the plane with normal n (n need not be
// normalised; for a unit n, (u, v, n) is right-handed).  u must not be n.
void MAT_SpanningVectorsFromNormal(double* u, double* v, const double* n);

// ---- Planes and lines

// n·p − d.
double MAT_SignedDistancePointPlane(const CPlane* plane, const double* p);
// N·p − N·P0 with the stored (not normalised) normal N.
double MAT_SignedDistancePointPlanePV(const CPlanePV* plane, const double* p);
// p = p − (n·p − d)·n/|n|: the orthogonal projection for a unit normal.
// Returns p.
double* MAT_ProjectPointToPlane(double* p, const CPlane* plane);
// p = p − (N·p − N·P0)·N/|N|.  Returns p.
double* MAT_ProjectPointToPlanePV(double* p, const CPlanePV* plane);
// Projects p onto the line a + t·d; p unchanged when |d| < 1e-5.  Returns p.
double* MAT_ProjectPointToLine(double* p, const double* a, const double* d);
// Projects p onto the section A–B (six doubles: A then B), clamped to the
// section; a section shorter than 1e-5 gives A.  Returns p.
double* MAT_ProjectPointToLineSection(double* p, const double* section);
// Distance from p to the line (six doubles: point A, direction D); 0 for a
// direction shorter than 1e-5.
double MAT_DistancePointLine(const double* p, const double* line);
// Distance from p to the section (six doubles: A then B).
double MAT_DistancePointLineSection(const double* p, const double* section);

// ---- 4×4 matrices (sixteen doubles, row by row); each maker returns m.

double* MAT_MakeIdentity(double* m);
// Identity with column 3 = (t, 1).
double* MAT_MakeTranslation(double* m, const double* t);
// diag(sx, sy, sz, 1).
double* MAT_MakeScale(double* m, double sx, double sy, double sz);
double* MAT_MakeRotx(double* m, double a);
double* MAT_MakeRoty(double* m, double a);
double* MAT_MakeRotz(double* m, double a);
// Rotation by a about the unit axis through the origin.
double* MAT_MakeRot(double* m, const double* axis, double a);
// m = a; returns m.
double* MAT_CopyMatrix(double* m, const double* a);
// Columns 0 to 3 of rows 0 to 2 from c0..c3, row 3 = (0, 0, 0, 1); a null
// c0, c1, c2 stands for the unit axis x, y, z, a null c3 for (0, 0, 0).
double* MAT_FillMatrixByColumns(double* m, const double* c0, const double* c1, const double* c2,
                                const double* c3);
// v = rows 0 to 2 of column i; returns v.
double* MAT_GetColumn(const double* m, int i, double* v);
// v = columns 0 to 2 of row i; returns v.
double* MAT_GetRow(const double* m, int i, double* v);
// a = a + b; a = a − b (all sixteen elements); return a.
double* MAT_AddMat(double* a, const double* b);
double* MAT_SubMat(double* a, const double* b);
// All sixteen elements times s; returns a.
double* MAT_ScaleMatrix(double* a, double s);
// Only the upper-left 3×3 elements times s; returns a.
double* MAT_ScaleSubMatrix(double* a, double s);
// a = a·b (b may be a); returns a.
double* MAT_MulMat(double* a, const double* b);
// (x, y, z, w) = m·(p, 1); r = (x, y, z)/w, undivided when w is exactly 0.
double* MAT_MulMV(double* r, const double* m, const double* p);
// (x, y, z, w) = (p, 1)·m as a row vector; r = (x, y, z)/w, r untouched when
// w is exactly 0.  Returns r.
double* MAT_MulVM(double* r, const double* p, const double* m);
// r = upper-left 3×3 · v (a direction); returns r.
double* MAT_MulMDirV(double* r, const double* m, const double* v);
// q and r stored (w, x, y, z): r = m·(x, y, z, w); returns r.
double* MAT_MulMV4(double* r, const double* m, const double* q);
// q and r stored (w, x, y, z): r = (x, y, z, w)·m; returns r.
double* MAT_MulV4M(double* r, const double* q, const double* m);
// m = transpose of a (a may be m); returns m.
double* MAT_Transpose(double* m, const double* a);
// Inverse of a rigid motion: when row 3 of a is exactly (0, 0, 0, 1), m gets
// the transposed 3×3 part Rᵀ and translation −Rᵀ·t and the result is 1;
// otherwise 0 and m unchanged.  No general inverse is formed.
int MAT_InvertTransRotMatrix(double* m, const double* a);
// m = B·Aᵀ where A has the columns a1..a3 and B the columns b1..b3 (null axes
// are the unit axes): turns the orthonormal frame a into b.  Returns m.
double* MAT_CoordSystems2RotMat(double* m, const double* a1, const double* a2, const double* a3,
                                const double* b1, const double* b2, const double* b3);
// Prints the four rows to standard output, "%6.2f %6.2f %6.2f %6.2f\n" each.
void MAT_Print(const double* m);

// ---- Vectors passed by value

// r = v; returns r.  ConstructVector1Point is the same function.
t3DPoint* ConstructPointWithVector(t3DPoint* r, t3DVector v);
t3DPoint* ConstructVector1Point(t3DPoint* r, t3DVector v);
// r = a − b; returns r.  ConstructVector2Points is the same function.
t3DVector* VectorSubtraction(t3DVector* r, t3DPoint a, t3DPoint b);
t3DVector* ConstructVector2Points(t3DVector* r, t3DPoint a, t3DPoint b);
// r = a + b; returns r.
t3DVector* VectorSummation(t3DVector* r, t3DVector a, t3DVector b);
// r = s·v; returns r.
t3DVector* VectorScalarProduct(t3DVector* r, t3DVector v, double s);
double VectorDotProduct(t3DVector a, t3DVector b);
// r = a × b; returns r.
t3DVector* VectorCrossProduct(t3DVector* r, t3DVector a, t3DVector b);
double VectorLength(t3DVector v);
double VectorSquaredLength(t3DVector v);

// Cross product for the routines called by reference: c = a × b, status = 0.
void dxpr3(const double* a, const double* b, double* c, int* status);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_MATFUNC_H
