/* Skin triangle lists and collision meshes of a manikin: flat vertex,
 * triangle and texture arrays that a display hands to its renderer.
 *
 * A triangle list's topology (triangles, texture coordinates, materials) is
 * fixed when it is built; KVS_UpdateTrianglePoints rewrites only the
 * vertices for the current posture.  Attaching or removing shoes or
 * recomputing the skin makes the list stale: it is then deleted and built
 * again.
 *
 * Material numbering of a list: the renderables of renderableNames that
 * exist, in order, each contribute a block of indices: their own materials
 * when they have any (or neither triangles nor meshes), else one index per
 * generic part name.  A triangle's materialIndex is its renderable's block
 * start plus its own material index, or plus its partId when it has none. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRISKIN_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRISKIN_H

#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds a list for the named renderables and stores it in *list at once:
 * after a failure *list holds the partly built record, which the caller
 * deletes.  A name that names no renderable keeps its place in
 * renderableNames (with a null material file) and adds nothing else.
 * Material files are the renderables' "KVS-MaterialFile" attributes with
 * $NAME and %NAME% references expanded. */
long KVS_InitTriangleListSpecific(long manikinId, const tNameList* renderableNames,
                                  tTriangleList** list);
/* The same for the sliced skin's renderables (KVS_GetListOfRenderableObjects
 * with mask 2). */
long KVS_InitTriangleList(long manikinId, tTriangleList** list);
/* Rewrites the points for the current posture.  KVSERR_INVALID_PARAMETER,
 * with nothing written, when the renderables now have another number of
 * vertices than the list (a stale list); KVSERR_NO_ACTIVE_MANIKIN for an
 * unknown manikin. */
long KVS_UpdateTrianglePoints(long manikinId, tTriangleList* list);
/* Releases the list and sets *list to null; KVSERR_NULL_POINTER for a null
 * argument, 0 for a null *list. */
long KVS_DeleteTriangleList(tTriangleList** list);
/* The number of material indices of the list; 0 on any failure. */
long KVS_GetNumTriangleMaterials(long manikinId, const tTriangleList* list);
/* The name of one material index (the kernel's text, not to be freed, valid
 * while the renderable and the manikin exist); null outside the numbering
 * or on any failure. */
const char* KVS_GetTriangleMaterialDescr(long manikinId, const tTriangleList* list,
                                         long materialIndex);
/* Writes the list's material files back into the renderables' attributes
 * ("" for a null entry). */
long KVS_SetTriangleMaterialFiles(long manikinId, const tTriangleList* list);

/* The meshes of the manikin's collision approximation bodies in the
 * standard standing posture (KORVEL_RT/ngmodel/definition/anthropometry/
 * standing.posture), with unit normals; `flag` non-zero keeps bodies that
 * line up apart, `segments` is each body's resolution.  The manikin keeps
 * its posture, also after a failure, and *meshes is set only on success.
 * KVSERR_ENVIRONMENT_NOT_FOUND while KORVEL_RT is unset. */
long KVS_GetCollisionObjects(long manikinId, long flag, long segments, tCollisionMeshList** meshes);
/* Releases the list and sets *meshes to null; KVSERR_NULL_POINTER for a
 * null argument, 0 for a null *meshes. */
long KVS_DeleteTriangleMesh(tCollisionMeshList** meshes);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_TRISKIN_H */
