/* Joint names for the assessments and the motion simulation: whether a joint
 * belongs to an element's link chain, and the individual name of a generic
 * joint name, and a point moved back by a vector.  The program's one
 * thread. */
#ifndef KORVEL_MISC_PROCESS_MIRTH_KVSUTILFCT_H
#define KORVEL_MISC_PROCESS_MIRTH_KVSUTILFCT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when the element that carries the joint lies on the link chain of
 * the element (the element and all below it); 0 otherwise and on any
 * failure (unknown joint or element). */
int JointBelongsToElement(long manikin, const char* jointName, const char* elementName);

/* The individual name of a generic joint name, or the name itself when it
 * has none.  The map is built once, from the active manikin or, without one,
 * from a temporary typology manikin "TMP-Manikin".  The text stays valid
 * until the next call. */
const char* GetIndividualJointName(const char* genericName);

#ifdef __cplusplus
}

#include "base/geomtypes.h"

/* Moves the point back by the vector, component by component; the point. */
t3DPoint& operator-=(t3DPoint& point, const t3DVector& vector);
#endif

#endif /* KORVEL_MISC_PROCESS_MIRTH_KVSUTILFCT_H */
