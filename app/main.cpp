#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    std::puts(argc > 1 ? "command-line mode" : "window mode");
    return 0;
}
