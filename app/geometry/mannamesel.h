// The name entry of one manikin element, joint or point ("ET_Name",
// "PB_Select", "PB_Stop" of a window object): typed or picked on the
// active manikin, checked against a mask of allowed kinds, written back in
// its preferred form; a picked element is highlighted while the pick runs.
// The record lives in the object's user data.  At most one pick runs at a
// time.  GUI thread only.
//
// Kind bits of the mask: joint 1, body point 2, skeleton 4, element normal
// 8, skin point 16, surface 32, active skin point 64, element 4096; inner
// model 15, outer model 240, skin surface 2304, complete model 11775.
//
// The name entry of one manikin element ("ET_Name", "PB_Select", "PB_Stop"):
// typed names checked against a mask of kinds and shown in their preferred
// form, picked ones highlighted.
#ifndef KORVEL_APP_GEOMETRY_MANNAMESEL_H
#define KORVEL_APP_GEOMETRY_MANNAMESEL_H

#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

typedef void (*tManNameSelectOk)(const char* name, long id, long user);
typedef void (*tManNameSelectError)(int code, long user);

typedef struct tManNameSelectRecord {
  tManNameSelectOk ok;
  tManNameSelectError error;
  long selected;           // element id, -1 when none
  void* highlightManikin;  // display record of the highlighted element
  int highlightType;
  int highlightIndex;
  int highlighted;
  long mask;
  int running;
  long user;
} tManNameSelectRecord;

// The mask bits of a manikin part kind (MPM_ code); 0 for kinds never
// named here.
long KV_ManikinNameSelectKindBits(long kind);

// 0; 8 when the record cannot be allocated.
int KV_ManikinNameSelectInit(DM_ID object, tManNameSelectOk ok, tManNameSelectError error,
                             long user, long mask);
// The text of "ET_Name" and the running selection's element id (0 when no
// selection runs).  0; 3 without a name output.
int KV_ManikinNameSelectGetManNameAndId(DM_ID object, const char** name, long* id);
int KV_ManikinNameSelectSetManName(DM_ID object, const char* name);
int KV_AutonomTopologySelectSetName(DM_ID object, const char* name);
int KV_ManikinNameSelectClearManName(DM_ID object);
// Checks a typed name.  0; 10 no active manikin; 23 the name cannot be
// mapped; 262 unknown element or a kind the mask does not allow.
int KV_ManikinNameSelectETModified(DM_ID object);
// Starts picking.  0, or the selection framework's code.
int KV_ManikinNameSelectInitSel(DM_ID object);
int KV_ManikinNameSelectCancel();
// The pick function of the selection (for tests and macros).
int KV_ManikinNameSelectPicked(KDS_InputList* selected);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_MANNAMESEL_H
