// The skin points window "W_KV_SkinPoints": the active skin points of the
// active manikin and the inactive ones with an individual name, in the
// table TF_HautPunkte (column 1 the generic name, 2 the individual name,
// 3 the state text with the state, SPS_ACTIVE or SPS_INACTIVE, as the
// cell's user value; the last row an empty entry row).  Points are
// activated by picking or typing, deactivated, named and deleted; every
// change goes to the kernel.  Results: 0 or the number of the message
// shown in the window (10 no active manikin, 23 kernel or table failure,
// 36 already listed, 38 a name cannot be resolved, 88 activation failed,
// 89 the lists cannot be read, 90 deactivation failed, 91 deletion failed,
// 92 naming failed, 93 a name typed into the entry row).  GUI thread only.
//
// The skin points "W_KV_SkinPoints": active points and inactive named ones,
// activated by picking or typing (blanks taken out, upper case, individual
// names found), deactivated, named and deleted in the kernel; each fill files
// the skin point state for undo.
#ifndef KORVEL_APP_ANALYSIS_SKINPTS_H
#define KORVEL_APP_ANALYSIS_SKINPTS_H

extern "C" {

int KV_InitSelectSkinPoints();
int KV_CancelSelectSkinPoints();
// Fills the table from the kernel (also the window's update function) and
// files the skin point state for undo ("TX_KV_Skinpoints_").
int KV_UpdateSkinPointsTF();
// A cell of column 1 or 2 was edited; `previous` is its text before.
int KV_SkinPointsModifiedEntry(int row, int column, const char* previous);
int KV_ChangeSkinPointActivation(int row);
int KV_SetStateSelectedSkinPoints(int state);
int KV_DeleteSelectedSkinPoints();
// Appends a row for the point (23 when its state cannot be read).
int KV_AddSkinPoint(long manikin, const char* name);

// The selection's work function (the first picked skin point).
struct KDS_InputList;
int KV_SkinPointsPicked(KDS_InputList* selected);

// Forgets the registration (end of a session, tests).
void KV_SkinPointsReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_SKINPTS_H
