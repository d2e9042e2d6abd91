/*
 * Reads a photograph's camera calibration from its keyword file and checks that the result can
 * define a view. KV_ReadImageCalibration opens the file with the CFG_ scanner; Reader::Run then
 * takes one keyword at a time and hands it to Statement, which stores the values in the caller's
 * record. The scanner keeps the reading position, so Number, List and Pixels consume tokens and
 * must be called in file order. The check is a step of its own: a file that reads without error
 * may still be refused by KV_ImageCalibrationCheck.
 */
#include "app/toolkit/imgcalib.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/str.h"
#include "misc/cfg_scanner.h"

namespace {

constexpr int kOk = 0;
constexpr int kCannotOpen = 13;
constexpr int kSyntax = 83;

struct Token {
  int kind = CFG_TOKEN_EOF;
  char value[CFG_TOKEN_BUFFER_SIZE] = {};
  // The scanner leaves a number token as the raw bytes of a double in `value`; memcpy takes them
  // out without alignment or aliasing trouble. Meaningful only when `kind` is CFG_TOKEN_NUMBER.
  double number() const {
    double d;
    std::memcpy(&d, value, sizeof d);
    return d;
  }
};

int Next(Token& t) {
  t.kind = CFG_GetToken(t.value);
  return t.kind;
}

bool IsWord(const Token& t, const char* word) {
  return t.kind == CFG_TOKEN_WORD && std::strncmp(t.value, word, 30) == 0;
}

// A finite number token into *out.
bool Number(Token& t, double* out) {
  if (Next(t) != CFG_TOKEN_NUMBER) return false;
  *out = t.number();
  return std::isfinite(*out);
}

// "n1, n2, ..." of `count` numbers.
bool List(Token& t, double* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0 && Next(t) != CFG_TOKEN_COMMA) return false;
    if (!Number(t, &out[i])) return false;
  }
  return true;
}

bool Pixels(Token& t, int* out) {
  double n;
  // Zero passes here, although KV_ImageCalibrationCheck refuses a zero width later. The value is
  // rounded to the nearest pixel: 639.5 becomes 640.
  if (!Number(t, &n) || n < 0.0 || n > 65535.0) return false;
  *out = static_cast<int>(n + 0.5);
  return true;
}

