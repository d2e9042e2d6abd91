// The kinematic simulation parameter file.  It is read strictly in its
// order, one non-blank line per item matched with the C library's formatted
// input: a mismatch marks the file bad and reading goes on with the next
// line, so the fields that did match are filled.  Names are bounded by their fields, nets by
// KS_NET_MAX_POINTS.
#include "app/vehicle/korvel_sitzt_param.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/kvmessage.h"
#include "base/env.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"

namespace {

// Takes the parameter file's items from an already open stream, one call per item in the order of
// the layout. A line is used up whether or not it matches, and nothing searches ahead for the next
// header, so a missing line shifts the items after it. The flag bad is only ever set, so one check
// after the last item covers the whole run; closing f stays with the caller.
struct Reader {
  std::FILE* f;
  bool bad = false;
  char line[1024] = "";

  // The next line that is not blank (a line longer than the buffer is bad
  // and consumed whole); false at the end of the file.
  bool NextLine() {
    line[0] = '\0';
    while (std::fgets(line, sizeof line, f)) {
      // No newline in the buffer means the line was cut off, unless the stream has ended: a last
      // line without a newline is still accepted.
      if (!std::strchr(line, '\n') && !std::feof(f)) {
        bad = true;
        int ch;
        while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
        }
        // The emptied line is returned as if it had been read, so an overlong line costs exactly
        // one item: the caller's match against it fails and the next call starts on a fresh line.
        line[0] = '\0';
        return true;
      }
      for (const char* c = line; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) return true;
    }
    line[0] = '\0';
    // Running out of lines is an error because a caller asks only when the layout still has an
    // item to come.
    bad = true;
    return false;
  }
  // A header line (trailing white space, CR too, aside).
  void Header(const char* header) {
    if (!NextLine()) return;
    size_t n = std::strlen(line);
    while (n && std::isspace(static_cast<unsigned char>(line[n - 1]))) line[--n] = '\0';
    // The comparison is exact once the trailing white space is gone; leading blanks or different
    // case make the file bad.
    if (std::strcmp(line, header) != 0) bad = true;
  }
  // One keyed line with `count` conversions; a mismatch costs that line only.
  template <typename... T>
  int Scan(int count, const char* format, T*... out) {
    if (!NextLine()) return 0;
    // Conversions are stored from left to right, so "delta_dx = 5" fills the first value, leaves
    // the second at its default and returns 1 where 2 were expected.
    const int got = std::sscanf(line, format, out...);
    if (got != count) bad = true;
    // On an empty line sscanf gives EOF, which is negative; callers use the result as a number of
    // filled words, so it becomes 0.
    return got < 0 ? 0 : got;
  }
  // A name field: "key = %s" with the word bounded by the field.
  void Name(const char* key, char* field, size_t size) {
    char word[300];
    char format[96];
    // The doubled percent sign survives this first formatting: the key "back_skin_point" yields
    // "back_skin_point = %299s", and 299 characters plus the terminator just fit word.
    std::snprintf(format, sizeof format, "%s = %%299s", key);
    if (Scan(1, format, word) == 1) Store(word, field, size);
  }
  void Store(const char* word, char* field, size_t size) {
    // A word as long as the field has no room for its terminator. It is refused rather than cut,
    // so a field of 52 takes at most 51 characters and otherwise keeps its earlier content.
    if (std::strlen(word) >= size) {
      bad = true;
      return;
    }
    std::memcpy(field, word, std::strlen(word) + 1);
  }
  // "key = %s - %s [- %s]" into consecutive measure-point fields.
  void Measure(const char* key, int count, char (*fields)[257]) {
    // Each %s runs to the next white space, so the separating dash needs blanks around it: "A - B"
    // gives two names, while "A-B" is read as one and the item fails.
    char w[3][300] = {};
    char format[128];
    std::snprintf(format, sizeof format,
                  count == 3 ? "%s = %%299s - %%299s - %%299s" : "%s = %%299s - %%299s", key);
    const int got = count == 3 ? Scan(3, format, w[0], w[1], w[2]) : Scan(2, format, w[0], w[1]);
    // Names that did match are stored even if a later one is missing.
    for (int i = 0; i < got && i < count; ++i) Store(w[i], fields[i], 257);
  }
  // Reads a net straight from the stream as words, not lines: a heading such as "name = 3x11",
  // then one word per row. The name is read but not compared, so a net is identified only by its
  // position. The line end left after the last row is blank and is skipped by the next NextLine.
  void Net(SurfaceReferenceNet* net) {
    char name[300];
    int rows = 0, cols = 0;
    // The size is checked before anything is allocated, and the product is formed in long long
    // because 100000x100000 would overflow a 32-bit int.
    if (std::fscanf(f, " %299s = %dx%d", name, &rows, &cols) != 3 || rows < 1 || cols < 1 ||
        static_cast<long long>(rows) * cols > KS_NET_MAX_POINTS) {
      bad = true;
      return;
    }
    net->rows = rows;
    net->cols = cols;
    // All points start at 0, so when a row fails, that row and the ones after it stay 0 while rows
    // and cols keep the announced size.
    net->points.assign(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(cols), 0));
    for (int r = 0; r < rows; ++r) {
      char word[300];
      if (std::fscanf(f, "%299s", word) != 1 || !Row(word, cols, &net->points[r])) {
        bad = true;
        return;
      }
    }
  }
  // One row word: "a,b-c", "b-c", eleven numbers, or "a,b".
  static bool Row(const char* word, int cols, std::vector<int>* row) {
    int v[11];
    // The order of the patterns matters, since sscanf also succeeds on a mere beginning of the
    // word: the plain pair at the end would match a list of eleven too. With "7,10-14" this
    // pattern gives 7, 10, 11, 12, 13, 14, so cols must be |14-10|+2 = 6.
    if (std::sscanf(word, "%d,%d-%d", &v[0], &v[1], &v[2]) == 3) {
      if (cols != std::abs(v[2] - v[1]) + 2) return false;
      (*row)[0] = v[0];
      Run(v[1], v[2], &(*row)[1]);
      return true;
    }
    if (std::sscanf(word, "%d-%d", &v[0], &v[1]) == 2) {
      // The width is compared before Run writes, because Run has no bound of its own. "9-5" needs
      // five columns.
      if (cols != std::abs(v[1] - v[0]) + 1) return false;
      Run(v[0], v[1], &(*row)[0]);
      return true;
    }
    if (std::sscanf(word, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]) == 11) {
      if (cols != 11) return false;
      for (int i = 0; i < 11; ++i) (*row)[i] = v[i];
      return true;
    }
    if (std::sscanf(word, "%d,%d", &v[0], &v[1]) == 2) {
      if (cols != 2) return false;
      (*row)[0] = v[0];
      (*row)[1] = v[1];
      return true;
    }
    return false;
  }
  // Writes from and to inclusive in either direction: 9 to 5 gives 9, 8, 7, 6, 5. The end test
  // comes after the write, so equal ends give one number. The caller must provide |to - from| + 1
  // places.
  static void Run(int from, int to, int* out) {
    const int step = to < from ? -1 : 1;
    for (int v = from;; v += step) {
      *out++ = v;
      if (v == to) break;
    }
  }
};

