#include "geom/checkface.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/modeller/boxes.h"
#include "platform/modeller/entity.h"
#include "platform/modeller/queries.h"

namespace {

constexpr double kMeet = 0.001;
const char* const kLower = "curveOnSurfaceLower";
const char* const kUpper = "curveOnSurfaceUpper";

double ParDistance(const SPApar_pos& p, const SPApar_pos& q) {
  if (p.u == q.u) return std::fabs(q.v - p.v);
  if (p.v == q.v) return std::fabs(q.u - p.u);
  return std::hypot(q.u - p.u, q.v - p.v);
}

bool Meet(const SPApar_pos& p, const SPApar_pos& q) { return ParDistance(p, q) <= kMeet; }

bool RealAttribute(const COEDGE* c, const char* name, double& value) {
  ATTRIB_GEN_NAME* a = nullptr;
  if (!api_find_named_attribute(c, name, a).ok()) return false;
  const auto* r = dynamic_cast<const ATTRIB_GEN_REAL*>(a);
  if (r == nullptr) return false;
  value = r->value();
  return true;
}

// The coedge's point in parameter space at t, shifted by its curve's offset.
bool ParPoint(const COEDGE* c, double t, SPApar_pos& p) {
  const PCURVE* pc = c->geometry();
  if (pc == nullptr || pc->def() == nullptr) return false;
  try {
    p = bs2_curve_eval(pc->def(), t);
  } catch (const modeller_error&) {
    return false;
  }
  p.u += pc->offset_u();
  p.v += pc->offset_v();
  return true;
}

bool Valid(const COEDGE* c) {
  double lo = 0.0, hi = 0.0;
  if (!RealAttribute(c, kLower, lo) || !RealAttribute(c, kUpper, hi) || lo == hi) return false;
  SPApar_pos a, b;
  return ParPoint(c, lo, a) && ParPoint(c, hi, b) && !Meet(a, b);
}

std::vector<COEDGE*> Coedges(const LOOP* loop) {
  std::vector<COEDGE*> out;
  std::unordered_set<const COEDGE*> seen;
  for (COEDGE* c = loop->start(); c != nullptr && seen.insert(c).second; c = c->next())
    out.push_back(c);
  return out;
}

void Reverse(CoedgeRecord& r) {
  swapCurveOnSurfaceRange(r.coedge);
  std::swap(r.lower, r.upper);
  std::swap(r.start, r.end);
  std::swap(r.start3d, r.end3d);
}

// The loop's size: the product of the box's extents that are bounded and at
// least 1 long.
double LoopSize(const LOOP* loop) {
  const SPAbox box = get_loop_box(loop);
  if (box.empty()) return 0.0;
  double size = 1.0;
  bool any = false;
  for (const SPAinterval* r : {&box.x_range(), &box.y_range(), &box.z_range()}) {
    if (!r->finite_below() || !r->finite_above()) continue;
    const double extent = r->end_pt() - r->start_pt();
    if (extent >= 1.0) {
      size *= extent;
      any = true;
    }
  }
  return any ? size : 0.0;
}

}  // namespace

void swapCurveOnSurfaceRange(COEDGE* coedge) {
  if (coedge == nullptr) return;
  double lo = 0.0, hi = 0.0;
  if (!RealAttribute(coedge, kLower, lo) || !RealAttribute(coedge, kUpper, hi)) return;
  api_add_generic_named_attribute(coedge, kLower, hi);
  api_add_generic_named_attribute(coedge, kUpper, lo);
}

bool checkKorvelFaceLoops(FACE* face, bool repair) {
  if (face == nullptr || face->loop() == nullptr) return false;
  LOOP* first = face->loop();
  if (first->next() == nullptr || first->next() == first) return true;
  get_face_box(face);
  LOOP* largest = first;
  LOOP* before_largest = nullptr;
  double largest_size = LoopSize(first);
  std::unordered_set<const LOOP*> seen{first};
  for (LOOP *prev = first, *l = first->next(); l != nullptr && seen.insert(l).second;
       prev = l, l = l->next()) {
    const double size = LoopSize(l);
    if (size > largest_size) {
      if (!repair) return false;
      largest = l;
      before_largest = prev;
      largest_size = size;
    }
  }
  if (largest != first) {
    before_largest->set_next(largest->next());
    largest->set_next(first);
    face->set_loop(largest);
  }
  return true;
}

