// libFuzzer target: arbitrary RecentConfig.txt heads through the reader,
// then what the writer makes of the result read back again. Any broken
// invariant aborts.

#include "playlist/recentfiles.h"
#include "util/formatting.h"

#include <cstdint>
#include <cstdlib>

using namespace playlist;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

char16_t unitAt(const QByteArray &line, RecentEncoding encoding, qsizetype i)
{
    if (encoding == RecentEncoding::EightBit)
        return uchar(line[i]);
    const uchar a = uchar(line[2 * i]), b = uchar(line[2 * i + 1]);
    return encoding == RecentEncoding::Utf16Be ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: whether the head is the whole file, and the path limit.
    const bool complete = data[0] & 1;
    const int maxPaths = data[0] >> 1; // 0..127
    const QByteArrayView head(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    const RecentFileContent content = ParseRecentFile(head, complete, maxPaths);
    Check(content.paths.size() == content.lines.size());
    Check(content.paths.size() <= maxPaths);
    const int width = content.encoding == RecentEncoding::EightBit ? 1 : 2;
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const QByteArray &line = content.lines[i];
        Check(!line.isEmpty() && line.size() % width == 0);
        const qsizetype units = line.size() / width;
        bool blank = true;
        for (qsizetype u = 0; u < units; ++u) {
            const char16_t c = unitAt(line, content.encoding, u);
            Check(c != u'\n' && c != 0);
            blank = blank && (c == u' ' || c == u'\t');
        }
        Check(!blank);
        Check(unitAt(line, content.encoding, units - 1) != u'\r');
        if (content.encoding == RecentEncoding::EightBit)
            Check(content.paths[i] == AnsiToWide(line));
        else
            Check(content.paths[i].size() == units);
    }

    // What the writer makes of it reads back as the same list.
    const QByteArray written = SerializeRecentFile(content.encoding, content.lines);
    const RecentFileContent again = ParseRecentFile(written, true, maxPaths);
    Check(again.encoding == content.encoding || content.lines.isEmpty());
    Check(again.lines == content.lines);
    Check(again.paths == content.paths);
    return 0;
}
