// Marks of the task editor's restriction tables: rows coloured by the
// result of a posture computation (unfulfilled restrictions in the error
// colour, the table background again before the next computation).
#ifndef KORVEL_APP_POSTURE_RESTRMARK_H
#define KORVEL_APP_POSTURE_RESTRMARK_H

#include "platform/dialog/dm.h"

extern "C" {

typedef struct tKvTfState {
  int kind;          // table kind: 0, 1, 2, 9 or 10
  long type;         // restriction type of the row (RT_ code)
  long id;           // restriction identifier; below 0: every data row
  DM_ID colour;      // colour object for the cells' background
} tKvTfState;

// Colours every cell of the first data row whose type and identifier match
// (an identifier below 0: every data row; the element-axis column of the
// orientation table keeps its axis colour).  1 for another kind, a missing
// table or colour, or no matching row; 0 otherwise.
int KV_RestrictUpdateTfStates(const tKvTfState* state);
// The torso angle's distance field: 1 for every type but RT_TORSO_ANGLE;
// 0 for it (the torso group has no field yet).
int KV_RestrictUpdateResState(long type, long ignored, DM_ID colour);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRMARK_H
