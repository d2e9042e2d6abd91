#ifndef KORVEL_APP_KVHOOKS_H
#define KORVEL_APP_KVHOOKS_H

// Calls up the layers that no single service owns: the operations of the
// program's assembly (app/shell) that windows of several folders start, the
// posture computation (geometry, posture, vehicle, motion, analysis) and the
// data sets and manikins (toolkit, posture, analysis, anthropometry editor,
// autonomy).  Every other call upwards is a typed setter of the module that
// asks (its header names it and who installs it).  The assembly installs
// these while the program loads; an entry not installed does nothing and
// gives 0, so the services and windows also run alone.  `KV_CallHook` calls
// an entry of any of these tables.

#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// The posture computation (app/shell/automove): a manikin's posture computed
// with the options, the evaluation of its diagnostic flags, and the neutral
// posture of a manikin.
typedef struct KV_PostureComputationOps {
  int (*autoMove)(long manikin, tAnimParam* options, long* diag, int seatInteraction, int update,
                  int undo);
  int (*evaluateDiagFlag)(long diag);
  int (*setNeutralPosture)(long manikin);
} KV_PostureComputationOps;
// The entries in force (never null).
const KV_PostureComputationOps* KV_GetPostureComputation(void);
// Sets the entries of `ops` that are not null.
void KV_SetPostureComputation(const KV_PostureComputationOps* ops);

// Data sets and manikins (app/shell: datasetcmd, manikincreate): a data set
// loaded by type and name, a manikin created, a temporary manikin created.
typedef struct KV_ManikinDataOps {
  int (*loadDataSet)(long type, const char* name);
  int (*createManikin)(const char* name, const tManDefinition* state,
                       const tManCreationParams* typology, const char* shoeModel, long* manikinOut);
  long (*createTemporaryManikin)(const char* name);
} KV_ManikinDataOps;
// The entries in force (never null).
const KV_ManikinDataOps* KV_GetManikinDataOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetManikinDataOps(const KV_ManikinDataOps* ops);

}  // extern "C"

// Calls an entry of a table of calls upwards; an empty one gives the result
// type's zero.
template <typename R, typename... P, typename... A>
R KV_CallHook(R (*hook)(P...), A... args) {
  if (!hook) return R();
  return hook(args...);
}

#endif  // KORVEL_APP_KVHOOKS_H
