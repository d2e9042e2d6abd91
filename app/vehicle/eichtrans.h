// Calibration transforms: up to ten points measured in a measuring system
// (a tracker, say) paired with the same points in world coordinates, the
// similarity transform that carries measured coordinates into the world,
// the point-pair file and the two point sets drawn as polylines ("legs").
// Callbacks return 0 or the number of the message shown in
// "W_KV_EichTransform".  GUI thread only.
//
// Calibration transforms "W_KV_EichTransform" and "W_KV_EichTransPointInput":
// up to ten world and measured point pairs, the similarity transform from
// `MAT_CalcCalibration` (`KV_EichTransCheck`, `KV_EichTransform` for other
// modules), the two point sets as polylines in their colours, and the
// "EICHTRANS_VER_1_2" file (written beside and renamed; read all or nothing,
// older versions refused with 399, fewer WORLD or MEAS entries than NUMCOORD
// 83).
#ifndef KORVEL_APP_VEHICLE_EICHTRANS_H
#define KORVEL_APP_VEHICLE_EICHTRANS_H

#include <cstddef>

#include "platform/dialog/dm.h"

extern "C" {

// The points of a calibration transform file.
struct EichTransFile {
  int count;               // NUMCOORD, 3 ... 10
  double world[10][3];     // WORLD entries by index
  double measured[10][3];  // MEAS entries by index
};

// Parses the text of a calibration transform file: 0; 399 for the older
// versions, 83 for another header, a syntax error, an index outside 0 ... 9,
// a missing NUMCOORD or fewer WORLD or MEAS entries than it gives; 1 for a
// NUMCOORD outside 3 ... 10.  `out` is written only on success.
int KV_EichTransParse(const char* text, std::size_t size, EichTransFile* out);

int KV_EichTransInit(void);
int KV_EichTransCompute(void);
// table 0 world, 1 measured.
int KV_EichTransAdd(int table, DM_ID tableObject);
int KV_EichTransSelectInit(int table);
int KV_EichTransSelectCancel(void);
int KV_EichTransETChanged(DM_ID field, int reason);
// 0 create and show both legs, 1 redraw the world leg, 2 the measured leg,
// 3 remove the legs.
int KV_EichTransLegControl(int mode);
int KV_EichTransLoad(void);
int KV_EichTransSave(void);
// The file callbacks of KV_EichTransLoad and KV_EichTransSave.  Loading
// fills both tables or, on any failure, leaves them as they were; saving
// writes beside the file and renames it into place.
int KV_EichTransLoadFile(const char* path);
int KV_EichTransSaveFile(const char* path);

// 0 when a transform has been computed, 1 otherwise.
int KV_EichTransCheck(void);
// Carries a measured point into world coordinates in place.
int KV_EichTransform(double* x, double* y, double* z);
// The current transform (16 doubles, row by row) and its scale; 1 when none
// has been computed.
int KV_EichTransGetMatrix(double* matrix, double* scale);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_EICHTRANS_H
