// Numbered messages, message boxes and the status lines.
#include "app/core/kvmessage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "base/msgfile.h"
#include "base/redirect.h"
#include "graphic/bdm.h"

namespace {

constexpr int kTextSize = 700;  // message texts: 699 characters
constexpr int kNameSize = 40;   // text object names: 39 characters

// A message no one sees in a box goes to standard error as "title: text";
// when the job's standard error log cannot take it (a full disk), to the
// standard error the program was started with, so that each failure's
// reason reaches the job's caller.
void StderrLine(const char* title, const char* text) {
  WriteStderrLine((std::string(title ? title : "") + ": " + (text ? text : "")).c_str());
}

struct Severity {
  const char* prefix;
  const char* title;
  const char* icon;
};
const Severity kSeverities[] = {
    {"TX_KV_ERR_", "TX_KV_ErrorMessage", "TI_KV_ErrorMessage"},
    {"TX_KV_WARN_", "TX_KV_WarningMessage", "TI_KV_WarnMessage"},
    {"TX_KV_INFO_", "TX_KV_InfoMessage", "TI_KV_InfoMessage"},
    {"TX_KV_QUE_", "TX_KV_QueryMessage", "TI_KV_QueryMessage"},
};

// The buttons of each kind, left to right.
const char* const kButtons[7][3] = {
    {"TX_OK", nullptr, nullptr},           {"TX_OK", "TX_Cancel", nullptr},
    {"TX_Cancel", nullptr, nullptr},       {"TX_Retry", "TX_Abort", nullptr},
    {"TX_Retry", "TX_Abort", "TX_Ignore"}, {"TX_Yes", "TX_No", nullptr},
    {"TX_Yes", "TX_No", "TX_Cancel"},
};
// Default button (1-based) by kind; `module` for the module variants and the
// free-text box, which default to Cancel in kind 6.
int DefaultButton(int kind, bool module) {
  static const int plain[7] = {1, 2, 1, 2, 3, 2, 2};
  return kind == 6 && module ? 3 : plain[kind];
}

// The answer code of a pressed button, with the counted-as rules.
int Answer(int kind, unsigned pressed) {
  switch (kind) {
    case 0:
      return KV_ANS_OK;
    case 1:
      return pressed == 1 ? KV_ANS_OK : KV_ANS_CANCEL;
    case 2:
      return KV_ANS_CANCEL;
    case 3:
      return pressed == 1 ? KV_ANS_RETRY : KV_ANS_ABORT;
    case 4:
      return pressed == 1 ? KV_ANS_RETRY : pressed == 2 ? KV_ANS_ABORT : KV_ANS_IGNORE;
    default:  // 5 and 6
      return pressed == 1 ? KV_ANS_YES : pressed == 2 ? KV_ANS_NO : KV_ANS_CANCEL;
  }
}

// The message text of `name` (or the fallback) with the parameters filled.
// False when filling failed.
bool FillText(const char* name, long number, int first, va_list* rest, char* text) {
  const char* stored = name ? KV_GetStringFromISA(name) : nullptr;
  if (stored) {
    std::snprintf(text, kTextSize, "%s", stored);
  } else {
    std::snprintf(text, kTextSize, "I don't have the right message for error <%ld>", number);
  }
  int size = kTextSize;
  return MsgReplaceParameter(text, &size, MSG_PAR_FORWARD, first, rest) == 0;
}

// A copy of a text attribute (the dialog hands texts out in a buffer of its
// own).
std::string Copy(DM_ID object, DM_Attribute attr) {
  const char* t = object ? BdmGetString(object, attr, 0) : nullptr;
  return t ? t : "";
}

// The field noted as refusing its text while an event was handled.
struct RefusedNumber {
  DM_ID event = 0;     // the object whose event was being handled
  DM_UInt serial = 0;  // and that event's dispatch
  DM_ID field = 0;
  std::string text;
};
RefusedNumber g_refused;

// A field's refusal of what it holds as "not a number" (43), said with the
// field's words and its text: the message for the field whose event is being
// handled, or for the field noted as refusing its text while it is (a
// button that read it), when the message names none.  A module's message
// takes the field's words where its text is the general one.
constexpr long kNotANumber = 43;
constexpr const char* kFieldNotANumber = "TX_KV_ERR_960";
bool FieldRefusal(long number, const char* module, int severity, int first, char* text) {
  if (number != kNotANumber || severity != KV_SEV_ERROR || first != MSG_PAR_END) return false;
  // A module's own words for it are kept unless they are the general ones
  // or a field was noted refusing its text.
  bool general = true;
  if (module) {
    char name[kNameSize];
    const char* own = KV_MessageTextName("TX_KV_ERR_", module, number, name, kNameSize)
                          ? KV_GetStringFromISA(name)
                          : nullptr;
    const char* plain = KV_GetStringFromISA("TX_KV_ERR_43");
    general = !own || (plain && std::strcmp(own, plain) == 0);
  }
  const DM_ID dispatched = DM_DispatchedObject();
  if (!dispatched) return false;
  DM_ID field = 0;
  std::string typed;
  if (g_refused.field && g_refused.event == dispatched && g_refused.serial == DM_DispatchSerial()) {
    field = g_refused.field;
    typed = g_refused.text;
  } else if (general && BdmGetClass(dispatched) == DMC_edittext) {
    field = dispatched;
    typed = Copy(field, DMA_content);
  }
  g_refused = RefusedNumber{};
  if (!field) return false;
  const char* form = KV_GetStringFromISA(kFieldNotANumber);
  if (!form) return false;
  std::string out = form;
  const std::string label = KV_FieldLabel(field);
  for (const auto& [mark, value] :
       {std::pair<std::string, std::string>{"%1%", label}, {"%2%", typed}})
    if (const std::size_t at = out.find(mark); at != std::string::npos) out.replace(at, 3, value);
  std::snprintf(text, kTextSize, "%s", out.c_str());
  return true;
}

int ExtMessageCore(const char* owner, const char* module, int severity, const char* const* buttons,
                   const char* info, long number, int defaultButton, unsigned* pressed,
                   int* infoState, int first, va_list* rest) {
  if (severity < 0 || severity > 3) return 2;
  const Severity& s = kSeverities[severity];
  char name[kNameSize];
  const bool named = KV_MessageTextName(s.prefix, module, number, name, kNameSize);
  std::string title;
  if (const char* t = KV_GetStringFromISA(s.title)) title = t;
  std::vector<char> text(kTextSize);
  if (!FieldRefusal(number, module, severity, first, text.data()) &&
      !FillText(named ? name : nullptr, number, first, rest, text.data()))
    return 1;
  KV_ExtMessageBox(owner, title.c_str(), s.icon, buttons[0], buttons[1], buttons[2], buttons[3],
                   buttons[4], info, defaultButton, pressed, infoState, text.data());
  return 0;
}

// KV_Message and KV_MessageModule.
int MessageCore(const char* owner, const char* module, bool moduleVariant, int severity, int kind,
                long number, int* answer, int first, va_list* rest) {
  if (severity < 0 || severity > 3 || kind < 0 || kind > 6) return 2;
  const bool single = kind == 0 || kind == 2;
  if (single && KV_MacroPlayMode()) {
    // No box while a macro plays: an error or a warning goes to standard
    // error instead, so that a job says why a step failed.
    if (severity == KV_SEV_ERROR || severity == KV_SEV_WARNING) {
      const Severity& s = kSeverities[severity];
      char name[kNameSize];
      const bool named = KV_MessageTextName(s.prefix, module, number, name, kNameSize);
      std::vector<char> text(kTextSize);
      if (FillText(named ? name : nullptr, number, first, rest, text.data())) {
        const char* title = KV_GetStringFromISA(s.title);
        StderrLine(title ? title : "Error", text.data());
      }
    }
    if (answer) *answer = kind == 0 ? KV_ANS_OK : KV_ANS_CANCEL;
    return 0;
  }
  const char* buttons[5] = {kButtons[kind][0], kButtons[kind][1], kButtons[kind][2], nullptr,
                            nullptr};
  unsigned pressed = 0;
  int r = ExtMessageCore(owner, module, severity, buttons, nullptr, number,
                         DefaultButton(kind, moduleVariant), &pressed, nullptr, first, rest);
  if (r) return r;
  if (answer) *answer = Answer(kind, pressed);
  return single && moduleVariant ? 2 : 0;
}

// Finds an object of the program's dialog without queuing an error.
DM_ID Quiet(const char* path) { return KV_FindObject(path); }

// The main status line's messages so far.
long g_statusCount = 0;

int StatusCore(const char* const* fields, int nfields, const char* module, long number, bool screen,
               int first, va_list* rest, const char* prefix) {
  // The companion programs' main windows come from their own dialogs.
  DM_ID field = 0;
  for (int k = 0; k < nfields && !field; ++k) field = Quiet(fields[k]);
  for (int k = 1; k < nfields && !field; ++k)
    if (!(field = DM_PathToID(0, fields[k]))) {
      DM_ErrorCode codes[8];
      DM_QueryError(codes, 8, 0);
    }
  char name[kNameSize];
  const bool named = KV_MessageTextName(prefix, module, number, name, kNameSize);
  std::vector<char> text(kTextSize);
  if (!FillText(named ? name : nullptr, number, first, rest, text.data())) return 1;
  if (field) BdmSetString(field, DMA_content, 0, text.data());
  // (The main status lines are the three-field list; a computation's own
  // line is a list of one.)
  if (field && nfields == 3) ++g_statusCount;
  if (screen) BdmUpdateScreen(KV_GetDialogID());
  return 0;
}

const char* const kStatusFields[] = {"W_KV_Main.ET_Status", "W_KMS_Main.ET_Status",
                                     "W_KAE_Main.ET_Status"};
const char* const kCalcStatusField[] = {"W_KV_AutomaticMovement.ET_Status"};

void SetInt(DM_ID o, DM_Attribute a, DM_Int v) { BdmSetInteger(o, a, 0, v); }
void SetBool(DM_ID o, DM_Attribute a, int v) { BdmSetBoolean(o, a, 0, v); }

// Headless measures: no drawing context, so 16 pixels a line and 6 a character.
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 6;

// Pixel width of a text: the toolkit's size request where it answers, else
// characters times the character width.
int TextWidth(DM_ID object, const std::string& text) {
  void* data = nullptr;
  if (object && DM_GetToolkitData(object, 515, &data) && data)
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(data) & 0xFFFF);
  DM_ErrorCode codes[8];
  DM_QueryError(codes, 8, 0);
  return static_cast<int>(text.size()) * kCharWidth;
}

