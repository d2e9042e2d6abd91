// Package geometry: five package parts loaded from the installation's SAT
// files and placed on package points, point markers of four package
// points, seven adjustments (seat track, seat height, seat pan and back
// angles, wheel position, height and plane angle) set in
// W_KV_PackageGeoAdjust, and the adjustment ranges of seat and wheel
// (packageadj.cpp).  Everything created is protected.  GUI thread only.
//
// The five package parts of `runtime/packages/default/` placed on their
// package points, the point markers, the seven adjustments of
// "W_KV_PackageGeoAdjust" (the sliders are the adjustments' records: the
// dialog's view draws no scroll bars yet), and the ranges "PPDSTA" (the
// geometry module's package line), "PPDSAR" and "PPDSWAR"; everything
// protected.
#ifndef KORVEL_APP_VEHICLE_PACKAGEGEO_H
#define KORVEL_APP_VEHICLE_PACKAGEGEO_H

#include "miscgeom/properties.h"

extern "C" {

struct KV_PackageAdjustment {
  int min, max, current, def;
};

int KV_PackageGeoCallback(int action);
int KV_PackageGeoCallbackScroller(int index);
int KV_PackageGeoCallbackET(int index);
int KV_PackageAdjCallback(int action);
// A new property set (PM_PropertyFree) with 1, 2, 3, 4, 12, 10, 11.
PM_Property* KV_PackageGeoCreateProtectionProperties(void);
// Reads min, max and default of the seven adjustments from the package.
void KV_PackageGeoReadValues(void);
const KV_PackageAdjustment* KV_PackageGeoGetAdjustment(int index);
// Sets an adjustment's current value and applies it (the edit field's way).
int KV_PackageGeoSetCurrent(int index, int value);
// Forgets the adjustment state and the loaded flag (tests).
void KV_PackageGeoClear(void);
// The translation and applied angle of a part (tests).
int KV_PackageGeoGetPart(int part, double* translation, int* applied);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_PACKAGEGEO_H
