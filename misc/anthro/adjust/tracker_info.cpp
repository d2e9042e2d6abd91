/*
 * Keeps a process-wide set of trackers, fills it from a trajectory export or from a caller's
 * arrays, and compares it with the body points of a manikin. Either load replaces the former set.
 * A tracker's name doubles as the name of a body point, so the kernel can be asked for the element
 * that carries it, which gives the body part, and for its coordinates. Loading computes no
 * averages: the queries return what calculateAverageValueAndDispersion last stored, so that has to
 * run on each tracker between loading and querying.
 */
#include "misc/anthro/adjust/tracker_info.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/filestat.h"
#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Ties a header label to a tracker name and to an entry of g_slots. The label is searched for as a
// substring of the column name, while refPointName is the key that leads from a tracker back to
// its row. Slots must stay unique and below ANTHROADJUST_BODY_PARTS, since they index g_slots
// unchecked.
struct tTrackerHelper {
  const char* label;
  const char* refPointName;
  int slot;
};

// Labels of the trajectory export and the reference points they stand for.
constexpr tTrackerHelper kTrackerLabels[ANTHROADJUST_BODY_PARTS] = {
    {"pelvis", "BECKENMITTE", 0},      {"ltibia", "KNIELINKS", 1},
    {"rtibia", "KNIERECHTS", 2},       {"lfoot", "FUSSLINKS", 3},
    {"rfoot", "FUSSRECHTS", 4},        {"head", "STIRN", 5},
    {"lradius", "ELLENBOGENLINKS", 6}, {"rradius", "ELLENBOGENRECHTS", 7},
    {"lhand", "HANDRUECKENLINKS", 8},  {"rhand", "HANDRUECKENRECHTS", 9},
};

struct tAssignHelper {
  const char* element;
  tAnthroAdjustBodyPart part;
};

// Several elements may share a part: OAR and UAR both count for AABP_RIGHT_ARM, so one tracker on
// each makes that part's flag 2. Every part needs at least one row, otherwise its flag could never
// reach 0 and the assignment would never be complete.
constexpr tAssignHelper kElementParts[] = {
    {"KO", AABP_HEAD},        {"HAR", AABP_RIGHT_HAND}, {"HAL", AABP_LEFT_HAND},
    {"OAR", AABP_RIGHT_ARM},  {"UAR", AABP_RIGHT_ARM},  {"OAL", AABP_LEFT_ARM},
    {"UAL", AABP_LEFT_ARM},   {"BEC", AABP_PELVIS},     {"OSR", AABP_RIGHT_LEG},
    {"USR", AABP_RIGHT_LEG},  {"OSL", AABP_LEFT_LEG},   {"USL", AABP_LEFT_LEG},
    {"FUR", AABP_RIGHT_FOOT}, {"FBR", AABP_RIGHT_FOOT}, {"FUL", AABP_LEFT_FOOT},
    {"FBL", AABP_LEFT_FOOT},
};

// Column of each axis of one label row, and whether the header named it.
struct ColumnSlot {
  // Counted from the first column after "Frame", so it indexes the parsed values of a data line
  // directly.
  long column[3];
  bool found[3];
};
// Filled from the header and read for every data line. It outlives a load, so it has to be reset
// before the next one.
ColumnSlot g_slots[ANTHROADJUST_BODY_PARTS];

// The file is read in binary mode, so a carriage return at the line end counts towards this
// length.
constexpr size_t kMaxLineLength = 4999;

bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Fields of a line: separated by commas and line ends, runs counting as one.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = line.find_first_not_of(",\r\n", i);
    if (start == std::string::npos) break;
    const size_t end = line.find_first_of(",\r\n", start);
    fields.push_back(
        line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    i = end == std::string::npos ? line.size() : end;
  }
  return fields;
}

