/*
 * Tests the running-time probe in three ways: ParseProbeOutput on ffprobe-style JSON, real probes
 * of clips made with ffmpeg through the launcher that start-up copies, and small shell scripts
 * standing in for the tool to produce error output, floods, crashes, hangs and start failures.
 * initTestCase makes every file in one temporary folder and points HOME and XDG_DATA_HOME into it,
 * so the tool path resolves there; most later tests rely on those files and that tool. probeAll
 * drives one DurationProbe to its finished signal and returns an empty list unless every index was
 * reported exactly once, which makes the callers' size checks fail. Other tests check result
 * order, the parallel limit, and what cancelling or replacing a list does.
 */
#include "media/durationprobe.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using media::DurationProbe;
using media::ProbeResult;
using media::ProbeStatus;

// Needed so that ProbeStatus can be a column of the data tables.
Q_DECLARE_METATYPE(ProbeStatus)

namespace {

bool writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    // Truncate lets a later test write a new body under the same name.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The shebang makes the file run under sh, and the permissions below make it executable for
    // its owner only.
    f.write("#!/bin/sh\n" + body);
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool runFfmpeg(const QStringList &args)
{
    QProcess p;
    // -nostdin keeps ffmpeg off the test's input, -y lets a rerun overwrite earlier files, and -v
    // error keeps its messages short.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} + args);
    // Each encode gets two minutes, and a crash or a non-zero exit counts as failure.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Probes the paths and waits for every result; the results in list order.
QList<ProbeResult> probeAll(const QString &tool, const QStringList &paths, int timeoutMs = 30000,
                            int parallel = 0)
{
    DurationProbe probe;
    probe.SetTimeout(timeoutMs);
    probe.SetMaxParallel(parallel);
    QList<ProbeResult> results(paths.size());
    // Counting reports per index catches a result that is missing or reported twice.
    QList<int> reported(paths.size(), 0);
    QObject::connect(&probe, &DurationProbe::probed, [&](int index, const ProbeResult &r) {
        results[index] = r;
        ++reported[index];
    });
    QSignalSpy done(&probe, &DurationProbe::finished);
    probe.Start(tool, paths);
    // An empty list skips the wait, and a timeout hands back an empty list.
    if (!paths.isEmpty() && !done.wait(120000))
        return {};
    for (int count : reported) {
        if (count != 1)
            return {};
    }
    return results;
}

// The forged key of the reproduced attack: printed raw by ffmpeg, it made a
// line of its own that read like the container's running time.
const QString kForgedKey = QStringLiteral("x\n  Duration: 99:59:59");

// One probe target with the status, running-time text and whole seconds it should yield.
struct Expected {
    const char *name;
    QString file;
    ProbeStatus status;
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
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffmpeg is not installed");
        // Redirecting the home and data folders makes ProbeToolPath and ApplicationDataFolder
        // resolve inside the temporary folder.
        qputenv("HOME", QFile::encodeName(path("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));

        // 20 s clips whose tag keys hold a line that reads like the running time.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=20:size=64x48:rate=5",
                           "-metadata", kForgedKey + "=v", "-movflags", "use_metadata_tags",
                           path("forged.mp4")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=duration=20", "-metadata", kForgedKey + "=v",
                           path("forged.mp3")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=20:size=64x48:rate=5",
                           "-metadata", kForgedKey + "=v", path("forged.nut")}));
        // Tag values that read like a running time, too.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10",
                           "-f", "lavfi", "-i", "sine=duration=2", "-shortest",
                           "-metadata", "title=Duration: 01:23:45.00",
                           "-metadata", "comment=x\n  Duration: 02:00:00.00", path("clip2.mkv")}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=duration=3", path("clip3.mp3")}));
        // A raw H.264 stream has no container, so no running time is expected for it.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=5",
                           "-f", "h264", path("raw.h264")}));
        // Each odd name is a copy of clip2.mkv, so each should read as 2 s.
        const QStringList oddNames{
            QStringLiteral("with blanks and \"double\" 'single' quotes.mkv"),
            QStringLiteral("line\n  Duration: 03:00:00.00, start\nbreak.mkv"),
            QString::fromUtf8("Ünïcødé 日本語 ∑.mkv"),
            QStringLiteral("-starts with a dash.mkv"),
            QStringLiteral("http:"),
        };
        for (const QString &name : oddNames)
            QVERIFY(QFile::copy(path("clip2.mkv"), path(name)));
        QFile text(path("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // This text quotes a Duration line and a JSON answer. It must still yield no running time,
        // because only the tool's own output is parsed.
        text.write("This is no media file.\n  Duration: 04:00:00.00\n{\"format\":{\"duration\":\"9\"}}\n");
        text.close();
        QVERIFY(QDir().mkpath(path("folder.mkv")));
        // A FIFO would block a reader that opens it, and the expected status for it is NotAFile.
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.mkv")).constData(), 0600), 0);

        // The launcher the build ships, where start-up copies it.
        m_tool = media::ProbeToolPath();
        QCOMPARE(m_tool, path("data") + QStringLiteral("/Velmora BluRay Player//tool.exe"));
        QVERIFY(platform::CreateFolderPath(platform::ApplicationDataFolder()));
        // Keeping the mode keeps the copied launcher executable.
        QVERIFY(platform::CopyFileKeepingMode(QStringLiteral(VELMORA_RESOURCES_DIR "/tool"), m_tool));

        const ProbeStatus ran = ProbeStatus::Exited;
        const ProbeStatus none = ProbeStatus::NotAFile;
        // The nut clip expects 19 because its last frame is at 19.8 s and the fraction is dropped.
        m_files = {
            {"forged key in mp4", path("forged.mp4"), ran, "00:00:20", 20},
            {"forged key in mp3", path("forged.mp3"), ran, "00:00:20", 20},
            {"forged key in nut (last frame at 19.8 s)", path("forged.nut"), ran, "00:00:19", 19},
            {"mkv with lookalike tag values", path("clip2.mkv"), ran, "00:00:02", 2},
            {"mp3", path("clip3.mp3"), ran, "00:00:03", 3},
            {"raw stream: no running time", path("raw.h264"), ran, "", 0},
            {"blanks and quotes", path(oddNames[0]), ran, "00:00:02", 2},
            {"line break and a fake line in the name", path(oddNames[1]), ran, "00:00:02", 2},
            {"non-ASCII", path(oddNames[2]), ran, "00:00:02", 2},
            {"leading dash", path(oddNames[3]), ran, "00:00:02", 2},
            {"name that reads like a protocol", path(oddNames[4]), ran, "00:00:02", 2},
            {"text file that quotes a Duration line and JSON", path("notes.txt"), ran, "", 0},
            {"missing file", path("missing.mkv"), none, "", 0},
            {"folder", path("folder.mkv"), none, "", 0},
            {"FIFO", path("fifo.mkv"), none, "", 0},
            {"character device", "/dev/zero", none, "", 0},
            {"empty path", "", none, "", 0},
        };
    }

    void parseProbeOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("ffprobe's answer")
            << QByteArray("{\n    \"format\": {\n        \"duration\": \"20.035918\"\n    }\n}\n")
            << "00:00:20" << qint64(20);
        QTest::newRow("fraction dropped") << QByteArray("{\"format\":{\"duration\":\"83.450000\"}}")
                                          << "00:01:23" << qint64(83);
        // 59.996 rounds to 60.00 before the fraction is cut, so it becomes one minute and not 59
        // s.
        QTest::newRow("rounded to hundredths first")
            << QByteArray("{\"format\":{\"duration\":\"59.996000\"}}") << "00:01:00" << qint64(60);
        // 443045 s is 123 h 4 min 5 s. The text keeps only its first eight characters, "123:04:0",
        // and the seconds are read back from that text as hours and minutes, giving 443040.
        QTest::newRow("hours beyond 99 keep eight characters")
            << QByteArray("{\"format\":{\"duration\":\"443045.0\"}}") << "123:04:0"
            << qint64(123 * 3600 + 4 * 60);
        QTest::newRow("a number instead of a string")
            << QByteArray("{\"format\":{\"duration\":6.5}}") << "00:00:06" << qint64(6);
        QTest::newRow("zero") << QByteArray("{\"format\":{\"duration\":\"0.000000\"}}") << "00:00:00"
                              << qint64(0);
        QTest::newRow("no running time known") << QByteArray("{\n    \"format\": {\n\n    }\n}\n")
                                               << "" << qint64(0);
        QTest::newRow("no format") << QByteArray("{\n\n}\n") << "" << qint64(0);
        QTest::newRow("empty output") << QByteArray() << "" << qint64(0);
        QTest::newRow("ffmpeg's text output is not read")
            << QByteArray("  Metadata:\n    x\n  Duration: 99:59:59: v\n"
                          "  Duration: 00:00:20.00, start: 0.000000, bitrate: 6 kb/s\n")
            << "" << qint64(0);
        // The escaped quotes stay inside the tags key, so the only duration read is 2.0.
        QTest::newRow("escaped key cannot add a value")
            << QByteArray("{\"format\":{\"tags\":{\"x\\n  \\\"duration\\\": \\\"359999\\\"\":\"v\"},\"duration\":\"2.0\"}}")
            << "00:00:02" << qint64(2);
        // Negative, non-numeric, infinite and absurdly large values all give no running time.
        QTest::newRow("negative") << QByteArray("{\"format\":{\"duration\":\"-5.0\"}}") << ""
                                  << qint64(0);
        QTest::newRow("not a number") << QByteArray("{\"format\":{\"duration\":\"nan\"}}") << ""
                                      << qint64(0);
        QTest::newRow("infinite") << QByteArray("{\"format\":{\"duration\":\"inf\"}}") << ""
                                  << qint64(0);
        QTest::newRow("absurdly long") << QByteArray("{\"format\":{\"duration\":\"1e300\"}}") << ""
                                       << qint64(0);
        // 2147483647 s is 596523 h 14 min 7 s. Cut to "596523:1", it reads back as 596523 h and 1
        // min.
        QTest::newRow("just below 2^31 s")
            << QByteArray("{\"format\":{\"duration\":\"2147483647.0\"}}") << "596523:1"
            << qint64(596523) * 3600 + 60;
        // Trailing text, a cut document, two documents or an array all give no running time; only
        // one complete object counts.
        QTest::newRow("text after the value")
            << QByteArray("{\"format\":{\"duration\":\"12 s\"}}") << "" << qint64(0);
        QTest::newRow("cut short") << QByteArray("{\"format\":{\"duration\":\"12.0\"") << ""
                                   << qint64(0);
        QTest::newRow("two documents") << QByteArray("{\"format\":{\"duration\":\"1.0\"}}{\"format\":{\"duration\":\"9.0\"}}")
                                       << "" << qint64(0);
        QTest::newRow("an array") << QByteArray("[{\"format\":{\"duration\":\"1.0\"}}]") << ""
                                  << qint64(0);
    }
    void parseProbeOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const media::ProbeOutput parsed = media::ParseProbeOutput(output);
        QCOMPARE(parsed.text, text);
        QCOMPARE(parsed.seconds, seconds);
    }

    void probeRealFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ProbeStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        for (const Expected &e : m_files)
            QTest::newRow(e.name) << e.file << e.status << e.text << e.seconds;
    }
    void probeRealFile()
    {
        QFETCH(QString, file);
        QFETCH(ProbeStatus, status);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // A FIFO or device would keep a probe waiting until its time limit.
        const QList<ProbeResult> results = probeAll(m_tool, {file}, 3000);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].path, file);
        QCOMPARE(results[0].status, status);
        QCOMPARE(results[0].durationText, text);
        QCOMPARE(results[0].seconds, seconds);
    }

    void relativePathsAreAnchoredAtTheWorkingFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain name") << "clip3.mp3" << "00:00:03";
        QTest::newRow("reads like an option") << "-starts with a dash.mkv" << "00:00:02";
        // "http:" below the folder is a file, so this path names nothing that exists and no
        // running time is expected.
        QTest::newRow("reads like a protocol") << "http://127.0.0.1:9/movie.mkv" << "";
    }
    void relativePathsAreAnchoredAtTheWorkingFolder()
    {
        QFETCH(QString, relative);
        QFETCH(QString, text);
        const QString before = QDir::currentPath();
        // The working folder is restored before any comparison, so a failing check cannot leave it
        // changed for later tests.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The relative path becomes absolute below the working folder, so a leading dash cannot be
        // taken as an option and "http:" cannot be taken as a protocol.
        QCOMPARE(media::ProbeArguments(relative), (QStringList{"-i", path(relative)}));
        const QList<ProbeResult> results = probeAll(m_tool, {relative});
        QDir::setCurrent(before);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].path, relative);
        QCOMPARE(results[0].durationText, text);
    }

    void listKeepsOrderSideBySide()
    {
        QStringList paths;
        for (const Expected &e : m_files)
            paths << e.file;
        // For the repeated path at the end, i % m_files.size() maps its index back to the first
        // expected entry.
        paths << m_files[0].file; // the same path twice is probed twice
        // With three running at once, probes end out of order, yet each result must land at its
        // own index.
        const QList<ProbeResult> results = probeAll(m_tool, paths, 30000, 3);
        QCOMPARE(results.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            const Expected &e = m_files[i % m_files.size()];
            QCOMPARE(results[i].path, paths[i]);
            QCOMPARE(results[i].status, e.status);
            QCOMPARE(results[i].durationText, e.text);
        }
    }

    void fakeProbes_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<ProbeStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("error output is not read")
            << QByteArray("printf '{\"format\":{\"duration\":\"99.0\"}}' >&2\n"
                          "printf '{\"format\":{\"duration\":\"6.0\"}}'\n")
            << ProbeStatus::Exited << "00:00:06" << qint64(6);
        // 20000000 bytes are over the output cap, so even the valid JSON printed first is dropped.
        QTest::newRow("a flood of output is cut and read as no answer")
            << QByteArray("printf '{\"format\":{\"duration\":\"8.0\"}}'\n"
                          "head -c 20000000 /dev/zero | tr '\\0' x\nexit 1\n")
            << ProbeStatus::Exited << "" << qint64(0);
        // 30000 blanks stay within the cap, and white space after the JSON is accepted.
        QTest::newRow("blank padding within the cap is fine")
            << QByteArray("printf '{\"format\":{\"duration\":\"8.0\"}}'\n"
                          "head -c 30000 /dev/zero | tr '\\0' ' '\n")
            << ProbeStatus::Exited << "00:00:08" << qint64(8);
        // The script kills itself with SIGSEGV after printing, so the status is Crashed and the
        // printed answer is ignored.
        QTest::newRow("crash") << QByteArray("printf '{\"format\":{\"duration\":\"9.0\"}}'\nkill -SEGV $$\n")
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
        const QList<ProbeResult> results = probeAll(tool, {path("clip2.mkv")});
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].status, status);
        QCOMPARE(results[0].durationText, text);
        QCOMPARE(results[0].seconds, seconds);
    }

    void hangingProbeIsKilled()
    {
        // Paths containing "hang" never end; the others answer at once.
        const QString tool = path("hang.sh");
        // The tool is called with "-i" and the path, so $2 is the path.
        QVERIFY(writeScript(tool, "case \"$2\" in\n"
                                  "  *hang*) exec sleep 1000 ;;\n"
                                  "  *) printf '{\"format\":{\"duration\":\"7.0\"}}'; exit 0 ;;\n"
                                  "esac\n"));
        QStringList paths;
        for (const char *name : {"hang-1.mkv", "ok-1.mkv", "hang-2.mkv", "ok-2.mkv"}) {
            // Real copies make each path a regular file, so the probe reaches the tool.
            QVERIFY(QFile::copy(path("clip3.mp3"), path(name)));
            paths << path(name);
        }
        // With a 300 ms limit and two running at once, each hanging probe times out while the
        // other two still answer 7 s.
        const QList<ProbeResult> results = probeAll(tool, paths, 300, 2);
        QCOMPARE(results.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const bool hangs = paths[i].contains("hang");
            QCOMPARE(results[i].status, hangs ? ProbeStatus::TimedOut : ProbeStatus::Exited);
            QCOMPARE(results[i].durationText, hangs ? QString() : QStringLiteral("00:00:07"));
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
        // Written without an execute permission, so starting it fails.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("#!/bin/sh\nexec ffprobe \"$@\"\n");
        plain.close();
        QVERIFY(QDir().mkpath(path("folder-tool.exe")));

        QStringList paths;
        // With 50 paths, each one must get its own FailedToStart report, in order.
        for (int i = 0; i < 50; ++i)
            paths << path(i % 2 ? "clip2.mkv" : "clip3.mp3");
        const QList<ProbeResult> results = probeAll(path(tool), paths);
        QCOMPARE(results.size(), paths.size());
        for (int i = 0; i < paths.size(); ++i) {
            QCOMPARE(results[i].path, paths[i]);
            QCOMPARE(results[i].status, ProbeStatus::FailedToStart);
            QVERIFY(results[i].durationText.isEmpty());
        }
    }

    void startReturnsAtOnceAndKeepsTheLimit()
    {
        // Answers with the number in the file name, some of them late, so
        // probes end out of order.
        const QString tool = path("numbers.sh");
        // n=${2##*-} keeps the text after the last dash, which is the index. Indexes ending in 3
        // sleep 50 ms first, so answers come out of order.
        QVERIFY(writeScript(tool, "n=${2##*-}\n"
                                  "case $n in *3) sleep 0.05 ;; esac\n"
                                  "printf '{\"format\":{\"duration\":\"%d.0\"}}' $n\n"));
        QStringList paths;
        for (int i = 0; i < 300; ++i) {
            // Quotes and a line feed in the names check that each path reaches the tool intact.
            // Each file is created empty.
            paths << path(QStringLiteral("n \"%1\"\n-%2").arg(i).arg(i));
            QFile f(paths.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        DurationProbe probe;
        probe.SetMaxParallel(4);
        QList<qint64> seconds(paths.size(), -1);
        int mostRunning = 0;
        connect(&probe, &DurationProbe::probed, this, [&](int index, const ProbeResult &r) {
            QCOMPARE(r.path, paths[index]);
            seconds[index] = r.seconds;
            // Sampling at every report would catch any moment with more than four probes running.
            mostRunning = qMax(mostRunning, probe.Running());
        });
        QSignalSpy done(&probe, &DurationProbe::finished);
        probe.Start(tool, paths);
        // Nothing is reported from inside Start(); the first four run.
        QCOMPARE(seconds, QList<qint64>(paths.size(), -1));
        // Start launches the first four at once and queues the other 296.
        QCOMPARE(probe.Running(), 4);
        QCOMPARE(probe.Waiting(), 296);
        QVERIFY(done.wait(60000));
        QVERIFY(probe.IsIdle());
        QVERIFY(mostRunning <= 4);
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(seconds[i], qint64(i));
    }

    void cancelAndRestartDropTheOldList()
    {
        // Each probe notes its path, then waits to be killed unless its
        // name says "fast".
        const QString log = path("started.log");
        const QString tool = path("slow.sh");
        QVERIFY(writeScript(tool, "printf '%s\\n' \"$2\" >> '" + QFile::encodeName(log) + "'\n"
                                  "case \"$2\" in *fast*) printf '{\"format\":{\"duration\":\"5.0\"}}'; exit 0 ;; esac\n"
                                  "exec sleep 1000\n"));
        QStringList slow, fast;
        for (int i = 0; i < 6; ++i) {
            slow << path(QStringLiteral("slow-%1").arg(i));
            fast << path(QStringLiteral("fast-%1").arg(i));
            for (const QString &p : {slow.last(), fast.last()}) {
                QFile f(p);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        DurationProbe probe;
        probe.SetMaxParallel(2);
        QStringList reported;
        connect(&probe, &DurationProbe::probed, this,
                [&](int, const ProbeResult &r) { reported << r.path; });
        QSignalSpy done(&probe, &DurationProbe::finished);

        // Cancel: the two running are killed, the four waiting never start.
        probe.Start(tool, slow);
        // Each started probe appends its path and a '\n', so two such lines mean both allowed
        // probes are running.
        QTRY_COMPARE(QFile(log).size(), qint64((slow[0].size() + 1) * 2));
        probe.Cancel();
        QVERIFY(probe.IsIdle());
        // A new list replaces an old one the same way.
        probe.Start(tool, slow);
        // A new Start drops the slow list, and with two allowed only its first two paths could
        // have started.
        probe.Start(tool, fast);
        QVERIFY(done.wait(30000));
        reported.sort();
        QCOMPARE(reported, fast);
        QFile started(log);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(started.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList slowStarted = lines.filter("slow-");
        // Each of the two slow runs could start its first two probes, so at most four lines, all
        // naming slow[0] or slow[1].
        QVERIFY2(slowStarted.size() <= 4, qPrintable(slowStarted.join(' ')));
        for (const QString &p : slowStarted)
            QVERIFY(p == slow[0] || p == slow[1]);
        // Neither Cancel nor the replaced list adds a finished signal; only the fast list does.
        QCOMPARE(done.size(), 1);
    }
};

QTEST_GUILESS_MAIN(DurationProbeTest)
#include "durationprobetest.moc"
