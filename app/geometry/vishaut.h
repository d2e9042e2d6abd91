// Skin visualisation objects: skin surfaces of the active manikin (named
// surfaces the kernel computes from the skin, KVS_CalcSkinSurf) shown as
// shaded objects of their own display environment (graphic administration
// environment 2), shared by three clients: 0 the restriction tables, 1 the
// target definition, 2 the distance analysis.  Each surface exists once as
// a store object with one display object, however many clients show it;
// every client keeps its own mark on the objects it shows, and an object
// goes when the last client that marks it lets it go.  The environment
// exists while at least one client is initialised.
//
// Every function takes the client number (0, 1 or 2) first.  A number
// above 2 or a client that is not initialised makes every function but
// VisHaut_Init and VisHaut_IsInit give 1 (VisHaut_Exist 0).  Results: 0
// success, 1 failure, 8 no memory, or the graphic administration's code
// where said.  Exported for plug-in modules.  GUI thread only.
//
// Skin visualisation objects (`VisHaut_…`): skin surfaces of the active
// manikin shown in their own environment (2) in the skin colour with 9 × 9
// iso-lines, one store and display object per surface name shared by the three
// clients (restriction tables, target definition, distance analysis), each
// with its own mark; an object goes with its last mark, the environment with
// the last client.
#ifndef KORVEL_APP_GEOMETRY_VISHAUT_H
#define KORVEL_APP_GEOMETRY_VISHAUT_H

extern "C" {

enum { VISHAUT_CLIENT_RESTRICTIONS = 0, VISHAUT_CLIENT_TARGETS = 1, VISHAUT_CLIENT_DISTANCES = 2 };

// Marks the client initialised; the first client makes the environment and
// registers it (the administration's code on failure).  1 when the client
// is initialised already.
int VisHaut_Init(int client);
// 1 when the client is initialised (0 for an invalid number).
int VisHaut_IsInit(int client);
// The number of objects the client marks (0 and result 1 when it is not
// initialised).
int VisHaut_GetCount(int client, long* count);
// Shows the surface for the client: an object of that name is shared (1
// when the client marks it already); otherwise the surface is computed
// (a polynomial one converted to a B-spline surface) and made as a store
// object on the analysis layer under the surface's name, with a display
// object in the skin colour and 9 by 9 iso-lines.
int VisHaut_Create(int client, const char* surfaceName);
// Computes the surface of an object the client marks again and refreshes
// its display; 1 when there is no such object or the client does not mark it.
int VisHaut_Update(int client, const char* surfaceName);
// VisHaut_Update for every object the client marks; goes on after a
// failure and gives the last one (the surface computation's code, else 1).
int VisHaut_UpdateAll(int client);
// Takes the client's mark away; the object goes with its only mark.  0 also
// when the client does not mark it; 1 when there is no such object.
int VisHaut_Delete(int client, const char* surfaceName);
// VisHaut_Delete for every object the client marks; 1 when any
// destruction failed.
int VisHaut_DeleteAll(int client);
// The client's mark on the object of that name (0 when there is none).
int VisHaut_Exist(int client, const char* surfaceName);
// The object's store identifier when the client marks it (0), else 1.
int VisHaut_GetGeoId(int client, const char* surfaceName, unsigned long* globalIndex);
// VisHaut_DeleteAll for the client; the last initialised client also takes
// the environment away (the administration's code, or 1).  The skin colour
// stays until the program ends.
int VisHaut_End(int client);

// The object table's capacity in entries (it grows by 20) and the graph
// identifier of the skin environment (0 while there is none): for the
// program's own checks.
long VisHaut_TableCapacity();
int VisHaut_EnvironmentGraph();

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_VISHAUT_H
