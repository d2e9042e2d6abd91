// Options of the address sanitizer for the program itself, compiled in only
// where the build links the sanitizers' run-time; the environment's
// ASAN_OPTIONS still override them.
//
// The program renders through the software OpenGL driver, whose dynamic
// thread-local storage the run-time's interception of __tls_get_addr can
// record with a wild range (its guess at an old glibc's block header); the
// leak checker's tracer then dies scanning that range as the program exits
// ("Tracer caught signal 11") and the program exits with 1 after a job that
// did all its work.  Where the block lands depends on the heap, so it struck
// one installation path and not another.  The tests set this option in
// their own environment; the program needs it for itself because the tests
// and scripts start it with an environment of its own.  Without the
// interception the checker still scans every thread's static storage and
// stack, which reach the dynamic blocks.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
