#pragma once
// A fuzz target: one entry function that feeds outside bytes to one of the
// program's parsers and checks what must hold for any input.
//
// Built with libFuzzer (ZEDOZADA_LIBFUZZER) the entry is the fuzzer's
// LLVMFuzzerTestOneInput; otherwise it is registered by name, and the corpus
// test feeds it every saved input of tests/fuzz/corpus/<name>/ and
// tests/fuzz/regressions/<name>/.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {
class World;
}

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    Entry entry;
};

// The targets linked into this program (the corpus test), in name order.
std::vector<Target> targets();
int registerTarget(const char* name, Entry entry);

// The input as text (invalid UTF-8 becomes replacement characters).
QString text(const uint8_t* data, size_t size);
// The input text cut at its first n-1 line feeds into n parts; missing parts are empty.
QStringList parts(const uint8_t* data, size_t size, int n);
// A Qt application object and the test world (temporary folders and settings,
// dialog doubles), made on first use and kept to the end of the program.
testsupport::World& world();
// A folder of the world for the target's files.
QString workFolder();
// Ends the program with a message when a rule that holds for any input fails.
[[noreturn]] void fail(const char* target, const QString& what);

}  // namespace fuzz

#define ZEDOZADA_FUZZ_CHECK(cond, what) \
    do {                                \
        if (!(cond)) ::fuzz::fail(__FILE__, what); \
    } while (false)

#ifdef ZEDOZADA_LIBFUZZER
#define ZEDOZADA_FUZZ_TARGET(name)                                                          \
    static int fuzz_entry_##name(const uint8_t* data, size_t size);                         \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {               \
        return fuzz_entry_##name(data, size);                                               \
    }                                                                                       \
    static int fuzz_entry_##name(const uint8_t* data, size_t size)
#else
#define ZEDOZADA_FUZZ_TARGET(name)                                                          \
    static int fuzz_entry_##name(const uint8_t* data, size_t size);                         \
    [[maybe_unused]] static const int fuzz_registered_##name =                              \
        ::fuzz::registerTarget(#name, &fuzz_entry_##name);                                  \
    static int fuzz_entry_##name(const uint8_t* data, size_t size)
#endif
