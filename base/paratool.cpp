/*
 * Edits argument vectors whose strings are heap copies owned by the vector. Splitting and
 * collapsing are built on the insert, replace and delete functions, which keep the count and the
 * terminating null entry in step. ParaFreeArgVector relies on that null to find the end.
 */
#include "base/paratool.h"

#include <cstring>
#include <string>

#include "base/bsxresult.h"
#include "base/memory.h"
#include "base/params.h"
#include "base/str.h"

namespace {

constexpr size_t kSplitMax = 299;
constexpr size_t kJoinMax = 199;

bool Option(const char* s) { return s && (s[0] == '-' || s[0] == '/'); }

// Position of the first "/" after the first character outside double quotes.
size_t NextSlash(const char* s) {
  // The scan starts at 1 because index 0 holds the option's own slash; s must not be empty.
  bool quoted = false;
  for (size_t i = 1; s[i]; ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == '/' && !quoted) return i;
  }
  return std::string::npos;
}

}  // namespace

extern "C" {

int ParaCopyArgVector(int count, const char* const* strings, int* newCount, char*** newVector) {
  if (!newCount || !newVector || count < 0 || (count > 0 && !strings))
    return BsxReturn(PARAM_E_INDEX);
  int n = 0;
  // Counting first lets an oversized input fail before anything is allocated.
  for (int i = 0; i < count; ++i) n += strings[i] && *strings[i];
  if (n > PARA_VECTOR_SIZE - 1) return BsxReturn(PARAM_E_INDEX);
  // The entries must start out null, since ParaFreeArgVector also releases a half-filled vector
  // after a failed copy.
  auto** v = static_cast<char**>(MemAlloc0F2(PARA_VECTOR_SIZE * sizeof(char*), __FILE__, __LINE__));
  if (!v) return BsxReturn(PARAM_E_NOMEM);
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (!strings[i] || !*strings[i]) continue;
    if (!(v[k] = StrNewF2(strings[i], __FILE__, __LINE__))) {
      ParaFreeArgVector(v);
      return BsxReturn(PARAM_E_NOMEM);
    }
    ++k;
  }
  *newCount = k;
  *newVector = v;
  return BsxReturn(BSX_NORMAL);
}

void ParaFreeArgVector(char** vector) {
  if (!vector) return;
  for (int i = 0; i < PARA_VECTOR_SIZE && vector[i]; ++i) MemFreeF2(&vector[i], __FILE__, __LINE__);
  MemFreeF2(&vector, __FILE__, __LINE__);
}

int ParaInsParam(int* count, char** vector, int position, const char* text) {
  if (!count || !vector || !text || position < 0 || position > *count ||
      *count >= PARA_VECTOR_SIZE - 1)
    return BsxReturn(PARAM_E_INDEX);
  // The copy is made before entries move, so a failed allocation leaves the vector unchanged.
  // Position *count appends.
  char* copy = StrNewF2(text, __FILE__, __LINE__);
  if (!copy) return BsxReturn(PARAM_E_NOMEM);
  std::memmove(vector + position + 1, vector + position, size_t(*count - position) * sizeof(char*));
  vector[position] = copy;
  ++*count;
  vector[*count] = nullptr;
  return BsxReturn(BSX_NORMAL);
}

int ParaDelParam(int* count, char** vector, int position) {
  if (!count || !vector || position < 0 || position >= *count) return BsxReturn(PARAM_E_INDEX);
  MemFreeF2(&vector[position], __FILE__, __LINE__);
  std::memmove(vector + position, vector + position + 1,
               size_t(*count - position - 1) * sizeof(char*));
  --*count;
  vector[*count] = nullptr;
  return BsxReturn(BSX_NORMAL);
}

int ParaReplParam(char** vector, int position, const char* text) {
  if (!vector || !text || position < 0 || position > PARA_VECTOR_SIZE - 1 || !vector[position])
    return BsxReturn(PARAM_E_INDEX);
  // Copying before the release also allows text to point into the entry being replaced.
  char* copy = StrNewF2(text, __FILE__, __LINE__);
  if (!copy) return BsxReturn(PARAM_E_NOMEM);
  MemFreeF2(&vector[position], __FILE__, __LINE__);
  vector[position] = copy;
  return BsxReturn(BSX_NORMAL);
}

// Each pass cuts off one piece and inserts the whole tail behind it, where the next pass goes on:
// "/a/b=1/c" becomes "/a" and "/b=1/c", then the latter "/b=1" and "/c". The length limit thus
// applies to the whole tail.
int ParaSplitParams(int* count, char** vector) {
  if (!count || !vector) return BsxReturn(PARAM_E_INDEX);
  for (int i = 1; i < *count; ++i) {
    if (vector[i][0] != '/') continue;
    const size_t at = NextSlash(vector[i]);
    if (at == std::string::npos) continue;
    std::string rest = vector[i] + at;
    if (rest.size() > kSplitMax) rest.resize(kSplitMax);
    if (ParaInsParam(count, vector, i + 1, rest.c_str()) != 0) return -1;
    // Cut only after the insertion has succeeded; otherwise the tail would be lost on an error.
    vector[i][at] = '\0';  // the tail now lives in the next argument
  }
  return BsxReturn(BSX_NORMAL);
}

int ParaCollapseParams(int* count, char** vector) {
  if (!count || !vector) return BsxReturn(PARAM_E_INDEX);
  for (int i = 0; i + 1 < *count;) {
    const char* a = vector[i];
    const char* b = vector[i + 1];
    const size_t len = std::strlen(a);
    // Option comes first because it rejects an empty string, for which a[len - 1] would lie before
    // the text.
    if (!Option(a) || !(len == 1 || a[len - 1] == '=' || b[0] == '=')) {
      ++i;
      continue;
    }
    std::string joined = std::string(a) + b;
    if (joined.size() > kJoinMax) joined.resize(kJoinMax);
    if (ParaReplParam(vector, i, joined.c_str()) != 0) return -1;
    // i stays put so that the joined text is tested again: "-x" and "=" give "-x=", which then
    // absorbs "5".
    ParaDelParam(count, vector, i + 1);
  }
  return BsxReturn(BSX_NORMAL);
}

}  // extern "C"
