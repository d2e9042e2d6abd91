// Material files of external figures: writing an array of materials and
// reading them back word by word, textures resolved against the file's
// folder.
#include "misc/tools/material_io.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/tools/write_beside.h"

namespace {

// A material while the file is read.
struct Entry {
  std::string name;
  double ambient[3] = {0, 0, 0};
  double diffuse[3] = {0, 0, 0};
  double specular[3] = {0, 0, 0};
  double shininess = 0.0;
  double opacity = 1.0;
  bool textured = false;
  std::string texture;
};

// Longest texture name taken from a line.
constexpr std::size_t kTextureNameMax = 99;

// The folder of `path` with its trailing separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The texture name at the rest of the current line: cut to its first 99
// characters, blanks and a carriage return trimmed, written with "/".
std::string TextureName(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (line.size() > kTextureNameMax) line.resize(kTextureNameMax);
  const char* blanks = " \t\r";
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  line = line.substr(first, line.find_last_not_of(blanks) - first + 1);
  for (char& c : line)
    if (c == '\\') c = '/';
  return line;
}

// True when `name` is a file that can be opened for reading.
bool Readable(const std::string& name) {
  std::error_code ec;
  if (name.empty() || std::filesystem::is_directory(name, ec)) return false;
  std::ifstream probe(name, std::ios::binary);
  return probe.is_open();
}

bool ReadNumbers(std::istream& in, double* values, int n) {
  for (int i = 0; i < n; ++i)
    if (!(in >> values[i])) return false;
  return true;
}

// The statements of the file into `entries`; 0, 2 or 4.
long Parse(std::istream& in, const std::string& folder, std::vector<Entry>& entries) {
  std::string word;
  while (in >> word) {
    Entry* current = entries.empty() ? nullptr : &entries.back();
    if (word == "newmtl") {
      Entry e;
      if (!(in >> e.name)) return 2;
      entries.push_back(std::move(e));
    } else if (!current) {
      // Nothing to fill yet: the statement is skipped.
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    } else if (word == "Ns") {
      if (!ReadNumbers(in, &current->shininess, 1)) return 2;
    } else if (word == "d" || word == "Tr") {
      if (!ReadNumbers(in, &current->opacity, 1)) return 2;
    } else if (word == "Ka" || word == "Kd" || word == "Ks") {
      double* colour = word == "Ka"   ? current->ambient
                       : word == "Kd" ? current->diffuse
                                      : current->specular;
      if (!ReadNumbers(in, colour, 3)) return 2;
    } else if (word == "map_Kd" || word == "map_Ka") {
      const std::string name = TextureName(in);
      const std::string full = !name.empty() && name[0] == '/' ? name : folder + name;
      if (!Readable(full)) return 4;
      current->textured = true;
      current->texture = full;
    } else {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
  }
  // The loop ends at the end of the file; anything else is a read error.
  return in.bad() ? 2 : 0;
}

void FreeRecord(tMaterial** record) {
  if (!*record) return;
  StrFreeF2(&(*record)->name, __FILE__, __LINE__);
  StrFreeF2(&(*record)->texture, __FILE__, __LINE__);
  MemFreeF2(record, __FILE__, __LINE__);
}

// A tracked record of `e`, or null when memory fails.
tMaterial* NewRecord(const Entry& e) {
  auto* r = static_cast<tMaterial*>(MemAlloc0F2(sizeof(tMaterial), __FILE__, __LINE__));
  if (!r) return nullptr;
  for (int i = 0; i < 3; ++i) {
    r->ambient[i] = e.ambient[i];
    r->diffuse[i] = e.diffuse[i];
    r->specular[i] = e.specular[i];
  }
  r->shininess = e.shininess;
  r->opacity = e.opacity;
  r->name = StrNewF2(e.name.c_str(), __FILE__, __LINE__);
  if (e.textured) r->texture = StrNewF2(e.texture.c_str(), __FILE__, __LINE__);
  if (!r->name || (e.textured && !r->texture)) FreeRecord(&r);
  return r;
}

}  // namespace

extern "C" {

long MIO_WritePoserMaterials(const char* path, int count, const tMaterial* materials) {
  if (!path || count < 0 || (count > 0 && !materials)) return 1;
  try {
    std::ostringstream out;
    for (int i = 0; i < count; ++i) {
      const tMaterial& m = materials[i];
      out << "newmtl " << (m.name ? m.name : "") << '\n';
      if (m.shininess >= 0) out << "Ns " << m.shininess << '\n';
      if (m.opacity >= 0) out << "d " << m.opacity << '\n';
      out << "Ka " << m.ambient[0] << ' ' << m.ambient[1] << ' ' << m.ambient[2] << '\n';
      out << "Kd " << m.diffuse[0] << ' ' << m.diffuse[1] << ' ' << m.diffuse[2] << '\n';
      out << "Ks " << m.specular[0] << ' ' << m.specular[1] << ' ' << m.specular[2] << '\n';
      if (m.texture && *m.texture) out << "map_Kd " << m.texture << '\n';
    }
    return NSKorvelMisc::WriteFileBeside(path, out.str()) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

long MIO_ReadPoserMaterials(const char* path, int* count, tMaterial*** materials) {
  if (count) *count = 0;
  if (materials) *materials = nullptr;
  if (!path || !count || !materials) return 1;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return 1;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return 1;
  std::vector<Entry> entries;
  try {
    const long code = Parse(in, FolderOf(path), entries);
    if (code != 0) return code;
  } catch (const std::bad_alloc&) {
    return 3;
  }
  if (entries.empty()) return 0;
  if (entries.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) return 3;
  const int n = static_cast<int>(entries.size());
  auto* array = static_cast<tMaterial**>(MemAlloc0F2(sizeof(tMaterial*) * n, __FILE__, __LINE__));
  if (!array) return 3;
  for (int i = 0; i < n; ++i) {
    array[i] = NewRecord(entries[i]);
    if (!array[i]) {
      MIO_FreePoserMaterials(i, &array);
      return 3;
    }
  }
  *count = n;
  *materials = array;
  return 0;
}

void MIO_FreePoserMaterials(int count, tMaterial*** materials) {
  if (!materials || !*materials) return;
  for (int i = 0; i < count; ++i) FreeRecord(&(*materials)[i]);
  MemFreeF2(materials, __FILE__, __LINE__);
}

}  // extern "C"
