// The reference program of the benchmarks: linked with the same libraries as the
// app, it prints one line and exits. With "--wait" it then waits for the end of
// standard input, so its resident memory can be read.

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::cout << "ready" << std::endl;
    if (argc > 1 && std::string(argv[1]) == "--wait") {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    return 0;
}
