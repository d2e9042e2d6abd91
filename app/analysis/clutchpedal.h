// The clutch pedal discomfort window "W_KV_ClutchPedalDiscomfort": rates
// pressing a clutch pedal between two key frames of the active manikin's
// in-between animation (the left ankle at both key frames against a comfort
// curve, the left knee's load and the heel's height against the seat
// reference point at the end key frame) and combines the four ratings into
// one weighted index.  The manikin's posture is restored afterwards.  GUI
// thread only.
//
// The clutch pedal discomfort "W_KV_ClutchPedalDiscomfort" (main window:
// Analysis): the left ankle at two key frames against the comfort curve, the
// knee's load and the heel's height at the end key frame, and their weighted
// index; the posture restored afterwards.
#ifndef KORVEL_APP_ANALYSIS_CLUTCHPEDAL_H
#define KORVEL_APP_ANALYSIS_CLUTCHPEDAL_H

extern "C" {

int KV_CPDAInit();
// 0, or the number of the message shown: 10 no active manikin, 10140 no
// seat reference point, 10141 a key frame's posture, 10142 a field that
// holds no number, 10143 a negative weight, 23 the manikin lacks the ankle
// or the foot point.
int KV_CPDAStart();

}  // extern "C"

// The ankle comfort curve at x = 90 - the ankle's third angle (degrees).
double KV_CPDAAnkleRating(double x);
// The heel rating of a foot point p and a seat reference point s (their y
// coordinates, millimetres).
double KV_CPDAHeelRating(double py, double sy);
// The weighted index (0 when every weight is 0).
double KV_CPDAIndex(double startAnkle, double endAnkle, double knee, double heel, double ws,
                    double we, double wt, double wh, double scale);

#endif  // KORVEL_APP_ANALYSIS_CLUTCHPEDAL_H
