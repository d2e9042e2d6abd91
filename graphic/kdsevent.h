// Window message translation: canvas messages of the dialog into the input
// events of a workspace, in the conventions of the X Window System (buttons
// 1 left, 2 middle, 3 right; keys as keysyms).
#ifndef KORVEL_GRAPHIC_KDSEVENT_H
#define KORVEL_GRAPHIC_KDSEVENT_H

#include <cstdint>

#include "platform/dialog/dm.h"

// Input-event kinds.
enum : std::int32_t {
  KDS_EV_BUTTONPRESS = 1,
  KDS_EV_BUTTONRELEASE = 2,
  KDS_EV_MOTION = 3,
  KDS_EV_LEAVE = 5,
  KDS_EV_KEY = 6,
};

// The input event of a workspace.
struct KDS_InputEvent {
  std::int32_t type;     // KDS_EV_...
  std::int32_t state;    // mouse-key flags (adjusted, see below); for keys the keysym
  std::int32_t x;        // low 16 bits of the message position, unsigned
  std::int32_t y;        // high 16 bits
  std::int32_t time;     // the message's time (DM_GetMessageTime)
  std::int32_t button;   // 1 left, 2 middle, 3 right
  std::int32_t control;  // 1 when the control flag is set
  std::int32_t shift;    // 1 when the shift flag is set
};

// Turns a canvas message (DM_MSG_..., word and long parameter) of `window`
// (the canvas) into an input event.  Returns 1 when `event` was filled, 0 when
// the message gives no event (the record is not touched).  A press grabs the
// pointer for the canvas, a release lets it go.  A press shows the buttons as
// they were before it (its own flag removed), a release still shows the
// released button.  Motion writes type, state, x, y and time only.
std::int32_t MessageToEvent(DM_ID window, DM_UInt message, DM_UInt wparam, DM_Int lparam,
                            KDS_InputEvent* event);

#endif  // KORVEL_GRAPHIC_KDSEVENT_H
