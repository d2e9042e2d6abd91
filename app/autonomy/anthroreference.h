// The window "W_KV_AnthroReference": a manikin from an anthropometric
// reference (family, region and year; a medium man or woman, a body by an
// absolute measure, by maximum corpulence, by body and sitting height, or a
// child; a shoe model), and the reference files of a control file.  GUI
// thread only.
//
// The window `W_KV_AnthroReference`: a manikin from an anthropometric
// reference (family, region, year, reference body, shoes) made active and
// shown; the reference files of a control file.
#ifndef KORVEL_APP_AUTONOMY_ANTHROREFERENCE_H
#define KORVEL_APP_AUTONOMY_ANTHROREFERENCE_H

#include <string>

#include "ngkernel/flat_interface/kvs.h"

extern "C" {

// Creates "AnthroRefManikin" from the window's choices: the result of
// KV_CreateManikinFromAnthroReference.
int KV_AnthroReferenceOk(void);
// Asks for a control file and writes the reference files it describes.
int KV_AnthroReferenceFileGen(void);
// Creates the manikin with its display, enters it into the graphic
// administration, makes it active and shown everywhere, and hides the
// window.  0 and the identifier; 16 (error 16 with the failing call's code)
// when the kernel or the display cannot create it, 29 when the graphic
// administration refuses it, or the error of making it active.
int KV_CreateManikinFromAnthroReference(const char* name, const tAnthroRefSource* reference,
                                        const tAnthroRefSelection* selection, const char* shoeModel,
                                        long* manikin);

}  // extern "C"

// The window's choices (tests).
void KV_AnthroReferenceChoices(tAnthroRefSource* reference, tAnthroRefSelection* selection,
                               std::string* shoeModel);
// The file generation step and its overwrite question: the answer 0
// overwrite, 1 overwrite all, 2 keep, 3 abort by the button pressed.
int KV_AnthroReferenceGenerate(const char* controlFile);
int KV_AnthroReferenceOverwrite(const char* file);

#endif  // KORVEL_APP_AUTONOMY_ANTHROREFERENCE_H
