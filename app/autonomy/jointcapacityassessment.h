// The window "W_KV_JointCapacityAssessment": how much of each joint's
// capacity the active manikin's current posture uses (the NASA discomfort
// calculation, misc/process/NasaDisComfCalc.h), for the body regions the
// user ticks, as a table coloured by the share.  GUI thread only.
//
// The window `W_KV_JointCapacityAssessment`: the share of each joint's
// capacity the active manikin's posture uses per body region (NASA discomfort
// calculation), coloured green, yellow, red.
#ifndef KORVEL_APP_AUTONOMY_JOINTCAPACITYASSESSMENT_H
#define KORVEL_APP_AUTONOMY_JOINTCAPACITYASSESSMENT_H

extern "C" {

// On the first call registers the assessment for the window's analysis
// updates (mask 289); runs it.  0.
int KV_UpdateJointCapacityAssessm(void);

}  // extern "C"

// The assessment: 0, or 10 without an active manikin (the table emptied,
// no message).  A failing calculation shows error 23 and empties the table.
int KV_JointCapacityAssessment();
// The colour object of a row by its share: up to 0.75 green, up to 0.9
// yellow, above red.
const char* KV_JointCapacityColour(double value);

#endif  // KORVEL_APP_AUTONOMY_JOINTCAPACITYASSESSMENT_H
