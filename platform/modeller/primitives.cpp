#include "platform/modeller/primitives.h"

#include <cmath>
#include <vector>

namespace {

double Distance(const SPAposition& a, const SPAposition& b) {
  const SPAvector d = b - a;
  return std::sqrt(d % d);
}

// A straight edge between the vertices (parameters 0 to its length).
EDGE* Straight(VERTEX* a, VERTEX* b) {
  const SPAposition& p = a->geometry()->coords();
  const SPAposition& q = b->geometry()->coords();
  return new EDGE(a, b, new STRAIGHT(p, normalise(q - p)), false, 0.0, Distance(p, q));
}

}  // namespace

outcome api_create_point(const SPAposition& position, APOINT*& point) {
  point = new APOINT(position);
  return outcome();
}

outcome api_make_wire(BODY*, int count, const SPAposition points[], BODY*& body) {
  body = nullptr;
  if (count < 2) return outcome(NEGATIVE_COUNT);
  if (points == nullptr) return outcome(NULL_ENTITY);
  for (int i = 1; i < count; ++i)
    if (!(Distance(points[i - 1], points[i]) > SPAresabs)) return outcome(BAD_GEOMETRY);
  const bool closed = count > 2 && Distance(points[0], points[count - 1]) <= SPAresabs;
  std::vector<VERTEX*> vertices;
  for (int i = 0; i < count; ++i)
    vertices.push_back(closed && i == count - 1 ? vertices.front()
                                                : new VERTEX(new APOINT(points[i])));
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 1; i < count; ++i) {
    last = new COEDGE(Straight(vertices[i - 1], vertices[i]), false, last, nullptr);
    if (first == nullptr) first = last;
  }
  if (closed) {
    last->set_next(first);
    first->set_previous(last);
  }
  auto* wire = new WIRE(first, nullptr);
  body = new BODY();
  body->set_wire(wire);
  wire->set_owner(body);
  return outcome();
}

SPAunit_vector ortho_of(const SPAvector& v) {
  const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
  const SPAvector axis = ax <= ay && ax <= az   ? SPAvector(1, 0, 0)
                         : ay <= ax && ay <= az ? SPAvector(0, 1, 0)
                                                : SPAvector(0, 0, 1);
  return normalise(v * axis);
}

outcome api_face_plane(const SPAposition& corner, double width, double height,
                       const SPAvector* normal, FACE*& face) {
  face = nullptr;
  const SPAvector n0 = normal != nullptr ? *normal : SPAvector(0, 0, 1);
  if (!(width > 0.0) || !(height > 0.0) || n0.is_zero(SPAresnor)) return outcome(BAD_GEOMETRY);
  const SPAunit_vector n = normalise(n0);
  const SPAunit_vector u = ortho_of(n);
  const SPAvector v = n * u;
  const SPAposition corners[4] = {corner, corner + width * u, corner + width * u + height * v,
                                  corner + height * v};
  VERTEX* vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = new VERTEX(new APOINT(corners[i]));
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 0; i < 4; ++i) {
    last = new COEDGE(Straight(vertices[i], vertices[(i + 1) % 4]), false, last, nullptr);
    if (first == nullptr) first = last;
  }
  last->set_next(first);
  first->set_previous(last);
  auto* loop = new LOOP(first, nullptr);
  face = new FACE(loop, nullptr, new PLANE(corner, n));
  return outcome();
}
