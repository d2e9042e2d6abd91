// The contact contour window "W_KV_KorvelSitztMain": switching the seated
// manikin's contact contour on and off, its points or surfaces, colour,
// layer and a static copy; the manikin's trip to the contour's default
// state and back; the registered update that follows every change of the
// manikin; the contour's reference points for the seat interaction.
// Callbacks return 0, 1 after a reported failure, or a code.
//
// The contact contour window "W_KV_KorvelSitztMain" (main window: Tools,
// "Contact contour..."): switching the contour on and off (the manikin to the
// default state and back, saved and restored with posture, body measures and
// position), points or surfaces, the update that follows the manikin, the
// static copy on the defined layer, colour, help topics
// "W_KV_KorvelSitztHelp", the child switch of the menu items
// (`KV_KorvelSitztManikinChanged`, start-up row 21), the reference points of
// the seat interaction and `KV_InqModelStructureStr`; messages
// "TX_KV_INFO_KS_<n>". Not built yet: the seat interaction's own windows that
// call it.
#ifndef KORVEL_APP_VEHICLE_KORVEL_SITZT_H
#define KORVEL_APP_VEHICLE_KORVEL_SITZT_H

#include "platform/dialog/dm.h"

extern "C" {

// The message number of a contour result code (0 for 0).
long KV_KTC_MessageNumber(int code);
int KV_KTC_TamberContourMessage(int code);

int KV_KTC_TamberContourInitDialog();
int KV_KTC_TamberContourOpen();
int KV_KTC_TamberContourClose();
int KV_KTC_TamberContourIsActivated();
int KV_KTC_TamberContourIsInitialised();
int KV_KTC_TamberContourSetColor();
int KV_KorvelSitztCMCallback();
int KV_KTC_TamberContourSetLayer();
int KV_KorvelSitztSetHelpTopic(int topic);
// A new text (StrFreeF2) "m0597m5u" and the like: 3, 10, 1, 8.
int KV_InqModelStructureStr(char** out);

int KV_KTC_SaveManikinState();
int KV_KTC_RestoreManikinState();
int KV_KTC_ManikinToDefaultState(int withBodyDimensions);
int KV_KTC_TamberContourInit(int withProgress);
int KV_KTC_TamberContourDeActivate();
int KV_KTC_TamberContourReActivate();
int KV_KTC_TamberContourActivate(int withProgress);
void KV_KTC_TamberContourUpdate(int unused);
int KV_KTC_TamberContourReset(int closeWindow);
void KV_KTC_TamberContourNew(void* unused);
int KV_KTC_TamberContourNewWithoutClosingWindow();
int KV_KTC_TamberContourGeomCreate();
int KV_KTC_CreateRefPoints(int toDefaultLayer, int updateAnalyses);
int KV_KTC_DeleteRefPoints();
int KV_KTC_ContourPointsVisualization();
void KV_KorvelSitztManikinChanged(int unused);
// Start-up: registers KV_KorvelSitztManikinChanged for manikin changes.
int KV_KorvelSitztRegisterManikinChanged();
}

#endif  // KORVEL_APP_VEHICLE_KORVEL_SITZT_H
