// Reading and writing general and map parameters inside an open session,
// plain and encrypted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/db.h"
#include "store/session.h"

namespace {

struct Store {
    QTemporaryDir dir;
    QString plain, encrypted;
    Store() {
        plain = dir.filePath(QStringLiteral("plain.zuk"));
        encrypted = dir.filePath(QStringLiteral("encrypted.zuk"));
        for (const auto& [path, password] : {std::pair{plain, QString()}, std::pair{encrypted, QStringLiteral("secret")}}) {
            platform::Database::createItemStore(path, password);
            auto db = platform::Database::open(path, password);
            platform::Transaction t(*db);
            for (int i = 0; i < 300; ++i)
                db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"),
                            {QStringLiteral("param_%1").arg(i), QString::number(i)});
            for (int m = 0; m < 500; ++m)
                for (int p = 0; p < 12; ++p)
                    db->execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, ?)"),
                                {QStringLiteral("Agenda: cat %1").arg(m), QStringLiteral("#p%1").arg(p), QString::number(p)});
            t.commit();
        }
    }
};

Store& store() {
    static Store s;
    return s;
}

void openSession(bool encrypted) {
    Close_session();
    GLB_db = encrypted ? platform::Database::open(store().encrypted, QStringLiteral("secret"))
                       : platform::Database::open(store().plain);
    GLB_db_open = -1;
}

void BM_GetGeneralParam(benchmark::State& state) {
    openSession(state.range(0));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Get_general_param(QStringLiteral("param_%1").arg(i++ % 300)));
    Close_session();
}
BENCHMARK(BM_GetGeneralParam)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMicrosecond);

void BM_GetMapParam(benchmark::State& state) {
    openSession(state.range(0));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Get_map_param(QStringLiteral("Agenda: cat %1").arg(i % 500), QStringLiteral("#p%1").arg(i % 12)));
        ++i;
    }
    Close_session();
}
BENCHMARK(BM_GetMapParam)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMicrosecond);

void BM_SetGeneralParamUnchanged(benchmark::State& state) {
    openSession(state.range(0));
    for (auto _ : state) Set_general_param(QStringLiteral("param_7"), QStringLiteral("7"));
    Close_session();
}
BENCHMARK(BM_SetGeneralParamUnchanged)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMicrosecond);

void BM_SetMapParamChanged(benchmark::State& state) {
    openSession(state.range(0));
    int i = 0;
    for (auto _ : state) Set_map_param(QStringLiteral("Agenda: cat 3"), QStringLiteral("#p3"), QString::number(i++));
    Close_session();
}
BENCHMARK(BM_SetMapParamChanged)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