bool Finite3(const double* v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

const char* const kIgnoredNumbers[] = {"NUM_ROWS", "NUM_COLS", "X_0",        "Y_0",
                                       "SCALE_X",  "BASELINE", "X_BASELINE", "NUM_POINTS",
                                       "MID_ROW",  "MID_COL",  "MID_INDEX"};

struct Reader {
  ImageCalibration* record;
  bool version2 = false;
  bool positionSeen = false;  // version 1.0: CAMERA_POS read
  double distance = 0.0;      // version 1.0

  int Statement(Token& t) {
    // t holds the keyword; the equals sign follows.
    Token key = t;
    if (Next(t) != CFG_TOKEN_EQUALS) return kSyntax;
    double v[3];
    if (IsWord(key, "CAMERA_POS")) {
      if (!List(t, v, 3)) return kSyntax;
      if (version2) {
        std::memcpy(record->cameraPos, v, sizeof v);
      } else {
        // CAMERA_POS = -2, 0, 1.5 gives the target (0, 0, 1500) and the distance 2000; CAMERA_DIR
        // = 1, 0, 0 then puts the camera at (2000, 0, 1500). The products are tested because a
        // finite number can overflow when multiplied by 1000.
        const double target[3] = {0.0, 0.0, 1000.0 * v[2]};
        const double distance_ = -1000.0 * v[0];
        if (!Finite3(target) || !std::isfinite(distance_)) return kSyntax;
        std::memcpy(record->target, target, sizeof target);
        distance = distance_;
        positionSeen = true;
      }
      return kOk;
    }
    if (IsWord(key, "CAMERA_CENTER")) {
      if (!List(t, v, 3)) return kSyntax;
      if (version2) std::memcpy(record->target, v, sizeof v);
      return kOk;
    }
    if (IsWord(key, "CAMERA_DIR")) {
      if (!List(t, v, 3)) return kSyntax;
      if (!version2) {
        // Before CAMERA_POS the distance is still 0, so the camera would land on whatever target
        // the record holds.
        if (!positionSeen) return kSyntax;
        double p[3];
        for (int i = 0; i < 3; ++i) p[i] = record->target[i] + distance * v[i];
        if (!Finite3(p)) return kSyntax;
        std::memcpy(record->cameraPos, p, sizeof p);
      }
      return kOk;
    }
    if (IsWord(key, "CAMERA_UP")) {
      if (!List(t, v, 3)) return kSyntax;
      std::memcpy(record->up, v, sizeof v);
      return kOk;
    }
    if (IsWord(key, "CAMERA_ANGLE")) {
      if (!List(t, v, 2)) return kSyntax;
      record->verticalAngle = v[0];
      record->horizontalAngle = v[1];
      return kOk;
    }
    if (IsWord(key, "WIDTH")) return Pixels(t, &record->width) ? kOk : kSyntax;
    if (IsWord(key, "HEIGHT")) return Pixels(t, &record->height) ? kOk : kSyntax;
    if (IsWord(key, "SCALE")) return Number(t, &record->scale) ? kOk : kSyntax;
    if (IsWord(key, "POINT")) {
      // Commas count as tokens here: four numbers and the three commas between them make up the
      // seven.
      for (int i = 0; i < 7; ++i)
        if (Next(t) == CFG_TOKEN_EOF) return kSyntax;
      return kOk;
    }
    for (const char* word : kIgnoredNumbers)
      if (IsWord(key, word)) return Number(t, v) ? kOk : kSyntax;
    return kSyntax;
  }

  int Run() {
    Token t;
    for (int count = 0;; ++count) {
      if (Next(t) == CFG_TOKEN_EOF) return kOk;
      if (t.kind != CFG_TOKEN_WORD) return kSyntax;
      if (IsWord(t, "CAMERACAL_2_0")) {
        // The version decides how the other statements are computed, so the word is refused once a
        // statement has been stored.
        if (count != 0) return kSyntax;
        version2 = true;
        continue;
      }
      const int rc = Statement(t);
      if (rc != kOk) return rc;
    }
  }
};

}  // namespace

int KV_ReadImageCalibration(const char* name, ImageCalibration* record) {
  if (name == nullptr || record == nullptr) return 3;
  // Copied before the file is opened, so a lack of memory leaves the record untouched. The old
  // name is freed only after reading, so `name` may be the record's own file name.
  char* copy = StrNewF2(name, __FILE__, __LINE__);
  if (copy == nullptr) return 3;
  if (CFG_OpenFile(name) != 0) {
    StrFreeF2(&copy, __FILE__, __LINE__);
    return kCannotOpen;
  }
  Reader reader{record};
  int rc = reader.Run();
  // Run takes the end of the tokens as success, so a failed read has to be asked for separately.
  if (rc == kOk && CFG_ScanFailed()) rc = kCannotOpen;
  CFG_CloseFile();
  StrFreeF2(&record->fileName, __FILE__, __LINE__);
  record->fileName = copy;
  return rc;
}

int KV_ImageCalibrationCheck(const ImageCalibration* c) {
  if (c == nullptr) return kSyntax;
  if (c->width <= 0) return kSyntax;
  // The negated form also refuses NaN, for which every comparison is false.
  for (double a : {c->verticalAngle, c->horizontalAngle})
    if (!(a > 0.0 && a < 180.0)) return kSyntax;
  if (!Finite3(c->cameraPos) || !Finite3(c->target) || !Finite3(c->up) || !std::isfinite(c->scale))
    return kSyntax;
  // Finite coordinates can still lie so far apart that the distance overflows to infinity.
  const double d = std::hypot(c->target[0] - c->cameraPos[0], c->target[1] - c->cameraPos[1],
                              c->target[2] - c->cameraPos[2]);
  if (!(d > 0.0) || !std::isfinite(d)) return kSyntax;
  return kOk;
}
