#pragma once
// Routes Qt's debug messages into "Log.txt" in the current working folder.
// Warnings, criticals and fatals are dropped: the file is a trace of what Qt
// itself reports at debug level, nothing more.

#include <QString>
#include <QtGlobal>

void MessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
void InstallLogHandler();
