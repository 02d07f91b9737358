// libFuzzer target: arbitrary engine output through framing, classification,
// the snapshot-name check and the stream counter. Any invariant broken
// aborts. The stream-line parser is held against a regular expression of
// the same form.

#include "engine/engineoutput.h"
#include "engine/enginesnapshot.h"
#include "engine/linesplitter.h"
#include "engine/streamcounter.h"

#include <QRegularExpression>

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

// The stream-line form, written a second way.
const QRegularExpression StreamForm(
    QStringLiteral("^\\[lavf\\] stream ([0-9]{1,9}): (audio|subtitle) \\([A-Za-z0-9_.+-]{1,64}\\), "
                   "-(aid|sid) ([0-9]{1,9})(, .*)?$"),
    QRegularExpression::DotMatchesEverythingOption);

void CheckStreamForm(const EngineLine &line)
{
    // Latin-1 keeps one character per byte, whatever the bytes are.
    const QRegularExpressionMatch m = StreamForm.match(QString::fromLatin1(line.text));
    const bool audio = m.hasMatch() && m.captured(2) == QLatin1String("audio") && m.captured(3) == QLatin1String("aid");
    const bool subtitle =
        m.hasMatch() && m.captured(2) == QLatin1String("subtitle") && m.captured(3) == QLatin1String("sid");
    if (audio || subtitle) {
        Check(line.kind == (audio ? EngineLineKind::AudioStream : EngineLineKind::SubtitleStream));
        Check(line.streamIndex == m.captured(1).toInt());
        Check(line.streamId == m.captured(4).toInt());
    } else {
        Check(line.kind != EngineLineKind::AudioStream && line.kind != EngineLineKind::SubtitleStream);
        Check(line.streamIndex == -1 && line.streamId == -1);
    }
}

// Counts as the window does: a new item starts the count again.
void Count(StreamCounter &counter, const EngineLine &line)
{
    if (line.kind == EngineLineKind::Playing) {
        counter.reset();
        return;
    }
    const int audio = counter.audioCount();
    const int subtitles = counter.subtitleCount();
    const bool counted = counter.take(line);
    const bool stream = line.kind == EngineLineKind::AudioStream || line.kind == EngineLineKind::SubtitleStream;
    Check(stream || !counted);
    Check(counted == (counter.audioCount() + counter.subtitleCount() == audio + subtitles + 1));
    Check(counter.audioCount() >= audio && counter.subtitleCount() >= subtitles);
    if (subtitles > 0)
        Check(counter.audioCount() == audio);
    Check(counter.audioCount() <= StreamCounter::MaxStreams);
    Check(counter.subtitleCount() <= StreamCounter::MaxStreams);
}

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
    StreamCounter counter;
    for (const QByteArray &raw : input.toByteArray().split('\n')) {
        const EngineLine line = ClassifyEngineLine(raw);
        CheckStreamForm(line);
        Count(counter, line);
    }
    return 0;
}
