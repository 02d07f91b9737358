#pragma once
// Counts the audio and subtitle streams the engine announces for one item.
//
// The engine prints tags and stream titles raw, so any line may be forged
// by the media. Only lines of the exact form the engine prints for a stream
// (see ClassifyEngineLine) reach this counter, and of those only the ones
// that continue the engine's own numbering: it numbers the streams of each
// kind 0, 1, 2 ... in the order it announces them, and announces at most
// MaxStreams of each kind (MPlayer 1.5 reports "stream id overflow" past
// that). So however much a clip forges, the counts stay within what a real
// engine could report.
//
// Audio streams are counted only until the first subtitle stream, as the
// window has always done; later audio lines still advance the numbering.

#include "engine/engineoutput.h"

namespace engine {

class StreamCounter
{
public:
    static constexpr int MaxStreams = 256;

    // A new item opened ("Playing "): counts and numbering start again.
    void reset() { *this = StreamCounter(); }

    // Takes one line; true when it changed a count. Lines of other kinds,
    // and stream lines out of the engine's numbering, change nothing.
    bool take(const EngineLine &line);

    int audioCount() const { return m_audio; }
    int subtitleCount() const { return m_subtitles; }

private:
    int m_audio = 0;
    int m_subtitles = 0;
    int m_nextAudioId = 0;
    int m_nextSubtitleId = 0;
    int m_lastIndex = -1;
};

} // namespace engine
