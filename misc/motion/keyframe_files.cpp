// Key-frame animation files: the motion-recorder document and the text
// versions, read into the store's import list and merged.
#include "misc/motion/keyframe_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/inbetween_store.h"
#include "misc/motion/motion_recorder.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSKorvelMisc {
namespace {

// Saves a manikin's key frames to files and loads them back, through a common store looked up by
// manikin identifier. A load tries the motion-recorder document first and parses the file as
// versioned text only when that reader gives a code with no meaning of its own here. Either reader
// fills the store's import list, and the merge then moves it into the key frames, so parsing must
// have succeeded before the merge runs. Saving goes the other way, straight from the key frames.
// Text parsing reports trouble by throwing a code, which the load function turns into its result.
constexpr long kInvalid = 2;
constexpr long kNoStore = 3;
constexpr long kInconsistent = 23;
constexpr long kNotInitialised = 182;
constexpr long kNotRead = 195;
constexpr long kNotWritten = 196;
constexpr long kOtherModel = 241;
constexpr long kHandModel = 20582;
constexpr long kFootModel = 20601;

// Each entry is exactly 14 characters, the length ReadText compares. The order must match the enum
// Version, because the position found here is used as the enumerator.
const char* const kVersions[] = {"ANIMATION_V1.0", "ANIMATION_V1.1", "ANIMATION_V1.2",
                                 "ANIMATION_V1.3", "ANIMATION_V1.4", "ANIMATION_V1.5",
                                 "ANIMATION_V2.0", "ANIMATION_V2.1"};
// The order carries meaning: ReadText tests ranges such as version >= V12 for the model line or
// version <= V15 for the foot angles, so a new version has to go in at its place in both lists.
enum Version { V10, V11, V12, V13, V14, V15, V20, V21 };

// One row of an old joint numbering. The tables have gaps, for instance no 4 or 12, so rows are
// found by searching for the index and not by position.
struct OldIndex {
  int index;
  const char* name;
};
// The numbering ReadText uses for files that give joints by number. A manikin joint whose generic
// name is not listed here counts as optional in such a file.
const OldIndex kTable0[] = {
    {0, "GHZ"},   {1, "GHUR"},  {2, "GLK"},   {3, "GHUL"},  {5, "GLL"},   {6, "GBL"},
    {7, "GBB"},   {8, "GHB"},   {9, "GHH"},   {10, "GBRK"}, {11, "GKH"},  {13, "GSBR"},
    {14, "GSBL"}, {15, "GSR"},  {16, "GELR"}, {17, "GHAR"}, {18, "GD1R"}, {19, "GZ1R"},
    {20, "GM1R"}, {21, "GR1R"}, {22, "GK1R"}, {23, "GD2R"}, {24, "GD3R"}, {26, "GZ2R"},
    {27, "GZ3R"}, {29, "GM2R"}, {30, "GM3R"}, {32, "GR2R"}, {33, "GR3R"}, {35, "GK2R"},
    {36, "GK3R"}, {38, "GSL"},  {39, "GELL"}, {40, "GHAL"}, {41, "GD1L"}, {42, "GZ1L"},
    {43, "GM1L"}, {44, "GR1L"}, {45, "GK1L"}, {46, "GD2L"}, {47, "GD3L"}, {49, "GZ2L"},
    {50, "GZ3L"}, {52, "GM2L"}, {53, "GM3L"}, {55, "GR2L"}, {56, "GR3L"}, {58, "GK2L"},
    {59, "GK3L"}, {62, "GAUM"}, {66, "GKNR"}, {67, "GSPR"}, {68, "GFBR"}, {70, "GKNL"},
    {71, "GSPL"}, {72, "GFBL"}};
// The numbers of the two tables do not agree: 18 is GD1R in table 0 but GF1R here. ReadText never
// asks for this table; it is reached only by a caller passing table 1.
const OldIndex kTable1[] = {{0, "GHZ"},   {1, "GHUR"},  {2, "GLK"},   {3, "GHUL"},  {5, "GLL"},
                            {6, "GBL"},   {7, "GBB"},   {8, "GHB"},   {9, "GHH"},   {10, "GBRK"},
                            {11, "GKH"},  {13, "GSBR"}, {14, "GSBL"}, {15, "GSR"},  {16, "GELR"},
                            {17, "GHAR"}, {18, "GF1R"}, {19, "GD1R"}, {20, "GD2R"}, {21, "GD3R"},
                            {23, "GF2R"}, {24, "GF3R"}, {26, "GSL"},  {27, "GELL"}, {28, "GHAL"},
                            {29, "GF1L"}, {30, "GD1L"}, {31, "GD2L"}, {32, "GD3L"}, {34, "GF2L"},
                            {35, "GF3L"}, {38, "GAUM"}, {42, "GKNR"}, {43, "GSPR"}, {44, "GFBR"},
                            {46, "GKNL"}, {47, "GSPL"}, {48, "GFBL"}};

bool IsFootJoint(const std::string& name) { return name == "GSPL" || name == "GSPR"; }

bool Exists(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0;
}

// Whitespace-separated words of the text after its first line.
class Words {
 public:
  // Reading by words makes line breaks and carriage returns plain separators, so the reader
  // depends on the order of the values and not on how they are laid out in lines.
  explicit Words(const std::string& text) : in_(text) {}
  bool word(std::string& w) { return static_cast<bool>(in_ >> w); }
  bool number(double& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    // The whole word must be a finite number: "12abc" stops before its end and is refused, and so
    // are "nan" and "1e400", which overflows to infinity.
    return end != w.c_str() && *end == '\0' && std::isfinite(v);
  }
  bool integer(long& v) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    // strtol reports overflow only through errno and never resets it, so an older error left there
    // would make a good number look bad. A word such as "12.5" fails because parsing stops at the
    // point.
    errno = 0;
    v = std::strtol(w.c_str(), &end, 10);
    return end != w.c_str() && *end == '\0' && errno == 0;
  }