// The whole field must be a number apart from surrounding blanks: " 1.5 " passes, "1.5mm" and a
// field of blanks alone do not. The decimal point follows the C locale in force, as strtod does.
bool ToDouble(const std::string& field, double* value) {
  const char* begin = field.c_str();
  char* end = nullptr;
  *value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

// The next non-blank line; false at the end of the file.  A line longer
// than the export writes sets *tooLong.
bool NextLine(std::istream& in, std::string* line, bool* tooLong) {
  // False means either the end of the file or an overlong line, so callers that go on after false
  // must look at tooLong.
  while (std::getline(in, *line)) {
    if (line->size() > kMaxLineLength) {
      *tooLong = true;
      return false;
    }
    if (!IsBlank(*line)) return true;
  }
  return false;
}

const tTrackerHelper* LabelRowOf(const std::string& refPointName) {
  for (const tTrackerHelper& row : kTrackerLabels)
    if (refPointName == row.refPointName) return &row;
  return nullptr;
}

// Expects an empty tracker set and cleared slots. On failure it may leave trackers with part of
// their frames in the set, which the caller has to discard.
long ParseTrajectories(std::istream& in) {
  std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  std::string line;
  bool tooLong = false;
  if (!NextLine(in, &line, &tooLong) || Fields(line).size() > 1) return ANTHROADJUST_FILE_MALFORMED;
  if (!NextLine(in, &line, &tooLong)) return ANTHROADJUST_FILE_MALFORMED;
  const std::vector<std::string> header = Fields(line);
  if (header.empty() || header[0] != "Frame") return ANTHROADJUST_FILE_MALFORMED;
  static const char* const kAxisTags[3] = {"<T-X>", "<T-Y>", "<T-Z>"};
  const long columns = static_cast<long>(header.size()) - 1;
  for (long n = 0; n < columns; ++n) {
    const std::string& name = header[n + 1];
    for (const tTrackerHelper& row : kTrackerLabels) {
      if (name.find(row.label) == std::string::npos) continue;
      // The three axis columns of a tracker hit the same row, so only the first of them creates
      // it. AABP_HEAD is a mere placeholder until the assignment sets the real part.
      if (!anthroadjust::findTrackerByName(row.refPointName))
        set.emplace_back(row.refPointName, AABP_HEAD, std::vector<t3DPoint>());
      for (int axis = 0; axis < 3; ++axis) {
        if (name.find(kAxisTags[axis]) == std::string::npos) continue;
        // If a label and axis occur in more than one column, the last one wins.
        g_slots[row.slot].column[axis] = n;
        g_slots[row.slot].found[axis] = true;
      }
    }
  }
  // Ten trackers alone are not enough, as one could lack an axis; both checks together guarantee
  // that every slot holds a real column.
  if (set.size() != ANTHROADJUST_BODY_PARTS) return ANTHROADJUST_FILE_MALFORMED;
  for (const ColumnSlot& slot : g_slots)
    for (bool found : slot.found)
      if (!found) return ANTHROADJUST_FILE_MALFORMED;

  std::vector<double> values;
  long frames = 0;
  while (NextLine(in, &line, &tooLong)) {
    const std::vector<std::string> fields = Fields(line);
    values.clear();
    // Field 0, the frame number, is skipped without being checked.
    for (size_t i = 1; i < fields.size(); ++i) {
      double v = 0.0;
      if (!ToDouble(fields[i], &v)) return ANTHROADJUST_FILE_MALFORMED;
      values.push_back(v);
    }
    // Every stored column is below columns, so this equality keeps the slot lookups below inside
    // values.
    if (static_cast<long>(values.size()) != columns) return ANTHROADJUST_FILE_MALFORMED;
    for (TrackerInfo& tracker : set) {
      // The set is in the order in which the header named the trackers, not in slot order, so the
      // slot has to be found through the name.
      const tTrackerHelper* row = LabelRowOf(tracker.getName());
      if (!row) return ANTHROADJUST_NO_SUCH_TRACKER;
      const ColumnSlot& slot = g_slots[row->slot];
      tracker.addTrajectoryFrameValue(
          {values[slot.column[0]], values[slot.column[1]], values[slot.column[2]]});
    }
    ++frames;
  }
  // The loop also ends on an overlong line, and the frames read before it must not pass for a
  // complete recording.
  if (tooLong) return ANTHROADJUST_FILE_MALFORMED;
  // A header without a single frame leaves nothing to average.
  return frames > 0 ? ANTHROADJUST_OK : ANTHROADJUST_FILE_MALFORMED;
}

// Frees the first count names and then the array itself; count is the number of names really
// allocated. The null check lets callers clean up after the array's own allocation failed.
void FreeNames(char** names, long count) {
  if (!names) return;
  for (long i = 0; i < count; ++i) StrFreeF2(&names[i], __FILE__, __LINE__);
  MemFreeF2(&names, __FILE__, __LINE__);
}

}  // namespace

