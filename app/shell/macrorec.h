// Macro recording: while recording is on, each action that has a macro
// command writes the Tcl text that repeats it, a block of set lines and the
// command with those variables.  The blocks gather in a pending buffer and
// reach the macro editor's text when the external event 6666 arrives.
// Every recorded text and file name is written as one Tcl word (list
// quoting), so that it replays as exactly the value recorded whatever
// characters it holds.  GUI thread only.
//
// Macro recording: the recorded forms of the commands, the pending buffer and
// its insertion into the macro editor at the external event 6666.
//
// Result variables (`Korvel`, `AngleX`, `AngleY`, `AngleZ`, `Name`,
// `GlobalIndex`, `LocalIndex` and the two variables `SelectObject` is given)
// are set as values, never through evaluated text, and also when the command
// fails.  Recording writes every text and file name as one Tcl word, so that
// names holding blanks, quotes, `$`, `[`, braces or backslashes replay as
// recorded; recorded integers keep the kernel's full identifiers.  The macro
// editor's selection is not kept by the dialog, so recorded blocks are
// appended to its text.
#ifndef KORVEL_APP_MACROREC_H
#define KORVEL_APP_MACROREC_H

#include <cstdarg>
#include <string>

#include "app/core/macroplay.h"

extern "C" {

// KV_MacroRecordCommand (app/core/macroplay.h) over its values: the block
// of the command `number`, written while recording.
int KV_MacroRecordCommandList(int number, va_list args);
// 0 start and 2 resume: state 5; 1 pause: state 6; 3 stop: state 0; others
// nothing.  0.
int KV_MacroControlRecording(int action);
// Inserts the pending buffer into the macro editor's text in place of its
// selection (the cursor behind it, the text modified) and frees it.  0.
int KV_MacroPutExtEvent();
// The pending text (null when none) and the buffer's capacity in bytes.
const char* KV_MacroRecordPending();
int KV_MacroRecordCapacity();
// Drops the pending buffer.
void KV_MacroRecordDiscard();

}  // extern "C"

// `text` with the range [lower, upper) (in bytes, clamped and ordered)
// replaced by `block`; *cursor receives the position behind the block.
std::string KV_MacroSpliceText(const std::string& text, long lower, long upper,
                               const std::string& block, long* cursor);

#endif  // KORVEL_APP_MACROREC_H
