// motsim_standin INPUT [FOLDER]
//
// Stand-in of the outside motion solver: reads a solver input written from
// the templates of runtime/seatpedalexport/ and writes its two result files,
// "<motion>.msh" (binary mesh "TAVRIN-MSH", version 2) and "<motion>.xml"
// (muscle forces and activations per posture), where <motion> is the
// input's Output KinematicFile without its extension, in its KinematicPath
// or in FOLDER when given.
//
// The motion: the clutch pedal's mesh (ClutchPedal InitialFile, an OBJ file
// of "v" and "f" lines) turned about the rotation axis (left to right
// vertex, right-handed) by TravelAngle degrees over 25 frames, and two
// muscles of one strand each, from a fixed origin to the pedal's centre.
// Their forces follow the displacement/force curve (StiffnessPath and
// StiffnessFile: a header line, then displacement [mm] and force [kN] per
// line) at the displacement TravelLength * frame / 24.  The layout of both
// files and the choices behind the motion: runtime/seatpedalexport/README.md.
//
// Exit codes: 0 written, 1 usage, 2 an input value missing or unreadable,
// 3 a result file cannot be written.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/CSVFileReader.h"
#include "base/file_detail.h"
#include "misc/XMLIO_Wrapper.h"

namespace {

constexpr int kFrames = 25;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Failure {
  int code;
  std::string text;
};

[[noreturn]] void Fail(int code, const std::string& text) { throw Failure{code, text}; }

// An attribute that must hold a value (a placeholder still in brackets has
// none).
std::string Value(const XMLIO_Node* node, const char* element, const char* name) {
  if (!node || !XMLIO_attributeExists(node, name)) Fail(2, std::string(element) + " " + name);
  std::string v = XMLIO_getStringAttribute(node, name);
  if (v.empty() || (v.front() == '[' && v.back() == ']' && v.find(';') == std::string::npos))
    Fail(2, std::string(element) + " " + name + " has no value");
  return v;
}

double Number(const std::string& text, const char* what) {
  std::istringstream s(text);
  double v = 0;
  if (!(s >> v) || !std::isfinite(v)) Fail(2, std::string(what) + " is no number: " + text);
  return v;
}

// "[x; y; z]"
Vec Point(const std::string& text, const char* what) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    Fail(2, std::string(what) + " is no point: " + text);
  std::string inner = text.substr(1, text.size() - 2);
  for (char& c : inner)
    if (c == ';') c = ' ';
  std::istringstream s(inner);
  Vec p;
  if (!(s >> p.x >> p.y >> p.z)) Fail(2, std::string(what) + " is no point: " + text);
  return p;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct Mesh {
  std::vector<Vec> vertices;
  std::vector<std::array<std::uint32_t, 4>> faces;
};

Mesh ReadObj(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(2, "cannot read the pedal mesh " + path);
  Mesh m;
  std::vector<std::vector<long>> polygons;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "v") {
      Vec v;
      if (!(s >> v.x >> v.y >> v.z)) Fail(2, "bad vertex in " + path + ": " + line);
      m.vertices.push_back(v);
    } else if (kind == "f") {
      std::vector<long> p;
      for (std::string w; s >> w;) p.push_back(std::strtol(w.c_str(), nullptr, 10));
      polygons.push_back(p);
    }
  }
  const long n = static_cast<long>(m.vertices.size());
  for (const auto& p : polygons) {
    std::vector<std::uint32_t> idx;
    for (long i : p) {
      const long k = i < 0 ? n + i : i - 1;  // negative indices count from the end
      if (k < 0 || k >= n) Fail(2, "face index outside the vertices in " + path);
      idx.push_back(static_cast<std::uint32_t>(k));
    }
    if (idx.size() < 3) Fail(2, "face with fewer than three vertices in " + path);
    if (idx.size() == 4) {
      m.faces.push_back({idx[0], idx[1], idx[2], idx[3]});
      continue;
    }
    for (std::size_t k = 1; k + 1 < idx.size(); ++k)  // a fan; a triangle repeats c
      m.faces.push_back({idx[0], idx[k], idx[k + 1], idx[k + 1]});
  }
  if (m.vertices.empty() || m.faces.empty()) Fail(2, "no faces in the pedal mesh " + path);
  return m;
}

