// The motion phase editor's key-frame definitions: their numbers computed
// from the names they refer to, the sorted list, the frame control's steps
// and the ".mpd" file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <sstream>

#include "app/motion/motionphaseeditor.h"
#include "base/CSVFileReader.h"
#include "base/str.h"
#include "misc/motion/inbetween.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Holds the one list of definitions, the manikin they are computed for and the counter behind new
// names and ids. The list is kept ordered by key-frame number with rank matching position, which
// the search in MPK_FrameStep relies on, so code that changes it through MPK_List() has to call
// MPK_Sort() afterwards.
struct KeyFrameState {
  std::vector<MotionPhaseKeyFrame> list;
  long manikin = -1;
  int counter = 0;  // only counts up
};

KeyFrameState& State() {
  static KeyFrameState s;
  return s;
}

// A null, empty or "unknown" dialog text gives the fallback, so the reserved names are never
// empty.
std::string DialogText(const char* name, const char* fallback) {
  const char* t = KV_GetString(name);
  return t && *t && std::strcmp(t, "unknown") != 0 ? t : fallback;
}

int Frames() {
  const long n = State().manikin > 0 ? TW_GetNumOfKeyFrames(State().manikin) : 0;
  return n > 0 ? static_cast<int>(n) : 0;
}

// Turns the end marker into the actual frame count, so END can be compared and subtracted like
// another number. With 90 frames END gives 90; an unknown name stays -1.
int ResolveEnd(const std::string& name) {
  const int k = MPK_Resolve(name);
  return k == MPK_END_MARKER ? Frames() : k;
}

bool Reserved(const std::string& name) { return name == MPK_StartName() || name == MPK_EndName(); }

// The dependency search: true when a name is reached twice.
bool Repeats(const std::string& name, std::set<std::string>* visited) {
  if (Reserved(name)) return false;
  const MotionPhaseKeyFrame* d = MPK_FindName(name);
  if (!d) {
    std::cout << "key frame '" << name << "' not found." << std::endl;
    return false;
  }
  // Two routes to one frame count as well as a loop: if A runs from B to C and B starts at C, the
  // visit to B finds C already there. A known name stops the search, so the recursion ends even
  // when definitions refer to each other in a circle.
  if (visited->count(d->startFrame) || visited->count(d->endFrame)) return true;
  const std::string start = d->startFrame, end = d->endFrame;
  if (!Reserved(start)) visited->insert(start);
  if (!Reserved(end)) visited->insert(end);
  return Repeats(start, visited) || Repeats(end, visited);
}

}  // namespace

std::vector<MotionPhaseKeyFrame>& MPK_List() { return State().list; }
void MPK_SetManikin(long manikin) { State().manikin = manikin; }
long MPK_Manikin() { return State().manikin; }
void MPK_Reset() { State() = KeyFrameState(); }

std::string MPK_StartName() { return DialogText("TX_KV_START", "START"); }
std::string MPK_EndName() { return DialogText("TX_KV_END", "END"); }

std::string MPK_FormulaText(int formula) {
  if (formula == MPK_EXPLICIT) return DialogText("TX_KV_Explicit", "Explicit");
  if (formula == MPK_MIN) return "Min";
  if (formula == MPK_MAX) return "Max";
  return "[UNKNOWN]";
}

// Accepts both spellings of Explicit whatever language the dialog uses. 0 means an unknown text,
// and MPK_Load leaves such a row out.
int MPK_FormulaFromText(const char* text) {
  if (!text) return 0;
  if (!std::strcmp(text, "Explicit") || !std::strcmp(text, "Explizit")) return MPK_EXPLICIT;
  if (!std::strcmp(text, "Min")) return MPK_MIN;
  if (!std::strcmp(text, "Max")) return MPK_MAX;
  return 0;
}

// Returns the stored number of the named definition as it stands, without computing it anew; this
// is why MPK_RecomputeAll may need several passes. -1 covers an unknown name as well as a
// definition that has no valid number.
int MPK_Resolve(const std::string& name) {
  if (name == "START") return 1;
  if (name == "END" || name == "ENDE") return MPK_END_MARKER;
  const MotionPhaseKeyFrame* d = MPK_FindName(name);
  return d ? d->keyFrameNumber : -1;
}