TrackerInfo::TrackerInfo(const std::string& name, tAnthroAdjustBodyPart part,
                         const std::vector<t3DPoint>& frames)
    : name_(name), trajectory_(frames), part_(part) {}

void TrackerInfo::calculateAverageValueAndDispersion(long centre, long halfWidth) {
  const size_t count = trajectory_.size();
  if (count == 0) return;
  // The window is clipped, not shifted, at the ends: with 100 frames, centre 98 and half width 5
  // it covers frames 93 to 99, and n is 7 rather than 11.
  long first = centre - halfWidth;
  if (first < 0) first = 0;
  long last = centre + halfWidth;
  if (static_cast<unsigned long>(last) >= count) last = static_cast<long>(count) - 1;
  // A window wholly behind the last frame leaves the former average and dispersion in place.
  if (first > last) return;
  const double n = static_cast<double>(last - first + 1);
  t3DPoint sum{0.0, 0.0, 0.0};
  for (long i = first; i <= last; ++i) {
    sum.x += trajectory_[i].x;
    sum.y += trajectory_[i].y;
    sum.z += trajectory_[i].z;
  }
  average_ = {sum.x / n, sum.y / n, sum.z / n};
  double sq[3] = {0.0, 0.0, 0.0};
  for (long i = first; i <= last; ++i) {
    const double d[3] = {trajectory_[i].x - average_.x, trajectory_[i].y - average_.y,
                         trajectory_[i].z - average_.z};
    for (int a = 0; a < 3; ++a) sq[a] += d[a] * d[a];
  }
  // Keeps the largest axis, not a combined length: two frames with x 0 and 2 and equal y and z
  // have mean x 1, squares summing to 2, and so a dispersion of sqrt(2 / 2) = 1.
  dispersion_ = std::sqrt(sq[0] / n);
  if (std::sqrt(sq[1] / n) > dispersion_) dispersion_ = std::sqrt(sq[1] / n);
  if (std::sqrt(sq[2] / n) > dispersion_) dispersion_ = std::sqrt(sq[2] / n);
}

