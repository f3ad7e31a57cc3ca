// velmora: the emulator in a window. The command line is the image's path.
#include "frontend/frontend.h"

int main(int argc, char** argv) {
    std::string path = join_arguments(argc - 1, argv + 1);
    run_options options;
    return velmora_main(path.c_str(), options);
}
