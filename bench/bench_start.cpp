// Start and first use on 10,000 and 100,000 items (see start_and_first_use.h).
#include "start_and_first_use.h"

int main(int argc, char** argv) { return Run_start_and_first_use_benches(argc, argv, {10000, 100000}); }
