// Options of the address sanitizer for the display tests (used only in the
// sanitizer build; the environment's ASAN_OPTIONS still override them).
//
// The software OpenGL driver gives its many rendering threads dynamic
// thread-local storage; when a test process ends while those threads go
// away, the leak checker's bookkeeping of that storage (taken from its
// interception of __tls_get_addr) can hold a range that no longer exists,
// and the checker's own tracer then crashes at exit ("Tracer caught signal
// 11"), failing a test that passed.  Without the interception the checker
// still scans every thread's static storage and stack.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
