// The OBJ export: points, line segments, polylines and triangle lists with
// their materials into an OBJ file, its MTL library, copies of the texture
// files and an optional export protocol.
//
// Every file is written under a fresh name beside its target and renamed
// into place once complete, so an export that fails or is aborted leaves the
// user's previous files as they were.  Numbers are written in the C locale
// whatever the process locale.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "base/env.h"
#include "base/file_detail.h"
#include "base/filesacc.h"
#include "base/host.h"
#include "base/timefunc.h"
#include "geomkvs/objfile.h"
#include "geomkvs/objfile_detail.h"

namespace {

using objfile_detail::BaseNameOf;
using objfile_detail::DirectoryOf;
using objfile_detail::Progress;

const char kVersion[] = "Korvel V3.9.17";
const char kExporter[] = "V1.0";
const char kSeparator[] =
    "-------------------------------------------------------------------------------";

// A number as "%.<digits>g" prints it in the C locale.
void AppendNumber(std::string* out, double value, int digits) {
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  out->append(buffer, r.ptr);
}

void AppendInt(std::string* out, long long value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out->append(buffer, r.ptr);
}

// A name as it goes into a line: a line break inside it would end the line
// and start another, so it is written as a blank.
std::string OneLine(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

bool HasName(const tObjMaterial* m) { return m && m->name && m->name[0]; }

std::string DateText(TimeValue t) {
  TimeTV tv{};
  TimeStruct(t, &tv);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d, %d:%02d", tv.mon + 1, tv.mday, tv.year, tv.hour,
                tv.min);
  return buffer;
}

std::string UserName() {
  char buffer[64] = "";
  return BaseGetUserName(buffer, sizeof buffer) == 0 && buffer[0] ? buffer : "[unknown]";
}

// A file being written under a fresh name beside its target.
class NewFile {
 public:
  explicit NewFile(std::string target) : target_(std::move(target)) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() { Discard(); }

  bool Open() {
    const int fd = file_detail::CreateBeside(target_, &temp_);
    if (fd < 0) return false;
    file_ = fdopen(fd, "wb");
    if (!file_) {
      close(fd);
      unlink(temp_.c_str());
      temp_.clear();
      return false;
    }
    return true;
  }

  // Buffers text and writes it out in large pieces.
  std::string& Text() { return text_; }
  void Flush(bool always = false) {
    if (!always && text_.size() < (1u << 20)) return;
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size())
      Failed(errno);
    text_.clear();
  }

  // Closes the file and renames it onto the target; false (and the target
  // untouched) when anything failed.  The cause of a failed write is noted
  // for the caller's message (file_detail::TakeWriteFailure of the target).
  bool Commit() {
    Flush(true);
    if (!failed_ && (std::fflush(file_) != 0 || std::ferror(file_))) Failed(errno);
    const bool closed = std::fclose(file_) == 0;
    if (!closed && !failed_) Failed(errno);
    file_ = nullptr;
    const bool done = file_detail::CommitBeside(temp_, target_, !failed_);
    temp_.clear();
    if (!done && error_ != 0) file_detail::NoteWriteFailure(target_, error_);
    return done;
  }

  // Closes and removes the unfinished file.
  void Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::string text_;
  bool failed_ = false;
  int error_ = 0;  // the errno value of the first failed write

  void Failed(int error) {
    if (!failed_) error_ = error != 0 ? error : EIO;
    failed_ = true;
  }
};

// Index of the entry `p` designates in an array of n records of `stride`
// doubles (or points) starting at `base`; -1 when it designates none.
template <class T>
long long EntryOf(const T* p, const T* base, long long n, long long stride) {
  if (!p || !base || n <= 0) return -1;
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  const auto b = reinterpret_cast<std::uintptr_t>(base);
  if (a < b) return -1;
  const std::uintptr_t bytes = a - b;
  const std::uintptr_t size = sizeof(T) * static_cast<std::uintptr_t>(stride);
  if (bytes % size != 0) return -1;
  const std::uintptr_t index = bytes / size;
  return index < static_cast<std::uintptr_t>(n) ? static_cast<long long>(index) : -1;
}

