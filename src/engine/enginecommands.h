#pragma once
// Every line the program ever writes to the engine's standard input. Each
// text ends in exactly one line feed and carries only decimal numbers, so
// no caller can smuggle a second command into one write. The literal texts
// all live in enginecommands.cpp and nowhere else.
//
// Commands without the "pausing_keep" prefix make a paused engine play on;
// that is relied upon (resume writes nothing, the next poll unpauses).
// UnpausesEngine tells which commands do.

#include <QByteArray>
#include <QtGlobal>

namespace engine::cmd {

// "volume <percent> 2\n": absolute volume, sent right after each start.
QByteArray Volume(int percent);
// "seek <seconds> 2\n": absolute seek in whole seconds.
QByteArray Seek(qint64 seconds);
// "get_time_length\n" / "get_time_pos\n": the two polls of every refresh tick.
QByteArray GetTimeLength();
QByteArray GetTimePos();
// "pause\n": toggles pause.
QByteArray Pause();
// "q\n": the engine prints "Exiting... (Quit)" and ends.
QByteArray Quit();
// "screenshot 0\n": the engine writes one picture and prints its name.
QByteArray Screenshot();
// "volume 0 100\n" / "volume 50 100\n": mute on / mute off.
QByteArray MuteOn();
QByteArray MuteOff();
// "pausing_keep volume <percent> 100\n": volume slider moved.
QByteArray PausingKeepVolume(int percent);
// "switch_audio <index>\n" / "sub_demux <index>\n": the remembered stream,
// applied once video output has begun.
QByteArray SwitchAudio(int index);
QByteArray SubDemux(int index);
// "pausing_keep switch_audio <index>\n" / "pausing_keep sub_demux <index>\n":
// track menus (-2 disables audio, -1 disables subtitles).
QByteArray PausingKeepSwitchAudio(int index);
QByteArray PausingKeepSubDemux(int index);
// "pausing_keep balance -1 1\n", "... 0 1\n", "... 1 1\n": channel menu.
QByteArray BalanceLeft();
QByteArray BalanceStereo();
QByteArray BalanceRight();

// True when a paused engine plays on after this command: every command but
// those with a "pausing", "pausing_keep" or "pausing_keep_force" prefix
// (MPlayer's slave mode; "pause" itself toggles, so it unpauses too).
bool UnpausesEngine(const QByteArray &command);

} // namespace engine::cmd