namespace anthroadjust {

std::vector<TrackerInfo>& trackerSet() {
  static std::vector<TrackerInfo> set;
  return set;
}

// The pointer leads into the vector, so clearing the set or adding a tracker makes it invalid.
TrackerInfo* findTrackerByName(const std::string& name) {
  for (TrackerInfo& t : trackerSet())
    if (t.getName() == name) return &t;
  return nullptr;
}

// After a file load every tracker still carries AABP_HEAD, so this search means something only
// once parts are assigned.
TrackerInfo* findTrackerByBodyPart(tAnthroAdjustBodyPart part) {
  for (TrackerInfo& t : trackerSet())
    if (t.getAssignedBodyPart() == part) return &t;
  return nullptr;
}

long getBodyPointPosition(const std::string& name, long manikinId, t3DPoint* position) {
  long id = -1;
  if (KVS_MapName2Id(manikinId, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK)
    return ANTHROADJUST_NOT_A_BODY_POINT;
  if (KVS_GetBodyPointCoords(manikinId, id, position) != KVSERR_OK)
    return ANTHROADJUST_KERNEL_FAILED;
  return ANTHROADJUST_OK;
}

}  // namespace anthroadjust

extern "C" long ANTHROADJUST_LoadTrajectories(const char* path) {
  if (!path || !*path) return ANTHROADJUST_NO_FILE_NAME;
  // Found flags left from an earlier load would let a header with a missing axis column pass.
  for (ColumnSlot& slot : g_slots) slot = ColumnSlot{{0, 0, 0}, {false, false, false}};
  std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  set.clear();
  if (FileExists(path) != 1) return ANTHROADJUST_FILE_NOT_FOUND;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ANTHROADJUST_FILE_NOT_OPENED;
  const long code = ParseTrajectories(in);
  if (code != ANTHROADJUST_OK) set.clear();
  return code;
}

extern "C" long ANTHROADJUST_ConvertInputData(const tTrackerData* data) {
  // A null argument is refused before the clear, so the former set survives it.
  if (!data) return ANTHROADJUST_NULL_POINTER;
  std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  set.clear();
  // A set without frames has nothing to average.
  if (data->frameCount < 1 || data->trackerCount < 1 || !data->trackers)
    return ANTHROADJUST_NO_TRACKERS;
  for (long i = 0; i < data->trackerCount; ++i) {
    const tTrackerTrajectory& t = data->trackers[i];
    if (!t.name) {
      set.clear();
      return ANTHROADJUST_TRACKER_WITHOUT_NAME;
    }
    if (!t.positions) {
      set.clear();
      return ANTHROADJUST_NULL_POINTER;
    }
    // Names and positions are copied, so the caller may release its arrays afterwards. The one
    // frameCount holds for all trackers: each positions array must have at least that many points.
    set.emplace_back(t.name, static_cast<tAnthroAdjustBodyPart>(t.bodyPart),
                     std::vector<t3DPoint>(t.positions, t.positions + data->frameCount));
  }
  return set.empty() ? ANTHROADJUST_NO_TRACKERS : ANTHROADJUST_OK;
}

extern "C" long ANTHROADJUST_AssignRefpointsToTrackers(long manikinId, long flags[10],
                                                       long assign) {
  if (!flags) return ANTHROADJUST_NULL_POINTER;
  // Flags start at "none" and are counted up per tracker. An early return on a kernel error leaves
  // them half counted, and parts already assigned stay assigned.
  for (int b = 0; b < ANTHROADJUST_BODY_PARTS; ++b) flags[b] = 1;
  for (TrackerInfo& tracker : anthroadjust::trackerSet()) {
    const std::string name = tracker.getName();
    long id = -1;
    if (KVS_MapName2Id(manikinId, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK)
      return ANTHROADJUST_NOT_A_BODY_POINT;
    char* element = nullptr;
    long mapType = 0;
    if (KVS_MapElement2Type(manikinId, name.c_str(), &element, &mapType) != KVSERR_OK || !element) {
      kvsFreeString(&element);
      return ANTHROADJUST_KERNEL_FAILED;
    }
    for (const tAssignHelper& row : kElementParts) {
      if (std::strcmp(row.element, element) != 0) continue;
      // When only checking, a tracker whose stored part disagrees with its element is not counted,
      // so the part expected there stays at 1.
      if (!assign && tracker.getAssignedBodyPart() != row.part) continue;
      // The first tracker turns 1 into 0, the second 0 into 2, and further ones leave it at 2.
      flags[row.part] = flags[row.part] == 1 ? 0 : 2;
      if (assign) tracker.setAssignedBodyPart(row.part);
    }
    kvsFreeString(&element);
  }
  for (int b = 0; b < ANTHROADJUST_BODY_PARTS; ++b)
    if (flags[b] != 0) return ANTHROADJUST_ASSIGNMENT_INCOMPLETE;
  return ANTHROADJUST_OK;
}

extern "C" long ANTHROADJUST_GetNameAndPosFromAllTrackers(long* count, char*** names,
                                                          t3DPoint** positions) {
  const std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  if (set.empty()) return ANTHROADJUST_NO_TRACKERS;
  if (!count || !names || !positions) return ANTHROADJUST_NULL_POINTER;
  const long n = static_cast<long>(set.size());
  char** outNames = static_cast<char**>(MemAlloc0F2(sizeof(char*) * n, __FILE__, __LINE__));
  t3DPoint* outPositions =
      static_cast<t3DPoint*>(MemAlloc0F2(sizeof(t3DPoint) * n, __FILE__, __LINE__));
  if (!outNames || !outPositions) {
    MemFreeF2(&outNames, __FILE__, __LINE__);
    MemFreeF2(&outPositions, __FILE__, __LINE__);
    return ANTHROADJUST_NO_MEMORY;
  }
  for (long i = 0; i < n; ++i) {
    outNames[i] = StrNewF2(set[i].getName().c_str(), __FILE__, __LINE__);
    if (!outNames[i]) {
      // Only the names before i exist at this point. The caller's pointers are written after the
      // loop, so a failure leaves them untouched.
      FreeNames(outNames, i);
      MemFreeF2(&outPositions, __FILE__, __LINE__);
      return ANTHROADJUST_NO_MEMORY;
    }
    outPositions[i] = set[i].getAverageValue();
  }
  *count = n;
  *names = outNames;
  *positions = outPositions;
  return ANTHROADJUST_OK;
}

extern "C" long ANTHROADJUST_CalcDistance(long manikinId, const char* trackerName,
                                          double* horizontal, double* vertical) {
  if (!trackerName || !horizontal || !vertical) return ANTHROADJUST_NULL_POINTER;
  const TrackerInfo* tracker = anthroadjust::findTrackerByName(trackerName);
  if (!tracker) return ANTHROADJUST_NO_SUCH_TRACKER;
  t3DPoint p{};
  const long code = anthroadjust::getBodyPointPosition(trackerName, manikinId, &p);
  if (code != ANTHROADJUST_OK) return code;
  // An average of (3, 4, 10) against a body point at (0, 0, 12) gives 5 horizontally and 2
  // vertically. The outputs are not written when an earlier step fails.
  const t3DPoint a = tracker->getAverageValue();
  *horizontal = std::hypot(a.x - p.x, a.y - p.y);
  *vertical = std::fabs(a.z - p.z);
  return ANTHROADJUST_OK;
}

extern "C" long ANTHROADJUST_GetTrackerInfos(long manikinId, long* count, char*** names,
                                             double** dispersions, double** horizontal,
                                             double** vertical) {
  const std::vector<TrackerInfo>& set = anthroadjust::trackerSet();
  if (set.empty()) return ANTHROADJUST_NO_TRACKERS;
  if (!count || !names || !dispersions || !horizontal || !vertical)
    return ANTHROADJUST_NULL_POINTER;
  const long n = static_cast<long>(set.size());
  char** outNames = static_cast<char**>(MemAlloc0F2(sizeof(char*) * n, __FILE__, __LINE__));
  double* d = static_cast<double*>(MemAlloc0F2(sizeof(double) * n, __FILE__, __LINE__));
  double* h = static_cast<double*>(MemAlloc0F2(sizeof(double) * n, __FILE__, __LINE__));
  double* v = static_cast<double*>(MemAlloc0F2(sizeof(double) * n, __FILE__, __LINE__));
  // Shared clean-up of the failure paths; named says how many names have been allocated so far.
  auto release = [&](long named) {
    FreeNames(outNames, named);
    MemFreeF2(&d, __FILE__, __LINE__);
    MemFreeF2(&h, __FILE__, __LINE__);
    MemFreeF2(&v, __FILE__, __LINE__);
  };
  if (!outNames || !d || !h || !v) {
    release(0);
    return ANTHROADJUST_NO_MEMORY;
  }
  for (long i = 0; i < n; ++i) {
    const std::string name = set[i].getName();
    outNames[i] = StrNewF2(name.c_str(), __FILE__, __LINE__);
    if (!outNames[i]) {
      release(i);
      return ANTHROADJUST_NO_MEMORY;
    }
    d[i] = set[i].getDispersionValue();
    const long code = ANTHROADJUST_CalcDistance(manikinId, name.c_str(), &h[i], &v[i]);
    if (code != ANTHROADJUST_OK) {
      // Name i already exists here, unlike in the failed allocation above, hence i + 1. One
      // tracker without a usable body point fails the whole query.
      release(i + 1);
      return code;
    }
  }
  *count = n;
  *names = outNames;
  *dispersions = d;
  *horizontal = h;
  *vertical = v;
  return ANTHROADJUST_OK;
}