struct Counts {
  int points = 0;
  int segments = 0;
  int polylines = 0;
  int meshes = 0;
};

class ObjWriter {
 public:
  explicit ObjWriter(NewFile* obj) : obj_(obj) {}

  void Header(TimeValue start, const std::string& libraryName) {
    std::string& s = obj_->Text();
    s += "#\n# ";
    s += kVersion;
    s += " OBJ-Export ";
    s += kExporter;
    s += "\n#\n# author: " + UserName() + "\n# creation date: " + DateText(start) + "\n#\n";
    s += "mtllib " + libraryName + "\n";
  }

  // Writes one object; false for kinds that are passed over.
  bool Object(const kvs_geometry_object& o, const tObjMaterial* m, Counts* counts) {
    switch (o.type) {
      case GT_POINT:
        Group(o.name, nullptr, m);
        Vertex(o.data.point);
        Line("p", {v_++});
        ++counts->points;
        return true;
      case GT_LINE_SEGMENT:
        Group(o.name, nullptr, m);
        Vertex(o.data.line.p1);
        Vertex(o.data.line.p2);
        Line("l", {v_, v_ + 1});
        v_ += 2;
        ++counts->segments;
        return true;
      case GT_POLYLINE: {
        Group(o.name, nullptr, m);
        const int n = o.data.polyline.points ? o.data.polyline.numOfPoints : 0;
        for (int i = 0; i < n; ++i) Vertex(o.data.polyline.points[i]);
        std::string& s = obj_->Text();
        s += "l";
        for (int i = 0; i < n; ++i) {
          s += ' ';
          AppendInt(&s, v_++);
        }
        s += '\n';
        ++counts->polylines;
        return true;
      }
      case GT_TRIANGLE_LIST:
        Group(o.name, "TriangleMesh", m);
        Mesh(o.data.triangleList);
        ++counts->meshes;
        return true;
      default:
        return false;
    }
  }

 private:
  void Group(const char* name, const char* unnamed, const tObjMaterial* m) {
    std::string& s = obj_->Text();
    if (name && name[0])
      s += "g " + OneLine(name) + "\n";
    else if (unnamed)
      s += std::string("g ") + unnamed + "\n";
    else
      s += "g\n";
    if (HasName(m)) s += "usemtl " + OneLine(m->name) + "\n";
  }

  void Triple(const char* key, const double* v) {
    std::string& s = obj_->Text();
    s += key;
    for (int i = 0; i < 3; ++i) {
      s += ' ';
      AppendNumber(&s, v[i], 20);
    }
    s += '\n';
  }
  void Vertex(const t3DPoint& p) { Triple("v", &p.x); }

  void Line(const char* key, std::initializer_list<long long> indices) {
    std::string& s = obj_->Text();
    s += key;
    for (long long i : indices) {
      s += ' ';
      AppendInt(&s, i);
    }
    s += '\n';
  }

  void Mesh(const t3DTriangleList& t) {
    const long long np = t.listOfPoints ? t.numOfPoints : 0;
    const long long nn = t.listOfNormals ? t.numOfNormals : 0;
    const long long nt = t.listOfTexCoords ? t.numOfTexCoords : 0;
    const long long ntri = t.listOfTriangles ? t.numOfTriangles : 0;
    const long long v0 = v_, n0 = n_, t0 = t_;
    for (long long i = 0; i < np; ++i) {
      Vertex(t.listOfPoints[i]);
      obj_->Flush();
    }
    for (long long i = 0; i < nn; ++i) Triple("vn", &t.listOfNormals[i].x);
    std::string& s = obj_->Text();
    for (long long i = 0; i < nt; ++i) {
      s += "vt ";
      AppendNumber(&s, t.listOfTexCoords[2 * i], 20);
      s += ' ';
      AppendNumber(&s, t.listOfTexCoords[2 * i + 1], 20);
      s += '\n';
    }
    v_ += np;
    n_ += nn;
    t_ += nt;
    const bool withNormals = t.listOfNormals != nullptr;
    const bool withTex = t.listOfTexCoords != nullptr;
    auto index = [](long long entry, long long first) { return entry < 0 ? 0 : first + entry; };
    for (long long i = 0; i < ntri; ++i) {
      const t3DTriangle& tri = t.listOfTriangles[i];
      s += "f ";
      for (int c = 0; c < 3; ++c) {
        AppendInt(&s, index(EntryOf(tri.vertices[c], t.listOfPoints, np, 1), v0));
        if (withTex || withNormals) {
          s += '/';
          if (withTex)
            AppendInt(&s, index(EntryOf(tri.texCoords[c], t.listOfTexCoords, nt, 2), t0));
          if (withNormals) {
            s += '/';
            AppendInt(&s, index(EntryOf(tri.normals[c], t.listOfNormals, nn, 1), n0));
          }
        }
        s += ' ';
      }
      s += '\n';
      obj_->Flush();
    }
  }

