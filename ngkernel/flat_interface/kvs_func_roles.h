/* Roles: named bundles of posture settings (posture model, user-defined
 * posture model, flexibility, H-point definition, pre-positioning point and
 * posture), shared by all manikins and kept until deleted or the end of
 * the process, KVS_End included.  They work before KVS_Init.  Constants
 * are PM_, FLEX_ and ST_ values.  Texts handed out are the caller's (free
 * with kvsFreeString); a null output pointer is a value not wanted. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ROLES_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ROLES_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the role, or resets an existing one of that name to the
 * defaults, and fills it; each text after the name may be null.  A
 * flexibility name replaces the flexibility constant. */
long KVS_CreateRole(const char* name, long postureModel, const char* userdefPostureModelName,
                    long flexibility, const char* flexibilityName, long hPointDefinition,
                    const char* prepositioningPoint, const char* prepositioningPosture);
/* Deleting a name without role is no failure. */
long KVS_DelRole(const char* name);
/* KVSERR_INVALID_PARAMETER for an unknown role.  Empty texts come back as
 * null; the flexibility is FLEX_USERDEFINED with its name for a
 * user-defined range of motion, else its constant and a null name. */
long KVS_GetRole(const char* name, long* postureModel, char** userdefPostureModelName,
                 long* flexibility, char** flexibilityName, long* hPointDefinition,
                 char** prepositioningPoint, char** prepositioningPosture);
/* The name of the manikin's role, null when it has none. */
long KVS_GetRoleName(long manikinId, char** name);
/* Names the manikin's role (null: none) without applying it. */
long KVS_SetRoleName(long manikinId, const char* name);
/* Puts the role's settings on the manikin; KVSERR_UNSPECIFIED_ERROR, with
 * the manikin unchanged, for an unknown role or a setting that fails. */
long KVS_ApplyRole(long manikinId, const char* name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ROLES_H */
