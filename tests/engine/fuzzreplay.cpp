// Runs the fuzz target's checks in the ordinary build over the inputs kept
// in fuzz-inputs/: transcripts of the real engine (a clip with two audio
// tracks and a subtitle track, one with forged tags) and any input the
// fuzzer once found to break an invariant. A broken invariant aborts.

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main()
{
    const QDir dir(QStringLiteral(VELMORA_FUZZ_INPUTS));
    int replayed = 0;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        std::printf("replayed %s (%lld bytes)\n", qPrintable(name), static_cast<long long>(bytes.size()));
        ++replayed;
    }
    // No input at all means the folder was not found: that is no pass.
    return replayed > 0 ? 0 : 1;
}