// Computes a number without storing it, so an edited definition can be tried before it enters the
// list. Min and Max pose the manikin while their curves are computed; the caller has to put it
// back at the current frame.
int MPK_ComputeNumber(const MotionPhaseKeyFrame& d) {
  // Compared by name first, because d may not be in the list yet and the search below could not
  // find it there.
  if (d.startFrame == d.name || d.endFrame == d.name) return -1;
  std::set<std::string> fromStart, fromEnd;
  // Separate sets let start and end depend on the same frame; one shared set would report that as
  // a repeat.
  if (Repeats(d.startFrame, &fromStart) || Repeats(d.endFrame, &fromEnd)) return -1;
  const int a = ResolveEnd(d.startFrame), b = ResolveEnd(d.endFrame);
  if (b < a || a < 0 || b < 0) return -1;
  if (d.formula == MPK_EXPLICIT) {
    if (d.factor < 0 || d.factor > 1) return -1;
    // Adding 0.5 before the cut rounds to the nearest frame: from 1 to 10 with factor 0.5 the
    // offset 4.5 becomes 5, giving frame 6.
    return a + static_cast<int>(d.factor * std::abs(b - a) + 0.5);
  }
  if (d.formula != MPK_MIN && d.formula != MPK_MAX) return -1;
  MotionPhaseCurves curves;
  MPP_ComputeCurves(State().manikin > 0 ? State().manikin : 0, d.parameter, &curves);
  const std::vector<double>& c = MPP_SelectCurve(curves, d.parameter.dynamics);
  if (c.empty()) return -1;
  // Key frame k is element k - 1; the range is cut to the curve.
  int found = -1;
  // Strict comparisons keep the earliest of equal values: for 4, 2, 2, 7 over frames 1 to 4, Min
  // gives 2 and Max gives 4. If the curve ends before frame a, found stays -1.
  for (int k = std::max(a, 1); k <= b && k <= static_cast<int>(c.size()); ++k) {
    const double v = c[static_cast<std::size_t>(k - 1)];
    if (found < 0 || (d.formula == MPK_MIN ? v < c[static_cast<std::size_t>(found - 1)]
                                           : v > c[static_cast<std::size_t>(found - 1)]))
      found = k;
  }
  return found;
}

// Repeats until a pass changes nothing, because a definition may refer to one further down whose
// number is still old. If A depends on a later B, pass 1 corrects B, pass 2 corrects A and pass 3
// confirms. The pass limit ends the loop if the numbers never settle. Sorting waits until the end,
// so no element moves during the iteration.
int MPK_RecomputeAll() {
  int passes = 0;
  bool changed = true;
  while (changed && passes < MPK_MAX_PASSES) {
    changed = false;
    ++passes;
    for (MotionPhaseKeyFrame& d : State().list) {
      const int k = MPK_ComputeNumber(d);
      if (k != d.keyFrameNumber) d.keyFrameNumber = k, changed = true;
    }
  }
  MPK_Sort();
  return passes;
}

// Stable, so definitions with equal numbers keep their order; those at -1 come first. Elements
// move, so a pointer from MPK_FindId or MPK_FindName may show another definition afterwards.
void MPK_Sort() {
  std::vector<MotionPhaseKeyFrame>& l = State().list;
  std::stable_sort(l.begin(), l.end(),
                   [](const MotionPhaseKeyFrame& x, const MotionPhaseKeyFrame& y) {
                     return x.keyFrameNumber < y.keyFrameNumber;
                   });
  for (std::size_t i = 0; i < l.size(); ++i) l[i].rank = static_cast<int>(i) + 1;
}

// The inverse of the Explicit formula: frame 26 between 1 and 101 gives 0.25, from which
// MPK_ComputeNumber gets 26 again. Frames outside the range are cut to 0 or 1; -1 means the ends
// are unresolved or equal.
double MPK_DefaultFactor(int f, const std::string& start, const std::string& end) {
  const int s = ResolveEnd(start), e = ResolveEnd(end);
  if (s <= 0 || e <= 0 || s == e) return -1;
  const double factor = static_cast<double>(f - s) / (e - s);
  return std::min(1.0, std::max(0.0, factor));
}

