// Pick predicates and angle conversion: what kind of element one hit of the
// workspace picking is, the manikin part of a selection filter mask from a
// manikin's point sets, a direction as azimuth and elevation and back, and
// two clean-up calls for the active manikin.  No state.  GUI thread only.
//
// Predicates on one hit of the workspace picking (`KV_Pick_Is…`), the manikin
// part of a pick mask from a manikin's point sets, azimuth/elevation and
// direction vectors (`AnglesToVector`, `VectorToAngles`), the active manikin's
// target objects and skin surfaces cleared.
#ifndef KORVEL_APP_TOOLKIT_PICKPRED_H
#define KORVEL_APP_TOOLKIT_PICKPRED_H

#include "graphic/kdsinput.h"

extern "C" {

// One hit of the workspace picking as the selection framework hands it on
// (kind 0 a manikin part, 1 environment geometry), and its manikin part.
typedef KDS_InputElem tPickHit;
typedef KDS_ManikinSelection tPickManikinPart;

// Selection type codes of a manikin hit.
enum {
  KV_PICK_SKINPOINT = 0,
  KV_PICK_ACTIVE_SKINPOINT = 1,
  KV_PICK_JOINT = 2,
  KV_PICK_BODYPOINT = 3,
  KV_PICK_INACTIVE_SKINPOINT = 4,
};
// Manikin mask bits of a selection filter entry.
enum {
  KV_PICKMASK_JOINTS = 1,
  KV_PICKMASK_BODYPOINTS = 2,
  KV_PICKMASK_SKINPOINTS = 16,
  KV_PICKMASK_ACTIVE_SKINPOINTS = 64,
  KV_PICKMASK_REFPOINTS = 128,
};

// 1 or 0; a null argument is 0.
int KV_Pick_IsEnvSel(const tPickHit* hit);
int KV_Pick_IsPointSel(const tPickManikinPart* part);
int KV_Pick_IsSkelPointSel(const tPickManikinPart* part);
int KV_Pick_IsJointSel(const tPickManikinPart* part);
int KV_Pick_IsSkinPointSel(const tPickManikinPart* part);
int KV_Pick_IsManPointSel(const tPickHit* hit);
int KV_Pick_IsManSkelPointSel(const tPickHit* hit);
int KV_Pick_IsManJointSel(const tPickHit* hit);
int KV_Pick_IsManSkinPointSel(const tPickHit* hit);

// Mask bits from the manikin's skin points by skin point mode: with skin
// points, modes 1 and 2 give 64 and mode 3 80; without them (or when the
// kernel cannot count them) modes 2 and 3 give 16; every other case 0.
int KV_Pick_GetManSkinPts(long manikin, int mode);
// 128 when the manikin has reference points, else 0.
int KV_Pick_GetManReferPts(long manikin);
// Skin points | joints and body points (3) | reference points.
int KV_Pick_GetManAllPts(long manikin, int mode);
// The same for the active manikin; 0 without one.
int KV_Pick_GetActiveManAllPts(int mode);

// Azimuth and elevation in radians to the unit direction
// (cos az cos el, sin az cos el, sin el); 0, or 23 for a null output.
int AnglesToVector(double azimuth, double elevation, double* vector);
// A direction to azimuth (-pi..pi, 0 for a vertical or zero vector) and
// elevation (-pi/2..pi/2, 0 for a zero vector); 0, or 23 for a null pointer.
int VectorToAngles(const double* vector, double* azimuth, double* elevation);

// Deletes all target restriction objects (skin surfaces) of the active
// manikin; 1 without an active manikin or when the kernel refuses.
int KV_ClearGeoAutoMove();
int KV_ClearElementSurfs();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_PICKPRED_H
