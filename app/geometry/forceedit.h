// The force editor W_KV_ForceEditor: external forces at body points of the
// active manikin and support points, kept by the kernel and shown in two
// tables; each force is drawn as an arrow (10 display units per force
// unit) at its body point; both are saved to and loaded from the forces and
// support points file ("FORCES_AND_SUPPORT_POINTS_V1_0", a count and lines
// of quoted body point name and vector, a count and quoted names).
// Callbacks return 0 or a message number.  GUI thread only.
//
// The force editor "W_KV_ForceEditor" (main window: Geometry) and the forces
// and support points file; the kernel's six functions through a table
// (`KV_ForceEditSetKernel`).
//
// The boxes of a create window are found by the module's table of modes (the
// dialog manager has no model instances to tell their roles); the result of a
// box is kept by the module while its mode is active.  Scroll bars are edit
// texts holding the position (the quality of the surface meshes, the
// smoothness of the hull surface).  The hull-surface calculator of the small
// geometry services computes nothing, so Apply ends at warning 34, and the
// kernel's force and support point functions return 3050, so the force editor
// ends at message 204; both modules are tested against doubles of their
// tables. The force editor writes a file through a temporary file beside it
// renamed into place, so a failing save keeps the previous file; replacing an
// edited force removes the old force's arrow.
#ifndef KORVEL_APP_GEOMETRY_FORCEEDIT_H
#define KORVEL_APP_GEOMETRY_FORCEEDIT_H

#include "base/baseutils.h"
#include "graphic/kdsinput.h"

extern "C" {

// The kernel's six force and support point functions; the editor calls
// them through this table (the kernel's own by default).
struct tForceKernel {
  long (*getForces)(long manikin, tForceList* forces);
  long (*defineForce)(long manikin, long bodyPoint, const t3DVector* force, long* forceId);
  long (*deleteForce)(long manikin, long forceId);
  long (*getSupportPoints)(long manikin, tIDList* points);
  long (*defineSupportPoint)(long manikin, long bodyPoint, long* supportId);
  long (*deleteSupportPoint)(long manikin, long supportId);
};
// Null restores the kernel's functions.
void KV_ForceEditSetKernel(const tForceKernel* kernel);

int KV_ForceEditInit(void);
int KV_ForceEditDeInit(void);
int KV_ForceEditUpdateVectors(void);
int KV_ForceEditNewForce(void);
int KV_ForceEditNewSupportPoint(void);
int KV_ForceEditSelectForceStop(void);
int KV_ForceEditSelectSPStop(void);
// The pick of a body point (for tests and macros).
int KV_ForceEditPicked(KDS_InputList* selection);
int KV_ForceEditForceModified(int row, int column);
int KV_ForceEditSupportPointMod(int row, int column);
int KV_ForceEditDeleteForce(void);
int KV_ForceEditDeleteSupportPoint(void);
int KV_ForceEditSave(void);
int KV_ForceEditOpen(void);
// Loads a file (the answer to an existing table is asked); shows its
// error.  0 or a message number.
int KV_ForceEditLoadForces(const char* path);
// Writes the tables.  A failing write leaves an existing file as it was.
int KV_ForceEditSaveForces(const char* path);
// The arrow drawn for a force (graph identifier), 0 when none.
int KV_ForceEditArrowOf(long forceId);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_FORCEEDIT_H
