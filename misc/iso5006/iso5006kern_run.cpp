// The calculation driver: set-up, the views in turn, evaluation, progress
// with remaining time, the protocol with its timings and the PGM dumps.
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>

#include "base/env.h"
#include "base/host.h"
#include "base/stopwatch.h"
#include "base/timefunc.h"
#include "misc/iso5006/Iso5006Kern.h"

namespace {
// Indexed by phase and padded to equal length so that the timings line up in the protocol. The
// entry for the direct view is not used when that view is ignored.
const char* const kPhaseLabels[5] = {"1. ISO 5006 Kernel Calculation: Init            ",
                                     "2. ISO 5006 Kernel Calculation: Direct View     ",
                                     "3. ISO 5006 Kernel Calculation: Mirror View     ",
                                     "4. ISO 5006 Kernel Calculation: Camera View     ",
                                     "5. ISO 5006 Kernel Calculation: Evaluate Shadows"};

std::string LocalTime() {
  TimeTV tv = {};
  TimeStruct(TimeNow(), &tv);
  char buffer[64];
  // The month counts from zero in the time structure, hence the + 1. The order is month, day,
  // year.
  std::snprintf(buffer, sizeof buffer, "%02d/%d/%04d, %d:%02d:%02d", tv.mon + 1, tv.mday, tv.year,
                tv.hour, tv.min, tv.sec);
  return buffer;
}

// The text of a base function filling a 51-byte buffer, or "" on failure.
template <typename F>
std::string Fetch(F f) {
  char buffer[51] = {0};
  if (f(buffer, static_cast<int>(sizeof buffer)) != 0) return "";
  // Ends the text even if the function filled the buffer to its last byte.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}
}  // namespace

void Iso5006Kern::writeProtocolHeader(std::ostream& out) const {
  out << "Korvel V" << 3 << "." << 9 << "." << 17 << "\n";
  out << "ISO 5006 Protocol- / Performancefile\n\n";
  const std::string user = Fetch(BaseGetUserName);
  out << "author: " << (user.empty() ? "[unknown]" : user) << "\n";
  out << "start time: " << LocalTime() << "\n";
  char system[51] = {0};
  const bool haveSystem = EnvGet("SYSTEM", system, sizeof system) == 0;
  out << "system: " << (haveSystem ? system : "[unknown]") << "\n";
  const std::string host = Fetch(BaseGetNodeName);
  out << "host: " << (host.empty() ? "[unknown]" : host) << "\n";
  out << "\n";
}

// Dumps one bit layer of each existing raster. With view "DirectView" and no item the circle's
// file is ScanLine_VTC_DirectView.pgm; an item is appended after an underscore. The directory is
// put in front as it stands, which relies on the constructor having ended it with a separator.
void Iso5006Kern::writeShadowsAsPGMs(const std::string& view, const std::string& item,
                                     int bit) const {
  if (!writePGMs) return;
  const std::string base = item.empty() ? view : view + "_" + item;
  if (vtcRaster) vtcRaster->writeAsPGM(pgmDirectory + "ScanLine_VTC_" + base + ".pgm", 0, bit);
  for (const auto& r : rbRasters)
    r.second.writeAsPGM(pgmDirectory + "ScanLine_RB_" +
                            RectangularBoundary::getSideString(r.first) + "_" + base + ".pgm",
                        0, bit);
}

// Weights the phases by their expected effort and scales them to a sum of 100, so that progress
// reads as a percentage. With everything active the weights already add up to 100. With just the
// test circle in the direct view they are 1 + 18 + 1 + 1 = 21, and the circle's share becomes
// 85.7. Reads activeSectors, which must be filled beforehand.
void Iso5006Kern::computeShares(const Iso5006SimulParams& input, int activeMirrors,
                                int activeCameras) {
  const bool direct = !input.ignoreDirectView;
  shareInit = activeMirrors > 0 ? 4 : 0;
  shareSetUp = 1;
  shareDirectVTC = direct && !activeSectors.empty() ? 18 : 0;
  shareDirectRB = direct && input.limitRBDistances.active ? 5 : 0;
  shareMirrors = activeMirrors > 0 ? 55 : 0;
  shareCameras = activeCameras > 0 ? 15 : 0;
  shareEvaluation = 1;
  shareFinal = 1;
  const double sum = shareInit + shareSetUp + shareDirectVTC + shareDirectRB + shareMirrors +
                     shareCameras + shareEvaluation + shareFinal;
  // The fixed weights keep the sum at 3 or more, so this cannot divide by zero.
  const double f = 100.0 / sum;
  for (double* s : {&shareInit, &shareSetUp, &shareDirectVTC, &shareDirectRB, &shareMirrors,
                    &shareCameras, &shareEvaluation, &shareFinal})
    *s *= f;
}

// Runs one complete calculation and leaves the rasters in the kernel for the later exports. A
// kernel can be reused, because the state of the previous run is reset here. An abort through the
// progress callback leaves this method as an exception; the rasters stay owned by the kernel until
// the next run or its destruction.
Iso5006Kern::tResult Iso5006Kern::startCalculation(const Iso5006SimulParams& input,
                                                   const Iso5006ConfigParam& config,
                                                   unsigned long start, ProgressCallback progressCb,
                                                   MessageCallback messageCb,
                                                   std::ostream* protocol) {
  // A start of 0 means now. The remaining time is estimated from this value, so a caller that did
  // work beforehand can pass its own start.
  startTime = start != 0 ? start : static_cast<unsigned long>(TimeNow());
  PerfMeasure measure(1);
  measure.setTimeUnit(PerfMeasure::SECONDS);
  if (protocol) {
    writeProtocolHeader(*protocol);
    *protocol << "\n";
    measure.setOutputStream(protocol);
    measure.start(kPhaseLabels[0]);
  }
  // Set before the first nextProgressStep, which already calls them.
  progressCallback = progressCb;
  messageCallback = messageCb;
  onlyRawShadows = input.onlyRawShadows;
  useAllParts = input.useAllParts;

  // Sectors of an earlier run would otherwise remain in the set and enlarge the test circle's
  // task.
  activeSectors.clear();
  for (const auto& s : input.sectorDistances)
    if (s.second.active) activeSectors.insert(s.first);

  int cameras = 0, mirrors = 0;
  long mirrorTriangles = 0, lists = 0, triangles = 0;
  // An active entry without a camera object is not counted and so gets no share of the progress.
  for (const auto& c : input.cameras)
    if (c.status == Iso5006SimulParams::ACTIVE && c.camera) ++cameras;
  for (const auto& m : input.mirrors)
    if (m.status == Iso5006SimulParams::ACTIVE) {
      ++mirrors;
      mirrorTriangles += m.triangles.numOfTriangles;
    }
  for (const auto& p : input.parts) {
    lists += static_cast<long>(p.second.size());
    for (const auto& l : p.second) triangles += l.numOfTriangles;
  }
  if (protocol) {
    std::ostream& o = *protocol;
    o << "   Use new Intersection-Method: " << (usesNewIntersectionMethod() ? 1 : 0) << "\n"
      << "   Ignore Direct View:          " << (input.ignoreDirectView ? 1 : 0) << "\n"
      << "   Only Raw Shadow Calculation: " << (input.onlyRawShadows ? 1 : 0) << "\n"
      << "   Use All Parts:               " << (input.useAllParts ? 1 : 0) << "\n"
      << "   Number of Parts:             " << input.parts.size() << "\n"
      << "   Number of TriangleMeshes:    " << lists << "\n"
      << "   Number of Triangles:         " << triangles << "\n"
      << "   Number of active Cameras:    " << cameras << "\n"
      << "   Number of active Mirrors:    " << mirrors << "\n"
      << "   Number of Mirror-Triangles:  " << mirrorTriangles << "\n"
      << "   Number of active Sectors:    " << activeSectors.size() << "\n"
      << "   RB Active:                   " << (input.limitRBDistances.active ? 1 : 0) << "\n"
      << "   Accuracy VTC:                " << input.accuracyVTC << "mm\n"
      << "   Accuracy RB:                 " << input.accuracyRB << "mm\n\n";
  }
  // Needs the counts and activeSectors from above, and must precede the first progress step, which
  // already adds shareInit.
  computeShares(input, mirrors, cameras);
  // The occlusion tests of the views look up these boxes, so they must match the parts of this
  // run.
  buildPartBoxes(input.parts);

  progress = 0.0;
  nextProgressStep(shareInit);
  fpcp = calculateFPCP(input.seatIndexPoint, input.longitudinalAxis, config);
  longitudinalAxis = input.longitudinalAxis;
  // Horizontal plane in the form n * p = d: with the normal (0, 0, 1), d is simply the height of
  // the ground.
  groundPlane = tPlane{0.0, 0.0, 1.0, input.groundLevelPoint.z};

  // Discarded even if no sector is active, so that the exports return nothing rather than the
  // shadow of an earlier run.
  discardVTC();
  if (!activeSectors.empty()) {
    initVTC(fpcp, config, input);
    // Bit 0 is normally filled from the direct view's bit 1. That copy is skipped in this mode, so
    // the raster starts with the bits of 0xFF instead. The boundary rasters below are treated
    // alike.
    if (input.ignoreDirectView) vtcRaster->clearRaster(0xFF, true);
  }
  discardRB();
  if (input.limitRBDistances.active) {
    initRB(config, input);
    if (input.ignoreDirectView)
      for (auto& r : rbRasters) r.second.clearRaster(0xFF, true);
  }
  nextProgressStep(shareSetUp);
  if (protocol) measure.end(true);

  tResult result;
  if (input.ignoreDirectView) {
    if (protocol) *protocol << "2. ISO 5006 Kernel Calculation: Direct View ignored\n";
  } else {
    if (protocol) measure.start(kPhaseLabels[1]);
    // 0x02 is the mask of bit 1, the layer from which the direct view's results are read below.
    for (auto& r : rbRasters) r.second.clearRaster(0x02, false);
    calcDirectViewVTC(input);
    calcDirectViewRB(input);
    writeShadowsAsPGMs("DirectView", "", 1);
    // The visible ranges are taken from bit 1, the direct view alone, before mirrors and cameras
    // have their turn.
    if (visibilityTestCircle && vtcRaster)
      result.visibleRangesVTC =
          toVector(visibilityTestCircle->calcVisibleRanges(activeSectors, *vtcRaster, 1));
    if (rectangularBoundary)
      result.visibleRangesRB = toVector(rectangularBoundary->calcVisibleRanges(fpcp, rbRasters, 1));
    // Carries the direct view's layer into bit 0, the layer that the exports read. It has to
    // happen before the mirror and camera views are calculated.
    for (auto& r : rbRasters) r.second.copy(0, 1);
    if (vtcRaster) vtcRaster->copy(0, 1);
    if (protocol) measure.end(true);
  }

  // This phase and the next are run and timed even without active mirrors or cameras, so the
  // protocol keeps its numbering.
  if (protocol) measure.start(kPhaseLabels[2]);
  calcMirrorView(input, result.mirrorRangesVTC, result.mirrorRangesRB);
  if (protocol) measure.end(true);
  if (protocol) measure.start(kPhaseLabels[3]);
  calcCameraView(input, result.cameraRangesVTC, result.cameraRangesRB);
  if (protocol) measure.end(true);

  if (protocol) measure.start(kPhaseLabels[4]);
  // A width of 0 stands for shadows that are not to be combined.
  const double w = input.combineShadows ? input.maxShadowWidth.getValueMM() : 0.0;
  SpecialValues specials;
  specials[Iso5006ValueMMSpec::SV_VEHICLE_WIDTH] = input.vehicleWidth;
  // Goes into a separate result, from which just the shadows are moved. Assigning it as a whole
  // would overwrite the ranges collected from the views above.
  tResult judged = evaluateShadows(config, w, specials);
  result.shadowsVTC = std::move(judged.shadowsVTC);
  result.shadowsRB = std::move(judged.shadowsRB);
  if (protocol) measure.end(true);

  nextProgressStep(shareEvaluation);
  if (protocol) *protocol << "End time: " << LocalTime() << "\n";
  // Comes after the evaluation, so the judged shadows rest on the raster as calculated and the
  // clean-up shows in the later exports of bit 0.
  if (vtcRaster) vtcRaster->removeIsolatedPoints(0);
  return result;
}
