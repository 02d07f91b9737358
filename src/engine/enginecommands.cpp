/*
 * Builds each engine command as a complete line from a fixed text, with numbers spliced in only
 * through WithNumber, and tells which commands take a paused engine out of pause.
 */
#include "engine/enginecommands.h"

namespace engine::cmd {

namespace {
// QByteArray::number never uses the user's locale, unlike QString::arg
// with a locale-aware format.
QByteArray WithNumber(const char *before, qint64 value, const char *after)
{
    // Example: Volume(75) gives "volume 75 2\n" and SwitchAudio(-2) gives "switch_audio -2\n".
    return QByteArray(before) + QByteArray::number(value) + after;
}
} // namespace

QByteArray Volume(int percent) { return WithNumber("volume ", percent, " 2\n"); }
QByteArray Seek(qint64 seconds) { return WithNumber("seek ", seconds, " 2\n"); }
QByteArray GetTimeLength() { return QByteArrayLiteral("get_time_length\n"); }
QByteArray GetTimePos() { return QByteArrayLiteral("get_time_pos\n"); }
QByteArray Pause() { return QByteArrayLiteral("pause\n"); }
QByteArray Quit() { return QByteArrayLiteral("q\n"); }
QByteArray Screenshot() { return QByteArrayLiteral("screenshot 0\n"); }
QByteArray MuteOn() { return QByteArrayLiteral("volume 0 100\n"); }
QByteArray MuteOff() { return QByteArrayLiteral("volume 50 100\n"); }
QByteArray PausingKeepVolume(int percent)
{
    return WithNumber("pausing_keep volume ", percent, " 100\n");
}
QByteArray SwitchAudio(int index) { return WithNumber("switch_audio ", index, "\n"); }
QByteArray SubDemux(int index) { return WithNumber("sub_demux ", index, "\n"); }
QByteArray PausingKeepSwitchAudio(int index)
{
    return WithNumber("pausing_keep switch_audio ", index, "\n");
}
QByteArray PausingKeepSubDemux(int index)
{
    return WithNumber("pausing_keep sub_demux ", index, "\n");
}
QByteArray BalanceLeft() { return QByteArrayLiteral("pausing_keep balance -1 1\n"); }
QByteArray BalanceStereo() { return QByteArrayLiteral("pausing_keep balance 0 1\n"); }
QByteArray BalanceRight() { return QByteArrayLiteral("pausing_keep balance 1 1\n"); }

bool UnpausesEngine(const QByteArray &command)
{
    // Each prefix ends in a blank, so "pausing " alone would not match "pausing_keep ..." and all
    // three forms are listed. Example: "pausing_keep volume 50 100\n" gives false,
    // "get_time_pos\n" gives true.
    for (const char *prefix : {"pausing ", "pausing_keep ", "pausing_keep_force "})
        if (command.startsWith(prefix))
            return false;
    // An empty or whitespace-only command gives false.
    return !command.trimmed().isEmpty();
}

} // namespace engine::cmd
