// Prints the content report of a source tree and its application directory; exits 1 when the
// content has errors. Usage: content_check SOURCE_DIR APP_DIR
#include <cmath>
#include <iostream>

#include "ContentCheck.h"
#include "ContentData.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: content_check SOURCE_DIR APP_DIR\n";
        return 2;
    }
    try {
        const auto data = geo_content::ContentData::load(argv[1], argv[2]);
        const auto report = geo_content::ContentCheck().run(data);
        std::cout << "Mundora content report\n";
        for (const auto& [name, value] : report.counts) std::cout << "  " << name << ": " << value << "\n";
        std::cout << "  level difficulties:";
        for (double d : report.levelDifficulties) std::cout << " " << std::round(d * 100) / 100;
        std::cout << "\n";
        for (const auto& e : report.errors) std::cout << "ERROR: " << e << "\n";
        std::cout << (report.ok() ? "content OK" : std::to_string(report.errors.size()) + " problem(s)")
                  << "\n";
        return report.ok() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "content_check: " << e.what() << "\n";
        return 1;
    }
}
