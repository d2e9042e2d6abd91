// Shared state and helpers of the animation simulator's files (animsim*.cpp);
// not for other modules.
#ifndef KORVEL_APP_MOTION_ANIMSIM_STATE_H
#define KORVEL_APP_MOTION_ANIMSIM_STATE_H

#include <string>

#include "platform/dialog/dm.h"

namespace animsim {

constexpr const char* kWin = "W_KV_AnimationSimulator";
constexpr const char* kSetsWin = "W_KV_AnimRestrictionSets";
constexpr const char* kModule = "ANS";

DM_ID Obj(const char* window, const std::string& path);
DM_ID Table();
bool Checked(const std::string& path);
void SetChecked(const std::string& path, bool on);
std::string Content(const std::string& path);
void SetContent(const std::string& path, const std::string& text);
// A text object's text (the fallback when the dialog lacks it).
std::string Text(const char* name, const char* fallback);
// A numbered message of the module with an optional text argument.
int Message(int severity, int kind, long number, int* answer = nullptr,
            const char* parameter = nullptr, const char* owner = kWin);
int Error(long number, const char* parameter = nullptr, const char* owner = kWin);
// The active manikin, 0 without one.
long ActiveManikin();
// Deletes every row's graphics (the display records stay).
int DeleteAllGraphics();
// Draws every row's graphics anew (after the manikin moved).
void RefreshAllGraphics();
// Empties the table to its header and entry row; the pending row forgotten.
void TruncateTable();
// Discards both postures.
void DiscardPostures();
// Rebuilds the sets table.
void RebuildSetsTable();
// Writes the protocol path into the field once (first opening).
void InitProtocolField();

}  // namespace animsim

#endif  // KORVEL_APP_MOTION_ANIMSIM_STATE_H
