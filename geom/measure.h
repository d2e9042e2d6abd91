/* Measuring store objects: the box of groups, a ray test of one object, the
 * closest point of an object in a viewing direction, mass properties of
 * surfaces, faces and triangle lists, and the area of a surface or face.
 * Points and vectors are three doubles; identifiers the store's. */
#ifndef KORVEL_GEOM_MEASURE_H
#define KORVEL_GEOM_MEASURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* The box of the members of the groups (a group may also be a single
 * object).  0; 1 for no groups or no members; 2 when the modeller cannot box
 * them; the member lookup's code when it fails.  Corners (0, 0, 0) on every
 * failure. */
int KGSU_CalcBoundingBox(int nGroups, const unsigned long* groups, double minCorner[3],
                         double maxCorner[3]);

/* The nearest hit of the ray from start along direction: 1 with the hit
 * point and its ray parameter (param may be null), 0 for no hit (param then
 * holds the largest double).  A triangle list is hit at t >= 0 in multiples
 * of the direction as given, other objects in lengths along the unit
 * direction; a plane is hit behind the start as well (negative parameter). */
int KGS_RayTest(const double start[3], const double direction[3], unsigned long id, double hit[3],
                double* param);

/* The ray's hit on the object, or else the object's point closest to the
 * line through start along direction.  0, or the failure of the temporary
 * line or of the distance computation. */
int KGSU_CalcClosestPointInDirection(const double start[3], const double direction[3],
                                     unsigned long id, double point[3]);

/* Mass properties of a B-spline surface, face, triangle list or group of
 * them: surfaces and faces as sheets of the thickness, triangle lists by
 * their vertices as unit point masses (volume: thickness times area).
 * selector 0 everything, 1 volume and centroid, 2 volume only.  0; -1 wrong
 * type, -2 negative accuracy, -3 selector above 2, -4 modeller failure,
 * -6 surfaces mixed with triangle lists, -7 member lookup failure or an
 * empty mesh; a type lookup's failure as it is. */
int KGSU_CalcMassProperties(unsigned long id, double thickness, double accuracy, int selector,
                            double* volume, double centroid[3], double moments[3], double axes[9],
                            double* achievedAccuracy);

/* The area of a B-spline surface or face.  0; -1 wrong type, -2 negative
 * accuracy, -3 no sheet body, -4 area failure. */
int KGS_CalculateArea(unsigned long id, double accuracy, double* area);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_MEASURE_H */
