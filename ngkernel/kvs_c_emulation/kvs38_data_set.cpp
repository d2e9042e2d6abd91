/*
 * Connects the old file layout on disk with the format readers, without keeping any state between
 * calls. Each loader builds a path from directory, name and a fixed extension and passes a reader
 * to withFile, which opens the stream and turns stream failures into interface errors. The
 * remaining functions work on names only: they build the model code, look up the directories of
 * the old trees through environment variables, and take file names apart.
 */
#include "ngkernel/kvs_c_emulation/kvs38_data_set.h"

#include <cstdlib>
#include <fstream>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/kvs_c_emulation/kvs38_posture.h"
#include "ngkernel/kvs_c_emulation/kvs38_task.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "Kvs38DataSet";
#define RAISE(code) KVS_RAISE(kModule, InterfaceException::code)

// Directory and name are joined with "/", the separator of this system (an
// empty directory is the root, as the stem of "/name.GES").
std::string fullPath(const std::string& directory, const std::string& name,
                     const std::string& extension) {
  return directory + "/" + name + "." + extension;
}

// Opens the file and runs the reader on it.  Binary files throw on every
// stream failure, which becomes 90059; the text readers report a line
// missing themselves.
template <class Reader>
void withFile(const std::string& path, bool binary, Reader&& reader) {
  std::ifstream in(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
  // Tested before exceptions are enabled, so that a file that does not open gets its own error
  // code instead of a read failure.
  if (!in.is_open()) RAISE(OPEN_FILE_FAILED);
  // The end of the file throws too, so a binary reader that probes for it has to catch that
  // itself, as readCircumferenceFile does.
  if (binary) in.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
  try {
    // Only stream failures are translated; an error raised by the reader itself passes through
    // with its own code.
    reader(in);
  } catch (const std::ios_base::failure&) {
    RAISE(READ_FILE_FAILED);
  }
  // Text streams do not throw, so a device error during reading is picked up here once the reader
  // has returned.
  if (in.bad()) RAISE(READ_FILE_FAILED);
}

}  // namespace

void Kvs38DataSet::load38BodyMeasDataSet(Manikin& manikin, const std::string& directory,
                                         const std::string& name) {
  // Filled by the summary reader and then used by the other two, which take their value and slice
  // counts from it. The summary therefore has to be read first.
  Kvs38ModFlag flags;
  withFile(fullPath(directory, name, "GES"), false,
           [&](std::istream& in) { Kvs38BodyMeas().readSummaryFile(manikin, in, flags); });
  withFile(fullPath(directory, name, "LNG"), false,
           [&](std::istream& in) { Kvs38BodyMeas().readLengthFile(manikin, in, flags); });
  withFile(fullPath(directory, name, "UMF"), true,
           [&](std::istream& in) { Kvs38BodyMeas().readCircumferenceFile(manikin, in, flags); });
}

void Kvs38DataSet::load38PostureDataSet(Manikin& manikin, const std::string& directory,
                                        const std::string& name) {
  withFile(fullPath(directory, name, "MAN"), true,
           [&](std::istream& in) { Kvs38Posture().readFile(manikin, in); });
}

void Kvs38DataSet::load38TaskDataSet(Manikin& manikin, const std::string& directory,
                                     const std::string& name) {
  withFile(fullPath(directory, name, "RES"), true, [&](std::istream& in) {
    Kvs38Task task;
    task.readFile(manikin, in);
  });
}

void Kvs38DataSet::load38RefPointDataSet(Manikin&, const std::string&, const std::string&) {
  RAISE(OBSOLETE_FUNCTION);
}

void Kvs38DataSet::load38SkinPointDataSet(Manikin&, const std::string&, const std::string&) {
  RAISE(OBSOLETE_FUNCTION);
}

void Kvs38DataSet::readManState(const std::string& directory, const std::string& stem,
                                Kvs38ManState& state) {
  // Read into a local copy first, so the caller's state is unchanged when the file cannot be
  // opened or is refused.
  Kvs38ManState read;
  withFile(fullPath(directory, stem, "GES"), false,
           [&](std::istream& in) { Kvs38BodyMeas().readManStateFromSummaryFile(in, read); });
  state = read;
}