// Builds the definition but leaves storing it to MPK_Insert. The counter skips names already in
// use, and its final value also becomes the id.
MotionPhaseKeyFrame MPK_NewDefinition(int frame, const MotionPhaseParameter& parameter) {
  MotionPhaseKeyFrame d;
  do {
    ++State().counter;
    d.name = "KeyFrame " + std::to_string(State().counter);
  } while (MPK_NameTaken(d.name, 0));
  d.id = State().counter;
  d.formula = MPK_EXPLICIT;
  d.startFrame = MPK_StartName();
  d.endFrame = MPK_EndName();
  d.factor = MPK_DefaultFactor(frame, d.startFrame, d.endFrame);
  d.parameter = parameter;
  d.keyFrameNumber = MPK_ComputeNumber(d);
  return d;
}

int MPK_Insert(const MotionPhaseKeyFrame& d) {
  State().list.push_back(d);
  MPK_Sort();
  const MotionPhaseKeyFrame* in = MPK_FindId(d.id);
  return in ? in->rank : -1;
}

bool MPK_Remove(int id) {
  std::vector<MotionPhaseKeyFrame>& l = State().list;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->id == id) {
      l.erase(it);
      MPK_Sort();
      return true;
    }
  return false;
}

// The pointer leads into the list itself, so it must not be kept across an insert, a removal or a
// sort.
MotionPhaseKeyFrame* MPK_FindId(int id) {
  for (MotionPhaseKeyFrame& d : State().list)
    if (d.id == id) return &d;
  return nullptr;
}

MotionPhaseKeyFrame* MPK_FindName(const std::string& name) {
  for (MotionPhaseKeyFrame& d : State().list)
    if (d.name == name) return &d;
  return nullptr;
}

bool MPK_NameTaken(const std::string& name, int id) {
  if (Reserved(name)) return true;
  for (const MotionPhaseKeyFrame& d : State().list)
    if (d.name == name && d.id != id) return true;
  return false;
}

int MPK_Replace(const MotionPhaseKeyFrame& d) {
  MotionPhaseKeyFrame* stored = MPK_FindId(d.id);
  if (!stored) return -1;
  const std::string old = stored->name;
  *stored = d;
  // A rename is carried into the start and end of the other definitions; otherwise their
  // references would no longer resolve and they would compute to -1.
  if (old != d.name)
    for (MotionPhaseKeyFrame& other : State().list) {
      if (other.startFrame == old) other.startFrame = d.name;
      if (other.endFrame == old) other.endFrame = d.name;
    }
  MPK_Sort();
  // Looked up again by id, since sorting may have put another definition where stored points.
  stored = MPK_FindId(d.id);
  return stored ? stored->rank : -1;
}

// Steps of 1 stay within 1 to n, steps of 2 jump to the neighbouring key frame. With key frames 5,
// 12 and 20, frame 12 goes on to 20 or back to 5, and frame 25 goes back to 20. The return line
// cuts the result to n.
int MPK_FrameStep(int c, int step, int n) {
  int r = c;
  if (step == 0 && c == 0) r = 1;
  if ((step == 1 || step == -1) && c + step >= 1 && c + step <= n) r = c + step;
  if (step == 2 || step == -2) {
    std::vector<int> numbers;
    for (const MotionPhaseKeyFrame& d : State().list) numbers.push_back(d.keyFrameNumber);
    const bool forward = step > 0;
    if (numbers.empty()) {
      r = forward ? MPK_END_MARKER : 1;
    } else if (!forward && numbers.front() >= c) {
      r = 1;
    } else if (forward && c < numbers.front()) {
      r = numbers.front();
    } else if (forward && c >= numbers.back()) {
      r = MPK_END_MARKER;
    } else if (!forward && numbers.back() < c) {
      r = numbers.back();
    } else if (forward) {
      // The branches above have dealt with frames outside the key frames, so both searches find an
      // element in the sorted numbers.
      r = *std::upper_bound(numbers.begin(), numbers.end(), c);
    } else {
      r = *(std::lower_bound(numbers.begin(), numbers.end(), c) - 1);
    }
  }
  return r > n ? n : r;
}

