// libFuzzer target: arbitrary engine output through framing, classification
// and the snapshot-name check. Any invariant broken aborts.

#include "engine/engineoutput.h"
#include "engine/enginesnapshot.h"
#include "engine/linesplitter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace engine;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString Folder = QStringLiteral("/data/Velmora BluRay Player/");

void Examine(const QByteArray &raw, qsizetype cap)
{
    Check(raw.size() <= cap);
    Check(!raw.contains('\n'));
    const EngineLine line = ClassifyEngineLine(raw);
    Check(line.text.size() <= raw.size());
    Check(std::isfinite(line.length));
    if (line.kind != EngineLineKind::Length)
        Check(line.length == 0 && line.lengthSeconds == 0);
    if (line.kind == EngineLineKind::Screenshot) {
        const QString &file = line.screenshotFile;
        if (IsEngineSnapshotName(Folder, file)) {
            Check(file.startsWith(Folder) && file.size() == Folder.size() + 8);
            Check(!file.mid(Folder.size()).contains(u'/'));
        }
    } else {
        Check(line.screenshotFile.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: chunk size; second: line cap (small, to reach the cap often).
    const qsizetype chunk = 1 + data[0] % 64;
    const qsizetype cap = 1 + data[1];
    const QByteArrayView input(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);

    LineSplitter whole(cap);
    const QList<QByteArray> expected = whole.feed(input);

    LineSplitter pieces(cap);
    QList<QByteArray> got;
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        got += pieces.feed(input.sliced(at, qMin(chunk, input.size() - at)));
        Check(pieces.pendingSize() <= cap);
    }
    // Framing does not depend on how the bytes were cut.
    Check(got == expected);
    Check(pieces.droppedBytes() == whole.droppedBytes());
    Check(pieces.takePartial() == whole.takePartial());

    for (const QByteArray &line : expected)
        Examine(line, cap);

    // Every line whole, too, as a reader without a cap would see it.
    for (const QByteArray &line : input.toByteArray().split('\n'))
        ClassifyEngineLine(line);
    return 0;
}
