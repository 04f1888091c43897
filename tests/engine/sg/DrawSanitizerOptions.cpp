// Sanitizer settings of the scene-graph drawing tests.
//
// At exit the leak checker walks the dynamic thread-local blocks it saw
// handed out through __tls_get_addr; the OpenGL driver, loaded at run time,
// leaves entries there that the walk cannot read, and the checker's own
// tracer crashes on them. Without that interception the checker still scans
// every stack and every static thread-local block: only the driver's dynamic
// blocks stop being roots, which can add leak reports but never hide one.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
