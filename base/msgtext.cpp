// Parameter placeholders, message handlers and the full text of a result
// code.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dbg.h"
#include "base/err.h"
#include "base/msgfile.h"
#include "base/str.h"

namespace {

constexpr int kMaxParameters = 20;
// Capacity of the handlers' text buffers; HandlerText counts on its callers to provide this much.
constexpr int kTextSize = 700;

// Null stands for MsgHandlerVOID, which MsgPrintMessage puts in at the call.
MsgHandler g_handler = nullptr;
MsgBoxHook g_box_hook = nullptr;

// Replaces every placeholder of parameter `index` left to right; text
// inserted is not searched again.  Returns false when a replacement was cut.
bool ReplaceAll(char* text, std::size_t size, int index, const std::string& value) {
  char placeholder[16];
  // Index 3 gives "%3%". The closing sign keeps parameter 1 from matching inside "%12%".
  std::snprintf(placeholder, sizeof placeholder, "%%%d%%", index);
  const std::size_t plen = std::strlen(placeholder);
  // Works on a copy, because the result is written back over the same buffer. The search covers
  // the whole text at each call, so a "%2%" brought in by parameter 1 is replaced when parameter 2
  // follows.
  std::string s(text);
  std::string result;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = s.find(placeholder, pos);
    if (at == std::string::npos) break;
    result.append(s, pos, at - pos);
    result += value;
    pos = at + plen;
  }
  result.append(s, pos, std::string::npos);
  bool fits = true;
  // The size includes the terminating zero: with size 10, a result of 10 characters is cut to 9.
  // The size must be at least 1, which MsgReplaceParameterV checks.
  if (result.size() >= size) {
    result.resize(size - 1);
    fits = false;
  }
  std::memcpy(text, result.c_str(), result.size() + 1);
  return fits;
}

// The text of one parameter; false for an unknown type.
bool ParameterText(int type, va_list* ap, std::string* out) {
  char buf[64];
  switch (type) {
    // A char passed through "..." arrives as int and has to be fetched as one.
    case MSG_PAR_CHAR:
      *out = std::string(1, static_cast<char>(va_arg(*ap, int)));
      return true;
    case MSG_PAR_STRING: {
      const char* s = va_arg(*ap, const char*);
      *out = s ? s : "";
      return true;
    }
    case MSG_PAR_INT:
      StrFromInt(buf, 40, va_arg(*ap, int));
      break;
    case MSG_PAR_LONG:
      StrFromLong(buf, 40, va_arg(*ap, long));
      break;
    // Arrives as double for the same reason and is narrowed again before the conversion.
    case MSG_PAR_FLOAT:
      StrFromFloatDP(buf, sizeof buf, static_cast<float>(va_arg(*ap, double)), 1);
      break;
    case MSG_PAR_DOUBLE:
      StrFromDoubleDP(buf, sizeof buf, va_arg(*ap, double), 1);
      break;
    // Gives the single character pointed at, not a string; a null pointer gives an empty text.
    case MSG_PAR_PCHAR: {
      const char* c = va_arg(*ap, const char*);
      *out = c ? std::string(1, *c) : "";
      return true;
    }
    // For this and the other pointers to numbers, null is shown as the value 0.
    case MSG_PAR_PINT: {
      const int* v = va_arg(*ap, const int*);
      StrFromInt(buf, 40, v ? *v : 0);
      break;
    }
    case MSG_PAR_PLONG: {
      const long* v = va_arg(*ap, const long*);
      StrFromLong(buf, 40, v ? *v : 0);
      break;
    }
    case MSG_PAR_PFLOAT: {
      const float* v = va_arg(*ap, const float*);
      StrFromFloatDP(buf, sizeof buf, v ? *v : 0.0f, 1);
      break;
    }
    case MSG_PAR_PDOUBLE: {
      const double* v = va_arg(*ap, const double*);
      StrFromDoubleDP(buf, sizeof buf, v ? *v : 0.0, 1);
      break;
    }
    // The size of an unknown value is unknown too, so the list cannot be read any further.
    default:
      return false;
  }
  *out = buf;
  return true;
}

// Builds the filled text of a message for the handlers: the message text,
// then the parameters of the handler's own list.
bool HandlerText(int facility, const char* name, va_list ap, char* text) {
  int size = kTextSize;
  // A text cut to the buffer counts as a failure here, as MsgGetText then returns -1.
  if (MsgGetText(facility, name, text, &size) != 0) return false;
  // The lookup left the length of the text in size; the replacement needs the capacity again.
  size = kTextSize;
  // Parameters that were cut or too many still give 0, so the handler goes on with the text it
  // has.
  return MsgReplaceParameterV(text, &size, ap) == 0;
}

}  // namespace

