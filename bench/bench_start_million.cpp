// Start and first use on 1,000,000 items (see start_and_first_use.h): a
// separate program, as its databases take minutes to generate.
#include "start_and_first_use.h"

int main(int argc, char** argv) { return Run_start_and_first_use_benches(argc, argv, {1000000}); }