// The order must follow the KS_PART_ constants, as the words are compared by index.
const char* const kPartWords[KS_PART_COUNT] = {"P", "B", "BL", "BR", "TLB", "TRB", "TLF", "TRF"};

// Candidates of one scan or grid axis at most.
constexpr double kMaxCandidates = 1000;

// Values the searches cannot run on.
bool Sound(const KinematicSimulationParameter& p) {
  auto positive = [](double v) { return v > 0; };  // false for NaN as well
  // These steps are divisors in the interval checks below, so they have to be proved positive
  // first.
  if (!positive(p.epsGrid) || !positive(p.increment) || !positive(p.deltaTorsoAngle[2]) ||
      !positive(p.lumbarCurvature[2]))
    return false;
  if (p.originMaxIterations < 1 || p.buttockMaxIterations < 1) return false;
  // Index 3 is left out because the file has no item for it and it stays 0.
  for (int i : {0, 1, 2, 4, 5})
    if (!positive(p.vpmDimensions[i])) return false;
  for (const SurfaceReferenceNet& net : p.nets)
    if (net.rows < 1 || net.cols < 1) return false;
  // Intervals and steps that give the scans a bounded number of candidates.
  auto bounded = [](double a, double b, double step) {
    // With a step of 0.5, an interval from 0 to 500 gives exactly 1000 and passes, while 0 to 501
    // is refused. The ends may come in either order.
    return std::isfinite(a) && std::isfinite(b) && std::fabs(b - a) / step <= kMaxCandidates;
  };
  return bounded(p.deltaDx[0], p.deltaDx[1], p.increment) &&
         bounded(p.hipIntervalX[0], p.hipIntervalX[1], p.epsGrid) &&
         bounded(p.hipIntervalZ[0], p.hipIntervalZ[1], p.epsGrid) &&
         bounded(p.deltaTorsoAngle[0], p.deltaTorsoAngle[1], p.deltaTorsoAngle[2]) &&
         bounded(p.lumbarCurvature[0], p.lumbarCurvature[1], p.lumbarCurvature[2]);
}

}  // namespace

