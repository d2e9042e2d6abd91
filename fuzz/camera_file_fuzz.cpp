// Feeds arbitrary bytes as a camera definition file to loadCameras.  A load
// either adds cameras, returns false or throws the XML layer's exception;
// every camera it added saves and loads again to the same names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/sight/camera.h"
#include "misc/xml_input_output_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("camera");
  const std::string path = dir + "/cameras.xml";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CameraList list;
  try {
    list.loadCameras(path);
  } catch (const NS_XMLInputOutput::XMLInputOutputException&) {
    return 0;
  }
  fuzz_floor::Reached();
  if (list.getNumberCameras() == 0) return 0;
  const std::string again = dir + "/again.xml";
  if (!list.saveCameras(again)) std::abort();
  CameraList reloaded;
  if (!reloaded.loadCameras(again)) std::abort();
  if (reloaded.getCameraNames() != list.getCameraNames()) std::abort();
  return 0;
}
