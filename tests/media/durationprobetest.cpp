#include "media/durationprobe.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using media::ProbeResult;
using media::ProbeStatus;

Q_DECLARE_METATYPE(ProbeStatus)

namespace {

bool writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write("#!/bin/sh\n" + body);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool runFfmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Expected {
    const char *name;
    QString file;
    QString text;
    qint64 seconds;
};

} // namespace

class DurationProbeTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_tool;
    QList<Expected> m_files;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));

        // Tags that read like a running time come before the real line.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10",
                           "-f", "lavfi", "-i", "sine=duration=2", "-shortest",
                           "-metadata", "title=Duration: 01:23:45.00",
                           "-metadata", "comment=x\n  Duration: 02:00:00.00", path("clip2.mkv")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=duration=3", path("clip3.mp3")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=5",
                           "-f", "h264", path("raw.h264")}));
        const QStringList oddNames{
            QStringLiteral("with blanks and \"double\" 'single' quotes.mkv"),
            QStringLiteral("line\n  Duration: 03:00:00.00, start\nbreak.mkv"),
            QString::fromUtf8("Ünïcødé 日本語 ∑.mkv"),
            QStringLiteral("-starts with a dash.mkv"),
        };
        for (const QString &name : oddNames)
            QVERIFY(QFile::copy(path("clip2.mkv"), path(name)));
        QFile text(path("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("This is no media file.\n  Duration: 04:00:00.00\n");
        text.close();

        m_tool = path("tool.exe");
        QVERIFY(writeScript(m_tool, "exec ffmpeg \"$@\"\n"));

        m_files = {
            {"mkv with lookalike tags", path("clip2.mkv"), "00:00:02", 2},
            {"mp3", path("clip3.mp3"), "00:00:03", 3},
            {"raw stream: no running time", path("raw.h264"), "N/A, bit", 0},
            {"blanks and quotes", path(oddNames[0]), "00:00:02", 2},
            {"line break and a fake line in the name", path(oddNames[1]), "00:00:02", 2},
            {"non-ASCII", path(oddNames[2]), "00:00:02", 2},
            {"leading dash", path(oddNames[3]), "00:00:02", 2},
            {"text file that quotes a Duration line", path("notes.txt"), "", 0},
            {"missing file", path("missing.mkv"), "", 0},
        };
    }

    void parseProbeOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("mediaPath");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("real line")
            << QByteArray("Input #0, matroska,webm, from 'a.mkv':\n"
                          "  Duration: 00:00:06.00, start: 0.000000, bitrate: 217 kb/s\n")
            << QString() << "00:00:06" << qint64(6);
        QTest::newRow("fraction dropped") << QByteArray("  Duration: 00:01:23.45, start: 0.000000\n")
                                          << QString() << "00:01:23" << qint64(83);
        QTest::newRow("tags before the real line")
            << QByteArray("  Metadata:\n"
                          "    title           : Duration: 01:23:45.00\n"
                          "    comment         : x\n"
                          "                    :   Duration: 02:00:00.00\n"
                          "  Duration: 00:00:02.00, start: 0.000000, bitrate: 58 kb/s\n"
                          "      DURATION        : 00:00:02.003000000\n")
            << QString() << "00:00:02" << qint64(2);
        QTest::newRow("not available") << QByteArray("  Duration: N/A, bitrate: N/A\n") << QString()
                                       << "N/A, bit" << qint64(0);
        QTest::newRow("hours beyond 99") << QByteArray("  Duration: 123:04:05.00, start\n") << QString()
                                         << "123:04:0" << qint64(123 * 3600 + 4 * 60);
        QTest::newRow("no such line")
            << QByteArray("a.mkv: Invalid data found when processing input\n") << QString() << ""
            << qint64(0);
        QTest::newRow("empty output") << QByteArray() << QString() << "" << qint64(0);
        QTest::newRow("one blank only") << QByteArray(" Duration: 00:00:06.00, start\n") << QString()
                                        << "" << qint64(0);
        QTest::newRow("no blank") << QByteArray("Duration: 00:00:06.00, start\n") << QString() << ""
                                  << qint64(0);
        QTest::newRow("output ends early") << QByteArray("  Duration: 01:0") << QString() << "01:0"
                                           << qint64(3600);
        QTest::newRow("line ends early") << QByteArray("  Duration: 1:02\n  Stream #0:0") << QString()
                                         << "1:02" << qint64(3720);
        QTest::newRow("CR LF and CR line ends")
            << QByteArray("frame=1\r  Duration: 00:00:09.50, start\r\n") << QString() << "00:00:09"
            << qint64(9);
        QTest::newRow("first real line wins")
            << QByteArray("  Duration: 00:00:01.00, x\n  Duration: 00:00:02.00, y\n") << QString()
            << "00:00:01" << qint64(1);
        QTest::newRow("path echoed in the header is skipped")
            << QByteArray("Input #0, matroska,webm, from '/v/a\n  Duration: 03:00:00.00 b.mkv':\n"
                          "  Duration: 00:00:02.00, start: 0.000000\n")
            << "/v/a\n  Duration: 03:00:00.00 b.mkv" << "00:00:02" << qint64(2);
        QTest::newRow("path echoed in an error is skipped")
            << QByteArray("/v/a\n  Duration: 03:00:00.00 b.mkv: No such file or directory\n")
            << "/v/a\n  Duration: 03:00:00.00 b.mkv" << "" << qint64(0);
        QTest::newRow("masked control character in the echo")
            << QByteArray("/v/a?\n  Duration: 03:00:00.00: Invalid data found\n")
            << QStringLiteral("/v/a\x01\n  Duration: 03:00:00.00") << "" << qint64(0);
        QTest::newRow("path text elsewhere untouched")
            << QByteArray("  Duration: 00:00:05.00, start\n") << "Duration" << "00:00:05"
            << qint64(5);
    }
    void parseProbeOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, mediaPath);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const media::ProbeOutput parsed = media::ParseProbeOutput(output, mediaPath);
        QCOMPARE(parsed.text, text);
        QCOMPARE(parsed.seconds, seconds);
    }

    void probeRealFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        for (const Expected &e : m_files)
            QTest::newRow(e.name) << e.file << e.text << e.seconds;
    }
    void probeRealFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const QList<ProbeResult> results = media::ProbeDurations(m_tool, {file});
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].path, file);
        QCOMPARE(results[0].status, ProbeStatus::Exited);
        QCOMPARE(results[0].durationText, text);
        QCOMPARE(results[0].seconds, seconds);
    }

    void listKeepsOrderSideBySide()
    {
        QStringList paths;
        for (const Expected &e : m_files)
            paths << e.file;
        paths << m_files[0].file; // the same path twice is probed twice
        const QList<ProbeResult> results = media::ProbeDurations(m_tool, paths, 30000, 3);
        QCOMPARE(results.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            const Expected &e = m_files[i % m_files.size()];
            QCOMPARE(results[i].path, paths[i]);
            QCOMPARE(results[i].durationText, e.text);
            QCOMPARE(results[i].seconds, e.seconds);
        }
    }

    void applicationDataLauncher()
    {
        // The launcher the build ships, copied where start-up puts it.
        const QString tool = media::ProbeToolPath();
        QCOMPARE(tool, path("data") + QStringLiteral("/Velmora BluRay Player//tool.exe"));
        QVERIFY(platform::CreateFolderPath(platform::ApplicationDataFolder()));
        QVERIFY(platform::CopyFileKeepingMode(QStringLiteral(VELMORA_RESOURCES_DIR "/tool"), tool));
        const QList<ProbeResult> results = media::ProbeDurations(tool, {path("clip3.mp3")});
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].durationText, QStringLiteral("00:00:03"));
    }

    void fakeProbes_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<ProbeStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("injected tag, then the real line on stderr")
            << QByteArray("printf '  Metadata:\\n    title           : Duration: 01:23:45.00\\n' >&2\n"
                          "printf '  Duration: 00:00:06.00, start: 0.000000, bitrate: 217 kb/s\\n' >&2\n"
                          "exit 1\n")
            << ProbeStatus::Exited << "00:00:06" << qint64(6);
        QTest::newRow("line on stdout counts too")
            << QByteArray("printf '  Duration: 00:00:07.00, start\\n'\n")
            << ProbeStatus::Exited << "00:00:07" << qint64(7);
        QTest::newRow("much output after the line is drained")
            << QByteArray("printf '  Duration: 00:00:08.00, start\\n' >&2\n"
                          "head -c 20000000 /dev/zero | tr '\\0' x >&2\nexit 1\n")
            << ProbeStatus::Exited << "00:00:08" << qint64(8);
        QTest::newRow("crash") << QByteArray("printf '  Duration: 00:00:09.00, x\\n'\nkill -SEGV $$\n")
                               << ProbeStatus::Crashed << "" << qint64(0);
    }
    void fakeProbes()
    {
        QFETCH(QByteArray, script);
        QFETCH(ProbeStatus, status);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const QString tool = path("fake.sh");
        QVERIFY(writeScript(tool, script));
        const QList<ProbeResult> results = media::ProbeDurations(tool, {path("clip2.mkv")});
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].status, status);
        QCOMPARE(results[0].durationText, text);
        QCOMPARE(results[0].seconds, seconds);
    }

    void hangingProbeIsKilled()
    {
        // Paths containing "hang" never end; the others answer at once.
        const QString tool = path("hang.sh");
        QVERIFY(writeScript(tool, "case \"$2\" in\n"
                                  "  *hang*) exec sleep 1000 ;;\n"
                                  "  *) printf '  Duration: 00:00:07.00, start\\n' >&2; exit 1 ;;\n"
                                  "esac\n"));
        const QStringList paths{"/v/hang-1.mkv", "/v/ok-1.mkv", "/v/hang-2.mkv", "/v/ok-2.mkv"};
        const QList<ProbeResult> results = media::ProbeDurations(tool, paths, 300, 2);
        QCOMPARE(results.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const bool hangs = paths[i].contains("hang");
            QCOMPARE(results[i].status, hangs ? ProbeStatus::TimedOut : ProbeStatus::Exited);
            QCOMPARE(results[i].durationText, hangs ? QString() : QStringLiteral("00:00:07"));
            QCOMPARE(results[i].seconds, hangs ? 0 : 7);
        }
    }

    void probeThatCannotStart_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("missing") << "missing-tool.exe";
        QTest::newRow("not executable") << "plain-tool.exe";
        QTest::newRow("a folder") << "folder-tool.exe";
    }
    void probeThatCannotStart()
    {
        QFETCH(QString, tool);
        QFile plain(path("plain-tool.exe"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("#!/bin/sh\nexec ffmpeg \"$@\"\n");
        plain.close();
        QVERIFY(QDir().mkpath(path("folder-tool.exe")));

        const QStringList paths{path("clip2.mkv"), path("clip3.mp3"), path("missing.mkv")};
        const QList<ProbeResult> results = media::ProbeDurations(path(tool), paths);
        QCOMPARE(results.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            QCOMPARE(results[i].path, paths[i]);
            QCOMPARE(results[i].status, ProbeStatus::FailedToStart);
            QVERIFY(results[i].durationText.isEmpty());
            QCOMPARE(results[i].seconds, 0);
        }
        QVERIFY(media::ProbeDurations(path(tool), {}).isEmpty());
    }

    void fiveHundredFilesInOrder()
    {
        // Answers with the number in the file name, some of them late, so
        // probes end out of order.
        const QString tool = path("numbers.sh");
        QVERIFY(writeScript(tool, "n=${2##*-}\n"
                                  "case $n in *3) sleep 0.05 ;; esac\n"
                                  "printf '  Duration: 00:%02d:%02d.00, start\\n' $((n / 60)) $((n % 60)) >&2\n"
                                  "exit 1\n"));
        QStringList paths;
        for (int i = 0; i < 500; ++i)
            paths << QStringLiteral("/v/clip \"%1\"\n-%2").arg(i).arg(i);
        const QList<ProbeResult> results = media::ProbeDurations(tool, paths, 30000, 8);
        QCOMPARE(results.size(), 500);
        for (int i = 0; i < 500; ++i) {
            QCOMPARE(results[i].path, paths[i]);
            QCOMPARE(results[i].status, ProbeStatus::Exited);
            QCOMPARE(results[i].seconds, qint64(i));
        }
    }
};

QTEST_GUILESS_MAIN(DurationProbeTest)
#include "durationprobetest.moc"
