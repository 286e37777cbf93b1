#include "app/Mundora.h"

int main(int argc, char** argv) {
    return app::runMundora(argc, argv);
}
