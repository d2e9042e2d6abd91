// The graphic administration: the process-wide table between the model
// objects the GUI modules know (manikins by kernel identifier, geometry by
// store key, their own auxiliary objects by keys) and the graph identifiers
// under which the display shows them.
//
// Eight lists, one per kind; every insert copies the caller's payload to the
// front of its list, so look-ups find the newest record first.  Environments
// also keep, per geometry type (codes 20301 to 20316), an array of their
// objects sorted by graph identifier that grows in blocks of 100 records and
// shrinks back to the exact size at every multiple of 100.
//
// Results: 0 success, 1 not found, 2 a kind outside the eight, 3 null
// pointer argument, 8 no memory; environment objects also 47 (type code
// outside 20301..20316), 48 (graph identifier already present), 23 (copy
// failure).  The administration never calls the display.  GUI thread only.
//
// The graphic administration: which graph identifier of the display shows
// which manikin, environment (with its geometry objects per type, sorted in
// blocks of 100), coordinate system, target line, vector, distance line or
// arc.
#ifndef KORVEL_APP_KVGRAPHADMIN_H
#define KORVEL_APP_KVGRAPHADMIN_H

extern "C" {

enum {
  KV_GA_MANIKIN = 1,
  KV_GA_COORSYS = 2,
  KV_GA_ENVIRONMENT = 4,
  KV_GA_TARGETLINE = 16,
  KV_GA_ANIMARC = 32,
  KV_GA_VECTOR = 64,
  KV_GA_DISTANCELINE = 128,
  KV_GA_ARC3D = 256,
};

// Geometry type codes of the environment objects.
enum { KV_GA_GEOTYPE_FIRST = 20301, KV_GA_GEOTYPE_LAST = 20316, KV_GA_GEOTYPES = 16 };
// Block size of the environment object arrays.
enum { KV_GA_ENVOBJ_BLOCK = 100 };

struct tGAManikin {
  int manikinID;
  int graphID;
};
struct tGACoorSys {
  int owner;  // owner key (the kernel identifier of the manikin it is fixed to, or 0)
  int graphID;
};
struct tGAEnvObject {
  int key;   // geometry-store key
  int type;  // 20301..20316
  int graphID;
};
struct tGAEnvElement {
  int envID;  // 1 CAD environment, 2 objects of the active manikin, 3 the special environment
  int graphID;
  int count[KV_GA_GEOTYPES];
  tGAEnvObject* objects[KV_GA_GEOTYPES];  // owned by the administration once inserted
};
struct tGATargetLine {
  int owner, kind, key1, key2;
  int graphID;
};
struct tGAAnimArc {
  int key;
  int graphID;
};
struct tGAVector {
  int key1, key2;
  int graphID;
};
struct tGADistanceLine {
  int key1, key2;  // key1: the kind (0 manikin related, 1 always shown)
  int graphID;
};
struct tGAArc3D {
  int key;  // the kind (0 manikin related, 1..4 always shown)
  int graphID;
};

// Empties every list (records are dropped, not freed).
int KV_GraphAdminInit();
// Frees every record (for the end of the process and tests).
int KV_GraphAdminFree();

int KV_GraphAdminInsertManikin(const tGAManikin* record);
int KV_GraphAdminInsertCoorSys(const tGACoorSys* record);
// The element is copied as it is, object arrays included (prepare it with
// KV_GraphAdminInitEnvElement); the arrays then belong to the administration.
int KV_GraphAdminInsertEnvironment(const tGAEnvElement* record);
int KV_GraphAdminInsertTargetLine(const tGATargetLine* record);
int KV_GraphAdminInsertAnimArc(const tGAAnimArc* record);
int KV_GraphAdminInsertVector(const tGAVector* record);
int KV_GraphAdminInsertDistanceLine(const tGADistanceLine* record);
int KV_GraphAdminInsertArc3D(const tGAArc3D* record);
int KV_GraphAdminInitEnvElement(tGAEnvElement* element);

// Delete the first record of the kind with that graph identifier.
int KV_GraphAdminDeleteManikin(int graphID);
int KV_GraphAdminDeleteCoorSys(int graphID);
int KV_GraphAdminDeleteEnvironment(int graphID);  // clears its objects first
int KV_GraphAdminDeleteTargetLine(int graphID);
int KV_GraphAdminDeleteAnimArc(int graphID);
int KV_GraphAdminDeleteVector(int graphID);
int KV_GraphAdminDeleteDistanceLine(int graphID);
int KV_GraphAdminDeleteArc3D(int graphID);

// Look-ups: the first matching record from the front.
int KV_GraphAdminGetManikinGraphID(int manikinID, int* graphID);
int KV_GraphAdminGetEnvironmentGraphID(int envID, int* graphID);
int KV_GraphAdminGetVectorGraphID(int key1, int key2, int* graphID);
int KV_GraphAdminGetTargetLineGraphID(int owner, int kind, int key1, int key2, int* graphID);
int KV_GraphAdminGetDistanceLineGraphID(int key1, int key2, int* graphID);

// A new tracked array (MemFreeF2) of the graph identifiers of every record of
// the kind, front to back; count 0 and null for an empty list.
int KV_GraphAdminGetAllGraphIDs(int kind, int* count, int** graphIDs);
// The kernel identifiers of every manikin record, front to back.
int KV_GraphAdminGetManikinIDs(int* count, int** manikinIDs);
// The records of a kind, front to back, for the workspace update (the
// pointers stay valid until the list changes); null when it is empty.
const void* KV_GraphAdminFirst(int kind);
const void* KV_GraphAdminNext(const void* record);

// Environment objects, addressed by the environment's graph identifier.
int KV_GraphAdminInsertEnvObject(int envGraphID, const tGAEnvObject* object);
int KV_GraphAdminGetEnvObjGraphID(int envGraphID, int type, int key, int* graphID);
// A new tracked array of the graph identifiers of the type, ascending.
int KV_GraphAdminGetAllEnvObjGraphIDs(int envGraphID, int type, int* count, int** graphIDs);
int KV_GraphAdminDeleteEnvObject(int envGraphID, int type, int graphID);
int KV_GraphAdminClearEnvironment(int envGraphID);
int KV_GraphAdminEnvIsEmpty(int envGraphID, int* empty);
// The records of the environment (null when absent), and the allocated
// capacity of a type's array, in records.
const tGAEnvElement* KV_GraphAdminGetEnvElement(int envGraphID);
int KV_GraphAdminEnvObjCapacity(int envGraphID, int type);

// Inserts of the kinds in the mask (KV_GA_…) give 8 as if memory had run
// out, 0 none: callers' clean-up after a refused registration is tested so.
void KV_GraphAdminSetInsertRefusal(int kinds);

}  // extern "C"

#endif  // KORVEL_APP_KVGRAPHADMIN_H