bool checkLoopCoedges(LOOP* loop, bool repair) {
  if (loop == nullptr) return false;
  const std::vector<COEDGE*> coedges = Coedges(loop);
  std::size_t valid = 0;
  for (COEDGE* c : coedges) {
    if (Valid(c))
      ++valid;
    else if (!repair)
      return false;
  }
  std::vector<CoedgeRecord> recs;
  recs.reserve(valid);
  for (COEDGE* c : coedges) {
    CoedgeRecord r;
    r.coedge = c;
    if (!RealAttribute(c, kLower, r.lower) || !RealAttribute(c, kUpper, r.upper)) return false;
    // A coedge without a curve in parameter space has no points to link.
    if (!ParPoint(c, r.lower, r.start) || !ParPoint(c, r.upper, r.end)) return false;
    if (c->start() && c->start()->geometry()) r.start3d = c->start()->geometry()->coords();
    if (c->end() && c->end()->geometry()) r.end3d = c->end()->geometry()->coords();
    bool duplicate = false;
    for (const CoedgeRecord& o : recs)
      if ((Meet(o.start, r.start) && Meet(o.end, r.end)) ||
          (Meet(o.start, r.end) && Meet(o.end, r.start)))
        duplicate = true;
    if (duplicate) {
      if (!repair) return false;
      continue;
    }
    recs.push_back(r);
  }
  const std::size_t n = recs.size();
  if (n == 0) return true;
  auto link = [&](std::size_t i, std::size_t j) {
    const bool meet = Meet(recs[i].end, recs[j].start);
    recs[i].endLinked = meet;
    recs[j].startLinked = meet;
    return meet;
  };
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (Meet(recs[i].end, recs[i + 1].start)) recs[i].endLinked = recs[i + 1].startLinked = true;
  if (Meet(recs[n - 1].end, recs[0].start)) recs[n - 1].endLinked = recs[0].startLinked = true;

  CoedgeRecord& head = recs[0];
  if (!(head.startLinked && head.endLinked)) {
    if (!repair) return false;
    if (n >= 2 && !head.startLinked && !head.endLinked) {
      const bool a = Meet(recs[n - 1].end, head.end);
      const bool b = Meet(recs[1].start, head.start);
      if (a || b) Reverse(head);
      recs[n - 1].endLinked = head.startLinked = a;
      head.endLinked = recs[1].startLinked = b;
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    CoedgeRecord& r = recs[i];
    if (r.startLinked && r.endLinked) continue;
    if (!repair) return false;
    if (!r.startLinked && Meet(r.end, recs[i - 1].end)) {
      Reverse(r);
      recs[i - 1].endLinked = r.startLinked = true;
      link(i, (i + 1) % n);
    }
  }
  if (repair) {
    for (std::size_t i = 1; i < n; ++i) {
      if (recs[i - 1].endLinked && recs[i].startLinked) continue;
      const SPApar_pos& tail = recs[i - 1].end;
      std::size_t found = n;
      for (std::size_t j = i + 1; j < n && found == n; ++j) {
        if (Meet(recs[j].start, tail)) {
          found = j;
        } else if (Meet(recs[j].end, tail)) {
          Reverse(recs[j]);
          found = j;
        }
      }
      if (found == n) continue;
      CoedgeRecord moved = recs[found];
      for (std::size_t k = found; k > i; --k) recs[k] = recs[k - 1];
      recs[i] = moved;
      recs[i - 1].endLinked = recs[i].startLinked = true;
      link(i, (i + 1) % n);
      link(found, (found + 1) % n);
    }
  }
  return true;
}

bool checkKorvelFaceCoedges(FACE* face, bool repair) {
  if (face == nullptr) return false;
  std::unordered_set<const LOOP*> seen;
  for (LOOP* l = face->loop(); l != nullptr && seen.insert(l).second; l = l->next())
    if (!checkLoopCoedges(l, repair) && !repair) return false;
  return true;
}

bool checkKorvelFace(FACE* face, bool repair) { return checkKorvelFaceCoedges(face, repair); }
