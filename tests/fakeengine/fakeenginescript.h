#pragma once
// Helpers for tests that run the fake engine (the `fakeengine` program, also
// copied as Player.exe into the tests' program folder). Header-only.
//
// The fake reads two paths from its environment, since the player passes it
// nothing but the engine's own command line:
//   VELMORA_FAKE_SCRIPT      what to print (optional; without it, nothing)
//   VELMORA_FAKE_RECORD      where to record what it was given (optional)
//   VELMORA_FAKE_TIMEOUT_MS  ends it silently with code 124 (default 120000)
//
// Script: one directive per line; blank lines and lines starting with '#'
// are skipped.
//   @<ms> <text>         print <text> <ms> milliseconds after start
//   on <prefix> <text>   print <text> for every input line starting with
//                        <prefix> (one word); all matching rules fire, in
//                        script order, before the built-in "q" handling
// <text> understands \n, \r, \t and \\ and these placeholders:
//   {arg}  the input line after <prefix>, trimmed ("on" rules only)
//   {ms}   milliseconds since start      {n}  how often this rule fired
//   {vf}   the prefix given as "-vf screenshot=<prefix>"
// Each printed text gets one '\n' after it. A <text> starting with '!' is an
// action instead:
//   !exit <code>           end now with that exit code, printing nothing
//   !crash                 abort() (a crash exit)
//   !flood <count> [text]  print <count> lines at once; {i} in the text is
//                          the line number (default "flood line {i}")
//   !long <bytes>          print that many 'x' with no line feed
//   !raw <text>            print <text> with no line feed after it
//   !stderr <text>         print <text> on standard error instead
//   !stay                  from now on "q" is only recorded and does not
//                          end the fake (so every "q" sent can be counted)
//   !snapshot              as the engine does: print "sending
//                          VFCTRL_SCREENSHOT!", write a PNG named
//                          <prefix>NNNN.png (next free counter, written
//                          atomically) and print "*** screenshot '<name>' ***"
// Built in: the input line "q" prints "Exiting... (Quit)" and ends with
// exit code 0; the end of its input ends it silently with code 0.
//
// Record (JSON, replaced atomically at start, after every input line and at
// the end): {"pid": N, "cwd": "...", "arguments": [...], "stdin": [[ms, "line"], ...],
// "end": "" | "quit" | "eof" | "exit <code>" | "crash" | "timeout"}.
// Input lines are stored without their '\n', each byte as one character
// (Latin-1), so any bytes survive the round trip.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

inline constexpr char FakeEngineScriptVariable[] = "VELMORA_FAKE_SCRIPT";
inline constexpr char FakeEngineRecordVariable[] = "VELMORA_FAKE_RECORD";
inline constexpr char FakeEngineTimeoutVariable[] = "VELMORA_FAKE_TIMEOUT_MS";

struct FakeEngineRecord {
    bool valid = false;  // a record file was found and parsed
    qint64 pid = 0;
    QString workingFolder;
    QStringList arguments;
    QList<QPair<qint64, QByteArray>> stdinLines; // ms since start, line
    QString end;                                 // how it ended; empty while running

    // Just the input lines, without their times.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> lines;
        for (const auto &entry : stdinLines)
            lines.append(entry.second);
        return lines;
    }
};

inline bool SaveFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

inline QByteArray FakeEngineRecordToJson(const FakeEngineRecord &record)
{
    QJsonArray lines;
    for (const auto &entry : record.stdinLines)
        lines.append(QJsonArray{double(entry.first), QString::fromLatin1(entry.second)});
    const QJsonObject root{
        {QStringLiteral("pid"), double(record.pid)},
        {QStringLiteral("cwd"), record.workingFolder},
        {QStringLiteral("arguments"), QJsonArray::fromStringList(record.arguments)},
        {QStringLiteral("stdin"), lines},
        {QStringLiteral("end"), record.end},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// An invalid record (valid == false) when the file is missing or unreadable.
inline FakeEngineRecord LoadFakeEngineRecord(const QString &path)
{
    FakeEngineRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return record;
    const QJsonObject root = doc.object();
    record.valid = true;
    record.pid = qint64(root.value(QStringLiteral("pid")).toDouble());
    record.workingFolder = root.value(QStringLiteral("cwd")).toString();
    for (const QJsonValue &arg : root.value(QStringLiteral("arguments")).toArray())
        record.arguments.append(arg.toString());
    for (const QJsonValue &entry : root.value(QStringLiteral("stdin")).toArray()) {
        const QJsonArray pair = entry.toArray();
        record.stdinLines.append({qint64(pair.at(0).toDouble()), pair.at(1).toString().toLatin1()});
    }
    record.end = root.value(QStringLiteral("end")).toString();
    return record;
}

// Writes the script (one directive per entry) atomically.
inline bool WriteFakeEngineScript(const QString &path, const QList<QByteArray> &lines)
{
    QByteArray content;
    for (const QByteArray &line : lines)
        content += line + '\n';
    return SaveFileAtomically(path, content);
}

// Points every fake engine started from now on at these files (the child
// inherits this process's environment).
inline void SetFakeEngineFiles(const QString &scriptPath, const QString &recordPath)
{
    qputenv(FakeEngineScriptVariable, QFile::encodeName(scriptPath));
    qputenv(FakeEngineRecordVariable, QFile::encodeName(recordPath));
}
