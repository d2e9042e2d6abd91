// The display behind the workspaces: the display records of manikins,
// environments and environment objects under the graph identifiers that the
// graphic administration (kvgraphadmin.h) keeps, and the workspaces' display
// hooks (kvworkspace.h) and the manikin preferences' record look-up
// (prefman.h) over them.
//
// Graph identifiers are handed out here, one counter per kind of record,
// from 1 upwards and never reused within a run (the world coordinate
// system's identifier is the start scene's, zoomlights.h).  A look-up of an
// identifier that names no live record finds nothing; no hook touches a
// record once the display has ended.
//
// Results: 0, 3 for a null out-parameter, 8 before the display started or
// after it ended, 25 for an identifier without a record, otherwise the
// display's own code.  GUI thread only.
//
// The display's records (manikins, environments, environment objects, target
// lines, 3D vectors, joint-angle arcs and coordinate systems) behind the graph
// identifiers of the graphic administration, and the workspaces' display hooks
// (a workspace update whose mask names manikins has their drawings rebuilt
// from the kernel), the manikin preferences' record look-up and the options'
// re-facetting over them (`KV_DisplayInstall` at start-up in both modes, which
// makes environment 1; `KV_DisplayEnd` before the display ends).
#ifndef KORVEL_APP_KVDISPLAY_H
#define KORVEL_APP_KVDISPLAY_H

#include "graphic/kdsarc.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdstargetl.h"
#include "graphic/kdsvect3d.h"

extern "C" {

// Installs the display hooks, the record look-up and the options'
// re-facetting of environment objects (both modes of the program, once the
// display has started), then makes environment 1 unless the graphic
// administration has one.  0 or the code of making it.
int KV_DisplayInstall();
// Deletes every record made here (before the display ends) and takes the
// hooks and the look-up away again.
void KV_DisplayEnd();

// A display record for the kernel's manikin (which must be the active one)
// under a new graph identifier.  The record is not entered in the graphic
// administration (the caller does that).
int KV_DisplayManikinCreate(long manikinID, int* graphID);
int KV_DisplayManikinDelete(int graphID);
KDS_Manikin KV_DisplayManikinRecord(int graphID);

// An environment display object numbered envID under a new graph identifier
// (the display hooks' `createEnvironment`).
int KV_DisplayEnvironmentCreate(int envID, int* graphID);
KDS_EnvironRec* KV_DisplayEnvironmentRecord(int graphID);
// A picture's workstation that belongs to no workspace (the batch picture)
// draws the environment's faces filled, so that an opaque face hides what
// lies behind it, unless the study chose its wireframe: 0, or the display's
// code; 25 for an unknown graph.
int KV_DisplayEnvironmentForPicture(KDS_Workst ws, int graphID);
// Deletes the environment record (with the objects linked only into it;
// their records made here are forgotten as well).
int KV_DisplayEnvironmentDelete(int graphID);

// The display object of one store object ({type code, identifier}) under a
// new graph identifier; Delete removes it with its links.
int KV_DisplayEnvObjectCreate(int type, unsigned long id, int* graphID);
int KV_DisplayEnvObjectDelete(int graphID);
KDS_EnvironObjRec* KV_DisplayEnvObjectRecord(int graphID);

// Target lines, 3D vectors and joint-angle arcs under new graph identifiers
// (the callers enter them in the graphic administration).  The display
// shows them by kind: a workstation shows every target line, the vectors of
// the classes of its mask and the arcs of a category together.
// A target line of the display's (category, subtype) pair.
int KV_DisplayTargetLineCreate(int category, int subtype, const float* start, const float* end,
                               int* graphID);
int KV_DisplayTargetLineUpdate(int graphID, const float* start, const float* end);
int KV_DisplayTargetLineDelete(int graphID);
KDS_TargetLineHandle KV_DisplayTargetLineRecord(int graphID);
// A vector of the type (1..8), shown with its arrow, the label (or none).
int KV_DisplayVectorCreate(int type, const float* start, const float* direction, double length,
                           const char* label, int* graphID);
int KV_DisplayVectorUpdate(int graphID, const float* start, const float* direction, double length);
int KV_DisplayVectorColour(int graphID, const ColorMaterial* colour);
int KV_DisplayVectorDelete(int graphID);
KDS_Vect3D KV_DisplayVectorRecord(int graphID);
// An arc of the category (0..4) without a label.
int KV_DisplayArc3DCreate(const ColorMaterial* colour, const KDS_CircleDef* circle, int category,
                          int* graphID);
int KV_DisplayArc3DUpdate(int graphID, const KDS_CircleDef* circle);
int KV_DisplayArc3DDelete(int graphID);
KDS_Arc3DHandle KV_DisplayArc3DRecord(int graphID);

// An orthogonal coordinate system (origin and three axes, three floats
// each) under a new graph identifier above the world's; the caller labels
// and attaches it (kdskorsys.h) and enters it in the graphic administration.
int KV_DisplayCoorSysCreate(const float* origin, const float* x, const float* y, const float* z,
                            int* graphID);
KDS_KorSys KV_DisplayCoorSysRecord(int graphID);
int KV_DisplayCoorSysDelete(int graphID);

}  // extern "C"

extern "C" {
// As KV_DisplayArc3DCreate with the arc's direction and label position
// (kdsarc.h).
int KV_DisplayArc3DCreateStyled(const ColorMaterial* colour, const KDS_CircleDef* circle,
                                int category, int direction, int labelPosition, int* graphID);
}  // extern "C"

#endif  // KORVEL_APP_KVDISPLAY_H
