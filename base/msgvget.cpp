// Message variables and the expansion of message expressions.
#include <cctype>
#include <cstring>
#include <string>

#include "base/avl_tree.h"
#include "base/msgfile.h"
#include "base/msgtree.h"

namespace {

constexpr std::size_t kRecordMax = 700;
constexpr std::size_t kMaxNameChars = 31;
constexpr int kMaxExpansionDepth = 16;
constexpr int kMaxLookups = 256;  // variable look-ups for one expansion

BsxResult Expand(int facility, const std::string& expression, int depth, int* budget,
                 std::string* out);

// The expanded value of a variable: a run-time value first, else the
// file's.  Values that refer to each other, or expand into too many
// look-ups, end with MSG_E_NOVAR.
BsxResult VariableValue(int facility, const char* name, int depth, int* budget, std::string* out) {
  if (depth > kMaxExpansionDepth || --*budget < 0) return MSG_E_NOVAR;
  FacilityList* f = nullptr;
  if (MsgFindFacility(facility, &f) != 0) return GetBSXresult();
  void* data = nullptr;
  if (f->runtime && AVL_Contains_Element(f->runtime, name, &data))
    return Expand(facility, static_cast<MsgRuntimeValue*>(data)->value, depth + 1, budget, out);
  std::FILE* file = nullptr;
  if (MsgOpenRecord(f, name, 1, &file) != 0) return GetBSXresult();
  char value[kRecordMax];
  const int read = ReadVariable(file, value);
  MsgCloseKeepingResult(file);
  if (read != 0) return GetBSXresult();
  return Expand(facility, value, depth + 1, budget, out);
}

// Evaluates an expression: quoted strings and variable names joined by
// white space or "+".  Other characters are skipped.
BsxResult Expand(int facility, const std::string& e, int depth, int* budget, std::string* out) {
  out->clear();
  std::size_t i = 0;
  while (i < e.size()) {
    const char c = e[i];
    if (c == '"') {
      ++i;
      while (i < e.size()) {
        if (e[i] == '"') {
          if (i + 1 < e.size() && e[i + 1] == '"') {
            *out += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (e[i] == '%' && i + 1 < e.size() && e[i + 1] == '%') {
          *out += '%';
          i += 2;
          continue;
        }
        *out += e[i++];
      }
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      const std::size_t start = i;
      while (i < e.size() && (std::isalnum(static_cast<unsigned char>(e[i])) || e[i] == '_')) ++i;
      if (i - start > kMaxNameChars) return MSG_E_NOVAR;
      std::string value;
      const BsxResult code =
          VariableValue(facility, e.substr(start, i - start).c_str(), depth, budget, &value);
      if (code != BSX_NORMAL) return code;
      *out += value;
    } else {
      ++i;  // white space, "+" and anything else
    }
  }
  return BSX_NORMAL;
}

}  // namespace

int MsgCopyResult(const char* value, char* buffer, int* size) {
  if (!value || !buffer || !size || *size < 1) return BsxReturn(MSG_E_BADARG);
  std::size_t n = std::strlen(value);
  BsxResult code = BSX_NORMAL;
  if (n >= static_cast<std::size_t>(*size)) {
    n = static_cast<std::size_t>(*size) - 1;
    code = MSG_W_TRUNCATED;
  }
  std::memcpy(buffer, value, n);
  buffer[n] = '\0';
  *size = static_cast<int>(n);
  return BsxReturn(code);
}

int ExpandVariables(int facility, const char* expression, char* buffer, int* size) {
  if (!expression || !buffer || !size) return BsxReturn(MSG_E_BADARG);
  std::string value;
  int budget = kMaxLookups;
  const BsxResult code = Expand(facility, expression, 0, &budget, &value);
  if (code != BSX_NORMAL) return BsxReturn(code);
  return MsgCopyResult(value.c_str(), buffer, size);
}

int MsgGetVariable(int facility, const char* name, char* buffer, int* size) {
  if (!name || !buffer || !size) return BsxReturn(MSG_E_BADARG);
  std::string value;
  int budget = kMaxLookups;
  const BsxResult code = VariableValue(facility, name, 0, &budget, &value);
  if (code != BSX_NORMAL) return BsxReturn(code);
  return MsgCopyResult(value.c_str(), buffer, size);
}
