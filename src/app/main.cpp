/*
 * Hands the arguments to the map explorer when they ask for it, otherwise to runMundora(), and
 * returns the result as the exit code.
 */
#include "app/MapExplorer.h"
#include "app/Mundora.h"

int main(int argc, char** argv) {
    if (app::MapExplorer::requested(argc, argv)) return app::MapExplorer::run(argc, argv);
    return app::runMundora(argc, argv);
}