std::string Kvs38DataSet::getModelCode(Manikin& manikin) {
  // The model is fixed here, so of the two checks in buildModelCode only the one on gender can
  // fail.
  return buildModelCode(MODEL_M0597, KvsEnum::mapGender(manikin.getGender()),
                        manikin.getShoeModel());
}

std::string Kvs38DataSet::buildModelCode(long model, long gender, const std::string& shoe_model) {
  if (model != MODEL_M0597) RAISE(INVALID_PARAMETER);
  const char* letter = gender == GENDER_MAN     ? "m"
                       : gender == GENDER_WOMAN ? "f"
                       : gender == GENDER_CHILD ? "k"
                                                : nullptr;
  if (!letter) RAISE(INVALID_PARAMETER);
  // A woman with shoe model "DIN" gives "m0597f5g", a child without shoes "m0597k5u". Which shoe
  // model it is makes no difference, only whether the name is empty.
  return std::string("m0597") + letter + "5" + (shoe_model.empty() ? "u" : "g");
}

std::string Kvs38DataSet::getEnvironmentPath(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  // Only an unset variable is an error; one that is set but empty is returned as an empty string.
  if (!value) RAISE(ENVIRONMENT_NOT_FOUND);
  return value;
}

std::string Kvs38DataSet::mapDirType2Path(long type, long dir_type, const std::string& model_code) {
  // Handled before the switch, so the data-set type is not checked for this directory type. Both
  // variables must be set.
  if (dir_type == DT_POSIT) {
    return getEnvironmentPath("MODKV") + "/" + model_code + "/" + getEnvironmentPath("MSPOSIT");
  }
  if (dir_type != DT_GLOBAL && dir_type != DT_PRIVATE) RAISE(INVALID_PARAMETER);
  const bool global = dir_type == DT_GLOBAL;
  switch (type) {
    case DST_BODYMEAS:
    case DST_POSTURE:
    case DST_SKINPOINTS:
      // Only the variable for the requested tree is read. With MSSPDATP set to /data, the private
      // directory for "m0597f5g" is /data/m0597f5g.
      return getEnvironmentPath(global ? "MSSPDAT" : "MSSPDATP") + "/" + model_code;
    case DST_TASK:
      return getEnvironmentPath(global ? "RESTRI" : "RESTRIP");
    case DST_REFPOINTS:
      return getEnvironmentPath(global ? "RFDATEN" : "RFDATENP");
    default:
      RAISE(INVALID_PARAMETER);
  }
}

bool Kvs38DataSet::hasDataSetExtension(const std::string& file_name, long type) {
  struct Row {
    long type;
    const char* extension;
  };
  // A type may have several rows. "ADF" counts as a body-measure extension although
  // load38BodyMeasDataSet opens only the other three.
  static const Row kExtensions[] = {{DST_BODYMEAS, "ADF"},   {DST_BODYMEAS, "GES"},
                                    {DST_BODYMEAS, "LNG"},   {DST_BODYMEAS, "UMF"},
                                    {DST_POSTURE, "MAN"},    {DST_TASK, "RES"},
                                    {DST_SKINPOINTS, "GSH"}, {DST_SKINPOINTS, "HPA"},
                                    {DST_SKINPOINTS, "HPN"}, {DST_REFPOINTS, "HPU"}};
  // Only the text after the last dot counts: "man1.GES.bak" is compared as "bak" and does not
  // match, nor does "man1.ges", as case matters.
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
    // "/data/man1.GES" gives "/data" and "man1". For "/man1.GES" the directory is empty, and
    // fullPath restores the leading slash when it joins the two.
    directory = separator == 0 ? std::string() : path.substr(0, separator);
    name = path.substr(separator + 1);
  }
  // Searched in the name alone, so a dot in a directory does not cut the path. "a.b.GES" keeps the
  // stem "a.b", and a name without a dot is the stem as it stands.
  const std::size_t dot = name.rfind('.');
  stem = dot == std::string::npos ? name : name.substr(0, dot);
}

bool Kvs38DataSet::is38ErrorCode(long /*code*/) { return true; }
