// The SAE templates of a driver's seat: the side-view H-point template
// (torso, thigh, lower leg and foot placed by the H-point and four joint
// angles, or by H-point and heel), the seating reference design (SgRP, AHP,
// BoF, H30, L40) completed by the J1517 relations with its compliance check,
// the H-point curves and the accommodation-tool curve, the J941 eye ellipses
// with pivot and eye points and the J1052 headroom contours, and the
// template file "SAE_TEMPL_1_0" that saves all of it.
//
// One template per program; module state, GUI thread only.  Callbacks
// return 0 or the number of the message they showed (window
// "W_KV_SAETemplate" unless said otherwise; the message texts are
// TX_KV_ERR_SAE_<n>).  Angles in degrees, lengths in millimetres.
//
// The SAE templates (main window: SAE template): the H-point template
// "W_KV_SAETemplate" (loaded from `runtime/packages/SAETEMPL.SAT`, checked by
// name, placed by translating it and turning its groups about H-point, knee
// and ankle; direct or heel input; protected), the design "W_KV_SAEDesign"
// with its criteria "W_KV_SAEDesignErrors" (J1517 completion, the compliance
// bits), the display "W_KV_SAEDisplay" (template parts, seven H-point curves,
// the accommodation-tool curve) and the eye ellipses and headroom contours
// "W_KV_SAE_J941_J1052", each contour family deleted before it is drawn again;
// the file "SAE_TEMPL_1_0" (written beside and renamed).  Files:
// `saetempl_file` (values, file), `_templ` (template), `_contours`, `_design`
// (design and curves), `_win` (switches, modes, reset).
#ifndef KORVEL_APP_VEHICLE_SAETEMPL_H
#define KORVEL_APP_VEHICLE_SAETEMPL_H

#include "base/geomtypes.h"

extern "C" {

// ---- values (read access for tests and other modules)
struct SAETemplData {
  t3DPoint hpoint;
  t3DPoint heel;
  double torso, hip, knee, foot;
  int indirect;  // 0 direct input (angles given), 1 indirect (heel given)
  double h30;    // template H30 of the placed template
};
struct SAETemplPlacement {
  t3DPoint hpoint;
  double torso, hip, knee, foot;
  int loaded;
};
struct SAEDesignData {
  t3DPoint sgrp, ahp, bof;
  double h30, l40;
  double tolerance;  // fraction (0.005 = 0.5 %)
  int reference;     // 0 SgRP, 1 AHP, 2 BoF
  int showPoints;
  int valid;
  int initialised;
  int errorBits;  // of the last compliance check
};
struct SAEJ941Data {
  double h30, l40;
  t3DPoint sgrp, ahp, bofrp, swc;
};

const SAETemplData* KV_SAETemplGetData(void);
const SAETemplPlacement* KV_SAETemplGetPlacement(void);
const SAEDesignData* KV_SAETemplGetDesign(void);
const SAEJ941Data* KV_SAETemplGetJ941(void);
// Forgets every value and switch (tests; the geometry stays).
void KV_SAETemplClear(void);
// Test and macro access: sets the J941/J1052 parameters (no redraw).
void KV_SAETemplSetJ941(const SAEJ941Data* data);

// ---- the template file
int KV_SAETemplSave(void);
int KV_SAETemplOpen(void);
// 0 when written or the overwrite declined; 322 a new path not writable,
// 1 the file cannot be written (message 24).  Written beside and renamed.
int SAETemplWriteFile(const char* path);
// The scanner's open file (CFG_OpenFile); 0 or 83.
int SAETemplReadFile(const char* path);
// Opens, reads, closes and places the template: 0, 13 or the reader's code.
int KV_SAETemplOpenFile(const char* path);
int KV_SAETemplSetAlreadyLoaded(int loaded);
int KV_SAETemplUpdate(void);
int IsTemplAlreadyLoaded(void);

// ---- the template
int KV_SAETemplInit(void);
int KV_SAETemplCreate(void);
// type: 0 place, 1 torso, 2 foot, 3 knee, 4 hip field, 5 heel picked, 6 heel
// distance field, 7 direct mode, 8 indirect mode, 9 H-point picked.
int KV_SAETemplModified(int type);
// 1 template to design, 2 design to template, 3 delete, 4 rebuild.
void KV_SAETemplCopy(int what);
int KV_SAETemplDisplayParts(int which);
int KV_SAETemplUpdateParts(int which);
int KV_SAETemplWorkspaceUpdate(void);
// Sets a picked point as the H-point picks do (tests, macros).
int KV_SAETemplSetHPoint(const double* point);
int KV_SAETemplSetHeelPoint(const double* point);

// Writes the template geometry at the H-point (0, 0, 0) and the default
// angles (torso 25, hip 96.8, knee 119.4, foot 87) into a SAT file, with a
// torso line of the given length: 0, 1 (names taken or not written), 3.
// The installation's file is made so (scripts/data/make_sae_template).
int KV_SAETemplWriteGeometry(const char* path, double torsoLength);

// ---- J941 / J1052 window
int KV_SAEJ941J1052Modified(int what);
int KV_SAEJ941H1052GetFromTemplate(void);

// ---- design window
int KV_SAETemplDesignModified(int what);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_SAETEMPL_H
