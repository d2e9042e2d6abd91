// The solver result model and its files.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>

#include "app/autonomy/pammotionvis.h"
#include "app/geometry/kvgeoobj.h"
#include "base/file_detail.h"
#include "misc/XMLIO_Wrapper.h"
#include "misc/xml_input_output_exception.h"

namespace {

// Reads the mesh file's fields, keeping count of the bytes left so that no
// count the file gives is believed beyond them.
class MeshReader {
 public:
  // Only a regular file gets a byte budget. For a pipe, or when fstat fails, left_ stays 0 and the
  // first read of any byte is refused.
  explicit MeshReader(std::FILE* f) : f_(f) {
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode))
      left_ = static_cast<std::uint64_t>(st.st_size);
  }
  // The budget is tested before the file is touched and lowered only after a full read, so a short
  // read counts as a failure.
  bool bytes(void* out, std::size_t n) {
    if (n > left_ || std::fread(out, 1, n, f_) != n) return false;
    left_ -= n;
    return true;
  }
  // Putting the value together by shifts gives the same result on any host byte order: the bytes
  // 01 02 00 00 read as 1 + 2 * 256 = 513.
  bool u32(std::uint32_t* v) {
    unsigned char b[4];
    if (!bytes(b, 4)) return false;
    *v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  // Room for n items of `each` bytes.
  bool fits(std::uint64_t each, std::uint64_t n) const { return n == 0 || each <= left_ / n; }
  // A count of items that take at least `size` bytes each.
  bool count(std::uint32_t* n, std::uint64_t size) { return u32(n) && fits(size, *n); }
  // The length is checked against the bytes left before the string grows, so a huge length in a
  // short file fails without allocating. Length 0 gives an empty string.
  bool text(std::string* s) {
    std::uint32_t n = 0;
    if (!count(&n, 1)) return false;
    s->assign(n, '\0');
    return n == 0 || bytes(&(*s)[0], n);
  }

 private:
  std::FILE* f_;
  std::uint64_t left_ = 0;
};

// The bits are copied with memcpy because reading them through a float pointer would break the
// aliasing rules. The bytes 00 00 80 3F give 1.0, and widening to double is exact.
double F32(const unsigned char* b) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

// XMLIO handles freed with their scope.
struct Node {
  // Owns one handle; copying is deleted because two owners would free it twice.
  XMLIO_Node* n = nullptr;
  explicit Node(XMLIO_Node* node) : n(node) {}
  ~Node() { XMLIO_deleteNode(n); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
};
struct NodeList {
  XMLIO_Node** n = nullptr;
  int count = 0;
  // The call stands in the body because members are initialised in declaration order: in the
  // initialiser list, the default of count would run after it and overwrite the number just
  // stored.
  NodeList(const XMLIO_Node* parent, const char* name) { n = XMLIO_getNodes(parent, name, &count); }
  ~NodeList() { XMLIO_deleteNodes(n, count); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
};

// The document stays out of the wrapper's table once it has been read.
struct DocumentCloser {
  std::string path;
  ~DocumentCloser() { XMLIO_closeFile(path.c_str()); }
};

}  // namespace

PAMMotion& PAMMotion::instance() {
  static PAMMotion motion;
  return motion;
}

// clear() alone keeps a vector's capacity, and the frames can be the bulk of the model, so their
// memory is asked back as well. The group name is constant and stays.
void PAMMotion::clearModel() {
  bones.clear();
  muscles.clear();
  frames.clear();
  frames.shrink_to_fit();
  results.clear();
}

void PAMMotion::clear() {
  clearModel();
  KV_UtilDeleteGeoObject(name.c_str());
}

bool PAMMotion::readMesh(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  FileCloser closer{f};
  MeshReader in(f);
  char magic[10];
  std::uint32_t version = 0;
  if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, "TAVRIN-MSH", 10) != 0) return false;
  if (!in.u32(&version) || version != 2) return false;
  clearModel();
  // Every failure from here on passes through this, so a half-read topology is never left behind.
  auto fail = [this] {
    clearModel();
    return false;
  };
  std::uint32_t n = 0;
  // A bone record takes at least its name length and face count.
  if (!in.count(&n, 8)) return fail();
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string bone;
    std::uint32_t faces = 0;
    if (!in.text(&bone) || !in.count(&faces, 16)) return fail();
    // A name that occurs twice shares one entry, and the assign below lets the later record
    // replace the earlier one. The 16 bytes checked per face are its four indices.
    std::vector<Face>& list = bones[bone];
    list.assign(faces, Face{0, 0, 0, 0});
    for (Face& face : list)
      if (!in.u32(&face.a) || !in.u32(&face.b) || !in.u32(&face.c) || !in.u32(&face.d))
        return fail();
  }
  if (!in.count(&n, 8)) return fail();
  for (std::uint32_t i = 0; i < n; ++i) {
    std::string muscle;
    std::uint32_t strands = 0;
    // A strand takes at least the 4 bytes of its own index count, so a strand with no indices is
    // accepted.
    if (!in.text(&muscle) || !in.count(&strands, 4)) return fail();
    std::vector<Strand>& list = muscles[muscle];
    list.assign(strands, Strand());
    for (Strand& strand : list) {
      std::uint32_t indices = 0;
      if (!in.count(&indices, 4)) return fail();
      strand.assign(indices, 0);
      for (std::uint32_t& index : strand)
        if (!in.u32(&index)) return fail();
    }
  }
  // The vertex count is read unchecked because its data repeats per frame; the test below weighs
  // both counts together. With 1000 vertices a frame takes 12000 bytes, so 10 frames need 120000
  // bytes left. The 64-bit factor keeps the product from wrapping.
  std::uint32_t vertices = 0, count = 0;
  if (!in.u32(&vertices) || !in.u32(&count)) return fail();
  // Frames without vertices would cost nothing in the file: their count is
  // believed only when there is something in them.
  if (count > 0 && (vertices == 0 || !in.fits(12ull * vertices, count))) return fail();
  // Every index addresses a vertex of every frame.
  for (const auto& bone : bones)
    for (const Face& face : bone.second)
      if (face.a >= vertices || face.b >= vertices || face.c >= vertices || face.d >= vertices)
        return fail();
  for (const auto& muscle : muscles)
    for (const Strand& strand : muscle.second)
      for (std::uint32_t index : strand)
        if (index >= vertices) return fail();
  frames.assign(count, Frame());
  // One buffer serves all frames: each is read whole, then unpacked 12 bytes per vertex, with x at
  // offset 0, y at 4 and z at 8.
  std::vector<unsigned char> block(12ull * vertices);
  for (Frame& frame : frames) {
    if (!in.bytes(block.data(), block.size())) return fail();
    frame.resize(vertices);
    const unsigned char* b = block.data();
    for (t3DPoint& p : frame) {
      p.x = F32(b);
      p.y = F32(b + 4);
      p.z = F32(b + 8);
      b += 12;
    }
  }
  // Bytes behind the last frame are not looked at, so a longer file is still accepted.
  return true;
}

