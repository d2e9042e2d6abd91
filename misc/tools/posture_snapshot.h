/* A fixed-size snapshot of a manikin for the force model: the world
 * coordinates of twelve body points and the axes of three body elements,
 * in the current posture or in the installation's reference posture.
 *
 * Body points, in this order, three doubles (x, y, z) each: "GHB", "GSBR",
 * "GSR", "GELR", "GHAR", "GM1R", "GSBL", "GSL", "GELL", "GHAL", "GM1L",
 * "GAUM".  Elements, in this order, one 4x4 matrix (sixteen doubles, row by
 * row) each whose first three columns are the element's x, y and z axes in
 * world coordinates and whose fourth column is (0, 0, 0, 1): "OBW", "UAR",
 * "UAL".
 *
 * Kernel results (KVSERR_ codes) are passed through unchanged; the arrays
 * are filled up to the failing point.  No state of its own; one thread. */
#ifndef KORVEL_MISC_TOOLS_POSTURE_SNAPSHOT_H
#define KORVEL_MISC_TOOLS_POSTURE_SNAPSHOT_H

#ifdef __cplusplus
extern "C" {
#endif

#define SNAPSHOT_POINT_COUNT 12
#define SNAPSHOT_ELEMENT_COUNT 3

/* The reference posture: a posture data set of the standard Man's
 * measuring posture. */
#define SNAPSHOT_REFERENCE_POSTURE "%KORVEL_RT%/tovrak/TOVRAKDEF.posture"

/* The snapshot of the current posture: matrices 3 x 16, coordinates 12 x 3
 * doubles.  0 or the first failing kernel result. */
int HoleAktuelleHaltung(long manikin, double* matrices, double* coordinates);

/* The snapshot in the reference posture; the manikin's posture is restored
 * afterwards whatever the result.  0, -1 when the posture cannot be saved,
 * or the first failing kernel result (the reference's load included). */
int HoleAnthropometrie(long manikin, double* matrices, double* coordinates);

#ifdef __cplusplus
}
#endif

#endif