  NewFile* obj_;
  // Index counters of this file: vertices, texture coordinates, normals.
  long long v_ = 1;
  long long t_ = 1;
  long long n_ = 1;
};

// The MTL library: one block per material, in ascending byte order of the
// names.
bool WriteLibrary(const std::string& path,
                  const std::map<std::string, const tObjMaterial*>& table) {
  NewFile mtl(path);
  if (!mtl.Open()) return false;
  std::string& s = mtl.Text();
  for (const auto& entry : table) {
    const tObjMaterial& m = *entry.second;
    s += "newmtl " + entry.first + "\nNs ";
    AppendNumber(&s, m.shininess, 6);
    s += "\nd ";
    AppendNumber(&s, m.opacity, 6);
    const char* keys[3] = {"Ka", "Kd", "Ks"};
    const double* colours[3] = {m.ambient, m.diffuse, m.specular};
    for (int k = 0; k < 3; ++k) {
      s += '\n';
      s += keys[k];
      for (int i = 0; i < 3; ++i) {
        s += ' ';
        AppendNumber(&s, colours[k][i], 6);
      }
    }
    s += "\nillum ";
    AppendInt(&s, m.illum);
    s += '\n';
    if (m.textureFile && m.textureFile[0])
      s += "map_Kd " + OneLine(BaseNameOf(m.textureFile).c_str()) + "\n";
  }
  return mtl.Commit();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Copies a texture into the OBJ file's directory, through a file beside the
// target, so that a failed copy leaves an earlier copy whole.
bool CopyTexture(const std::string& source, const std::string& target) {
  if (SameFile(source, target)) return true;
  std::string temp;
  const int fd = file_detail::CreateBeside(target, &temp);
  if (fd < 0) return false;
  close(fd);
  return file_detail::CommitBeside(temp, target, FileCopy(source.c_str(), temp.c_str()) == 0);
}

struct ProtocolData {
  std::string objName;
  std::string libraryPath;
  const std::map<std::string, const tObjMaterial*>* table;
  bool libraryWritten;
  Counts counts;
  std::set<std::string> copied;
  TimeValue start;
  TimeValue end;
};

std::string Label(const char* label, const std::string& value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%-14s", label);
  return buffer + value + "\n";
}

std::string ProtocolText(const ProtocolData& d) {
  const std::string section = std::string("\n") + kSeparator + "\n\n";
  std::string s = "Protocol of OBJ-Export\n======================\n" + section;
  char system[256] = "";
  const bool haveSystem = EnvGet("SYSTEM", system, sizeof system) == 0;
  s += Label("System:", haveSystem ? OneLine(system) : "[unknown]");
  s += Label("Translator: ", std::string(kVersion) + " (OBJ-Export " + kExporter + ")");
  s += Label("User Name:", UserName());
  s += Label("Start Time:", DateText(d.start));
  s += Label("End Time:", DateText(d.end));
  s += Label("Needed Time:", std::to_string(static_cast<long long>(d.end) - d.start) + " seconds");
  s += section;
  s += "OBJ-File written: '" + OneLine(d.objName.c_str()) + "'\nexported objects:\n";
  const std::pair<const char*, int> kinds[4] = {{"Points          ('p')", d.counts.points},
                                                {"Line Segments   ('l')", d.counts.segments},
                                                {"Polylines       ('l')", d.counts.polylines},
                                                {"Triangle Meshes ('f')", d.counts.meshes}};
  for (const auto& kind : kinds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " No. of %s: %6d\n", kind.first, kind.second);
    s += buffer;
  }
  s += section;
  const std::string library = OneLine(d.libraryPath.c_str());
  if (d.libraryWritten) {
    s += "Material Library written: '" + library + "'\n";
    s += std::to_string(d.table->size()) + " materials exported:\n";
    for (const auto& entry : *d.table) s += " " + entry.first + "\n";
  } else {
    s += "*** ERROR writing Material Library '" + library + "'\n";
  }
  s += section;
  if (d.copied.empty()) {
    s += "no Texture Files copied\n";
  } else {
    s += std::to_string(d.copied.size()) + " Texture Files copied:\n";
    for (const std::string& name : d.copied) s += " '" + OneLine(name.c_str()) + "'\n";
  }
  return s;
}

