// Geometry-manikin connections: CAD geometry of the environment tied to a
// body point of the active manikin.
//
// A fixed connection (kind 1) carries the geometry rigidly with the body
// element of its body point: after every posture change the geometry moves
// by E · E0⁻¹ of the element's frames now and at the last update.  A
// translational (kind 2) or rotational (kind 3) connection gives the
// geometry up to three degrees of freedom, moved in the control window
// W_KV_Control; a target object on the geometry then becomes the target of
// the body point and a posture computation pulls the manikin after it.
// All translational (rotational) connections of one geometry object share
// one DOF block, counted and freed with its last connection.
//
// A connection's state is one of the restriction states (20441 active ...
// 20445 both sides missing), derived again at every table refresh, every
// fixed-connection update and every definition; inactive stays so until it
// is activated.  Only active connections act.
//
// Windows: W_KV_GeoConnect (the table), W_KV_ConnectMan2Geo (fixed),
// W_KV_ConnectGeo2Man (kinds 2, 3), W_KV_DefineTransDOF, W_KV_DefineRotDOF,
// W_KV_Control.  The connection file ("CONN_VER_1_1") holds the
// connections of kinds 2 and 3 with their blocks.
//
// Results are message numbers (0 success).  GUI thread only.
//
// Geometry-manikin connections (main window: Geometry, "Connections..."):
// fixed (the geometry follows the body element, also named directly; a
// connection defined before its element could be found captures the element
// frame when it first resolves active and moves nothing then), translational
// and rotational with up to three degrees of freedom in blocks shared per
// geometry object; the states derived from which sides exist and from
// conflicts through parent groups; the definition windows
// "W_KV_ConnectMan2Geo", "W_KV_ConnectGeo2Man", "W_KV_DefineTransDOF",
// "W_KV_DefineRotDOF"; `KV_GeoConnIsConnected`,
// `KV_GeoConnDeactivateIfConnected`, `KV_GeoConnectUpdateFixedConnections`
// (update reasons 0x2103).
//
// The connection file "CONN_VER_1_1" (1.0 read too, any letter case; macro
// command `OpenGeoConnDataSet`): blocks written once and shared again after
// loading; a block index outside the table, a connection naming a block not
// read or of the other kind gives 83 with the connections read before it kept;
// written beside the file and renamed, so a failed write keeps the old one.
//
// The control window "W_KV_Control": the DOF values clamped into their ranges
// move the geometry (Σ (v − old) · direction; the composite rotation about the
// axis lines), fast visualisation drags a chain after a target point, OK
// defines one target restriction per active connection, computes the posture
// and groups the three undo steps; a failure while defining the targets
// deletes those defined and ends the restriction editing; Cancel puts posture,
// geometry and the DOF values back as they stood at opening.
//
// Geometry attached to a manikin by means other than these connections does
// not exist in this program: `KV_AttGeomIsConnected` always answers 0.
//
// Calls upwards: `posture/restriction` (a folder above) calls
// `KV_GeoConnectCtrlSetTaskEditorHooks` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_GEOCONN_H
#define KORVEL_APP_GEOMETRY_GEOCONN_H

#include <string>