int MsgReplaceParameterV(char* text, int* size, va_list args) {
  if (!text || !size || *size < 1) return BsxReturn(MSG_E_BADARG);
  va_list own;
  // Reads from a copy, so the caller's own list does not advance; a list reached through
  // MSG_PAR_FORWARD does.
  va_copy(own, args);
  va_list* cur = &own;
  BsxResult code = BSX_NORMAL;
  int index = 0;
  int type = va_arg(*cur, int);
  while (type != MSG_PAR_END) {
    // Switches to the forwarded list. For the pairs 3, 42, 0 given to MsgPrintMessage the handler
    // receives 128, 3 and a list positioned at 42: type becomes 3, the value 42 is read from the
    // new list, and so is the closing 0. The type must be fetched first, while cur is still the
    // old list.
    if (type == MSG_PAR_FORWARD) {
      type = va_arg(*cur, int);
      cur = va_arg(*cur, va_list*);
      continue;
    }
    // A twenty-first pair ends the loop with its value unread; the twenty before it are already in
    // the text.
    if (index == kMaxParameters) {
      code = MSG_W_MANYPARAMS;
      break;
    }
    std::string value;
    // The parameters before the unknown type have been replaced by now and stay so.
    if (!ParameterText(type, cur, &value)) {
      va_end(own);
      return BsxReturn(MSG_E_BADARG);
    }
    // Raised before use, as the placeholders count from 1.
    ++index;
    if (!ReplaceAll(text, static_cast<std::size_t>(*size), index, value)) code = MSG_W_TRUNCATED;
    type = va_arg(*cur, int);
  }
  va_end(own);
  // Warnings do not change the return value of 0, so a caller who cares must look at the result
  // code.
  SetBSXresult(code);
  return 0;
}

int MsgReplaceParameter(char* text, int* size, ...) {
  va_list ap;
  va_start(ap, size);
  const int r = MsgReplaceParameterV(text, size, ap);
  va_end(ap);
  return r;
}

