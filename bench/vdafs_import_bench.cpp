// A VDA-FS import of a generated file of 1,000 bicubic SURFs (2 x 2 patches)
// and 500 FACEs over them (each bounded by four CONS): phase 1 (reading) and
// phase 2 (conversion into modeller entities) each in MB/s of input; beside
// them, building the same B-spline surfaces with Open CASCADE directly from
// the converted poles, and the polynomial-to-B-spline conversion per patch.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geom/ppconv.h"
#include "geom/vda/vfs_modeller.h"
#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vdafs_import.h"
#include "korvel_source_dir.h"
#include "platform/modeller/entity.h"

namespace {

// Face f lies on surface Sf, so kFaces must not exceed kSurfaces.
constexpr int kSurfaces = 1000, kFaces = 500;

// Six decimals keep the surface offsets, which are multiples of 0.001, exact in the text.
std::string R(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6f", v);
  return b;
}

// The 48 coefficients of patch (a, b) of z = 0.1 (u^3 + v^3) + u v + k, with
// x = u, y = v (local parameters of unit patches).
std::vector<double> Patch(int a, int b, double k) {
  // The array holds 16 coefficients each for x, y and z. Within a block, index i + 4 * j belongs
  // to s^i * r^j, so c[0] and c[1] give x = a + s, while c[16] and c[20] give y = b + r.
  std::vector<double> c(48, 0.0);
  c[0] = a, c[1] = 1;
  c[16] = b, c[20] = 1;
  // u^3 = (a + s)^3, v^3 = (b + r)^3, u v = (a + s)(b + r).
  const double pu[4] = {1.0 * a * a * a, 3.0 * a * a, 3.0 * a, 1.0};
  const double pv[4] = {1.0 * b * b * b, 3.0 * b * b, 3.0 * b, 1.0};
  for (int i = 0; i < 4; ++i) c[32 + i] += 0.1 * pu[i];
  for (int j = 0; j < 4; ++j) c[32 + 4 * j] += 0.1 * pv[j];
  // These four terms are the expanded product a b + b s + a r + s r. They are added because c[32]
  // and c[33] already hold parts of the cubes. For a = 1, b = 0, c[32] becomes 0.1 + k, which is z
  // at u = 1, v = 0.
  c[32] += a * b + k;
  c[33] += b;
  c[36] += a;
  c[37] += 1.0;
  return c;
}

struct Input {
  std::string dir, file;
  double megabytes = 0.0;
  std::vector<std::vector<double>> patches;  // for the per-patch conversion
  Input() {
    // mkdtemp writes the final name into this buffer, so it has to be a modifiable array.
    char templ[] = "/tmp/korvel-vdafs-import-bench-XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    dir = templ;
    file = dir + "/big.vda";
    std::ofstream out(file);
    int line = 0;
    // Writes one 80-column record: 72 columns of text and an eight-digit sequence number. resize
    // also cuts longer text, so callers must stay within 72 columns.
    auto put = [&](const std::string& text) {
      char id[16];
      std::snprintf(id, sizeof id, "%08d", ++line);
      std::string l = text;
      l.resize(72, ' ');
      out << l << id << "\n";
    };
    // Joins the tokens with commas and starts a new record when the next one would pass column 72.
    // Breaks fall only between tokens, so no number is split.
    auto statement = [&](const std::string& head, const std::vector<std::string>& tokens) {
      std::string l = head + " ";
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string t = tokens[i] + (i + 1 < tokens.size() ? "," : "");
        if (l.size() + t.size() > 72) {
          put(l);
          l.clear();
        }
        l += t;
      }
      put(l);
    };
    put("HD = HEADER / 0");
    for (int s = 0; s < kSurfaces; ++s) {
      std::vector<std::string> t = {"2", "2", "0.", "1.", "2.", "0.", "1.", "2."};
      // The u index runs fastest: p = 0, 1, 2, 3 stands for patches (0,0), (1,0), (0,1) and (1,1).
      // With two orders and 48 coefficients each, a SURF has 8 + 4 * 50 = 208 tokens.
      for (int p = 0; p < 4; ++p) {
        t.push_back("4");
        t.push_back("4");
        std::vector<double> c = Patch(p % 2, p / 2, s * 0.001);
        // Only the first surface is kept, as unrounded doubles; the other surfaces differ from it
        // just by their z offset.
        if (s == 0) patches.push_back(c);
        for (double v : c) t.push_back(R(v));
      }
      statement("S" + std::to_string(s) + " = SURF /", t);
    }
    // A closed square inside the surface's parameter range of 0 to 2. The fifth entry repeats the
    // first so that corner[i + 1] is valid for the last side.
    const double corner[5][2] = {{0.2, 0.2}, {1.8, 0.2}, {1.8, 1.8}, {0.2, 1.8}, {0.2, 0.2}};
    for (int f = 0; f < kFaces; ++f) {
      const std::string surf = "S" + std::to_string(f);
      std::vector<std::string> face = {surf, "1", "4"};
      for (int i = 0; i < 4; ++i) {
        const std::string c = "B" + std::to_string(4 * f + i);
        const std::string k = "K" + std::to_string(4 * f + i);
        statement(c + " = CURVE /", {"1", "0.", "1.", "2", "0.", "1.", "0.", "0.", "0.", "0."});
        // Each side is linear in the parameter plane, written as start value and difference for u
        // and then v. Side i = 1 gives 1.8, 0, 0.2, 1.6: u stays at 1.8 while v runs from 0.2 to
        // 1.8.
        statement(k + " = CONS /", {surf, c, "0.", "1.", "1", "0.", "1.", "2", R(corner[i][0]),
                                    R(corner[i + 1][0] - corner[i][0]), R(corner[i][1]),
                                    R(corner[i + 1][1] - corner[i][1])});
        face.insert(face.end(), {k, "0.", "1."});
      }
      statement("F" + std::to_string(f) + " = FACE /", face);
    }
    put("HD = END");
    // Closing flushes the stream; the size read on the next line would otherwise miss buffered
    // text.
    out.close();
    megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1.0e6;
    setenv("TMP_DIR", dir.c_str(), 1);
    setenv("HEADER", (std::string(KORVEL_SOURCE_DIR) + "/runtime/vda").c_str(), 1);
    setenv("VFTMLD", "meldung.vdafs", 1);
    setenv("VFTREP", (dir + "/big.rep").c_str(), 1);
    for (const char* v :
         {"VFTTMP", "VFTPSE", "VFTMDI", "VFTCUR", "VFTSUR", "VFTCON", "VFTFAC", "VFTGRO"})
      setenv(v, v, 1);
  }
  ~Input() {
    // With an error_code, remove_all reports a failed removal there and does not throw a
    // filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Input& TheInput() {
  static Input input;
  return input;
}

void Rate(benchmark::State& state, double megabytes) {
  // kIsRate divides the total by the elapsed time, so this must be called after the loop, when
  // iterations() is final.
  state.counters["MB/s"] = benchmark::Counter(megabytes * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

void BM_Phase1_Reading(benchmark::State& state) {
  const Input& in = TheInput();
  for (auto _ : state) {
    int status = 0, count = 0;
    vftopen(in.file.c_str(), static_cast<int>(in.file.size()), &status);
    vftread(&count, &status);
    // Each face brings four CURVEs, four CONS and the FACE itself, nine statements, so 1000 + 500
    // * 9 = 5500 are expected.
    if (status != 0 || count != kSurfaces + kFaces * 9) {
      std::fprintf(stderr, "status %d count %d\n", status, count);
      state.SkipWithError("phase 1 failed");
      break;
    }
    // Opening and reading are timed; closing is not.
    state.PauseTiming();
    vftclose(&status);
    state.ResumeTiming();
  }
  Rate(state, in.megabytes);
  ResetVfsStore();
}

void BM_Phase2_Conversion(benchmark::State& state) {
  const Input& in = TheInput();
  for (auto _ : state) {
    // Reading and preparation are repeated for each pass with the clock stopped, so that vftconv
    // alone lies between resuming and pausing.
    state.PauseTiming();
    int status = 0, count = 0, total = 0;
    vftopen(in.file.c_str(), static_cast<int>(in.file.size()), &status);
    vftread(&count, &status);
    vftprep(&status);
    ENTITY_LIST list;
    initVFSImport(&list);
    state.ResumeTiming();
    vftconv(&total, &status);
    state.PauseTiming();
    if (status != 0 || vft.CVCNT[9] != kFaces) state.SkipWithError("phase 2 failed");
    endVFSImport();
    vftclose(&status);
    state.ResumeTiming();
  }
  Rate(state, in.megabytes);
  ResetVfsStore();
}

// The peer: the same 1,000 bicubic surfaces built by Open CASCADE from the
// poles the conversion gives.
void BM_OcctSurfacesFromPoles(benchmark::State& state) {
  const Input& in = TheInput();
  PPSurface pp{};
  double bu[3] = {0, 1, 2}, bv[3] = {0, 1, 2};
  int ku[4] = {4, 4, 4, 4}, kv[4] = {4, 4, 4, 4};
  std::vector<double*> coefs;
  // PPSurface takes pointers to modifiable doubles while the input is const, hence the copy. coefs
  // points into it, so the copy must stay alive and unchanged in size while pp is used.
  std::vector<std::vector<double>> copy = in.patches;
  for (auto& c : copy) coefs.push_back(c.data());
  pp = PPSurface{2, 2, bu, bv, ku, kv, coefs.data()};
  BSSurfaceRec rec{};
  if (pp2bsplineSurface(&pp, &rec) != 0) state.SkipWithError("conversion failed");
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  // Multiplicities 4, 3, 4 add up to 11 knots, and a cubic then needs 11 - 4 = 7 poles per
  // direction. That matches two patches of four poles sharing one at the joint; rec must have the
  // same counts for the constructor to accept them.
  for (int i = 1; i <= 3; ++i) knots(i) = i - 1, mults(i) = i == 2 ? 3 : 4;
  for (auto _ : state) {
    for (int s = 0; s < kSurfaces; ++s) {
      TColgp_Array2OfPnt poles(1, rec.numCtrlU, 1, rec.numCtrlV);
      for (int i = 0; i < rec.numCtrlU; ++i)
        for (int j = 0; j < rec.numCtrlV; ++j) {
          // The record stores v fastest and counts from 0, while the Open CASCADE array counts
          // from 1. With 7 poles in v, i = 2 and j = 3 read entry 17 and fill poles(3, 4).
          const int at = i * rec.numCtrlV + j;
          poles(i + 1, j + 1) = gp_Pnt(rec.x[at], rec.y[at], rec.z[at] + s * 0.001);
        }
      Handle(Geom_BSplineSurface) g =
          new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
      // The handle drops the surface at the end of each pass, so its release is timed along with
      // filling the poles and construction.
      benchmark::DoNotOptimize(g);
    }
  }
  FreeBSSurfaceRec(&rec);
  state.counters["surfaces/s"] = benchmark::Counter(
      kSurfaces * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_pp2bsplineSurface_PerPatch(benchmark::State& state) {
  const Input& in = TheInput();
  std::vector<double> c = in.patches[0];
  double* coefs[1] = {c.data()};
  double bu[2] = {0, 1}, bv[2] = {0, 1};
  int ku[1] = {4}, kv[1] = {4};
  const PPSurface pp{1, 1, bu, bv, ku, kv, coefs};
  for (auto _ : state) {
    // A fresh record is filled and freed in each iteration, so the rate includes that memory work.
    BSSurfaceRec rec{};
    if (pp2bsplineSurface(&pp, &rec) != 0) state.SkipWithError("conversion failed");
    FreeBSSurfaceRec(&rec);
  }
  state.counters["patches/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Phase1_Reading)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Phase2_Conversion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OcctSurfacesFromPoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pp2bsplineSurface_PerPatch)->Unit(benchmark::kMicrosecond);

}  // namespace
