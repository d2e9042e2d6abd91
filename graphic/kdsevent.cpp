// Window message translation.
#include "graphic/kdsevent.h"

namespace {

// Key-down messages: virtual-key code to keysym.
std::int32_t KeyDownSym(DM_UInt vk) {
  switch (vk) {
    case 114:  // F3
      return 0xFFC0;
    case 38:  // up arrow
      return 0xFF52;
    case 40:  // down arrow
      return 0xFF54;
    default:
      return 0;
  }
}

// Character messages: escape and the printable characters.
std::int32_t CharSym(DM_UInt c) {
  if (c == 27) return 0xFF1B;
  if (c >= 32 && c <= 126) return static_cast<std::int32_t>(c);
  return 0;
}

void Position(KDS_InputEvent* e, DM_UInt wparam, DM_Int lparam) {
  auto pos = static_cast<std::uint32_t>(lparam);
  e->state = static_cast<std::int32_t>(wparam);
  e->x = static_cast<std::int32_t>(pos & 0xFFFFu);
  e->y = static_cast<std::int32_t>(pos >> 16);
  e->time = static_cast<std::int32_t>(DM_GetMessageTime());
}

void Buttons(KDS_InputEvent* e, std::int32_t type, std::int32_t button, DM_UInt wparam,
             DM_Int lparam) {
  Position(e, wparam, lparam);
  e->type = type;
  e->button = button;
  e->control = (wparam & DM_MK_CONTROL) ? 1 : 0;
  e->shift = (wparam & DM_MK_SHIFT) ? 1 : 0;
}

}  // namespace

std::int32_t MessageToEvent(DM_ID window, DM_UInt message, DM_UInt wparam, DM_Int lparam,
                            KDS_InputEvent* event) {
  if (!event) return 0;
  DM_UInt flag = 0;
  std::int32_t button = 0;
  switch (message) {
    case DM_MSG_KEYDOWN:
      event->type = KDS_EV_KEY;
      event->state = KeyDownSym(wparam);
      return 1;
    case DM_MSG_CHAR:
      event->type = KDS_EV_KEY;
      event->state = CharSym(wparam);
      return 1;
    case DM_MSG_MOUSEMOVE:
      Position(event, wparam, lparam);
      event->type = KDS_EV_MOTION;
      return 1;
    case DM_MSG_LBUTTONDOWN:
    case DM_MSG_LBUTTONDBLCLK:
      flag = DM_MK_LBUTTON, button = 1;
      break;
    case DM_MSG_RBUTTONDOWN:
    case DM_MSG_RBUTTONDBLCLK:
      flag = DM_MK_RBUTTON, button = 3;
      break;
    case DM_MSG_MBUTTONDOWN:
    case DM_MSG_MBUTTONDBLCLK:
      flag = DM_MK_MBUTTON, button = 2;
      break;
    case DM_MSG_LBUTTONUP:
      Buttons(event, KDS_EV_BUTTONRELEASE, 1, wparam | DM_MK_LBUTTON, lparam);
      DM_ReleasePointer();
      return 1;
    case DM_MSG_RBUTTONUP:
      Buttons(event, KDS_EV_BUTTONRELEASE, 3, wparam | DM_MK_RBUTTON, lparam);
      DM_ReleasePointer();
      return 1;
    case DM_MSG_MBUTTONUP:
      Buttons(event, KDS_EV_BUTTONRELEASE, 2, wparam | DM_MK_MBUTTON, lparam);
      DM_ReleasePointer();
      return 1;
    default:
      return 0;
  }
  // A press (or double-click) of one of the buttons.
  DM_GrabPointer(window);
  Buttons(event, KDS_EV_BUTTONPRESS, button, wparam & ~flag, lparam);
  return 1;
}