// When the file cannot be opened, *p is left as it was; once it is open, the record is reset, so
// no value of an earlier reading survives.
int KV_ReadKinematicSimulationParameterFile(const char* path, KinematicSimulationParameter* p) {
  if (!path || !p) return 13;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return 13;
  *p = KinematicSimulationParameter();
  Reader r{f};
  r.Header("[start posture]");
  r.Scan(1, "use_seat_horizontal_adjustment_regression = %d\n",
         &p->useSeatHorizontalAdjustmentRegression);
  r.Header("[back angle adjustment]");
  r.Name("back_skin_point", p->backAngleSkinPoint, sizeof p->backAngleSkinPoint);
  r.Header("[optimal buttock posture origin]");
  r.Name("back_skin_point", p->originSkinPoint, sizeof p->originSkinPoint);
  r.Scan(1, "use_interval_nesting = %d\n", &p->useIntervalNesting);
  r.Scan(2, "delta_dx = %lf %lf\n", &p->deltaDx[0], &p->deltaDx[1]);
  r.Scan(1, "max_iterations = %d\n", &p->originMaxIterations);
  r.Scan(1, "stop_eps_dx = %lf\n", &p->stopEpsDx);
  r.Scan(1, "increment = %lf\n", &p->increment);
  r.Scan(1, "seat_load_calculation_method = %d\n", &p->originLoadMethod);
  r.Header("[optimal buttock posture]");
  r.Scan(1, "downhill_simplex = %d\n", &p->downhillSimplex);
  {
    char w[KS_PART_COUNT][16] = {};
    const int got = r.Scan(KS_PART_COUNT, "used_parts = %15s %15s %15s %15s %15s %15s %15s %15s",
                           w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    // A part counts as used only if its own word stands in its own place. Another word there, or a
    // part's word in the wrong place, gives 0 without making the file bad.
    for (int i = 0; i < got && i < KS_PART_COUNT; ++i)
      p->usedParts[i] = std::strcmp(w[i], kPartWords[i]) == 0;
  }
  int* m = p->partLoadMethods;
  r.Scan(8, "seat_load_calculation_method = %d %d %d %d %d %d %d %d\n", &m[0], &m[1], &m[2], &m[3],
         &m[4], &m[5], &m[6], &m[7]);
  r.Scan(2, "ghz_intervall_x = %lf %lf\n", &p->hipIntervalX[0], &p->hipIntervalX[1]);
  r.Scan(2, "ghz_intervall_z = %lf %lf\n", &p->hipIntervalZ[0], &p->hipIntervalZ[1]);
  r.Scan(2, "offset = %lf %lf\n", &p->offset[0], &p->offset[1]);
  r.Scan(1, "eps_grid = %lf\n", &p->epsGrid);
  r.Scan(1, "max_iterations = %d\n", &p->buttockMaxIterations);
  r.Scan(1, "exponent = %lf\n", &p->exponent);
  r.Header("[optimal torso posture]");
  r.Scan(1, "eps_distance_to_back = %lf\n", &p->epsDistanceToBack);
  r.Name("back_skin_point", p->torsoSkinPoint, sizeof p->torsoSkinPoint);
  double* d = p->deltaTorsoAngle;
  r.Scan(3, "delta_torso_angle = %lf %lf %lf\n", &d[0], &d[1], &d[2]);
  double* l = p->lumbarCurvature;
  r.Scan(3, "lumbar_curvature = %lf %lf %lf\n", &l[0], &l[1], &l[2]);
  r.Scan(1, "torso_angle_variation_for_seatback_adjustment = %d\n",
         &p->torsoAngleVariationForSeatbackAdjustment);
  r.Scan(1, "torso_adjustment_for_seatback_adjustment = %d\n",
         &p->torsoAdjustmentForSeatbackAdjustment);
  int* t = p->torsoLoadMethods;
  r.Scan(3, "seat_load_calculation_method = %d %d %d\n", &t[0], &t[1], &t[2]);
  r.Header("[vpm dimensions]");
  double* v = p->vpmDimensions;
  r.Scan(1, "hip_width = %lf\n", &v[0]);
  r.Scan(1, "thigh_width = %lf\n", &v[1]);
  // The two heights come before the length in the file, so the indices run 0, 1, 4, 5, 2 here.
  r.Scan(1, "hip_height = %lf\n", &v[4]);
  r.Scan(1, "thigh_height = %lf\n", &v[5]);
  r.Scan(1, "thigh_length = %lf\n\n", &v[2]);
  r.Header("[measures from contact contour]");
  // The starting indices 0, 2, 4, 6 and 9 follow from the number of names per item (2, 2, 2, 3, 2)
  // and fill the eleven fields without a gap.
  r.Measure("hip_width", 2, &p->contourMeasurePoints[0]);
  r.Measure("thigh_width", 2, &p->contourMeasurePoints[2]);
  r.Measure("hip_height", 2, &p->contourMeasurePoints[4]);
  r.Measure("thigh_height", 3, &p->contourMeasurePoints[6]);
  r.Measure("pelvis_depth", 2, &p->contourMeasurePoints[9]);
  r.Header("[surface reference net]");
  for (SurfaceReferenceNet& net : p->nets) r.Net(&net);
  r.Header("[calculation]");
  r.Scan(1, "use_max_distance_to_seat = %d\n", &p->useMaxDistanceToSeat);
  r.Scan(1, "use_distance_in_x_direction_for_pelvis_back = %d\n",
         &p->useDistanceInXDirectionForPelvisBack);
  r.Header("[debug]");
  r.Scan(1, "calculate_buttock_posture = %d\n", &p->calculateButtockPosture);
  r.Scan(1, "calculate_thigh_inclination = %d\n", &p->calculateThighInclination);
  r.Scan(1, "calculate_torso_posture = %d\n", &p->calculateTorsoPosture);
  r.Scan(1, "calculate_total_posture = %d\n", &p->calculateTotalPosture);
  r.Scan(1, "show_intermediate_postures = %d\n", &p->showIntermediatePostures);
  r.Scan(1, "show_intermediate_seat_definitions = %d\n", &p->showIntermediateSeatDefinitions);
  r.Scan(1, "write_pressure_distribution = %d\n", &p->writePressureDistribution);
  std::fclose(f);
  // Sound is asked only when the whole layout matched.
  return r.bad || !Sound(*p) ? 23 : 0;
}

int KV_ReadKinematicSimulationParameter(KinematicSimulationParameter* p) {
  char path[286] = "%LOCAL_DIR%/KSParameter.txt";
  // The local file wins merely by existing: if it is malformed the result is 23, with no return to
  // the installation's file.
  if (FlnEvaluatePath(path, sizeof path) == 0 && FileExists(path) == 1) {
    std::printf("Using local kinematic simulation parameter file:\n\n%s\n", path);
  } else {
    // The path goes through "%s" because its own percent signs would otherwise be taken as
    // conversions.
    std::snprintf(path, sizeof path, "%s",
                  "%KORVEL_RT%/korvel_sitzt/WP3/KinematicSimulation/KSParameter.txt");
    if (FlnEvaluatePath(path, sizeof path) != 0) return 13;
  }
  return KV_ReadKinematicSimulationParameterFile(path, p);
}

std::string KV_KSEnvSwitch(const char* name, size_t maxLength) {
  // Room for one character beyond the limit and the terminator: at 255 the buffer has 257 bytes,
  // so a value of 256 characters can be seen to be too long.
  std::string v(maxLength + 2, '\0');
  if (EnvGet(name, &v[0], v.size()) != 0) return "";
  v.resize(std::strlen(v.c_str()));
  return v.size() > maxLength ? "" : v;
}

extern "C" int KV_GetVPMDimensions(double* vpm) {
  if (!vpm) return 23;
  KinematicSimulationParameter p;
  const int rc = KV_ReadKinematicSimulationParameter(&p);
  // On failure vpm is not touched. The message carries 23 in either case, while the caller gets
  // the actual code, 13 or 23.
  if (rc != 0) {
    KV_Message("W_KV_AutomaticMovement", KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING,
               "readKinematicSimulationParameter", MSG_PAR_END);
    return rc;
  }
  for (int i : {0, 1, 2, 4, 5}) vpm[i] = p.vpmDimensions[i];
  return 0;
}
