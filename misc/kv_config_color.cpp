#include "misc/kv_config_color.h"

#include <climits>
#include <cstring>
#include <limits>

#include "base/cm_interface.h"
#include "misc/cfg_scanner.h"

namespace {

// One entry being read: the numbers so far and the token handed back.
class EntryReader {
 public:
  EntryReader(int* token_kind, void* token_buffer)
      : token_kind_(token_kind), token_buffer_(token_buffer) {}

  // Reads a number into the next place; false when the token is none.
  bool number() {
    if (next() != CFG_TOKEN_NUMBER) return false;
    store();
    return true;
  }
  bool comma() { return next() == CFG_TOKEN_COMMA; }
  // Reads a token and returns its kind (the value is kept for numbers).
  int next() {
    kind_ = CFG_GetToken(token_);
    return kind_;
  }
  void store() {
    double v;
    std::memcpy(&v, token_, sizeof v);
    // Beyond the range of float a number becomes infinite (the colour
    // functions clamp it) rather than an undefined conversion.
    const double big = std::numeric_limits<float>::max();
    const float f = v > big    ? std::numeric_limits<float>::infinity()
                    : v < -big ? -std::numeric_limits<float>::infinity()
                               : static_cast<float>(v);
    if (count_ < 16) values_[count_++] = f;
  }
  // Hands the last token back to the caller.
  void handBack() {
    if (token_kind_) *token_kind_ = kind_;
    if (token_buffer_) std::memcpy(token_buffer_, token_, CFG_TOKEN_BUFFER_SIZE);
  }
  int count() const { return count_; }
  float value(int i) const { return values_[i]; }
  const float* values() const { return values_; }

  // Completes the grouped full material from `count()` numbers read: the
  // rest of the first group, then three groups each after a comma.
  bool groupedRest() {
    while (count_ < 16) {
      if (count_ > 0 && count_ % 4 == 0 && !comma()) return false;
      if (!number()) return false;
    }
    return true;
  }
  // Completes the flat full material: a comma before each further number.
  bool flatRest() {
    while (count_ < 16) {
      if (!comma() || !number()) return false;
    }
    return true;
  }

 private:
  int* token_kind_;
  void* token_buffer_;
  char token_[CFG_TOKEN_BUFFER_SIZE] = {};
  int kind_ = 0;
  float values_[16] = {};
  int count_ = 0;
};

tFullMaterial fullOf(const float* v) {
  tFullMaterial full;
  std::memcpy(full.ambient, v, 4 * sizeof(float));
  std::memcpy(full.diffuse, v + 4, 4 * sizeof(float));
  std::memcpy(full.specular, v + 8, 4 * sizeof(float));
  std::memcpy(full.emission, v + 12, 4 * sizeof(float));
  return full;
}

int setFull(const float* v, ColorMaterial** cm) {
  tFullMaterial full = fullOf(v);
  return CMU_ColorFullMaterial(&full, cm) == 0 ? 0 : 1;
}

// Sets the colour of an RGB entry read as `code`.
int setRgb(unsigned code, float r, float g, float b, ColorMaterial** cm) {
  switch (code) {
    case KV_CCM_RGB:
      return CMU_ColorRGB(r, g, b, cm) == 0 ? 0 : 1;
    case KV_CCM_RGB_OLD_GUI:
      return CMU_ColorCM(CM_GetClosestOldGuiColor(r, g, b), cm) == 0 ? 0 : 1;
    default: {
      const float v[16] = {0.15f, 0.15f, 0.15f, 1, r, g, b, 1, 0.7f, 0.7f, 0.7f, 1, 0, 0, 0, 1};
      return setFull(v, cm);
    }
  }
}

// The old GUI colour numbered n (1-based, rounded); no entry empties *cm.
int setOldGui(float n, ColorMaterial** cm) {
  double rounded = static_cast<double>(n) + 0.5;
  int index = rounded > INT_MIN && rounded < INT_MAX ? static_cast<int>(rounded) - 1 : -1;
  return CMU_ColorCM(CM_GetOldGuiColor(index), cm) == 0 ? 0 : 1;
}

// The start every combined mask shares: a number, then a second number
// makes it the grouped full material (read to its end into *result, true);
// a comma lets the caller go on (false, *result 0); anything else is handed
// back (true, *result 2).
bool groupedOrComma(EntryReader& in, ColorMaterial** cm, unsigned* code, int* result) {
  *result = 0;
  if (!in.number()) {
    *result = 3;
    return true;
  }
  const int kind = in.next();
  if (kind == CFG_TOKEN_NUMBER) {
    in.store();
    if (!in.groupedRest()) {
      *result = 3;
      return true;
    }
    *code = KV_CCM_FULL_GROUPED;
    *result = setFull(in.values(), cm);
    return true;
  }
  if (kind != CFG_TOKEN_COMMA) {
    in.handBack();
    *result = 2;
    return true;
  }
  return false;
}

int readRgbRest(EntryReader& in) {
  // After "r,": g "," b.
  return in.number() && in.comma() && in.number() ? 0 : 3;
}

}  // namespace

