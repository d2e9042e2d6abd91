// Bytes as one of the autonomous manikin's token files.  The first byte
// selects the reader ('a' + k, k modulo 11): 0 a key frame file, 1 a
// "Time" value, 2 to 7 the keyword classes (gait, priority, rotation type,
// side, sensor, trigger criterion), 8 a vector, 9 an angle triple, 10 a
// matrix.  Every reader answers with a result code, frees what it made and
// reads no more than the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/KeyFrame.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsResult(ErrorData r) { return r == ED_TRUE || r == ED_FALSE; }

// Reads the stream with `read` until it reports ED_FALSE or the stream
// ends; counts the input as taken when one read succeeded.
template <class F>
void ReadAll(FILE* file, F read) {
  bool taken = false;
  for (int i = 0; i < 10000 && !std::feof(file); ++i) {
    const ErrorData r = read(file);
    Require(IsResult(r));
    if (r == ED_TRUE) taken = true;
    if (r != ED_TRUE) break;
  }
  if (taken) fuzz_floor::Reached();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned kind = static_cast<uint8_t>(data[0] - 'a') % 11u;
  ++data;
  --size;
  if (kind == 0) {
    const std::string path = fuzz_support::TempDir("autonom_token_files") + "/k.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CKeyFrame frame;
    const ErrorData r = frame.loadKeyFrame(path);
    Require(IsResult(r));
    Require(frame.getTimeIndex() >= 0);
    for (CKeyFrameJointData* record : frame.getJointDataVec()) {
      Require(!record->name.empty());
      delete record;
    }
    if (r == ED_TRUE) fuzz_floor::Reached();
    return 0;
  }
  // A private copy: the stream reads the bytes and nothing beyond them.
  std::vector<char> bytes(data, data + size);
  FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
  if (file == nullptr) return 0;
  switch (kind) {
    case 1:
      ReadAll(file, [](FILE* f) {
        CVHTime t;
        const ErrorData r = t.readP(f);
        // Arithmetic on what was read saturates instead of overflowing.
        const CVHTime sum = (t + t) * 1e9 - t;
        Require(sum.getMilliseconds() >= 0 && sum.getMilliseconds() < 60000);
        return r;
      });
      break;
    case 2:
      ReadAll(file, [](FILE* f) { return CGait().readP(f); });
      break;
    case 3:
      ReadAll(file, [](FILE* f) {
        CPriority p;
        const ErrorData r = p.readP(f);
        char text[12];
        p.t2s(text);
        return r;
      });
      break;
    case 4:
      ReadAll(file, [](FILE* f) {
        CRotationType t;
        const ErrorData r = t.readP(f);
        char text[12];
        t.t2s(text);
        Require(t.getValue() >= 0 && t.getValue() <= 15);
        return r;
      });
      break;
    case 5:
      ReadAll(file, [](FILE* f) { return CSideType().readP(f); });
      break;
    case 6:
      ReadAll(file, [](FILE* f) { return CSensorType().readP(f); });
      break;
    case 7:
      ReadAll(file, [](FILE* f) { return CTriggerCriterion().readP(f); });
      break;
    case 8:
      ReadAll(file, [](FILE* f) { return CVector3D().readP(f); });
      break;
    case 9:
      ReadAll(file, [](FILE* f) {
        CAngle3D a;
        const ErrorData r = a.readP(f);
        CMatrix4D m;
        m.createRotationMatrix(a, VHC_ZYX);
        CAngle3D back;
        Require(IsResult(back.convert(VHC_XYZ, m)));
        return r;
      });
      break;
    default:
      ReadAll(file, [](FILE* f) {
        CMatrix4D m;
        const ErrorData r = m.readP(f, "Matrix4D");
        CAngle3D a;
        for (int type = 10; type <= 15; ++type) {
          Require(IsResult(a.convert(static_cast<ERotationType>(type), m)));
        }
        return r;
      });
      break;
  }
  std::fclose(file);
  return 0;
}
