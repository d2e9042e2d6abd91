// The task editor's targets ("TF_Target", kind 0) and limit surfaces
// ("TF_OrDist", kind 2): a row defined by picking the manikin element and
// the geometry in either order (the row holds an incomplete restriction
// after the first pick and is redefined after the second), cancelling a
// definition (a partly picked row stays as an incomplete row), and the
// direction vector cell of a limit surface applied when edited.
//
// Results: 0 success; 1 a geometry name over 256 characters (message 440);
// 3 no pick list; 10 no active manikin (message 10); 23 a pick that is
// neither manikin element nor geometry; 46 the restriction could not be
// defined or shown (message 46); 440 the geometry does not exist (message
// 441); 58 no valid non-zero direction vector (the restriction is defined
// with (1, 1, 1) normalised).  GUI thread only.
//
// Targets and limit surfaces of the task editor: a row defined by picking the
// manikin element and the geometry in either order (an incomplete restriction
// after the first pick, redefined after the second; an ambiguous skin point
// continues through the skin-surface choice), cancelling keeps a partly picked
// row as an incomplete row (so does a new start after a definition whose end
// was missed), a limit surface picked while active takes the side its element
// lies on, and edited name, geometry, tangent, minimum-distance, direction and
// orientation-type cells (a zero direction: message 58 and (1, 1, 1)
// normalised; a geometry name over 256 characters changes nothing).
#ifndef KORVEL_APP_POSTURE_RESTRTARGET_H
#define KORVEL_APP_POSTURE_RESTRTARGET_H

#include "graphic/kdsinput.h"

extern "C" {

// Installs the pick, cancel and cell routines of kinds 0 and 2 with the
// row operations (done once when the program starts).
void KV_RestrTargetInstall();

// The pick states of a definition: nothing picked (0 targets, 2 limit
// surfaces), the manikin element picked (8), the geometry picked (11).
int KV_RestrTargetPickState(int kind);

int KV_TargetSelected(KDS_InputList* selected);
int KV_OrDistSelected(KDS_InputList* selected);
int KV_TargetCleanUp();
int KV_OrDistCleanUp();
// The start of a definition: the pick state back to nothing picked; a row
// an unfinished definition left is kept as an incomplete row below which a
// new input row starts.
int KV_TargetStart();
int KV_OrDistStart();
int KV_TargetCellModified(int row, int column, const char* previous);
int KV_OrDistCellModified(int row, int column, const char* previous);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRTARGET_H
