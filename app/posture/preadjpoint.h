// The pre-adjustment point window "W_KV_PreadjustementPoint": the skeleton
// point by which pre-positioning first moves the manikin, picked on the
// active manikin and written into the options dialog's field
// ("GB_OptManModel.GB_PreadjustementPoint.ET_SkeletonPoint"), whose
// handling passes it to the kernel.  The current point is also the tool tip
// of both pre-position check boxes.  Results: 0 or the message number
// shown.  GUI thread only.
//
// The pre-adjustment point window "W_KV_PreadjustementPoint" (main window:
// Posture): the point picked on the active manikin and applied to the options'
// field, "-----------" and 410 for a manikin without point, the point as tool
// tip of the pre-position check boxes.
#ifndef KORVEL_APP_POSTURE_PREADJPOINT_H
#define KORVEL_APP_POSTURE_PREADJPOINT_H

#include "graphic/kdsinput.h"

extern "C" {

int KV_PreadjustementPointInit();
int KV_PreadjustementPointSelect();
int KV_PreadjustementStopSelect();
// 8 when the name cannot be copied.
int KV_PreadjustementPointApply();
int KV_PreadjustementPointCancel();
// The analysis update function (registers itself on its first call).
int KV_PreadjustementPointUpdate();
// The pick's work function: 3 without a list, 1 without an active manikin.
int KV_PreadjustementPointPicked(KDS_InputList* selected);
// The tool tips of both pre-position check boxes; 3 for a null name.
int KV_PreadjustementPointSetToolTips(const char* name);

}  // extern "C"

void KV_PreadjustementPointResetState();

#endif  // KORVEL_APP_POSTURE_PREADJPOINT_H
