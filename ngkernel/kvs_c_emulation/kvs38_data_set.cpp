#include "ngkernel/kvs_c_emulation/kvs38_data_set.h"

#include <fstream>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_types.h"

using NSKorvel::NSInterface::InterfaceException;

namespace {
const char* const kModule = "Kvs38DataSet";
}

void Kvs38DataSet::readManState(const std::string& directory, const std::string& stem,
                                Kvs38ManState& state) {
  // Directory and name are joined with "/", the separator of this system
  // (an empty directory is the root, as the stem of "/name.GES").
  const std::string path = directory + "/" + stem + ".GES";
  std::ifstream in(path);
  if (!in) KVS_RAISE(kModule, InterfaceException::OPEN_FILE_FAILED);
  Kvs38ManState read;
  Kvs38BodyMeas().readManStateFromSummaryFile(in, read);
  if (in.bad()) KVS_RAISE(kModule, InterfaceException::READ_FILE_FAILED);
  state = read;
}

bool Kvs38DataSet::hasDataSetExtension(const std::string& file_name, long type) {
  struct Row {
    long type;
    const char* extension;
  };
  static const Row kExtensions[] = {{DST_BODYMEAS, "ADF"},   {DST_BODYMEAS, "GES"},
                                    {DST_BODYMEAS, "LNG"},   {DST_BODYMEAS, "UMF"},
                                    {DST_POSTURE, "MAN"},    {DST_TASK, "RES"},
                                    {DST_SKINPOINTS, "GSH"}, {DST_SKINPOINTS, "HPA"},
                                    {DST_SKINPOINTS, "HPN"}, {DST_REFPOINTS, "HPU"}};
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = file_name.substr(dot + 1);
  for (const Row& row : kExtensions) {
    if (row.type == type && extension == row.extension) return true;
  }
  return false;
}

void Kvs38DataSet::splitFileName(const std::string& path, std::string& directory,
                                 std::string& stem) {
  const std::size_t separator = path.find_last_of("/\\");
  std::string name;
  if (separator == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = separator == 0 ? std::string() : path.substr(0, separator);
    name = path.substr(separator + 1);
  }
  const std::size_t dot = name.rfind('.');
  stem = dot == std::string::npos ? name : name.substr(0, dot);
}

bool Kvs38DataSet::is38ErrorCode(long /*code*/) { return true; }
