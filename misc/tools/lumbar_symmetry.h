/* Posture tools on the kernel's flat interface: the total lumbar curvature
 * (the bending of the lumbar spine, spread over its joints by the kernel)
 * and the torso angle (the pelvis inclination) with the head's view kept
 * while the torso tilts, the curvature as optimal posture, the switches of
 * the lumbar-curvature and lumbar-spine-fixation restrictions; and the
 * copying of joint angles from one side of the body to the other.
 *
 * Lumbar tools: 0 or 10 no active manikin, 381 to 388 the curvature or
 * torso angle lay outside its range (the value handed out is the nearer
 * range end), 389 out of memory, 390 a kernel call failed.  Symmetry tools:
 * 1 unknown joint name, 2 angles unreadable, 3 invalid side, 5 joint cannot
 * be moved, 6 symmetry or chain data unreadable.
 *
 * The lumbar tools keep process-wide state (the restrictions they defined,
 * the curvature range read last, the reference eye position); one thread. */
#ifndef KORVEL_MISC_TOOLS_LUMBAR_SYMMETRY_H
#define KORVEL_MISC_TOOLS_LUMBAR_SYMMETRY_H

#ifdef __cplusplus
extern "C" {
#endif

/* Ranges and values ([0] total lumbar curvature, [1] torso angle, degrees);
 * corrects a turned or tilted pelvis first.  0, 387 when the pelvis was
 * corrected, 381..386 for a value outside its range. */
int KV_LumbarCurvatureDatenInit(long manikin, double min[2], double max[2], double value[2]);
/* The default curvature of the range read last. */
int KV_LumbarCurvatureGetDefTL(double* curvature);
/* Sets the curvature, then the torso angle (degrees). */
int KV_LumbarCurvatureSet(long manikin, double curvature, double torso_angle);
/* Tilts the pelvis to the torso angle (degrees); the hips keep the thighs
 * and the neck keeps the view. */
int KV_LumbarCurvatureSetTorsoAngle(long manikin, double torso_angle);
/* Removes the lumbar-spine fixation this module defined; with flag set
 * defines a new one. */
int KV_LumbarCurvatureFixJoints(long manikin, int flag);
/* The active manikin's lumbar-curvature restriction: on defines it (once),
 * off removes it. */
int TLC_LumbarCurvatureOptimize(int flag);
/* The active manikin's current curvature's joint angles become the optimal
 * angles of those joints. */
int TLC_LumbarCurvatureAsOptimalPosture(void);
/* Corrects a turned or tilted pelvis of the active manikin; *corrected 1
 * when it did. */
int TLC_LumbarCurvatureCheckPelvis(int* corrected);

/* The generic name of the joint's mirror partner, valid until the next
 * call; null when there is none or the name is unknown. */
const char* SYM_FindSymmetricalJoint(long manikin, const char* joint);
/* Whether the first, second and third angle change sign when mirrored. */
int SYM_GetSymmetricalInfo(long manikin, const char* joint, int flags[3]);
/* Gives the joint its partner's mirrored angles; a joint on the body's
 * middle keeps only its third angle. */
int SYM_MakeSingleSymmetricalJoint(long manikin, const char* joint);
/* Makes the posture symmetrical: the middle chain from the pelvis to the
 * head, then the arm and leg of the side (1 right, 2 left) take the other
 * side's mirrored angles; 3 for another side after the middle chain. */
int SYM_MakeAllSymmetricalJoints(long manikin, int side);

#ifdef __cplusplus
}
#endif

#endif