// The longest line a message box shows unbroken (about 700 pixels of the
// toolkit's font, so that a box and its buttons stay on a screen).
constexpr std::size_t kWrapColumn = 100;

// A line of a message, broken into lines of at most kWrapColumn characters
// after a blank (the blank stays at the end of its line, so the lines put
// together are the text again); a longer word (a file's path) is broken
// after its last '/' that leaves the line that long, else at the column, so
// that the box stays as narrow as its lines.
void WrapLine(const std::string& line, std::vector<std::string>* lines) {
  std::size_t from = 0;
  while (line.size() - from > kWrapColumn) {
    std::size_t end = line.rfind(' ', from + kWrapColumn);
    if (end == std::string::npos || end < from) {
      end = line.rfind('/', from + kWrapColumn - 1);
      if (end == std::string::npos || end < from + kWrapColumn / 4) end = from + kWrapColumn - 1;
    }
    if (end + 1 >= line.size()) break;
    lines->push_back(line.substr(from, end + 1 - from));
    from = end + 1;
  }
  lines->push_back(line.substr(from));
}

}  // namespace

std::string KV_FieldLabel(DM_ID field) {
  const std::string name = Copy(field, DMA_label);
  const std::string own = name.size() > 3 && name[2] == '_' ? name.substr(3) : name;
  const DM_ID parent = field ? BdmGetObject(field, DMA_parent, 0) : 0;
  if (parent) {
    const DM_ID label = DM_PathToID(parent, ("ST_" + own).c_str());
    if (!label) {
      DM_ErrorCode codes[8];
      DM_QueryError(codes, 8, 0);
    }
    const std::string shown = Copy(label, DMA_text);
    // The titled group box the field lies in (a window may hold the same
    // label in several of them).
    std::string group;
    for (DM_ID box = parent; box && group.empty() && BdmGetClass(box) == DMC_groupbox;
         box = BdmGetObject(box, DMA_parent, 0))
      group = Copy(box, DMA_text);
    if (!shown.empty()) return group.empty() ? shown : group + ", " + shown;
    if (!group.empty()) return group + ", " + own;
  }
  return own;
}

