#pragma once
// Time texts and the 8-bit code page: the small conversions shared by the
// engine output reader, the probe, the disc reader and the menus.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Seconds to "hh:mm:ss"; the hours field grows past two digits, and a
// negative value keeps the odd "00:00:-5" form that the labels have always
// shown for an unknown position.
QByteArray FormatTimeText(qint64 seconds);

// "h:m:s" to seconds, each field read the way atoi reads (leading blanks, a
// sign, digits up to the first other character). Missing or unreadable
// fields count as 0; a field beyond the int range is clamped to it (where
// atoi's result is undefined). Computed in 64 bits so that absurd hour
// counts cannot overflow.
qint64 ParseDurationSeconds(const QByteArray &text);

// The locale's 8-bit character set <-> UTF-16. Invalid bytes become U+FFFD,
// characters the code page lacks become '?'.
QString AnsiToWide(const QByteArray &text);
QByteArray WideToAnsi(const QString &text);
