// The force analysis window W_KV_ForceAnalysis: the force in a chosen
// direction, or the moment, that the worker can exert in the active
// manikin's current posture, from the worker (age, fitness, active hand; sex
// from the manikin) and the job (static holding or dynamic repetition).
// The computation is the force model's (misc/tools/force_model.h); this
// module checks and gathers the fields and shows the value in ET_Result.
// Each callback returns 0 or a message number (a field check: 1 after its
// message).  GUI thread only.
//
// The force analysis "W_KV_ForceAnalysis": worker (age, fitness, active hand,
// sex from the manikin) and job (static or dynamic) checked and handed to the
// force model (`misc/tools/force_model.h`), the force in a picked direction or
// the moment.
#ifndef KORVEL_APP_ANALYSIS_FORCEANA_H
#define KORVEL_APP_ANALYSIS_FORCEANA_H

extern "C" {

// Start rule and manikin update of the window: the sex shown, the result
// emptied; a child manikin closes the window with message 171.
int KV_UpdateForceAna();
// Empties the result while the window is shown (posture changes).
int KV_ForceAnaClearResult();
// Field checks: age 20 to 60 (368), strain time 0.1 to 10 (376), duration 1
// to 480 (370), frequency 1 to 25000 (369).
int KV_ForceAnaValidateAge();
int KV_ForceAnaValidateJobStrTime();
int KV_ForceAnaValidateJobDuration();
int KV_ForceAnaValidateJobFrequency();
// The compute button.
int KV_ComputeForceOrMoment();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_FORCEANA_H
