// libFuzzer target: arbitrary bytes through the playlist parse. The parse
// fails whole or yields records whose times add up; the sanitizers catch
// any access outside the bytes.

#include "media/mplsreader.h"

#include <cstdint>
#include <cstdlib>

using namespace media;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A private copy, so that nothing can read past it unseen.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    MplsContent content;
    content.chapters = {1};
    const int code = ParseMpls(bytes, content);
    Check(code >= MplsOk && code <= MplsTruncated);
    if (code != MplsOk) {
        Check(content.playItems.isEmpty() && content.audio.isEmpty() && content.chapters.isEmpty()
              && content.graphicsSubtitles.isEmpty() && content.textSubtitles.isEmpty());
        return 0;
    }
    quint32 offset = 0;
    for (const PlayItem &item : content.playItems) {
        Check(item.clipName.size() == 10 && item.clipName.at(5) == '.');
        Check(item.offsetMs == offset);
        offset += item.durationMs;
    }
    Check(content.chapters.size() <= 0x7FFF);
    for (const QList<StreamInfo> *list : {&content.audio, &content.graphicsSubtitles, &content.textSubtitles})
        for (const StreamInfo &s : *list)
            Check(s.pid >= 0 && s.pid <= 0xFFFF && s.name.size() >= 3 && s.name.size() < 512);
    return 0;
}
