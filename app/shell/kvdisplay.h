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
#ifndef KORVEL_APP_KVDISPLAY_H
#define KORVEL_APP_KVDISPLAY_H

#include "graphic/kdsenviron.h"
#include "graphic/kdsmanikin.h"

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

// The display object of one store object ({type code, identifier}) under a
// new graph identifier; Delete removes it with its links.
int KV_DisplayEnvObjectCreate(int type, unsigned long id, int* graphID);
int KV_DisplayEnvObjectDelete(int graphID);
KDS_EnvironObjRec* KV_DisplayEnvObjectRecord(int graphID);

}  // extern "C"

#endif  // KORVEL_APP_KVDISPLAY_H
