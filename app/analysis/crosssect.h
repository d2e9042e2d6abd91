// Skin points along a cross section ("W_KV_CrossSection"): a picked skin
// point is shown (ET_Name, ET_IndividualName, ET_Status) and highlighted;
// steps go round the ring of skin points of its cross section; the shown
// point can be activated into the skin points window.  Results: 0 or the
// message number shown in the window (10 no active manikin, 23 a kernel
// call failed, 35 the shown name is no skin point, 36 already active, 421
// no point shown); 1 when a display call fails.  GUI thread only.
//
// The skin points along a cross section "W_KV_CrossSection": a picked point
// shown and highlighted, steps round its ring, the shown point activated into
// the skin points window.
#ifndef KORVEL_APP_ANALYSIS_CROSSSECT_H
#define KORVEL_APP_ANALYSIS_CROSSSECT_H

extern "C" {

int KV_InitSelectCrossSect();
int KV_CancelSelectCrossSect();
// The point `step` places further on the current point's cross section
// (round the ring).
int KV_NextSkinPoint(int step);
int KV_AcceptSkinPoint();
// The window's update function: shows the point's state again.
int KV_UpdateCrossSect();

// The selection's work function.
struct KDS_InputList;
int KV_CrossSectPicked(KDS_InputList* selected);

// The display identifier of the highlighted skin point, -1 for none.
int KV_CrossSectHighlighted();
void KV_CrossSectReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_CROSSSECT_H
