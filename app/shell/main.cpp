/*
 * Hands the command line to RunCorvexa and exits with its result.
 */
#include "app/shell/corvexa_app.h"

int main(int argc, char** argv) {
    return corvexa::RunCorvexa(argc, argv);
}
