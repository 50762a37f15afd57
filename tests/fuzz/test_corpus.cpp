// Every saved input of every fuzz target, fed once to its entry function, as
// the fuzzer would: the seed corpora and every input that once failed.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_target.h"

namespace fuzz {
// Names the target in test listings.
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }
}  // namespace fuzz

namespace {

class Corpus : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(Corpus, EverySavedInputPasses) {
    const fuzz::Target target = GetParam();
    int inputs = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral(ZEDOZADA_FUZZ_DATA "/%1/%2").arg(QLatin1String(kind), QLatin1String(target.name)));
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            SCOPED_TRACE(info.filePath().toStdString());
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(target.entry(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())), 0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0) << "no seed inputs for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, Corpus, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
