#include "misc/xml_input_output_exception.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace NS_XMLInputOutput {

namespace {

const std::map<int, std::string>& texts() {
  static const auto* table = new std::map<int, std::string>{
      {0, "Internal Error"},
      {1, "The requested attribute could not be found"},
      {2, "Requested node was not found"},
      {3, "Trying to enable or disable an unknown log level"},
      {4, "The file could not be decrypted"},
      {5, "An error occured while reading from an encoded file"},
      {6, "New command threw bad_alloc"},
      {7,
       "The number of calls of SaveRestoreRegistry::endCreation exceeds the number of calls of "
       "startCreation"},
      {8, "Entity not found"},
      {9, "Requested class was not found"},
      {10, "A path was not found in the global PathMap"},
      {11, "An error occured while creating an InputStream"},
      {12, "Could not open requested file"},
      {13, "XML file corrupt. VersionInfo node and a data node are required"},
      {14, "An error occured during parsing"},
      {15, "Internal ZLib error"},
      {16, "Unable to decompress data. No Zip format"},
      {17, "An error occured while writing to a file"},
      {18, "An unexpected exception occured during parsing"},
      {20, "Error in reading ini file"},
      {21, "Incompatible zLib version (ZLIB_VERSION)"},
      {22, "Failed to initialize the XML4C2 system"},
      {23, "The specified file could not be found"},
      {24, "he store-method could not be identified (AUTOMATIC)"},
      {25, "File not found"},
      {26, "A Storable has been destroyed which was not registered in the SaveRestoreRegistry"},
      {27, "An error occurred during creation of output transcoder"},
  };
  return *table;
}

bool developerMode() {
  static const bool devel = std::getenv("KORVEL_DEVEL") != nullptr;
  return devel;
}

}  // namespace

XMLInputOutputException::XMLInputOutputException(const std::string& file, int line, Errorcode code,
                                                 const std::string& addInfo)
    : file_(file), line_(line), code_(code), addInfo_(addInfo) {
  if (developerMode()) {
    std::printf("Exception in file %s, line %d\n", file_.c_str(), line_);
    std::printf("Msg: %s (%s)\n", what(), addInfo_.c_str());
    std::fflush(stdout);
  }
}

const char* XMLInputOutputException::what() const {
  static auto* buffer = new std::string;  // lives to the end of the process
  auto it = texts().find(code_);
  *buffer = it == texts().end() ? "[UNKNOWN]" : it->second;
  return buffer->c_str();
}

}  // namespace NS_XMLInputOutput