// The curve's force [kN] at a displacement, linear between its points and
// constant beyond its ends.
struct Curve {
  std::vector<double> d, f;
  double at(double x) const {
    if (x <= d.front()) return f.front();
    for (std::size_t k = 1; k < d.size(); ++k)
      if (x <= d[k]) {
        const double w = d[k] > d[k - 1] ? (x - d[k - 1]) / (d[k] - d[k - 1]) : 1.0;
        return f[k - 1] + w * (f[k] - f[k - 1]);
      }
    return f.back();
  }
};

Curve ReadCurve(const std::string& path) {
  const CSVFileReader csv(path);
  Curve c;
  for (int r = 1; r < csv.getNrRows(); ++r) {
    if (!csv.isANumber(r, 0) || !csv.isANumber(r, 1)) Fail(2, "bad curve line in " + path);
    c.d.push_back(csv.getAsDouble(r, 0));
    c.f.push_back(csv.getAsDouble(r, 1));
  }
  if (c.d.empty()) Fail(2, "no displacement/force curve in " + path);
  return c;
}

// Rodrigues' rotation of p about the line through o along the unit axis.
Vec Turn(Vec p, Vec o, Vec axis, double angle) {
  const Vec v = p - o;
  const double c = std::cos(angle), s = std::sin(angle);
  return o + (c * v + s * Cross(axis, v) + ((1 - c) * Dot(axis, v)) * axis);
}

void PutU32(std::string* out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
void PutF32(std::string* out, double v) {
  const float f = static_cast<float>(v);
  std::uint32_t bits = 0;
  static_assert(sizeof f == sizeof bits, "IEEE single");
  std::memcpy(&bits, &f, sizeof bits);
  PutU32(out, bits);
}
void PutName(std::string* out, const std::string& name) {
  PutU32(out, static_cast<std::uint32_t>(name.size()));
  *out += name;
}

void WriteBeside(const std::string& path, const std::string& bytes) {
  std::string temporary;
  const int fd = file_detail::CreateBeside(path, &temporary);
  if (fd < 0) Fail(3, "cannot write " + path);
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0)
      ok = false;
    else
      at += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  if (!file_detail::CommitBeside(temporary, path, ok)) Fail(3, "cannot write " + path);
}

std::string G(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9g", v);
  return b;
}

struct Muscle {
  const char* name;
  Vec originOffset;  // from the pedal's centre in its initial position [mm]
  double share;      // of the curve's force
};
// Knee extensors and ankle plantar flexors press the pedal.
constexpr Muscle kMuscles[] = {{"QUADRICEPS", {-450, 0, 300}, 0.6},
                               {"TRICEPS_SURAE", {-300, 0, 50}, 0.4}};

// The input's nodes go on every way out, a refusal's too.
struct NodeDeleter {
  void operator()(XMLIO_Node* node) const { XMLIO_deleteNode(node); }
};
using Node = std::unique_ptr<XMLIO_Node, NodeDeleter>;

