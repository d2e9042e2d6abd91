// The GUI program: the argument vector goes to the start-up wrapper, whose
// result is the exit code.
#include "app/shell/kvstartup.h"

int main(int argc, char** argv) { return KV_StartupWrapper(argc, argv); }
