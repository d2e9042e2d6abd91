// Colouring the rows of the restriction tables.
#include "app/posture/restrmark.h"

#include "app/posture/restrutil.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

extern "C" {

int KV_RestrictUpdateTfStates(const tKvTfState* state) {
  if (!state || !state->colour) return 1;
  const int kind = state->kind;
  if (kind != RESUTIL_TF_TARGET && kind != RESUTIL_TF_FIX && kind != RESUTIL_TF_ORDIST &&
      kind != RESUTIL_TF_ORIENTATION && kind != RESUTIL_TF_FORCECOUPLING)
    return 1;
  DM_ID table = 0;
  if (ResUtil_GetTableFieldId(kind, &table) != 0 || !table) return 1;
  int rows = 0, cols = 0;
  ResUtil_GetNumOfRows(table, &rows);
  ResUtil_GetNumOfCols(table, &cols);
  bool coloured = false;
  for (int row = 2; row <= rows; ++row) {
    long id = -1, type = 0;
    ResUtil_GetRestrictId(kind, table, row, &id);
    if (state->id >= 0) {
      ResUtil_GetRestrictType(kind, table, row, &type);
      if (id != state->id || type != state->type) continue;
    } else if (id < 0) {
      continue;  // the input row holds no restriction
    }
    for (int col = 1; col <= cols; ++col) {
      if (kind == RESUTIL_TF_ORIENTATION && col == 3) continue;
      BdmSetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                     state->colour);
    }
    coloured = true;
    if (state->id >= 0) break;
  }
  return state->id >= 0 && !coloured ? 1 : 0;
}

int KV_RestrictUpdateResState(long type, long /*ignored*/, DM_ID /*colour*/) {
  return type == RT_TORSO_ANGLE ? 0 : 1;
}

}  // extern "C"
