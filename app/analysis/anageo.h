// Small dialog and kernel helpers shared by the analysis windows that turn
// results into geometry (reach, belt, force, visual field, contour plot,
// layers): window objects by path, texts, focus, the active manikin and
// calling a dialog rule with one integer.  GUI thread only.
#ifndef KORVEL_APP_ANALYSIS_ANAGEO_H
#define KORVEL_APP_ANALYSIS_ANAGEO_H

#include <string>

#include "platform/dialog/dm.h"

namespace anageo {

// The object `window.sub` (the window itself for an empty sub); 0 if none.
DM_ID Obj(const char* window, const char* sub);
// The content of an edit text ("" when it has none).
std::string Text(DM_ID object);
void SetText(DM_ID object, const std::string& text);
// Gives the field the input focus and takes it from `other` (may be 0).
void Focus(DM_ID field, DM_ID other = 0);
bool HasFocus(DM_ID field);
// The active manikin, 0 when there is none.
long ActiveManikin();
// Calls the dialog rule with one integer argument.
void CallRule(const char* rule, int argument);
// Calls the dialog rule with one object argument.
void CallRuleObject(const char* rule, DM_ID object);
// A number with `decimals` decimals.
std::string Num(double value, int decimals);
// Trimmed at both ends, inner white space reduced to one blank.
std::string Reduced(const std::string& text);
// Geometry an analysis made for a manikin (reach envelopes, vision cones,
// circles): the object of the global index is deleted with the manikin.
void OwnGeometry(long manikin, unsigned long global);

}  // namespace anageo

#endif  // KORVEL_APP_ANALYSIS_ANAGEO_H
