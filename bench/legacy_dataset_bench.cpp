// Data sets of the 3.8 release through KVS_LoadDataSet beside the same
// kind in the kernel's own format, on the standard Man (KVS_CreateManikin:
// the shipped typology, medium classes, USA, 2012).
//
//   legacy_task     a task file of 2,000 entries (fixed points, targets on
//                   points, limit surfaces, stiff joints, each active) read
//                   by the 3.8 reader;
//   model_task      the task this gives, saved as a model file and loaded;
//   legacy_posture  a detailed-hands posture file (108 values) read by the
//                   3.8 reader: records, value conversion and the check pass,
//                   which the standard Man's joints refuse, so the posture
//                   stays (the reading cost of the format);
//   model_posture   the Man's posture as a model file, loaded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Big-endian records framed by their byte count.
struct Writer {
  std::string bytes;
  static std::string Int(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    return {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
  }
  static std::string Double(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    std::string out;
    for (int i = 7; i >= 0; --i) out += char(u >> (8 * i));
    return out;
  }
  static std::string Text(const std::string& s, std::size_t width) {
    std::string t = s;
    t.resize(width, ' ');
    return t;
  }
  void Record(const std::string& payload) {
    const std::string n = Int(static_cast<std::int32_t>(payload.size()));
    bytes += n + payload + n;
  }
};

std::string TaskFile() {
  Writer w;
  w.Record(Writer::Text("Restriktion 2.5  256  20   6  NO YES   8   8", 80));
  w.Record(std::string(32, '\0'));
  w.Record(Writer::Text("PHPT", 20));
  for (int i = 0; i < 2000; ++i) {
    const int type = i % 4 == 0 ? 6 : i % 4 == 1 ? 1 : i % 4 == 2 ? 3 : 5;
    w.Record(Writer::Int(type) + Writer::Int(1));
    if (type == 6) {
      w.Record(Writer::Text("PHPT", 20) + Writer::Double(i) + Writer::Double(0) +
               Writer::Double(900));
    } else if (type == 1) {
      w.Record(Writer::Text("PHPT", 20) + Writer::Text("Goal", 256));
    } else if (type == 3) {
      w.Record(Writer::Text("PHPT", 20) + Writer::Text("Floor", 256) + Writer::Int(0) +
               Writer::Double(0) + Writer::Double(0) + Writer::Double(1) + Writer::Double(5));
    } else {
      w.Record(Writer::Text("GSPR", 20) + Writer::Int(1) + Writer::Int(0) + Writer::Int(1) +
               Writer::Double(0.1) + Writer::Double(0) + Writer::Double(1.6));
    }
  }
  return w.bytes;
}

std::string PostureFile() {
  Writer w;
  w.Record(Writer::Text("POSITION V 2.0  12  10", 80));
  w.Record(Writer::Text("", 80));
  std::string flags;
  for (int i = 0; i < 13; ++i) flags += Writer::Int(1);
  w.Record(flags);
  for (const char* code : {"000000", "300000", "300000", "290000", "300000", "310001", "300000",
                           "310001", "300100", "300000", "300000", "300000", "300000"}) {
    w.Record(code);
  }
  w.Record(Writer::Int(108));
  for (int r = 0; r <= 10; ++r) {
    std::string values;
    for (int i = 0; i < 10; ++i) values += Writer::Double(0.0);
    w.Record(values);
  }
  return w.bytes;
}

struct Subject {
  korvel_test::StandardBodyInstallation installation{true};
  korvel_test::TempDir dir;
  long id = 0;
  std::string legacy_task = dir.write("BENCH.RES", TaskFile());
  std::string legacy_posture = dir.write("BENCH.MAN", PostureFile());
  std::string model_task = dir.file("bench.task");
  std::string model_posture = dir.file("bench.posture");

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    KVS_SaveDataSet(id, model_posture.c_str(), DST_POSTURE);
    KVS_LoadDataSet(id, legacy_task.c_str(), DST_TASK);
    KVS_SaveDataSet(id, model_task.c_str(), DST_TASK);
  }
  ~Subject() { KVS_End(); }
};

Subject& subject() {
  static Subject s;
  return s;
}

void Load(benchmark::State& state, const std::string& path, long type, long expected) {
  Subject& s = subject();
  for (auto _ : state) {
    const long code = KVS_LoadDataSet(s.id, path.c_str(), type);
    if ((expected == 0) != (code == 0)) {
      state.SkipWithError("unexpected result");
      break;
    }
  }
}

void BM_LegacyTask(benchmark::State& state) { Load(state, subject().legacy_task, DST_TASK, 0); }
void BM_ModelTask(benchmark::State& state) { Load(state, subject().model_task, DST_TASK, 0); }
void BM_LegacyPosture(benchmark::State& state) {
  Load(state, subject().legacy_posture, DST_POSTURE, 1);
}
void BM_ModelPosture(benchmark::State& state) {
  Load(state, subject().model_posture, DST_POSTURE, 0);
}

BENCHMARK(BM_LegacyTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyPosture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelPosture)->Unit(benchmark::kMicrosecond);

}  // namespace
