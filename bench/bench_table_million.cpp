// The table of all collections opened by Ctrl+0 on 1,000,000 items, plain
// and protected (all_collections_table.h): a separate program, as its
// databases take minutes to generate (ZEDOZADA_BENCH_ITEMS names another
// number).
#include "bench/all_collections_table.h"
#include "bench/x_server.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("ZEDOZADA_BENCH_ITEMS")) qputenv("ZEDOZADA_BENCH_ITEMS", "1000000");
    const auto x_server = bench::Use_own_x_server(argc, argv);
    bench::Register_all_collections_table_cases();
    return bench::Run_program_benches(
        argc, argv, bench::All_collections_table_uses(), [] { bench::databasePath(false); }, [] {});
}