extern "C" {

enum {
  KV_CONN_FIXED = 1,
  KV_CONN_TRANS = 2,
  KV_CONN_ROT = 3,
};

struct tTransDof {
  double point[3];      // describes the line for the dialog
  double direction[3];  // unit
  double range;         // > 0, at most 32000
  double value;         // 0 .. range
  int used;
};

struct tRotDof {
  double point[3];      // on the axis
  double direction[3];  // unit axis direction
  double frame[16];     // A: to the axis point, x along the direction
  double inverse[16];   // B = A⁻¹
  double range;         // degrees, > 0, at most 360
  double angle;         // 0 .. range
  double reference;     // the angle the geometry stood at when defined
  int used;
};

struct tTransDofBlock {
  tTransDof dof[3];
  int refCount;
  int fileIndex;
};

struct tRotDofBlock {
  tRotDof dof[3];
  double inverse[16];  // of the composite rotation the geometry now stands at
  int refCount;
  int fileIndex;
};

struct GeoConnection {
  GeoConnection* next;
  GeoConnection* prev;
  int kind;
  std::string geoName;
  unsigned long geoIndex;
  long geoType;
  unsigned long geoLocalIndex;
  std::string bodyPointName;
  long bodyPointId;
  int state;
  std::string targetName;
  unsigned long targetIndex;
  unsigned long targetLocalIndex;
  long targetType;
  tTransDofBlock* trans;  // kind 2
  tRotDofBlock* rot;      // kind 3
  long elementId;         // kind 1
  double elementInverse[16];
  int hasFrame;  // kind 1: elementInverse holds a captured frame
};

// ---- Functions for other modules.
// 1 when an active connection's geometry is the object or a group holding
// it at any depth.
int KV_GeoConnIsConnected(unsigned long globalIndex);
// Every connection on the object (or a group holding it) becomes inactive;
// 1 when one changed.
int KV_GeoConnDeactivateIfConnected(unsigned long globalIndex);
// Moves the geometry of every active fixed connection after its element.
int KV_GeoConnectUpdateFixedConnections(void);
int KV_ConnectSwitchBypassFlag(int on);
// Geometry attached to a manikin by other means: none in this program.
int KV_AttGeomIsConnected(unsigned long globalIndex);

// ---- The model (connection list, states, frames, moves).
GeoConnection* GeoConnFirst(void);
int GeoConnCount(void);
GeoConnection* GeoConnNew(int kind);
void GeoConnAppend(GeoConnection* c);
void GeoConnUnlink(GeoConnection* c);
void GeoConnFree(GeoConnection* c);
// Unlinks and frees every connection.
void GeoConnClearAll(void);
int GeoConnResolveState(GeoConnection* c);
int GeoConnIsInside(unsigned long object, unsigned long other);
int GeoConnMoveGeometry(const GeoConnection* c, const double* transform);
int GeoConnFindElement(GeoConnection* c);
int GeoConnElementFrame(const GeoConnection* c, double* frame);
void GeoConnSetupAxisFrame(tRotDof* dof);
// T = Π over the used DOFs of A · Rx(angle − reference) · B.
void GeoConnComposeRotation(const tRotDofBlock* block, double* transform);
// The scroll bar factor of a range: 1000, 100, 10 or 1; 23 for a range
// that is not positive.
int GeoConnScrollFactor(double range, int* factor);
// Modify mode of the definition windows.
void GeoConnSetModifyMode(int on);
int GeoConnModifyMode(void);
// The edit blocks of the DOF windows.
tTransDofBlock* GeoConnEditTransBlock(void);
tRotDofBlock* GeoConnEditRotBlock(void);
// The connection of the selected table row (null when none).
GeoConnection* GeoConnSelected(void);
// The objects a move of the connection changes (members of a group, or the
// object, and the surfaces of faces and curves on surfaces), global indices.
int GeoConnMovedObjects(const GeoConnection* c, unsigned long** ids, int* count);

// ---- Dialog callbacks of the definition windows.
int KV_GeoConnectInit(void);
int KV_GeoConnectFixedSelInit(void);
int KV_GeoConnectDefineFixed(void);
int KV_GeoConnectFixedSelCancel(void);
int KV_GeoConnectSelCancel(void);
int KV_GeoConnectSelInit(void);
int KV_GeoConnectSelReInit(void);
int KV_GeoConnectDefineGeo2Man(void);
int KV_GeoConnectTransDOFSelInit(void);
int KV_GeoConnectTransDefineDOF(void);
int KV_GeoConnectRotDOFSelInit(void);
int KV_GeoConnectRotDefineDOF(void);
int KV_GeoConnectTransDOFSelCancel(void);
int KV_GeoConnectRotDOFSelCancel(void);
int KV_GeoConnectModify(void);
int KV_GeoConnectActivate(int on);
int KV_GeoConnectDisconnect(void);

// ---- The connection file.
int KV_GeoConnectSave(void);
int KV_GeoConnectLoad(void);
// Writes the file (asks before overwriting; the answer No writes nothing).
// Written beside the file and moved over it: a failed write keeps the old
// file.  0 or 1.
int KV_GeoConnectSaveFile(const char* path);
// Reads the file (Replace, Merge or Cancel asked when connections exist).
// 0 or a message number (shown).
int KV_GeoConnectLoadFile(const char* path);

// ---- The control window.
int KV_GeoConnectCtrlInit(void);
int KV_GeoConnectCtrlModified(void);
int KV_GeoConnectCtrlFastVisMod(void);
int KV_GeoConnectCtrlSelInit(void);
int KV_GeoConnectCtrlSelCancel(void);
int KV_GeoConnectCtrlOk(void);
int KV_GeoConnectCtrlCancel(void);

}  // extern "C"

// The task editor's tables are set up while a connected element is moved
// and released after it unless a posture window shows them; the task
// editor installs both while the program loads.
void KV_GeoConnectCtrlSetTaskEditorHooks(int (*initRestrict)(), int (*deInitRestrict)());

#endif  // KORVEL_APP_GEOMETRY_GEOCONN_H