 private:
  std::istringstream in_;
};

// Carries a result code out of ReadText in one step; TW_LoadKeyFramesModelCheck catches it and
// returns the code.
struct Failure {
  long code;
};

// Checks one condition of the text format and abandons the whole read when it does not hold.
// Without a code of its own, the failure counts as an unreadable file, 195.
void Need(bool ok, long code = kNotRead) {
  if (!ok) throw Failure{code};
}

// Reads the text versions into `frames` and `time`; throws Failure.
void ReadText(long manikin, const std::string& content, long mask, std::vector<TwKeyFrame>& frames,
              TwStore::PendingTime& time) {
  Need(content.size() >= 14);
  int version = -1;
  for (int v = 0; v < 8; ++v)
    if (content.compare(0, 14, kVersions[v]) == 0) version = v;
  Need(version >= 0);
  // The rest of the first line after the version is ignored. Without a line break the word source
  // is empty, and the first value asked for then fails the read.
  const size_t eol = content.find('\n');
  Words in(eol == std::string::npos ? std::string() : content.substr(eol + 1));
  tManState state{};
  Need(KVS_GetManState(manikin, &state) == KVSERR_OK);
  // Only the sex and the model base are needed from the state, so its string is released at once,
  // before any later check can throw.
  kvsFreeString(&state.shoeModel);

  // Version 1.0 files hold no length of vision, so every frame gets this one. It is the distance
  // between two body points as the manikin stands now, for example 500 for offsets of 300, 400 and
  // 0; if any of the four calls fails, 1000 stays.
  double defaultLOV = 1000.0;
  if (version == V10) {
    long gaum = -1, pfix = -1;
    t3DPoint a{}, b{};
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GAUM", &gaum) == KVSERR_OK &&
        KVS_MapName2Id(manikin, MPM_BODYPOINT, "PFIX", &pfix) == KVSERR_OK &&
        KVS_GetBodyPointCoords(manikin, gaum, &a) == KVSERR_OK &&
        KVS_GetBodyPointCoords(manikin, pfix, &b) == KVSERR_OK)
      defaultLOV = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                             (a.z - b.z) * (a.z - b.z));
  }
  if (version >= V12) {
    long hand = 0, foot = 0, sex = 0, base = 0;
    // All four numbers have to be read to keep the later values in step, though the foot number is
    // compared with nothing.
    Need(in.integer(hand) && in.integer(foot) && in.integer(sex) && in.integer(base));
    // Files of the old hand model need the second index table, which no
    // file with a model line may use: they are refused.
    Need(hand == kHandModel, kOtherModel);
    long check = 0;
    if (sex != state.gender) check |= 4;
    if (base != state.model) check |= 8;
    // A difference counts only where the mask has its bit. With mask 8, another sex alone gives 4,
    // and 4 & 8 is 0, so the file is accepted; another base gives 8 and is refused with 241.
    Need((check & mask) == 0, kOtherModel);
  }
  // Marked as read even for versions without time values; infoSet tells whether the file really
  // carried any.
  time = TwStore::PendingTime{};
  time.read = true;
  if (version == V14 || version == V15 || version == V21) {
    Need(in.number(time.startTime) && in.number(time.frameRate) &&
         in.integer(time.frameRateContext));
    time.infoSet = true;
  }
  long count = 0;
  Need(in.integer(count) && count >= 1);
  const bool byName = version >= V13;
  const bool reduceFeet = version <= V15;
  // The manikin's joints in map order with their current angles: a file
  // lists every joint, except that the old-index versions cannot name the
  // joints without an old index, which keep their current angles.
  tJointAngleList list{};
  Need(KVS_GetJointAngleList(manikin, &list) == KVSERR_OK);
  const long joints = list.count;
  std::vector<long> currentIds(static_cast<size_t>(joints), -1);
  std::vector<TwVector> current(static_cast<size_t>(joints), TwVector{0, 0, 0});
  std::vector<bool> optional(static_cast<size_t>(joints), false);
  // A failed lookup only sets this flag and leaves the loop. Throwing here would skip the release
  // of the joint list below, so the check waits until after it.
  bool mapped = true;
  for (long i = 0; i < joints; ++i) {
    long index = -1;
    // The map index decides the slot of a joint in every array of a frame, whatever order the list
    // or the file uses. An index outside the joint count would write past these arrays.
    if (TW_FindIndexByJointID(manikin, list.ids[i], &index) != 0 || index < 0 || index >= joints) {
      mapped = false;
      break;
    }
    const size_t at = static_cast<size_t>(index);
    currentIds[at] = list.ids[i];
    current[at] = {list.angles[i][0], list.angles[i][1], list.angles[i][2]};
    if (!byName) {
      char* name = nullptr;
      KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name);
      bool known = false;
      for (const OldIndex& o : kTable0) known = known || (name && std::strcmp(o.name, name) == 0);
      kvsFreeString(&name);
      optional[at] = !known;
    }
  }
  tListObject object{};
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  Need(mapped);
  // The least number of joints a frame must list. For versions that name joints none is optional,
  // so this equals the manikin's joint count.
  long expressible = 0;
  for (long i = 0; i < joints; ++i) expressible += optional[static_cast<size_t>(i)] ? 0 : 1;

  // Each frame is read in a fixed order: location, joint count, the joints, the length of vision
  // (except in 1.0) and the number of frames that follow it. One value too many or too few shifts
  // everything after it.
  for (long k = 0; k < count; ++k) {
    TwKeyFrame f;
    Need(in.number(f.location.x) && in.number(f.location.y) && in.number(f.location.z));
    long n = 0;
    Need(in.integer(n));
    Need(n >= 1, kInconsistent);
    // The upper bound keeps a damaged count from asking for huge arrays, since the slots are
    // allocated before any joint is read.
    Need(n >= expressible && n <= 100000);
    // An old-index file may list fewer joints than the manikin has, and any file may list more.
    // With 60 joints and 55 listed there are 60 slots, so those not listed have a place to be
    // filled in.
    const long slots = std::max(n, joints);
    f.jointIds.assign(static_cast<size_t>(slots), 0);
    f.angles.assign(static_cast<size_t>(slots), TwVector{0, 0, 0});
    std::vector<bool> filled(static_cast<size_t>(slots), false);
    if (version == V15) {
      f.dynamics.jointIds.assign(static_cast<size_t>(slots), 0);
      f.dynamics.forces.assign(static_cast<size_t>(slots), TwVector{0, 0, 0});
      f.dynamics.torques.assign(static_cast<size_t>(slots), TwVector{0, 0, 0});
    }
    std::map<std::string, size_t> feet;
    for (long j = 0; j < n; ++j) {
      std::string name;
      if (byName) {
        Need(in.word(name));
      } else {
        long old = -1;
        Need(in.integer(old));
        // The returned text sits in a buffer shared by all calls, so it is copied into name before
        // anything else can ask for another index.
        const char* mapped = TW_FindGenericNameForOldJointIndex(0, old);
        Need(mapped != nullptr);
        name = mapped;
      }
      TwVector a{};
      Need(in.number(a[0]) && in.number(a[1]) && in.number(a[2]));
      long id = -1, index = -1;
      Need(KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) == KVSERR_OK);
      // The index must lie below the joint count, so slots beyond it are never filled. A joint
      // listed twice lands in the same slot and its last values stay.
      Need(TW_FindIndexByName(manikin, name.c_str(), &index) == 0 && index >= 0 && index < joints);
      const size_t at = static_cast<size_t>(index);
      f.jointIds[at] = id;
      f.angles[at] = a;
      filled[at] = true;
      if (IsFootJoint(name)) feet[name] = at;
      if (version == V15) {
        TwVector force{}, torque{};
        Need(in.number(force[0]) && in.number(force[1]) && in.number(force[2]) &&
             in.number(torque[0]) && in.number(torque[1]) && in.number(torque[2]));
        f.dynamics.jointIds[at] = id;
        f.dynamics.forces[at] = force;
        f.dynamics.torques[at] = torque;
      }
    }
    // The count alone does not prove that each joint is there: a repeated joint can hide a missing
    // one. A slot still empty is accepted only for a joint the old numbering cannot name, which
    // then takes its current angles; otherwise the file is refused.
    for (long i = 0; i < joints; ++i) {
      const size_t at = static_cast<size_t>(i);
      if (filled[at]) continue;
      Need(optional[at]);
      f.jointIds[at] = currentIds[at];
      f.angles[at] = current[at];
      // Only the joint is set here; its force and torque keep the zeros they were allocated with.
      if (version == V15) f.dynamics.jointIds[at] = currentIds[at];
    }
    if (slots > joints) {
      // Only the manikin's joints are kept.
      f.jointIds.resize(static_cast<size_t>(joints));
      f.angles.resize(static_cast<size_t>(joints));
      if (version == V15) {
        f.dynamics.jointIds.resize(static_cast<size_t>(joints));
        f.dynamics.forces.resize(static_cast<size_t>(joints));
        f.dynamics.torques.resize(static_cast<size_t>(joints));
      }
    }
    // Up to version 1.5 the third foot angle is filed 90 degrees larger, so 90 in the file becomes
    // 0 in the store, while 2.0 and 2.1 values are taken as they are. Both foot joints are in
    // table 0 and thus never optional, so this never shifts an angle taken from the manikin's
    // current posture.
    if (reduceFeet) {
      for (const char* foot : {"GSPR", "GSPL"}) {
        long index = -1, id = -1;
        Need(TW_FindIndexByName(manikin, foot, &index) == 0 && index >= 0 && index < joints);
        // Confirms that the slot really holds this foot joint before its angle is changed.
        Need(KVS_MapName2Id(manikin, MPM_JOINT, foot, &id) == KVSERR_OK &&
             f.jointIds[static_cast<size_t>(index)] == id);
        f.angles[static_cast<size_t>(index)][2] -= 90.0;
      }
    }
    if (version == V10)
      f.lengthLOV = defaultLOV;
    else
      Need(in.number(f.lengthLOV));
    Need(in.integer(f.numOfFrames) && f.numOfFrames >= 0);
    frames.push_back(std::move(f));
  }
}

}  // namespace
}  // namespace NSKorvelMisc