int Write(const char* objFileName, const char* protocolFileName, const tObjObjects* list,
          tObjProgressCallback callback) {
  const std::string objPath = file_detail::Native(objFileName);
  NewFile obj(objPath);
  if (!obj.Open()) return OBJ_WRITE_ERR_OBJ;
  // The protocol's file is made now, so that a protocol that cannot be
  // written stops the export before anything is replaced.
  std::unique_ptr<NewFile> protocol;
  if (protocolFileName) {
    protocol = std::make_unique<NewFile>(file_detail::Native(protocolFileName));
    if (!protocol->Open()) return OBJ_WRITE_ERR_PROTOCOL;
  }

  ProtocolData data;
  data.objName = objFileName;
  data.start = TimeNow();
  // The library beside the OBJ file: its name with the extension ".mtl".
  const std::string directory = DirectoryOf(objPath);
  std::string base = BaseNameOf(objPath);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  data.libraryPath = directory + base + ".mtl";

  ObjWriter writer(&obj);
  writer.Header(data.start, OneLine((base + ".mtl").c_str()));
  std::map<std::string, const tObjMaterial*> table;
  Progress progress(callback);
  const int32_t n = list ? list->numObjects : 0;
  for (int32_t i = 0; i < n && list->objects; ++i) {
    const tObjMaterial* m = list->materials ? &list->materials[i] : nullptr;
    const kvs_geometry_object& o = list->objects[i];
    const bool written = o.type == GT_POINT || o.type == GT_LINE_SEGMENT || o.type == GT_POLYLINE ||
                         o.type == GT_TRIANGLE_LIST;
    if (!written) continue;
    if (HasName(m)) table[OneLine(m->name)] = m;
    writer.Object(o, m, &data.counts);
    obj.Flush();
    if (progress.Report(static_cast<int32_t>(static_cast<long long>(i) * 100 / n)))
      return OBJ_WRITE_ABORTED;
  }
  if (!obj.Commit()) return OBJ_WRITE_ERR_OBJ;

  data.table = &table;
  data.libraryWritten = table.empty() || WriteLibrary(data.libraryPath, table);

  std::set<std::string> handled;
  for (int32_t i = 0; i < n && list->objects && list->materials; ++i) {
    const char* texture = list->materials[i].textureFile;
    if (!texture || !texture[0] || handled.count(texture)) continue;
    const std::string name = BaseNameOf(texture);
    if (name.empty()) continue;
    if (CopyTexture(file_detail::Native(texture), directory + name)) {
      handled.insert(texture);
      data.copied.insert(name);
    }
  }

  data.end = TimeNow();
  if (protocol) {
    protocol->Text() = ProtocolText(data);
    protocol->Commit();  // a protocol that cannot be written leaves the result 0
  }
  return OBJ_WRITE_OK;
}

}  // namespace

extern "C" int WriteObjFile(const char* objFileName, const char* protocolFileName,
                            const tObjObjects* list, tObjProgressCallback progress) {
  if (!objFileName || !objFileName[0]) return OBJ_WRITE_ERR_OBJ;
  try {
    return Write(objFileName, protocolFileName, list, progress);
  } catch (const std::bad_alloc&) {
    // Every file under way has been removed on the way out.
    return OBJ_WRITE_ERR_OBJ;
  }
}
