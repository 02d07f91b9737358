#pragma once
// Routes Qt's debug messages into "Log.txt" in the current working folder.
// Warnings, criticals and fatals are dropped: the file is a trace of what Qt
// itself reports at debug level, nothing more.
//
// The file is bounded: between two calls of RestartLogAllowance() (the
// window makes one at the start of every playback) at most LogAllowanceBytes
// reach it, a last line saying so included. Media can make the engine print
// whatever it likes, and no clip may fill the disk through our log.

#include <QString>
#include <QtGlobal>

inline constexpr qint64 LogAllowanceBytes = 1000 * 1000;

void MessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
void InstallLogHandler();
void RestartLogAllowance();