using namespace NSKorvelMisc;

extern "C" {

const char* TW_FindGenericNameForOldJointIndex(long table, long index) {
  static char buffer[16];
  if (index < 0) return nullptr;
  const OldIndex* begin = table == 0 ? kTable0 : table == 1 ? kTable1 : nullptr;
  if (!begin) return nullptr;
  // The size has to come from the same table as begin, since the two differ in length.
  const size_t size = table == 0 ? std::size(kTable0) : std::size(kTable1);
  for (size_t i = 0; i < size; ++i)
    if (begin[i].index == index) {
      std::snprintf(buffer, sizeof buffer, "%s", begin[i].name);
      return buffer;
    }
  return nullptr;
}

long TW_SaveKeyFrames(long manikin, const char* path, long overwrite) {
  if (!path) return kNoStore;
  if (!overwrite && Exists(path)) return kInvalid;
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  // Only the presence of the variable counts, so even an empty value switches to the coded and
  // compressed form.
  const bool ascii = std::getenv("KORVEL_MOTIONREC_DONT_SAVE_ASCII") == nullptr;
  return TW_SaveKeyFramesXML(path, s, ascii ? 0 : 1, ascii ? 0 : 1) == 0 ? 0 : kNotWritten;
}

long TW_SaveKeyFramesV15(long manikin, const char* path, long overwrite) {
  if (!path) return kNoStore;
  if (!overwrite && Exists(path)) return kInvalid;
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNotInitialised;
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return kNotWritten;
  kvsFreeString(&state.shoeModel);
  // The whole text is gathered in memory and written at the end, so a frame with mismatched arrays
  // or a joint without a name returns before the file is touched.
  std::string out;
  // "%f" of a large value is long: each line is sized before it is written.
  const auto put = [&](const char* format, auto... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return;
    // One character more than the text, for the terminator snprintf writes; it is dropped again
    // before the line is appended.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, values...);
    line.pop_back();
    out += line;
  };
  out += "ANIMATION_V1.5\n";
  put("%ld %ld %ld %ld\n", kHandModel, kFootModel, state.gender, state.model);
  put("%f %f %ld\n", s->startTime, s->frameRate, s->frameRateContext);
  put("%ld\n", static_cast<long>(s->keyFrames.size()));
  for (const TwKeyFrame& k : s->keyFrames) {
    if (k.angles.size() != k.jointIds.size()) return kInconsistent;
    put("%f %f %f\n", k.location.x, k.location.y, k.location.z);
    put("%ld\n", static_cast<long>(k.jointIds.size()));
    for (size_t i = 0; i < k.jointIds.size(); ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(manikin, MPM_JOINT, k.jointIds[i], OF_GENERIC, &name) != KVSERR_OK ||
          !name) {
        kvsFreeString(&name);
        return kNotWritten;
      }
      const std::string joint = name;
      kvsFreeString(&name);
      TwVector force{0, 0, 0}, torque{0, 0, 0};
      // Forces and torques are matched by joint identifier, because their list may have another
      // order or fewer joints than the angles. A joint without an entry is written with six zeros,
      // as the format has a place for them on each joint line.
      for (size_t e = 0; e < k.dynamics.size(); ++e)
        if (k.dynamics.jointIds[e] == k.jointIds[i]) {
          force = k.dynamics.forces[e];
          torque = k.dynamics.torques[e];
          break;
        }
      // Adds the 90 degrees that reading a version 1.5 file takes off again: a stored 10 is filed
      // as 100 and comes back as 10.
      put("%s %f %f %f  %f %f %f  %f %f %f\n", joint.c_str(), k.angles[i][0], k.angles[i][1],
          k.angles[i][2] + (IsFootJoint(joint) ? 90.0 : 0.0), force[0], force[1], force[2],
          torque[0], torque[1], torque[2]);
    }
    put("%f\n", k.lengthLOV);
    put("%ld\n", k.numOfFrames);
  }
  return WriteFileBeside(path, out) ? 0 : kNotWritten;
}

