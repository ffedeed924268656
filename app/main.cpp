// citybus: the game's executable. Everything it does lives in the citybus_app
// library (app/App.h), so tests and benchmarks run the same code.
#include "app/App.h"

int main(int argc, char** argv) {
    return App::Main(argc, argv);
}