extern "C" {

void KV_NoteRefusedNumber(DM_ID field, const char* text) {
  const DM_ID event = DM_DispatchedObject();
  const DM_UInt serial = DM_DispatchSerial();
  if (!field || !event ||
      (g_refused.field && g_refused.event == event && g_refused.serial == serial))
    return;
  g_refused = RefusedNumber{event, serial, field, text ? text : ""};
}

bool KV_MessageTextName(const char* prefix, const char* module, long number, char* name, int size) {
  if (!prefix || !name || size < 1) return false;
  const bool negative = number < 0;
  const unsigned long magnitude =
      negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
  int n = module ? std::snprintf(name, static_cast<std::size_t>(size), "%s%s_%s%lu", prefix, module,
                                 negative ? "_" : "", magnitude)
                 : std::snprintf(name, static_cast<std::size_t>(size), "%s%s%lu", prefix,
                                 negative ? "_" : "", magnitude);
  if (n < 0 || n >= size) {
    name[0] = '\0';
    return false;
  }
  return true;
}

int KV_Message(const char* owner, int severity, int kind, long number, int* answer, ...) {
  va_list ap;
  va_start(ap, answer);
  int first = va_arg(ap, int);
  int r = MessageCore(owner, nullptr, false, severity, kind, number, answer, first, &ap);
  va_end(ap);
  return r;
}

int KV_MessageModule(const char* owner, const char* module, int severity, int kind, long number,
                     int* answer, ...) {
  va_list ap;
  va_start(ap, answer);
  int first = va_arg(ap, int);
  int r = MessageCore(owner, module, true, severity, kind, number, answer, first, &ap);
  va_end(ap);
  return r;
}

int KV_MessageBox(const char* owner, const char* title, int icon, int kind, int* answer,
                  const char* text) {
  if (kind < 0 || kind > 6) return 2;
  const bool single = kind == 0 || kind == 2;
  if (single && KV_MacroPlayMode()) {
    // No box while a macro plays: an error or a warning goes to standard
    // error instead, so that a job says why a step failed.
    if (icon != 12 && icon != 15 && icon != 16 && text) {
      StderrLine(title ? title : "Error", text);
    }
    if (answer) *answer = kind == 0 ? KV_ANS_OK : KV_ANS_CANCEL;
    return 0;
  }
  const char* image = icon == 12 || icon == 16 ? "TI_KV_QueryMessage"
                      : icon == 15             ? "TI_KV_InfoMessage"
                      : icon == 17             ? "TI_KV_WarnMessage"
                                               : "TI_KV_ErrorMessage";
  unsigned pressed = 0;
  KV_ExtMessageBox(owner, title, image, kButtons[kind][0], kButtons[kind][1], kButtons[kind][2],
                   nullptr, nullptr, nullptr, DefaultButton(kind, true), &pressed, nullptr, text);
  if (answer) *answer = Answer(kind, pressed);
  return single ? 2 : 0;
}

int KV_ExtMessage(const char* owner, int severity, const char* b1, const char* b2, const char* b3,
                  const char* b4, const char* b5, const char* info, long number, int defaultButton,
                  unsigned* pressed, int* infoState, ...) {
  const char* buttons[5] = {b1, b2, b3, b4, b5};
  va_list ap;
  va_start(ap, infoState);
  int first = va_arg(ap, int);
  int r = ExtMessageCore(owner, nullptr, severity, buttons, info, number, defaultButton, pressed,
                         infoState, first, &ap);
  va_end(ap);
  return r;
}

int KV_ExtMessageModule(const char* owner, const char* module, int severity, const char* b1,
                        const char* b2, const char* b3, const char* b4, const char* b5,
                        const char* info, long number, int defaultButton, unsigned* pressed,
                        int* infoState, ...) {
  const char* buttons[5] = {b1, b2, b3, b4, b5};
  va_list ap;
  va_start(ap, infoState);
  int first = va_arg(ap, int);
  int r = ExtMessageCore(owner, module, severity, buttons, info, number, defaultButton, pressed,
                         infoState, first, &ap);
  va_end(ap);
  return r;
}

int KV_ExtMessageBox(const char* owner, const char* title, const char* icon, const char* b1,
                     const char* b2, const char* b3, const char* b4, const char* b5,
                     const char* info, int defaultButton, unsigned* pressed, int* infoState,
                     const char* text) {
  if (!title || !icon || !b1 || !text) return 3;
  const DM_ID dialog = KV_GetDialogID();
  BdmUpdateScreen(dialog);
  // Button labels up to the first null name.
  const char* names[5] = {b1, b2, b3, b4, b5};
  std::vector<std::string> labels;
  for (const char* n : names) {
    if (!n) break;
    const char* t = KV_GetStringFromISA(n);
    labels.emplace_back(t ? t : n);
  }
  const int nb = static_cast<int>(labels.size());
  const int def = defaultButton >= 1 && defaultButton <= nb ? defaultButton : nb;
  if (nb == 1 && KV_MacroPlayMode()) {
    if (pressed) *pressed = 1;
    return 0;
  }
  // The button that answers "do nothing": Cancel, else No, else Abort,
  // else the last.  The frame's close box answers with it, and so does a
  // box asked for while the one box is still open (never a "Yes").
  int cancel = nb;
  for (const char* name : {"TX_Cancel", "TX_No", "TX_Abort"}) {
    const auto at = std::find_if(names, names + nb,
                                 [&](const char* n) { return n && std::strcmp(n, name) == 0; });
    if (at != names + nb) {
      cancel = static_cast<int>(at - names) + 1;
      break;
    }
  }
  const DM_ID box = Quiet("W_KV_MessageBox");
  if (box && BdmGetBoolean(box, DMA_visible, 0)) {
    StderrLine(title,
               (std::string(text ? text : "") + " (not shown: another message is open)").c_str());
    if (pressed) *pressed = static_cast<unsigned>(cancel);
    return 0;
  }
  // Lines of the text; a line too long for the screen breaks after a blank.
  std::vector<std::string> lines;
  for (const char* p = text;;) {
    const char* nl = std::strchr(p, '\n');
    WrapLine(std::string(p, nl ? static_cast<std::size_t>(nl - p) : std::strlen(p)), &lines);
    if (!nl) break;
    p = nl + 1;
  }
  std::string infoText;
  if (info) {
    const char* t = KV_GetStringFromISA(info);
    infoText = t ? t : info;
  }
  if (!box) {
    // No message box in the dialog: the default answer, the text on stderr.
    StderrLine(title, text);
    if (pressed) *pressed = static_cast<unsigned>(def);
    return 0;
  }
  const int n = static_cast<int>(lines.size());
  int rows = std::max(n, 3);
  if (info) rows += 2;
  SetBool(box, DMA_posraster, 0);
  SetBool(box, DMA_sizeraster, 0);
  SetInt(box, DMA_height, (rows + 5) * kLineHeight);
  SetInt(box, DMA_minheight, 3);
  // The title: a dialog text's name shows the text; one that says nothing
  // of the box (none, or the words of one of its buttons) gives way to the
  // title of the box's kind, as its sign shows it.
  std::string shownTitle = title;
  if (shownTitle.rfind("TX_", 0) == 0)
    if (const char* t = KV_GetStringFromISA(title)) shownTitle = t;
  if (shownTitle.find_first_not_of(' ') == std::string::npos ||
      std::find(labels.begin(), labels.end(), shownTitle) != labels.end()) {
    for (const Severity& kind : kSeverities)
      if (std::strcmp(icon, kind.icon) == 0)
        if (const char* t = KV_GetStringFromISA(kind.title)) shownTitle = t;
  }
  BdmSetString(box, DMA_title, 0, shownTitle.c_str());
  // Icon.
  const DM_ID iconObj = DM_PathToID(box, "BI_MessageIcon");
  if (iconObj) {
    const DM_ID picture = Quiet(icon);
    if (picture) BdmSetObject(iconObj, DMA_picture, 0, picture);
    SetBool(iconObj, DMA_posraster, 0);
    SetInt(iconObj, DMA_xleft, 21);
    SetInt(iconObj, DMA_ytop, 8);
  }
  const int iconWidth = iconObj ? BdmGetInteger(iconObj, DMA_real_width, 0) : 0;
  // The separator sits two button heights above the bottom edge (the
  // dialog file anchors it there).
  if (const DM_ID sep = DM_PathToID(box, "RE_Sep")) SetBool(sep, DMA_visible, 1);
  // One static text per line.
  const DM_ID model = Quiet("M_ST_Message");
  std::vector<DM_ID> created;
  int textWidth = 0;
  for (int k = 0; k < n; ++k) {
    DM_ID line = model ? DM_CreateObject(model, box, 0) : 0;
    if (model && !line) {
      for (DM_ID c : created) DM_Destroy(c, 0);
      return 8;
    }
    if (!line) continue;
    created.push_back(line);
    SetBool(line, DMA_posraster, 0);
    SetInt(line, DMA_xleft, iconWidth + 41);
    SetInt(line, DMA_ytop, (k + 1) * kLineHeight);
    SetBool(line, DMA_visible, 1);
    BdmSetString(line, DMA_text, 0, lines[k].c_str());
    textWidth = std::max(textWidth, TextWidth(line, lines[k]));
  }
  const DM_ID infoBox = DM_PathToID(box, "CB_InfoText");
  if (infoBox) {
    if (info) {
      textWidth = std::max(textWidth, TextWidth(0, infoText));
      BdmSetString(infoBox, DMA_text, 0, infoText.c_str());
      if (infoState) SetBool(infoBox, DMA_active, *infoState);
      SetBool(infoBox, DMA_posraster, 0);
      SetInt(infoBox, DMA_ytop, (n + 1) * kLineHeight + kLineHeight / 2);
      SetInt(infoBox, DMA_xleft, 12 * kCharWidth);
    }
    SetBool(infoBox, DMA_visible, info ? 1 : 0);
  }
  const int content = iconWidth + textWidth + 61;
  std::size_t longest = 0;
  for (const std::string& l : labels) longest = std::max(longest, l.size());
  const int buttonChars = static_cast<int>(std::max<std::size_t>(longest, 13)) + 2;
  std::vector<DM_ID> buttons(5, 0);
  int rowWidth = 41 + 20 * (nb - 1);
  for (int k = 0; k < 5; ++k) {
    const std::string path = "PB_Button" + std::to_string(k + 1);
    buttons[k] = DM_PathToID(box, path.c_str());
    if (!buttons[k]) continue;
    if (k < nb) {
      BdmSetString(buttons[k], DMA_text, 0, labels[k].c_str());
      SetInt(buttons[k], DMA_width, buttonChars);
      rowWidth += BdmGetInteger(buttons[k], DMA_real_width, 0);
    }
    SetBool(buttons[k], DMA_visible, k < nb ? 1 : 0);
  }
  int offset = 0, extra = 0;
  if (content > rowWidth)
    offset = (content - rowWidth) / 2;
  else
    extra = rowWidth - content;
  int x = offset + 21;
  for (int k = 0; k < nb; ++k) {
    if (!buttons[k]) continue;
    SetBool(buttons[k], DMA_posraster, 0);
    SetInt(buttons[k], DMA_xleft, x);
    x += BdmGetInteger(buttons[k], DMA_real_width, 0) + 20;
  }
  SetInt(box, DMA_width, content + extra);
  BdmUpdateScreen(dialog);
  // The rule opens the box modally; the buttons store their number in the
  // box's `.userdata`.
  const DM_ID ownerId = owner && *owner ? Quiet(owner) : 0;
  DM_Value args[3] = {};
  args[0].type = args[1].type = args[2].type = DT_object;
  args[0].value.object = box;
  args[1].value.object = ownerId;
  args[2].value.object = buttons[def - 1];
  DM_Value ret{};
  ret.type = DT_integer;
  const bool answered =
      DM_CallRule(dialog, "OpenDialogBoxAsMessageBox", 3, args, &ret) && ret.value.integer;
  if (!answered) {
    // No one at the screen: the box answered with its default button.
    StderrLine(title, text);
    DM_ErrorCode codes[8];
    DM_QueryError(codes, 8, 0);
    BdmSetInteger(box, DMA_userdata, 0, def);
    DM_CloseWindow(box);
  }
  int answer = BdmGetInteger(box, DMA_userdata, 0);
  if (answer < 1) answer = cancel;  // closed by its frame's close box
  if (pressed) *pressed = static_cast<unsigned>(answer);
  if (info && infoState && infoBox) *infoState = BdmGetBoolean(infoBox, DMA_active, 0);
  for (DM_ID c : created) DM_Destroy(c, 0);
  return 0;
}

int KV_ShowSimpleMessage(int severity, long number, int kind) {
  int answer = 0;
  KV_Message(nullptr, severity, kind, number, &answer, 0);
  if (severity != KV_SEV_QUERY) return 0;
  if (answer == KV_ANS_OK || answer == KV_ANS_RETRY || answer == KV_ANS_YES) return 1;
  if (answer == KV_ANS_CANCEL || answer == KV_ANS_ABORT || answer == KV_ANS_NO) return 2;
  return 3;
}

int KV_ShowSimpleMessageModule(const char* module, int severity, long number, int kind) {
  if (!module) return KV_ShowSimpleMessage(severity, number, kind);
  int answer = 0;
  KV_MessageModule(nullptr, module, severity, kind, number, &answer, 0);
  if (severity != KV_SEV_QUERY) return 0;
  if (answer == KV_ANS_OK || answer == KV_ANS_RETRY || answer == KV_ANS_YES) return 1;
  if (answer == KV_ANS_CANCEL || answer == KV_ANS_ABORT || answer == KV_ANS_NO) return 2;
  return 3;
}

int KV_Statusline(long number, ...) {
  va_list ap;
  va_start(ap, number);
  int first = va_arg(ap, int);
  int r = StatusCore(kStatusFields, 3, nullptr, number, true, first, &ap, "TX_KV_STAT_");
  va_end(ap);
  return r;
}

long KV_StatuslineCount(void) { return g_statusCount; }

int KV_StatuslineModule(const char* module, long number, ...) {
  va_list ap;
  va_start(ap, number);
  int first = va_arg(ap, int);
  int r = StatusCore(kStatusFields, 3, module, number, true, first, &ap, "TX_KV_STAT_");
  va_end(ap);
  return r;
}

int KV_PostCalcStatus(long number, ...) {
  va_list ap;
  va_start(ap, number);
  int first = va_arg(ap, int);
  va_list again;
  va_copy(again, ap);
  int r = StatusCore(kCalcStatusField, 1, nullptr, number, false, first, &ap, "TX_KV_POSC_");
  va_end(ap);
  // A computation's outcome is the main status line's too (item 1 is the
  // empty text of a computation that starts).
  if (number != 1)
    StatusCore(kStatusFields, 3, nullptr, number, true, first, &again, "TX_KV_POSC_");
  va_end(again);
  return r;
}

int KV_ExtMessageBoxCenterObject(DM_ID object) {
  if (!object) return 23;
  if (BdmGetBoolean(object, DMA_visible, 0)) BdmCenterObject(object, 0);
  return 0;
}

}  // extern "C"