extern "C" {

int KV_WriteConfigColorMaterial(std::FILE* file, const ColorMaterial* cm) {
  tFullMaterial full;
  float v[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (CM_GetFullMaterial(cm, &full) == 0) {
    std::memcpy(v, full.ambient, 4 * sizeof(float));
    std::memcpy(v + 4, full.diffuse, 4 * sizeof(float));
    std::memcpy(v + 8, full.specular, 4 * sizeof(float));
    std::memcpy(v + 12, full.emission, 4 * sizeof(float));
  }
  for (int i = 0; i < 16; i += 4)
    std::fprintf(file, i < 12 ? "%f %f %f %f, " : "%f %f %f %f", v[i], v[i + 1], v[i + 2],
                 v[i + 3]);
  return 0;
}

int KV_ReadConfigColorMaterial(unsigned mask, ColorMaterial** cm, unsigned* format_read,
                               int* token_kind, void* token_buffer) {
  if (format_read) *format_read = 0;
  if (token_kind) *token_kind = 0;
  auto found = [&](unsigned code) {
    if (format_read) *format_read = code;
  };
  EntryReader in(token_kind, token_buffer);
  switch (mask) {
    case KV_CCM_FULL_GROUPED:
      if (!in.groupedRest()) return 3;
      found(KV_CCM_FULL_GROUPED);
      return setFull(in.values(), cm);
    case KV_CCM_FULL_FLAT:
      if (!in.number() || !in.flatRest()) return 3;
      found(KV_CCM_FULL_FLAT);
      return setFull(in.values(), cm);
    case KV_CCM_RGB:
    case KV_CCM_RGB_OLD_GUI:
    case KV_CCM_RGB_FULL:
      if (!in.number() || !in.comma() || readRgbRest(in) != 0) return 3;
      found(mask);
      return setRgb(mask, in.value(0), in.value(1), in.value(2), cm);
    case KV_CCM_OLD_GUI:
      if (!in.number()) return 3;
      found(KV_CCM_OLD_GUI);
      return setOldGui(in.value(0), cm);
    case KV_CCM_FULL_GROUPED | KV_CCM_RGB:
    case KV_CCM_FULL_GROUPED | KV_CCM_RGB | KV_CCM_OLD_GUI: {
      unsigned code = 0;
      int result;
      if (groupedOrComma(in, cm, &code, &result)) {
        found(code);
        return result;
      }
      if (mask == (KV_CCM_FULL_GROUPED | KV_CCM_RGB)) {
        if (readRgbRest(in) != 0) return 3;
      } else {
        const int kind = in.next();
        if (kind == CFG_TOKEN_WORD) {
          in.handBack();
          found(KV_CCM_OLD_GUI);
          return setOldGui(in.value(0), cm);
        }
        if (kind != CFG_TOKEN_NUMBER) {
          in.handBack();
          return 2;
        }
        in.store();
        if (!in.comma() || !in.number()) return 3;
      }
      found(KV_CCM_RGB);
      return setRgb(KV_CCM_RGB, in.value(0), in.value(1), in.value(2), cm);
    }
    case KV_CCM_FULL_GROUPED | KV_CCM_RGB | KV_CCM_FULL_FLAT:
    case KV_CCM_FULL_GROUPED | KV_CCM_RGB_OLD_GUI | KV_CCM_FULL_FLAT:
    case KV_CCM_FULL_GROUPED | KV_CCM_RGB_FULL | KV_CCM_FULL_FLAT: {
      unsigned code = 0;
      int result;
      if (groupedOrComma(in, cm, &code, &result)) {
        found(code);
        return result;
      }
      if (readRgbRest(in) != 0) return 3;
      const int kind = in.next();
      if (kind == CFG_TOKEN_WORD) {
        in.handBack();
        const unsigned rgb = mask & ~(KV_CCM_FULL_GROUPED | KV_CCM_FULL_FLAT);
        found(rgb);
        return setRgb(rgb, in.value(0), in.value(1), in.value(2), cm);
      }
      if (kind != CFG_TOKEN_COMMA) {
        in.handBack();
        return 2;
      }
      if (!in.number() || !in.flatRest()) return 3;
      found(KV_CCM_FULL_FLAT);
      return setFull(in.values(), cm);
    }
    default:
      return 2;
  }
}

}  // extern "C"
