#include "engine/streamcounter.h"

namespace engine {

bool StreamCounter::take(const EngineLine &line)
{
    const bool audio = line.kind == EngineLineKind::AudioStream;
    if (!audio && line.kind != EngineLineKind::SubtitleStream)
        return false;
    int &next = audio ? m_nextAudioId : m_nextSubtitleId;
    // The engine announces streams in container order, each kind numbered
    // from 0 without gaps.
    if (line.streamId != next || next >= MaxStreams || line.streamIndex <= m_lastIndex)
        return false;
    ++next;
    m_lastIndex = line.streamIndex;
    if (!audio) {
        ++m_subtitles;
        return true;
    }
    if (m_subtitles != 0)
        return false;
    ++m_audio;
    return true;
}

} // namespace engine
