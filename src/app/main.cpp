#include "app/Mundora.h"
#include "app/screens/explore/MapExplorer.h"

int main(int argc, char** argv) {
    if (app::MapExplorer::requested(argc, argv)) return app::MapExplorer::run(argc, argv);
    return app::runMundora(argc, argv);
}
