// The vision-circle angles; see viscircles.h.
#include "app/core/viscircles.h"

#include <cmath>
#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"

namespace {

constexpr const char* kOptionsWindow = "W_KV_Options";
constexpr int kAll = 7;

struct Angle {
  const char* key;
  int bit;
  const char* field;
};
const Angle kAngles[3] = {
    {"SHARP_ANGLE", 1, "W_KV_Options.GB_OptManVisCircles.GB_SharpSight.ET_Value"},
    {"OPTIMUM_ANGLE", 2, "W_KV_Options.GB_OptManVisCircles.GB_OptimumSight.ET_Value"},
    {"MAXIMUM_ANGLE", 4, "W_KV_Options.GB_OptManVisCircles.GB_MaximumSight.ET_Value"},
};

KV_VisCirclesReInitFn g_reinit = nullptr;

void ReInitSight() {
  if (g_reinit) g_reinit();
}

double RoundHundredth(double x) { return std::trunc(x * 100 + 0.5) / 100; }

bool ReadAngles(double* a) { return KVS_GetVisCircleAngles(&a[0], &a[1], &a[2]) == 0; }

// Shows the angles of the fields whose bits are set, each written only when
// its text differs.
void Show(int bits) {
  double a[3];
  if (!ReadAngles(a)) return;
  for (int k = 0; k < 3; ++k) {
    if (!(bits & kAngles[k].bit)) continue;
    const DM_ID field = KV_FindObject(kAngles[k].field);
    if (!field) continue;
    char text[64];
    StrFromDoubleDP(text, sizeof text, a[k], 2);
    const char* now = BdmGetStringEx(field, DMA_content, 0, 0);
    if (now && std::strcmp(now, text) == 0) continue;
    BdmSetString(field, DMA_content, 0, text);
  }
}

void ErrorBox(long number, const char* entered) {
  int answer = 0;
  if (entered)
    KV_Message(kOptionsWindow, KV_SEV_ERROR, KV_MB_OK, number, &answer, MSG_PAR_STRING, entered,
               MSG_PAR_END);
  else
    KV_Message(kOptionsWindow, KV_SEV_ERROR, KV_MB_OK, number, &answer, MSG_PAR_END);
}

}  // namespace

extern "C" {

void KV_VisCirclesSetReInitHook(KV_VisCirclesReInitFn hook) { g_reinit = hook; }

int KV_VisCirclesInit(void) {
  Show(kAll);
  return 0;
}

int KV_VisCirclesModified(DM_ID object) {
  if (!object) return 0;
  for (int k = 0; k < 3; ++k) {
    if (KV_FindObject(kAngles[k].field) != object) continue;
    double a[3];
    if (!ReadAngles(a)) return 23;
    const char* read = BdmGetString(object, DMA_content, 0);
    if (!read) return 8;
    const std::string entered = read;
    double value = 0;
    if (StrToDouble(entered.c_str(), &value) != 0) {
      ErrorBox(508, nullptr);
    } else {
      const double before = a[k];
      a[k] = RoundHundredth(value);
      const long r = KVS_SetVisCircleAngles(a[0], a[1], a[2]);
      if (r == 2203)
        ErrorBox(470, entered.c_str());
      else if (r == 2204)
        ErrorBox(471, nullptr);
      else if (r != 0)
        ErrorBox(508, nullptr);
      // The field shows the angle in force, refused or not.
      Show(kAngles[k].bit);
      if (r == 0 && k == 1 && a[k] != before) ReInitSight();
      return 0;
    }
    Show(kAngles[k].bit);
    return 0;
  }
  return 0;
}

int KV_VisCirclesReset(void) {
  KVS_ResetVisCircleAngles();
  Show(kAll);
  ReInitSight();
  return 0;
}

int KV_VisCirclesWriteOptions(std::FILE* file) {
  double a[3];
  if (!file || !ReadAngles(a)) return 6;
  for (int k = 0; k < 3; ++k) std::fprintf(file, "%s = %f\n", kAngles[k].key, a[k]);
  return 0;
}

int KV_VisCirclesReadOptions(int /*early*/) {
  double a[3] = {0, 0, 0};
  int read = 0;
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_GetToken(token);
  for (;;) {
    if (kind != CFG_TOKEN_WORD) return 2;
    if (std::strcmp(token, "ENDSECTION") == 0) break;
    int k = 0;
    while (k < 3 && std::strcmp(token, kAngles[k].key) != 0) ++k;
    // Other words, and a key read before, are passed over with their value.
    const bool take = k < 3 && !(read & kAngles[k].bit);
    kind = CFG_GetToken(token);
    if (!take && kind != CFG_TOKEN_EQUALS) continue;
    if (kind != CFG_TOKEN_EQUALS) return 2;
    kind = CFG_GetToken(token);
    if (take) {
      if (kind != CFG_TOKEN_NUMBER) return 2;
      double value = 0;
      std::memcpy(&value, token, sizeof value);
      a[k] = RoundHundredth(value);
      read |= kAngles[k].bit;
    } else if (kind != CFG_TOKEN_NUMBER && kind != CFG_TOKEN_STRING && kind != CFG_TOKEN_WORD) {
      return 2;
    }
    kind = CFG_GetToken(token);
  }
  if (read != kAll) return 0;
  if (KVS_SetVisCircleAngles(a[0], a[1], a[2]) != 0) return 6;
  Show(kAll);
  ReInitSight();
  return 0;
}

}  // extern "C"