// Returns the previous handler so that a caller can put it back; null switches back to doing
// nothing.
MsgHandler MsgInstallHandler(MsgHandler handler) {
  MsgHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

MsgHandler MsgGetHandler() { return g_handler; }

MsgBoxHook MsgInstallBoxHook(MsgBoxHook hook) {
  MsgBoxHook previous = g_box_hook;
  g_box_hook = hook;
  return previous;
}

int MsgPrintMessage(int facility, const char* name, const void* context, ...) {
  va_list ap;
  va_start(ap, context);
  // The first type is taken out here, because a list handed on has to start at a value. Hence even
  // a call without parameters must pass the closing 0.
  const int first = va_arg(ap, int);
  MsgHandler handler = g_handler ? g_handler : MsgHandlerVOID;
  // The handler gets the address of a local list, which is usable only until it returns.
  const int r = handler(facility, name, context, MSG_PAR_FORWARD, first, &ap);
  va_end(ap);
  return r;
}

int MsgHandlerVOID(int, const char*, const void*, ...) { return 0; }

int MsgHandlerASCII(int facility, const char* name, const void* context, ...) {
  char text[kTextSize];
  va_list ap;
  va_start(ap, context);
  const bool ok = HandlerText(facility, name, ap, text);
  va_end(ap);
  if (!ok) return -1;
  // The string library knows no conversion from octal escapes to the
  // platform's character set; the text is then written as it stands.
  if (StrConvert(text, sizeof text, 2, 1) != 0 && GetBSXresult() != STR_E_CONVERSION) return -1;
  // Passed as an argument and not as the format, since the text may contain percent signs.
  DbgPrintMessage(0, "%s", text);
  return 0;
}

int MsgHandlerMSWin(int facility, const char* name, const void* context, ...) {
  char text[kTextSize];
  va_list ap;
  va_start(ap, context);
  const bool ok = HandlerText(facility, name, ap, text);
  va_end(ap);
  if (!ok) return -1;
  const auto* box = static_cast<const MsgBoxContext*>(context);
  const unsigned style = box ? box->style : 0;
  // The style splits into groups of bits: 0x1014 has kind 0x1000, no icon bits, default button 1
  // and buttons 4.
  const unsigned kind = style & 0xF000;
  // This kind shows no box: 0 is returned, and only the result code tells of the refusal.
  if (kind == 0x4000) {
    SetBSXresult(MSG_E_BADARG);
    return 0;
  }
  const int buttons = static_cast<int>(style & 0xF);
  if (buttons > 6) return BsxReturn(MSG_E_BADARG);
  MsgBoxRequest request{};
  request.caption = box && box->caption ? box->caption : "";
  request.text = text;
  request.buttons = buttons;
  // When both bits are set, 0x20 wins.
  request.default_button = (style & 0x20) ? 2 : (style & 0x10) ? 1 : 0;
  request.system_modal = kind == 0x2000 ? 1 : 0;
  request.owner = box ? box->owner : nullptr;
  switch (style & 0xF00) {
    case 0x100:
      request.icon = 0;
      break;
    case 0x200:
    case 0x900:
      request.icon = 1;
      break;
    case 0x300:
    case 0x700:
      request.icon = 2;
      break;
    case 0x400:
    case 0x800:
      request.icon = 3;
      break;
    case 0x500:
    case 0x600:
      request.icon = 4;
      break;
    default:
      // Without a known icon group the kind decides: 0x1014 gets icon 1 in this way. An explicit
      // icon takes precedence over the kind.
      request.icon = (kind == 0x1000 || kind == 0x2000) ? 1 : kind == 0x3000 ? 3 : 0;
  }
  const int pressed = g_box_hook ? g_box_hook(request) : 0;
  // Set even when no box could be shown; the caller recognises that by the 0 returned.
  SetBSXresult(BSX_NORMAL);
  switch (pressed) {
    case MSG_BUTTON_OK:
      // The answer depends on the set of buttons as well: OK gives 2 for set 1 and otherwise 1,
      // and Cancel below gives 4 for set 5 and otherwise 2.
      return buttons == 1 ? 2 : 1;
    case MSG_BUTTON_CANCEL:
      return buttons == 5 ? 4 : 2;
    case MSG_BUTTON_ABORT:
      return 4;
    case MSG_BUTTON_RETRY:
      return 3;
    case MSG_BUTTON_IGNORE:
      return 5;
    case MSG_BUTTON_YES:
      return 6;
    case MSG_BUTTON_NO:
      return 7;
    default:
      return 0;
  }
}

int MsgBsxMsg(BsxResult code, char* buffer, int size) {
  const char* fixed = nullptr;
  if (code == BSX_NORMAL) fixed = "BSX-I-NORMAL, normal completion";
  if (code == BSX_SYSERR) fixed = "BSX-E-SYSERR, operating system error";
  if (code == BSX_NOMEM) fixed = "BSX-E-NOMEM, no memory";
  if (code == BSX_NOTYET) fixed = "BSX-W-NOTYET, not yet implemented";
  if (code == BSX_E_DBG) fixed = "BSX-E-DEBUG, debug error encountered";
  if (!buffer || size < 1) return BsxReturn(MSG_E_BADARG);
  // These codes are answered without a lookup, so their text is available even when no message
  // file can be read.
  if (fixed) return StrCopy(buffer, static_cast<std::size_t>(size), fixed);
  char number[16];
  // Messages are stored under names, so the number is looked up as its decimal digits.
  std::snprintf(number, sizeof number, "%u", BsxMessageNumber(code));
  char ident[30] = "", text[200] = "";
  int ident_size = sizeof ident, text_size = sizeof text;
  if (MsgGet(static_cast<int>(BsxFacility(code)), number, ident, &ident_size, text, &text_size,
             nullptr, nullptr) != 0 &&
      GetBSXresult() != MSG_W_TRUNCATED) {
    // Without the message the text still names facility and severity. A cut one is kept, as part
    // of it is better than none.
    ident[0] = text[0] = '\0';
  }
  char facility[30] = "", severity[32] = "";
  ErrGetFacility(static_cast<int>(BsxFacility(code)), facility, sizeof facility, nullptr, 0);
  ErrGetSeverity(static_cast<int>(BsxSeverity(code)), severity, sizeof severity);
  char full[300];
  // At most 29 + 1 + 1 + 1 + 29 + 2 + 199 = 262 characters, so 300 suffice; only the final copy
  // into the caller's buffer can run short.
  std::snprintf(full, sizeof full, "%s-%c-%s, %s", facility, severity[0] ? severity[0] : '?', ident,
                text);
  return StrCopy(buffer, static_cast<std::size_t>(size), full);
}
