// The comfort window "W_KV_Comfort" (main window: Analysis): the kernel's
// comfort values of the active manikin as bars with their names, against
// the reference or as differences from it: the record's eleven values in
// three groups (each "no data" where the discomfort definitions rate
// nothing), and in a fourth group, by name, the further values the
// definitions rate (the shipped ones: the wrists' and elbows' joint
// motions).  Each group is a chart placed in pixels; the layout follows
// the font the Tk view measures (16 × 6 pixels headless).  GUI thread only.
#ifndef KORVEL_APP_ANALYSIS_GUICOMFORT_H
#define KORVEL_APP_ANALYSIS_GUICOMFORT_H

extern "C" {

// 0 shown, 10 without active manikin, 1 when the kernel computes nothing
// (the window hidden in both cases).
int KV_InitComfort();
// 10 without active manikin, 23 when the kernel refuses, else
// KV_InitComfort's result.
int KV_ComfortSetReference();

// The character height and average width of the window's font; 16 and 6
// where nothing measures it.
void comfortFontMetrics(int* height, int* width);
// Who measures the font (the interactive program installs the Tk view's
// measure); null restores the default.  The function answers 0 on success.
using tComfortFontMeasure = int (*)(const char* window, const char* sample, int* height,
                                    int* extent);
void KV_ComfortSetFontMeasure(tComfortFontMeasure measure);

}  // extern "C"

// For the tests: the values shown (current and reference) of row i.
double KV_ComfortCurrent(int i);
// Whether the discomfort model computed row i's current value.
bool KV_ComfortCurrentKnown(int i);
double KV_ComfortReference(int i);
void KV_ComfortReset();

#endif  // KORVEL_APP_ANALYSIS_GUICOMFORT_H
