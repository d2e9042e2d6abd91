// Feeds arbitrary cell texts of the restriction tables into their readers:
// the vectors of the limit-surface, orientation and force-coupling tables
// (ResUtil_GetVector), the direction angles (ResUtil_GetDirAngles), the
// minimum distance (ResUtil_GetMinimumDistance), the force-coupling record
// (ResUtil_GetForceCouplingDef), and the fixed-format step
// (ResUtil_FixedFormat) on a buffer of an arbitrary size.
//
// The first byte chooses the reader (modulo 7); for the force coupling the
// second byte chooses the coupling type, for the fixed-format step it is the
// buffer size.  The rest is the text (up to an embedded NUL for the cells;
// as raw bytes, terminated or not, for the buffer).  A reader gives its
// value or its documented default, never a value that is not finite, and the
// fixed-format step never reads or writes outside its buffer (the buffer is
// a heap block of exactly the size, so the sanitizer build sees any overrun).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "korvel_source_dir.h"

#include "app/posture/restrutil.h"
#include "fuzz/fuzz_floor.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

struct Tables {
  DM_ID orDist = 0, orient = 0, coupling = 0;
};

const Tables* SetUp() {
  static Tables tables;
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    return ResUtil_GetTableFieldId(RESUTIL_TF_ORDIST, &tables.orDist) == 0 &&
           ResUtil_GetTableFieldId(RESUTIL_TF_ORIENTATION, &tables.orient) == 0 &&
           ResUtil_GetTableFieldId(RESUTIL_TF_FORCECOUPLING, &tables.coupling) == 0;
  }();
  return ready ? &tables : nullptr;
}

bool Finite(double a, double b = 0, double c = 0) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

void Put(DM_ID table, int col, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(col), text.c_str());
}

// A vector reader: 0 with a finite value, or 23 with the kind's default.
void Vector(int kind, DM_ID table, int col, const std::string& text) {
  Put(table, col, text);
  double x = 7, y = 7, z = 7;
  const int rc = ResUtil_GetVector(kind, table, 2, &x, &y, &z);
  if (rc == 0) {
    if (!Finite(x, y, z)) std::abort();
    fuzz_floor::Reached();
    return;
  }
  if (rc != 23) std::abort();
  // The defaults go by the cell as the table reads it (leading blanks off).
  const char* read = BdmGetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(col));
  const std::string cell = read ? read : "";
  const bool ok = kind == RESUTIL_TF_ORDIST ? x == 1 && y == 1 && z == 1
                  : kind == RESUTIL_TF_FORCECOUPLING && (cell.empty() || cell == "-")
                      ? x == 0 && y == 0 && z == 0
                      : x == -1 && y == 0 && z == 0;
  if (!ok) std::abort();
}

void FixedFormat(int size, const uint8_t* bytes, std::size_t count) {
  if (size < 1) return;
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
  std::memset(buffer.get(), 'x', static_cast<std::size_t>(size));
  std::memcpy(buffer.get(), bytes, count < static_cast<std::size_t>(size) ? count : size);
  const std::string before(buffer.get(), static_cast<std::size_t>(size));
  const int rc = ResUtil_FixedFormat(buffer.get(), size);
  const std::string after(buffer.get(), static_cast<std::size_t>(size));
  if (rc == 23) {
    if (after != before) std::abort();
    return;
  }
  if (rc != 0) std::abort();
  // Unchanged, or ".00" appended within the buffer.
  const std::size_t length = std::strlen(before.c_str());
  if (after != before) {
    if (length + 3 >= static_cast<std::size_t>(size)) std::abort();
    if (after.compare(0, length, before, 0, length) != 0 ||
        std::strcmp(after.c_str() + length, ".00") != 0)
      std::abort();
  }
  fuzz_floor::Reached();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tables* t = SetUp();
  if (!t || size < 2) return 0;
  // The cell text as a C caller hands it over: up to an embedded NUL.
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.c_str();
  switch (data[0] % 7) {
    case 0:
      Vector(RESUTIL_TF_ORDIST, t->orDist, 6, text);
      break;
    case 1:
      Vector(RESUTIL_TF_ORIENTATION, t->orient, 4, text);
      break;
    case 2:
      Vector(RESUTIL_TF_FORCECOUPLING, t->coupling, 7, text);
      break;
    case 3: {
      Put(t->orient, 5, text);
      double a = 7, b = 7;
      const int rc = ResUtil_GetDirAngles(RESUTIL_TF_ORIENTATION, t->orient, 2, &a, &b);
      if (rc == 0 && Finite(a, b)) {
        fuzz_floor::Reached();
      } else if (rc != 23 || a != 3.14159265358979323846 || b != 0) {
        std::abort();
      }
      break;
    }
    case 4: {
      Put(t->orDist, 4, text);
      double d = 7;
      if (ResUtil_GetMinimumDistance(RESUTIL_TF_ORDIST, t->orDist, 2, &d) != 0 || !Finite(d))
        std::abort();
      fuzz_floor::Reached();
      break;
    }
    case 5: {
      static const long kTypes[4] = {RESUTIL_FC_CONST, RESUTIL_FC_VAR_NORMAL,
                                     RESUTIL_FC_VAR_ADHESION, 0};
      const long type = kTypes[data[1] % 4];
      BdmSetIntegerIdx(t->coupling, DMA_userdata, 2, 6, static_cast<DM_Int>(type));
      // Direction and value from the two lines of the text.
      const std::size_t nl = text.find('\n');
      Put(t->coupling, 7, text.substr(0, nl));
      Put(t->coupling, 8, nl == std::string::npos ? std::string() : text.substr(nl + 1));
      tForceCouplingDef def{};
      const int rc = ResUtil_GetForceCouplingDef(t->coupling, 2, &def);
      if (type == 0) {
        if (rc != 23) std::abort();
        break;
      }
      if (rc != 0 || def.couplingType != type) std::abort();
      const t3DVector& v =
          type == RESUTIL_FC_CONST ? def.force.constant.direction : def.force.variable.direction;
      if (!Finite(v.x, v.y, v.z)) std::abort();
      if (type == RESUTIL_FC_CONST && !Finite(def.force.constant.value)) std::abort();
      fuzz_floor::Reached();
      break;
    }
    default:
      FixedFormat(data[1], data + 2, size - 2);
      break;
  }
  return 0;
}
