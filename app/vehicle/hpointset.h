// H-point set-up: where the active manikin's H-point lies in its seat,
// either fixed or moving linearly with one body measure between two support
// points; the window W_KV_HPointSetup, its data text (file
// "HPOINTDATA_VER_1_0" and configuration section "USER_HPOINT_DATA") and
// the user-defined seat of the options.
//
// The H-point set-up "W_KV_HPointSetup" (main window: Tools, "H-point
// set-up...", and the options' "Edit..." of the user-defined seat): fixed or
// depending H-point, the kernel definition both ways, the measure table (lead
// measures first, at most 40), the data text, the file "HPOINTDATA_VER_1_0"
// (written beside and renamed) and the configuration section
// "USER_HPOINT_DATA" (start-up row 7, `KV_HPointInit`), the field checks,
// `KV_HPointSetUserDefined` of the options; messages "TX_KV_ERR_HP_<n>",
// status texts "TX_KV_HPointStatus…". Not built yet: the drawn diagram on
// `GB_Diagram.CA_Diagram` (the range steps are `KV_HPointDiagramRange`; the
// axis positions are texts, the dialog has no scroll bars).
#ifndef KORVEL_APP_VEHICLE_HPOINTSET_H
#define KORVEL_APP_VEHICLE_HPOINTSET_H

#include <cstdio>
#include <string>

#include "platform/dialog/dm.h"

extern "C" {

struct HPointSetup {
  int valid;
  int currentValid;
  int isConstant;
  int normalConstant, tangentConstant;
  double tangent1, tangent2, normal1, normal2, measure1, measure2;
  double tangentAtNormalZero, normalAtTangentZero, tangentPerNormal, normalPerTangent;
  double tangent, normal;
  double measureValue;
  char measureName[25];
};

struct HPointMeasureEntry {
  long id;
  char individual[64];  // shown; "-" replaced by blanks
  char generic[25];     // stored in the set-up
  double value;
};

enum { HPOINT_MAX_MEASURES = 40 };

struct HPointMeasureTable {
  int valid;
  int count;
  HPointMeasureEntry entries[HPOINT_MAX_MEASURES];
};

// The module's set-up and measure table (tests and the window).
HPointSetup* KV_HPointGetSetup();
HPointMeasureTable* KV_HPointGetMeasureTable();
// A new set-up: invalid, measures 0 and 2000, value 0, measure "TU".
void KV_HPointResetSetup(HPointSetup* s);

int KV_HPointInit();
int KV_HPointInitSetup();
int KV_HPointMaskDataChanged(DM_ID window, DM_ID object);
int KV_HPointCanvasFunc(DM_ID canvas, int reason);
// The diagram (normal coordinate across, tangent up, the support line and
// points, the current H-point) is drawn into a diagram workspace on
// "GB_Diagram.CA_Diagram" made when the window opens; closing the window
// ends it.  The workspace (null while there is none).
struct tWspContext;
tWspContext* KV_HPointDiagramWorkspace();
void KV_HPointDiagramEnd();
// Ends the diagram and forgets that the window was set up, so a dialog
// loaded anew is set up again (tests).
void KV_HPointForgetWindow();
int KV_HPointSetStatus(int kind, const char* text);
void KV_HPointUpdate(int unused);
void KV_HPointUpdateMeasures(int unused);
int KV_HPointSetUserDefined();

// The table of the active manikin's body measures (the lead measures first,
// then the others, at most HPOINT_MAX_MEASURES): 0 or 6 (message 313).
int KV_HPointBuildMeasureTable();
// The set-up from the active manikin's kernel definition: 0 or 1.
int KV_HPointSetupFromKernel(HPointSetup* s);
// The current H-point of the set-up at the manikin's measure value: 0, 1
// (measure not in the table) or 312 (message 312).
int KV_HPointComputeCurrent(HPointSetup* s);
// The set-up as the kernel's seat definition (measure a new text the caller
// frees with StrFreeF2): 0 or 312.
int KV_HPointSetupToKernel(const HPointSetup* s, struct tSeatDefinition* out);

// The range ±l and tick step of the diagram for the largest coordinate h.
void KV_HPointDiagramRange(double h, int fine, double* range, double* step);

// The data text (file body and section) written to the file.
int KV_HPointWriteText(std::FILE* file, const HPointSetup* s);
// Reads the data text from the configuration scanner's current input: 0
// (also for "HPOINT_INVALID", without change) or 83; *s changes only on
// success.
int KV_HPointReadText(HPointSetup* s);
// The data file: first line "HPOINTDATA_VER_1_0" (beside, then renamed).
// Writing: 0 or 318.  Reading: 0, 13 (not opened) or 83.
int KV_HPointWriteFile(const char* path, const HPointSetup* s);
int KV_HPointReadFile(const char* path, HPointSetup* s);
// The file the user confirmed in the file selection: written (an existing
// file only after query 2 says Yes, else 292) or read, then shown with its
// status; the code of the write or read (messages 318, 317).
int KV_HPointFileSelected(const char* path, int save);
// The configuration section's handlers.
int KV_HPointSectionWriter(std::FILE* file);
int KV_HPointSectionReader(int early);
}

#endif  // KORVEL_APP_VEHICLE_HPOINTSET_H
