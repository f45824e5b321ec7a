/*
 * Hands the command line to mainrun and returns its result as exit status.
 */
#include "run/mainrun.h"

int main(int argc, char** argv) { return mainrun(argc, argv); }
