// Message lookups: the fields of a message and a facility's description.
#include "base/msgfile.h"
#include "base/msgtree.h"

namespace {

// The size of the fields that ReadMessage fills.
constexpr int kRecordMax = 700;

// Expands one field into the caller's buffer; an empty field gives size 0.
// False (code in *failure) on a failure other than a cut.
bool Field(int facility, const char* expression, char* buffer, int* size, BsxResult* cut,
           BsxResult* failure) {
  // A field the caller did not ask for counts as done.
  if (!buffer || !size) return true;
  if (!expression[0]) {
    if (*size > 0) buffer[0] = '\0';
    *size = 0;
    return true;
  }
  // The outcome is taken from the result code, since a cut must be told apart from a real failure.
  ExpandVariables(facility, expression, buffer, size);
  const BsxResult code = GetBSXresult();
  // Set but never reset, so one cut field is still reported when later fields fit.
  if (code == MSG_W_TRUNCATED) *cut = code;
  if (code == BSX_NORMAL || code == MSG_W_TRUNCATED) return true;
  *failure = code;
  return false;
}

}  // namespace

int MsgGet(int facility, const char* name, char* identification, int* identification_size,
           char* text, int* text_size, char* explanation, int* explanation_size) {
  if (!name || !text || !text_size) return BsxReturn(MSG_E_BADARG);
  FacilityList* f = nullptr;
  if (MsgFindFacility(facility, &f) != 0) return -1;
  std::FILE* file = nullptr;
  if (MsgOpenRecord(f, name, 0, &file) != 0) return -1;
  const bool want_id = identification && identification_size;
  const bool want_expl = explanation && explanation_size;
  char id[kRecordMax] = "", body[kRecordMax] = "", expl[kRecordMax] = "";
  // Null for an unwanted field tells ReadMessage to leave it out; the text is always read.
  const int read = ReadMessage(file, want_id ? id : nullptr, body, want_expl ? expl : nullptr);
  // Closes without disturbing the result code, which on a failed read still has to tell the caller
  // why.
  MsgCloseKeepingResult(file);
  if (read != 0) return -1;
  BsxResult cut = BSX_NORMAL, failure = BSX_NORMAL;
  // Evaluated in order and stopped at the first failure, after which the remaining buffers stay
  // untouched. A cut does not stop it.
  if (!Field(facility, body, text, text_size, &cut, &failure) ||
      !Field(facility, id, identification, identification_size, &cut, &failure) ||
      !Field(facility, expl, explanation, explanation_size, &cut, &failure))
    return BsxReturn(failure);
  return BsxReturn(cut);
}

int MsgGetText(int facility, const char* name, char* text, int* size) {
  return MsgGet(facility, name, nullptr, nullptr, text, size, nullptr, nullptr);
}

int MsgGetFacility(int facility, char* description, int* description_size, char* name,
                   int* name_size) {
  if (!name || !name_size) return BsxReturn(MSG_E_BADARG);
  FacilityList* f = nullptr;
  if (MsgFindFacility(facility, &f) != 0) return -1;
  // The description is read from the first file of the facility; other files that define it as
  // well are not consulted.
  if (!f->files) return BsxReturn(FILE_E_READ);
  std::FILE* file = MsgFileOpen(f->files->file, 1);
  if (!file) return BsxReturn(FILE_E_READ);
  MsgFacilityEntry e;
  const bool read =
      MoveToFacility(file, static_cast<unsigned>(f->number)) == 0 && ReadFacility(file, &e) == 0;
  MsgFileClose(file);
  if (!read) return BsxReturn(FILE_E_READ);
  BsxResult cut = BSX_NORMAL, failure = BSX_NORMAL;
  if (!Field(facility, e.description, description, description_size, &cut, &failure))
    return BsxReturn(failure);
  // The name is plain text and not an expression, so it is copied without expansion.
  MsgCopyResult(e.name, name, name_size);
  const BsxResult code = GetBSXresult();
  // A fitting name leaves an earlier cut of the description in place.
  if (code == MSG_W_TRUNCATED) cut = code;
  if (code != BSX_NORMAL && code != MSG_W_TRUNCATED) return BsxReturn(code);
  return BsxReturn(cut);
}
