// The result of the outside musculoskeletal motion solver: the model
// PAMMotion (the bone and muscle topology, the vertex positions of every
// frame, the muscle forces and activations per posture) read from the
// solver's binary mesh file ".msh" and its sibling ".xml", the muscle results
// table it writes, and the window "W_KV_PAMMotionVisualization" that shows
// the frames as geometry of the store and plays them.  GUI thread only.
//
// Mesh file (little-endian; u32 unsigned 32 bits, f32 IEEE single):
//   "TAVRIN-MSH" (10 bytes), version u32 = 2,
//   bone count u32, per bone: name length u32, name, face count u32, then
//     per face a, b, c, d (u32; c == d is the triangle a, b, c, otherwise
//     the quadrilateral drawn as (a, b, c) and (c, d, a)),
//   muscle count u32, per muscle: name length u32, name, strand count u32,
//     per strand an index count u32 and that many vertex indices u32,
//   vertex count u32, frame count u32, per frame per vertex x, y, z (f32).
// Every count is checked against the bytes left in the file before
// anything is allocated, and every vertex index must lie below the vertex
// count: a file that breaks either is unreadable.
//
// The outside motion solver's result: the model `PAMMotion` read from the
// binary mesh (".msh") and its muscle results (".xml"), the muscle results
// table, and the window `W_KV_PAMMotionVisualization` (frames as grouped store
// objects, playback by a dialog timer, the muscle table and its export).
#ifndef KORVEL_APP_AUTONOMY_PAMMOTIONVIS_H
#define KORVEL_APP_AUTONOMY_PAMMOTIONVIS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/geomtypes.h"

// One muscle's values in one posture; not valid: a network muscle the
// posture gives no values for (force and activation 0).
struct PAMMuscleResult {
  std::string name;
  double force = 0;
  double activation = 0;
  bool valid = false;
};

class PAMMotion {
 public:
  struct Face {
    std::uint32_t a, b, c, d;
  };
  using Strand = std::vector<std::uint32_t>;
  using Frame = std::vector<t3DPoint>;

  std::map<std::string, std::vector<Face>> bones;
  std::map<std::string, std::vector<Strand>> muscles;
  std::vector<Frame> frames;
  std::map<double, std::vector<PAMMuscleResult>> results;
  // The geometry group that shows the model.
  const std::string name = "PAM_MOTION";

  // The program's one result.
  static PAMMotion& instance();

  // Reads the mesh file; false when it cannot be opened, is no result mesh
  // of version 2, ends early, asks for more than it holds or has a vertex
  // index out of range.  With the right magic and version the model is
  // cleared first; after a failure it stays empty.
  bool readMesh(const std::string& path);
  // Reads the muscle results; a file that cannot be read or lacks
  // System, PAMModelTopology or MuscularNetwork throws std::runtime_error
  // (what was read before stays).
  void readMuscleResults(const std::string& path);
  // 0 loaded; 1 the mesh is unreadable; 2 the muscle results are (the mesh
  // is loaded); 3 the frame and posture counts differ (results cleared).
  int load(const std::string& meshPath);
  // Empties the model and deletes its geometry group with everything in it.
  void clear();
  // The muscle results table: a header, then one line per muscle in name
  // order with a force and an activation column per posture in time order
  // ("%g", a missing value as one blank), every item followed by ",".
  // Written beside the file and renamed into place; false on failure.
  bool writeMuscleResults(const std::string& path) const;

  int frameCount() const { return static_cast<int>(frames.size()); }
  // Frame n from 1; null outside 1..frameCount.
  const Frame* frame(int n) const;
  // The results of the n-th posture (from 1) in time order; null outside.
  const std::vector<PAMMuscleResult>* postureResults(int n) const;

  // The path of the muscle results beside a mesh path: its last three
  // characters replaced by "xml".
  static std::string resultsPath(const std::string& meshPath);
  // The triangles of a face (one or two), appended as index triples.
  static void splitFace(const Face& face, std::vector<std::uint32_t>* triangles);
  // A bone's or muscle's object name: capitals, blanks as "_".
  static std::string objectName(const std::string& name);

 private:
  void clearModel();
};

extern "C" {

// The window's callbacks (the dialog binds them by name).
int KV_PAMOpen(void);
int KV_PAMDelete(void);
// 0 stop, 5 pause, 1 / -1 a step, 2 / -2 play forwards / backwards: 0;
// 1 a step beyond either end; 904 a frame rate that is no positive number;
// 23 another command.
int KV_PAMControl(int command);
int KV_PAMFrameChanged(int frame);
int KV_PAMPlayNextFrame(void);
int KV_PAMExportMuscleResults(void);
// Opens the window.
int KV_PAMMotionVisInit(void);

}  // extern "C"

// The open step of the file selection: 0; 10111 (also for a result
// without frames, which is cleared); 10112 is shown and the result opens
// all the same (0); 10113.
int KV_PAMOpenFile(const char* path);
// The export step: 0 (also when the user keeps an existing file), 24.
int KV_PAMExportFile(const char* path);
// Shows frame n in the store (no frame, nothing drawn).
void KV_PAMShowFrame(int n);
// The timer's interval text for a frame rate ("+00:00:SS'mmm"); false for
// a rate that is no positive number.
bool KV_PAMIntervalText(double rate, std::string* text, long* milliseconds);
// The playback direction (-1, 0, +1) and counter (tests).
int KV_PAMPlayDirection();
int KV_PAMPlayCounter();

#endif  // KORVEL_APP_AUTONOMY_PAMMOTIONVIS_H
