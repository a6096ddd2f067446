/*
 * Hands the command line to RunnerMain and returns its result.
 */
#include "platform/app/Runner.h"

int main(int argc, char** argv) { return cape::RunnerMain(argc, argv); }