long TW_LoadKeyFramesModelCheck(long manikin, const char* path, long position, long mask) {
  TwStore* s = TwFindStore(manikin);
  if (!s) return kNoStore;
  if (!path || !*path) return kInvalid;
  // Only a regular file is read: a pipe would keep the reader waiting for a
  // writer for ever, a device such as /dev/zero never ends.
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return kNotRead;
  if (mask < 0 || mask > 15) mask = 15;
  // The store changes only with the merge: a refused position keeps it.
  std::vector<TwKeyFrame> before(s->importList);
  const TwStore::PendingTime beforeTime = s->importTime;
  // Both readers replace the import list before the merge, so a refused merge has to put back the
  // earlier list together with its time values.
  const auto merge = [&] {
    const long code = TwMergeImport(*s, position);
    if (code != 0) {
      s->importList.swap(before);
      s->importTime = beforeTime;
    }
    return code;
  };
  const long xml = TW_LoadKeyFramesXML(path, s, mask);
  // Result 2 of the document reader falls through to the text reader below, which settles the
  // matter by the version line. The codes listed here end the load at once.
  switch (xml) {
    case 0:
      return merge();
    case 3:
      return kOtherModel;
    case 5:
      return kNotRead;
    case 1:
    case 4:
    case 6:
    case 7:
      return kInconsistent;
    default:
      break;
  }
  // Opened in binary so that the bytes arrive unchanged; carriage returns are skipped later as
  // white space.
  std::ifstream file(path, std::ios::binary);
  if (!file) return kNotRead;
  std::stringstream content;
  content << file.rdbuf();
  std::vector<TwKeyFrame> frames;
  TwStore::PendingTime time;
  try {
    ReadText(manikin, content.str(), mask, frames, time);
  } catch (const Failure& f) {
    return f.code;
  } catch (const std::bad_alloc&) {
    return 8;
  }
  // Reached only after the whole text was read, so a file that breaks off halfway never leaves
  // part of its frames in the import list.
  s->importList.swap(frames);
  s->importTime = time;
  return merge();
}

long TW_LoadKeyFrames(long manikin, const char* path, long position) {
  return TW_LoadKeyFramesModelCheck(manikin, path, position, 8);
}

}  // extern "C"
