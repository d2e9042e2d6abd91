// The test plug-in module: MOD_Init answers what KORVEL_TEST_MODULE_INIT
// says (0 when unset), records the version flag and a call of the plug-in
// interface in KORVEL_TEST_MODULE_TRACE, and adds a menu with one item
// whose entry function answers KORVEL_TEST_MODULE_ENTRY.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/api.h"
#include "app/core/appcntxt.h"
#include "app/shell/modules.h"

namespace {

int Entry() {
  const char* answer = std::getenv("KORVEL_TEST_MODULE_ENTRY");
  return answer ? std::atoi(answer) : 0;
}

void Trace(const std::string& line) {
  if (const char* path = std::getenv("KORVEL_TEST_MODULE_TRACE"))
    if (std::FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
}

}  // namespace

extern "C" int MOD_Init(int flag) {
  const char* answer = std::getenv("KORVEL_TEST_MODULE_INIT");
  const int rc = answer ? std::atoi(answer) : 0;
  Trace("init " + std::to_string(flag));
  if (rc != 0) return rc;
  const double origin[3] = {1, 2, 3};
  const char* name = API_CreatePoint(origin);
  Trace(std::string("point ") + (name ? name : "(none)"));
  DM_ID main = KV_GetObjectIDFromMainDialog("W_KV_Main");
  DM_ID menu = 0, item = 0;
  if (main && KV_CreateMenu(main, 0, "Test module", &menu) == 0)
    KV_CreateMenuItem(menu, 0, "Run the test entry", Entry, &item);
  return 0;
}

extern "C" void MOD_GetVersion(long* major, long* minor, long* patch) {
  *major = 1;
  *minor = 2;
  *patch = 3;
}
