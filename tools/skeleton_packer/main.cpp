// skeleton_packer --description D.json --parts DIR --scale S --output OUT.png
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "SkeletonPacker.h"

// Reads the command line as pairs of option and value, a repeated option replacing the earlier
// one, and hands the result to SkeletonPacker::packFile(). Exit status 2 stands for bad usage, 1
// for a failed pack.
int main(int argc, char** argv) {
    std::string description, parts, output;
    float scale = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--description")
            description = value;
        else if (key == "--parts")
            parts = value;
        else if (key == "--output")
            output = value;
        else if (key == "--scale")
            scale = std::strtof(value.c_str(), nullptr);
        else {
            std::fprintf(stderr, "skeleton_packer: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    // The loop stops before a last option that has no value, so the odd count is caught here.
    // --scale may be left out and stays 1.
    if (description.empty() || parts.empty() || output.empty() || (argc - 1) % 2 != 0) {
        std::fprintf(stderr,
                     "usage: skeleton_packer --description D.json --parts DIR --scale S --output OUT.png\n");
        return 2;
    }
    try {
        skeleton_packer::SkeletonPacker::packFile(description, parts, scale, output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skeleton_packer: %s\n", e.what());
        return 1;
    }
    return 0;
}
