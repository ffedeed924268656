// citybus: the game's executable. Everything it does lives in the citybus_app
// library (app/App.h), so tests and benchmarks run the same code.
#include "app/App.h"

int main(int argc, char** argv) {
    return App::Main(argc, argv);
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the system's display, sound and GL libraries that the
// window front end's module loads keep some allocations until the process
// ends; they are not the game's leaks. (The program holds the suppressions:
// the sanitizer asks for them before any module is opened.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libGLdispatch\n"
           "leak:libEGL\nleak:libgallium\nleak:libLLVM\nleak:_dri.so\nleak:libasound.so\n"
           "leak:libpulse\nleak:libfontconfig.so\nleak:libSDL2\n";
}
#endif