// Frame 1 is frames[0]. The pointer holds only until the model is cleared or loaded again.
const PAMMotion::Frame* PAMMotion::frame(int n) const {
  return n >= 1 && n <= frameCount() ? &frames[static_cast<std::size_t>(n - 1)] : nullptr;
}

// The map is keyed by time, so the n-th posture is found by walking from the start: with times 0,
// 0.5 and 1, n = 2 gives the results at 0.5.
const std::vector<PAMMuscleResult>* PAMMotion::postureResults(int n) const {
  if (n < 1 || static_cast<std::size_t>(n) > results.size()) return nullptr;
  auto it = results.begin();
  std::advance(it, n - 1);
  return &it->second;
}

// "run.msh" becomes "run.xml"; the dot is kept from the path. A path shorter than three characters
// gives just "xml".
std::string PAMMotion::resultsPath(const std::string& meshPath) {
  return meshPath.substr(0, meshPath.size() >= 3 ? meshPath.size() - 3 : 0) + "xml";
}

// Face 0, 1, 2, 3 appends 0, 1, 2 and 2, 3, 0, which share the edge between c and a; face 0, 1, 2,
// 2 appends only 0, 1, 2.
void PAMMotion::splitFace(const Face& f, std::vector<std::uint32_t>* triangles) {
  triangles->insert(triangles->end(), {f.a, f.b, f.c});
  if (f.c != f.d) triangles->insert(triangles->end(), {f.c, f.d, f.a});
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
// "Biceps left" becomes "BICEPS_LEFT".
std::string PAMMotion::objectName(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Adds to results without emptying it first; load clears the model beforehand.
void PAMMotion::readMuscleResults(const std::string& path) {
  try {
    // Declared first and so destroyed last: the document is closed after the node handles below
    // are freed, also when an exception leaves the block.
    const DocumentCloser document{path};
    const Node top(XMLIO_openFile(path.c_str(), 0));
    // The results lie below the document's top element; a document whose
    // top element is the system itself is taken as well.
    const char* topName = XMLIO_getNodeName(top.n);
    const Node below(
        topName && std::strcmp(topName, "System") == 0 ? nullptr : XMLIO_getNode(top.n, "System"));
    const XMLIO_Node* system = below.n ? below.n : top.n;
    const Node topology(XMLIO_getNode(system, "PAMModelTopology"));
    const Node network(XMLIO_getNode(topology.n, "MuscularNetwork"));
    std::set<std::string> all;
    {
      const NodeList list(network.n, "Muscle");
      for (int i = 0; i < list.count; ++i) all.insert(XMLIO_getStringAttribute(list.n[i], "Name"));
    }
    // Shrinks over all postures, so what remains has no values anywhere. With network muscles A, B
    // and C, posture 1 giving A and posture 2 giving B, C is dropped, while B in posture 1 and A
    // in posture 2 stay as entries that are not valid.
    std::set<std::string> unseen = all;
    const NodeList postures(system, "Posture");
    for (int p = 0; p < postures.count; ++p) {
      // NaN fails time == time, and for an infinity time - time is NaN, which differs from 0. A
      // NaN key would break the ordering of the map.
      const double time = XMLIO_getDoubleAttribute(postures.n[p], "Time");
      // A time that orders with no other cannot be a posture's place.
      if (!(time == time) || time - time != 0) throw std::runtime_error("posture time");
      // Postures with the same time share one list and count as one entry in results.
      std::vector<PAMMuscleResult>& list = results[time];
      std::set<std::string> seen;
      const NodeList entries(postures.n[p], "Muscle");
      for (int m = 0; m < entries.count; ++m) {
        PAMMuscleResult r;
        r.name = XMLIO_getStringAttribute(entries.n[m], "Name");
        r.force = XMLIO_getDoubleAttribute(entries.n[m], "Force");
        r.activation = XMLIO_getDoubleAttribute(entries.n[m], "Activation");
        r.valid = true;
        seen.insert(r.name);
        // Muscles outside the network are kept too, since unseen only ever holds network names.
        unseen.erase(r.name);
        list.push_back(std::move(r));
      }
      for (const std::string& name : all)
        if (!seen.count(name)) list.push_back(PAMMuscleResult{name, 0, 0, false});
    }
    // This needs a second pass, because only after the last posture is it known which muscles
    // stayed without values.
    for (auto& posture : results) {
      std::vector<PAMMuscleResult>& list = posture.second;
      std::vector<PAMMuscleResult> kept;
      for (PAMMuscleResult& r : list)
        if (!unseen.count(r.name)) kept.push_back(std::move(r));
      list.swap(kept);
    }
  } catch (const NS_XMLInputOutput::XMLInputOutputException& e) {
    // Rethrown as a standard exception, which the handler in load catches.
    throw std::runtime_error(e.getAddInfo());
  }
}

int PAMMotion::load(const std::string& meshPath) {
  clear();
  if (!readMesh(meshPath)) return 1;
  try {
    readMuscleResults(resultsPath(meshPath));
  } catch (const std::exception&) {
    return 2;
  }
  // Frames and postures are paired by position alone, so 100 frames with 99 postures cannot be
  // matched and give 3; the mesh stays loaded.
  if (frames.size() != results.size()) {
    results.clear();
    return 3;
  }
  return 0;
}

bool PAMMotion::writeMuscleResults(const std::string& path) const {
  struct Cell {
    bool given = false;
    double force = 0, activation = 0;
  };
  // Every value in its own posture's column.
  const std::size_t postures = results.size();
  std::map<std::string, std::vector<Cell>> rows;
  std::size_t column = 0;
  for (const auto& posture : results) {
    for (const PAMMuscleResult& r : posture.second) {
      std::vector<Cell>& row = rows[r.name];
      // Each row gets the full width at once, so a muscle absent from some postures still lines
      // up, its untouched cells printing as blanks.
      row.resize(postures);
      if (r.valid) row[column] = Cell{true, r.force, r.activation};
    }
    ++column;
  }
  std::string temp;
  const int fd = file_detail::CreateBeside(path, &temp);
  if (fd < 0) return false;
  std::FILE* out = fdopen(fd, "w");
  if (!out) {
    // A failed fdopen does not take over the descriptor, so it is closed by hand here; otherwise
    // fclose closes it.
    close(fd);
    return file_detail::CommitBeside(temp, path, false);
  }
  // Two postures give the header "muscle name,force 1,force 2,activation 1,activation 2,": all
  // forces come before all activations, as in the rows below.
  std::fputs("muscle name,", out);
  for (std::size_t i = 1; i <= postures; ++i) std::fprintf(out, "force %zu,", i);
  for (std::size_t i = 1; i <= postures; ++i) std::fprintf(out, "activation %zu,", i);
  std::fputc('\n', out);
  for (const auto& row : rows) {
    std::fprintf(out, "%s,", row.first.c_str());
    for (const Cell& c : row.second)
      c.given ? std::fprintf(out, "%g,", c.force) : std::fputs(" ,", out);
    for (const Cell& c : row.second)
      c.given ? std::fprintf(out, "%g,", c.activation) : std::fputs(" ,", out);
    std::fputc('\n', out);
  }
  // The error flag must be read before fclose ends the stream. fclose flushes the last buffer and
  // can itself fail, for example on a full disk, so both results decide the commit.
  const bool ok = !std::ferror(out);
  const bool closed = std::fclose(out) == 0;
  return file_detail::CommitBeside(temp, path, ok && closed);
}