// Cuts the path to 255 characters before the extension is added: "walk" becomes "walk.mpd", while
// "walk.mpd" stays as it is.
std::string MPK_FileName(const std::string& path) {
  std::string p = path.size() > 255 ? path.substr(0, 255) : path;
  const std::string ext = ".mpd";
  if (p.size() < ext.size() || p.compare(p.size() - ext.size(), ext.size(), ext) != 0) p += ext;
  return p;
}

int MPK_Save(const std::string& path, int n) {
  std::ostringstream out;
  out << "KeyFrameName, KeyFrameNumber, Formula, ExplicitValue, StartFrame, EndFrame, "
      << "ParameterType, Parameter, ParameterDOF, ParameterDynamics\n";
  // The start and end lines have two columns, so MPK_Load passes over them by its column count.
  out << MPK_StartName() << ", 1\n";
  for (const MotionPhaseKeyFrame& d : State().list) {
    out << d.name << ", " << d.keyFrameNumber << ", " << MPK_FormulaText(d.formula) << ", ";
    if (d.formula == MPK_EXPLICIT)
      out << d.factor;
    else
      out << "-";
    out << ", " << d.startFrame << ", " << d.endFrame << ", " << MPP_TypeText(d.parameter.type)
        << ", " << d.parameter.name << ", " << MPP_DofText(d.parameter.dof) << ", "
        << MPP_DynamicsText(d.parameter.dynamics) << "\n";
  }
  out << MPK_EndName() << ", " << n << "\n";
  return NSKorvelMisc::WriteFileBeside(path, out.str()) ? 0 : 1;
}

// Collects the rows in a local list and swaps it in at the end, so a file that cannot be opened
// leaves the present definitions alone. Key-frame numbers are taken from the file, not computed.
int MPK_Load(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    return 13;
  const CSVFileReader reader(path);
  const long man = State().manikin > 0 ? State().manikin : 0;
  std::vector<MotionPhaseKeyFrame> list;
  int largest = 0;
  for (int row = 1; row < reader.getNrRows(); ++row) {
    if (reader.getNrColumns(row) < 10) continue;
    MotionPhaseKeyFrame d;
    d.id = row - 1;  // the line's position (title 1, start 2) less 2
    d.name = reader.getAsString(row, 0);
    d.keyFrameNumber = reader.getAsInt(row, 1);
    d.formula = MPK_FormulaFromText(reader.getAsString(row, 2).c_str());
    // A factor that is no number is not set (-1), not 0.
    d.factor =
        d.formula == MPK_EXPLICIT && reader.isANumber(row, 3) ? reader.getAsDouble(row, 3) : -1;
    d.startFrame = reader.getAsString(row, 4);
    d.endFrame = reader.getAsString(row, 5);
    MotionPhaseParameter& p = d.parameter;
    p.type = MPP_TypeFromText(reader.getAsString(row, 6).c_str(), 0);
    p.dof = MPP_DofFromText(reader.getAsString(row, 8).c_str(), 0);
    p.dynamics = MPP_DynamicsFromText(reader.getAsString(row, 9).c_str(), 0);
    // Unknown formula or parameter texts leave the line out, like an
    // unknown name.
    if (!d.formula || !p.type || !p.dof || !p.dynamics) continue;
    const std::string name = reader.getAsString(row, 7);
    long id = 0;
    if (KVS_MapName2Id(man, p.type == MPP_BODYPOINT ? MPM_SKELETON : MPM_JOINT, name.c_str(),
                       &id) != KVSERR_OK)
      continue;
    char* shown = nullptr;
    if (KVS_MapId2Name(man, p.type == MPP_BODYPOINT ? MPM_SKELETON : MPM_JOINT, id,
                       OF_INDIVIDUAL_PREFERED, &shown) != KVSERR_OK ||
        !shown) {
      if (shown) StrFreeF2(&shown, __FILE__, __LINE__);
      continue;
    }
    p.name = shown;
    StrFreeF2(&shown, __FILE__, __LINE__);
    p.genericName = name;
    p.objectId = id;
    largest = std::max(largest, d.id);
    list.push_back(d);
  }
  State().list = list;
  // Raised to the largest loaded id, so the next new definition does not get an id already in the
  // list.
  State().counter = std::max(State().counter, largest);
  MPK_Sort();
  return 0;
}