int Run(const std::string& input, const std::string& folderArgument) {
  Node rootNode(XMLIO_openFile(input.c_str(), 0));
  XMLIO_Node* root = rootNode.get();
  if (!root) Fail(2, "cannot read " + input);
  Node envNode(XMLIO_getNode(root, "Environment"));
  XMLIO_Node* env = envNode.get();
  Node pedalNode(env ? XMLIO_getNode(env, "ClutchPedal") : nullptr);
  Node outputNode(XMLIO_getNode(root, "Output"));
  XMLIO_Node* pedal = pedalNode.get();
  XMLIO_Node* output = outputNode.get();
  if (!pedal || !output) Fail(2, "no ClutchPedal or Output element in " + input);
  std::string graphics;
  if (XMLIO_attributeExists(env, "GraphicsPath")) {
    graphics = XMLIO_getStringAttribute(env, "GraphicsPath");
    if (!graphics.empty() && graphics.front() == '[') graphics.clear();
  }
  const double angle =
      Number(Value(pedal, "ClutchPedal", "TravelAngle"), "TravelAngle") * M_PI / 180;
  const double travel = Number(Value(pedal, "ClutchPedal", "TravelLength"), "TravelLength");
  const Vec left = Point(Value(pedal, "ClutchPedal", "AxisLeftVertex"), "AxisLeftVertex");
  const Vec right = Point(Value(pedal, "ClutchPedal", "AxisRightVertex"), "AxisRightVertex");
  const Mesh mesh = ReadObj(Join(graphics, Value(pedal, "ClutchPedal", "InitialFile")));
  const std::string stiffnessPath = Value(pedal, "ClutchPedal", "StiffnessPath");
  const Curve curve = ReadCurve(Join(stiffnessPath, Value(pedal, "ClutchPedal", "StiffnessFile")));
  std::string motion = Value(output, "Output", "KinematicFile");
  const std::size_t slash = motion.rfind('/'), dot = motion.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) motion.resize(dot);
  const std::string folder =
      folderArgument.empty() ? Value(output, "Output", "KinematicPath") : folderArgument;
  const std::string base = Join(folder, motion);
  pedalNode.reset();
  envNode.reset();
  outputNode.reset();
  rootNode.reset();

  Vec axis = right - left;
  const double length = std::sqrt(Dot(axis, axis));
  if (!(length > 0)) Fail(2, "the rotation axis has no length");
  axis = (1 / length) * axis;
  Vec centre;
  for (const Vec& v : mesh.vertices) centre = centre + v;
  centre = (1.0 / mesh.vertices.size()) * centre;

  // The mesh: one bone, two muscles, the pedal's vertices and per muscle its
  // origin and insertion.
  std::string msh = "TAVRIN-MSH";
  PutU32(&msh, 2);
  PutU32(&msh, 1);
  PutName(&msh, "CLUTCH_PEDAL");
  PutU32(&msh, static_cast<std::uint32_t>(mesh.faces.size()));
  for (const auto& f : mesh.faces)
    for (std::uint32_t i : f) PutU32(&msh, i);
  const std::uint32_t n = static_cast<std::uint32_t>(mesh.vertices.size());
  PutU32(&msh, 2);
  for (std::uint32_t m = 0; m < 2; ++m) {
    PutName(&msh, kMuscles[m].name);
    PutU32(&msh, 1);
    PutU32(&msh, 2);
    PutU32(&msh, n + 2 * m);
    PutU32(&msh, n + 2 * m + 1);
  }
  PutU32(&msh, n + 4);
  PutU32(&msh, kFrames);
  double maxForce = 0;
  for (double f : curve.f) maxForce = std::max(maxForce, std::fabs(f));
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PAMResults>\n  <System>\n"
      "    <PAMModelTopology>\n      <MuscularNetwork>\n";
  for (const Muscle& m : kMuscles)
    xml += "        <Muscle Name=\"" + std::string(m.name) + "\"/>\n";
  xml += "      </MuscularNetwork>\n    </PAMModelTopology>\n";
  for (int k = 0; k < kFrames; ++k) {
    const double share = static_cast<double>(k) / (kFrames - 1);
    const double a = angle * share;
    for (const Vec& v : mesh.vertices) {
      const Vec p = Turn(v, left, axis, a);
      PutF32(&msh, p.x);
      PutF32(&msh, p.y);
      PutF32(&msh, p.z);
    }
    const Vec insertion = Turn(centre, left, axis, a);
    for (const Muscle& m : kMuscles) {
      const Vec origin = centre + m.originOffset;
      for (const Vec& p : {origin, insertion}) {
        PutF32(&msh, p.x);
        PutF32(&msh, p.y);
        PutF32(&msh, p.z);
      }
    }
    const double force = curve.at(travel * share);  // kN
    xml += "    <Posture Time=\"" + G(share) + "\">\n";
    for (const Muscle& m : kMuscles)
      xml += "      <Muscle Name=\"" + std::string(m.name) + "\" Force=\"" +
             G(1000 * m.share * force) + "\" Activation=\"" +
             G(maxForce > 0 ? std::fabs(force) / maxForce : 0) + "\"/>\n";
    xml += "    </Posture>\n";
  }
  xml += "  </System>\n</PAMResults>\n";
  WriteBeside(base + ".msh", msh);
  WriteBeside(base + ".xml", xml);
  std::printf("%s.msh\n%s.xml\n", base.c_str(), base.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: motsim_standin INPUT [FOLDER]\n");
    return 1;
  }
  try {
    return Run(argv[1], argc == 3 ? argv[2] : "");
  } catch (const Failure& f) {
    std::fprintf(stderr, "motsim_standin: %s\n", f.text.c_str());
    return f.code;
  } catch (...) {
    std::fprintf(stderr, "motsim_standin: cannot read %s\n", argv[1]);
    return 2;
  }
}
