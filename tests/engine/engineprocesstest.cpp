// Runs the engine layer against the fake engine: real child processes,
// real pipes, scripted output.

#include "engine/enginearguments.h"
#include "engine/enginecommands.h"
#include "engine/engineprocess.h"
#include "fakeenginescript.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

using namespace engine;
using Kind = EngineLineKind;
using Script = QList<QByteArray>;

Q_DECLARE_METATYPE(engine::EngineLineKind)

class EngineProcessTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the script the fake reads; startFake rewrites it before each child starts.
    QString m_script;
    // Path of the file where the fake records its arguments, the commands it received and how it
    // ended; it is read through record().
    QString m_record;
    // Every line delivered through lineReceived during one test; init() clears it.
    QList<EngineLine> m_lines;

    // Starts the fake with this script; collects every delivered line.
    std::unique_ptr<EngineProcess> startFake(const Script &script,
                                             const QStringList &arguments = {"/videos/b.mkv"})
    {
        // qFatal is used because QVERIFY returns without a value and cannot sit in a function that
        // returns a pointer.
        if (!WriteFakeEngineScript(m_script, script))
            qFatal("cannot write the fake engine's script");
        auto engine = std::make_unique<EngineProcess>();
        // Connected before start(), so no early line can be missed; with this as context the
        // lambda is dropped when either object goes away.
        connect(engine.get(), &EngineProcess::lineReceived, this,
                [this](const EngineLine &line) { m_lines.append(line); });
        engine->start(QStringLiteral(VELMORA_FAKE_ENGINE), arguments);
        return engine;
    }

    // Loads the file again on every call, so QTRY loops see what the child writes later.
    FakeEngineRecord record() const { return LoadFakeEngineRecord(m_record); }

private slots:
    void init()
    {
        // init() runs before each test and each data row, so every row gets a fresh folder, and
        // the previous folder is deleted when the pointer is replaced.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_script = m_dir->filePath("script.txt");
        m_record = m_dir->filePath("record.json");
        // Must run before startFake so the fake finds this row's script and record.
        SetFakeEngineFiles(m_script, m_record);
        qputenv(FakeEngineTimeoutVariable, "60000");
        m_lines.clear();
    }

    void commandsAnsweredInOrder()
    {
        auto engine = startFake({"on get_time_length ANS_LENGTH=8.02",
                                 "on get_time_pos ANS_TIME_POSITION=0.4"});
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        QSignalSpy unexpected(engine.get(), &EngineProcess::endedUnexpectedly);
        // Written while the child is still starting: must not be lost.
        QVERIFY(engine->write(cmd::Volume(80)) > 0);
        engine->write(cmd::GetTimeLength());
        engine->write(cmd::GetTimePos());

        // Three commands were sent but only two lines come back, because the script answers only
        // the two polls.
        QTRY_COMPARE(m_lines.size(), 2);
        QCOMPARE(m_lines.at(0).kind, Kind::Length);
        QCOMPARE(m_lines.at(0).length, 8.02);
        QCOMPARE(m_lines.at(1).kind, Kind::TimePosition);

        engine->write(cmd::Quit());
        QTRY_COMPARE(finished.size(), 1);
        // finished carries the exit code first and the crashed flag second.
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(unexpected.size(), 0);
        QCOMPARE(m_lines.last().kind, Kind::End);
        QVERIFY(!engine->isRunning());
        // Once the child has ended, write() returns -1.
        QCOMPARE(engine->write(cmd::Quit()), qint64(-1));

        const FakeEngineRecord rec = record();
        // The recorded commands have no line feeds and appear in the order they were written.
        QCOMPARE(rec.commands(),
                 (QList<QByteArray>{"volume 80 2", "get_time_length", "get_time_pos", "q"}));
        QCOMPARE(rec.end, QStringLiteral("quit"));
    }

    void transcriptDelivered()
    {
        // No command is written in this test, so every line and the exit come from the lines
        // marked @0.
        auto engine = startFake({
            "@0 Playing /videos/b.mkv.",
            "@0 [lavf] stream 1: audio (aac), -aid 0, -alang eng, English audio",
            "@0 some line nobody reads",
            "@0 [lavf] stream 3: subtitle (srt), -sid 0, -slang eng",
            "@0 VIDEO:  [H264]  640x360  24bpp  25.000 fps   80.9 kbps ( 9.9 kbyte/s)",
            "@0 !stderr Playing /from/stderr.mkv.",
            "@0 Exiting... (End of file)",
            "@0 !exit 0",
        });
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        QSignalSpy unexpected(engine.get(), &EngineProcess::endedUnexpectedly);
        QTRY_COMPARE(finished.size(), 1);
        QList<Kind> kinds;
        for (const EngineLine &line : m_lines)
            kinds << line.kind;
        // Standard error never shows up as a line.
        QCOMPARE(kinds, (QList<Kind>{Kind::Playing, Kind::AudioStream, Kind::Other,
                                      Kind::SubtitleStream, Kind::VideoStarted, Kind::End}));
        // Lines of kind Other are delivered too, with their text intact.
        QCOMPARE(m_lines.at(2).text, QByteArray("some line nobody reads"));
        QCOMPARE(unexpected.size(), 0);
        // The End line sets sawEndLine, so exit code 0 is not reported as an unexpected end.
        QVERIFY(engine->sawEndLine());
    }

    void argumentsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << "/videos/my film  (2019).mkv";
        QTest::newRow("quotes") << "/videos/it's \"the\" one.mkv";
        // Each argument reaches the child as one entry, unchanged: line breaks, quotes, shell
        // syntax and backslashes all stay as they are.
        QTest::newRow("line break") << "/videos/two\nlines.mkv";
        QTest::newRow("leading dash") << "-vo null";
        QTest::newRow("non-ascii") << QString::fromUtf8("/vid\xc3\xa9os/\xe6\x98\xa0\xe7\x94\xbb.mkv");
        QTest::newRow("shell syntax") << "/v/$(touch x); `id` | cat > y & *.mkv";
        QTest::newRow("backslashes") << "C:\\Videos\\a.mkv";
    }
    void argumentsArriveUnchanged()
    {
        QFETCH(QString, path);
        EngineLaunch launch;
        launch.windowId = 123;
        launch.applicationDataFolder = m_dir->path() + "/Velmora BluRay Player/";
        launch.sourceKind = BluRaySource;
        launch.path = path;
        const QStringList arguments = EngineArguments(launch);

        auto engine = startFake({}, arguments);
        // The record becomes valid only once the child has written it, so it is polled.
        QTRY_VERIFY(record().valid);
        QCOMPARE(record().arguments, arguments);
        engine->write(cmd::Quit());
        QTRY_COMPARE(record().end, QStringLiteral("quit"));
    }

    void pausedDeliveryHoldsLines()
    {
        auto engine = startFake({"on get_time_length ANS_LENGTH=8.02",
                                 "on get_time_pos ANS_TIME_POSITION=0.4",
                                 "on noise just noise"});
        // Delivery is paused before the commands are written, so their answers are held instead of
        // delivered.
        engine->pauseDelivery();
        // The script answers this with a line of kind Other; the held count reaching 2 shows that
        // such a line is not kept while delivery is paused.
        engine->write("noise\n");
        engine->write(cmd::GetTimeLength());
        engine->write(cmd::GetTimePos());
        // Both answers have arrived (the noise came before them) ...
        QTRY_COMPARE(engine->heldLineCount(), 2);
        // ... and nothing was handed out.
        QCOMPARE(m_lines.size(), 0);

        engine->resumeDelivery();
        // resumeDelivery hands out the held lines later through the event loop, not during the
        // call.
        QCOMPARE(m_lines.size(), 0); // not from inside resumeDelivery()
        QTRY_COMPARE(m_lines.size(), 2);
        QCOMPARE(m_lines.at(0).kind, Kind::Length);
        QCOMPARE(m_lines.at(1).kind, Kind::TimePosition);
        QCOMPARE(engine->heldLineCount(), 0);

        // Delivery is live again.
        engine->write(cmd::GetTimeLength());
        QTRY_COMPARE(m_lines.size(), 3);
    }

    // The window pauses delivery while paused; the engine may end all the
    // same (it was told to play on, or it was killed): the lines it left
    // and then the end must still arrive.
    void endIsDeliveredWhilePaused()
    {
        auto engine = startFake({"on go ANS_LENGTH=8.02", "on go Exiting... (End of file)", "on go !exit 0"});
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        engine->pauseDelivery();
        QList<Kind> kindsAtFinish;
        // Connected after startFake's collector, so at finish the lambda sees every line delivered
        // so far; the held lines must have been flushed before finished.
        connect(engine.get(), &EngineProcess::finished, this, [&] {
            for (const EngineLine &line : m_lines)
                kindsAtFinish << line.kind;
        });
        engine->write("go\n");
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(kindsAtFinish, (QList<Kind>{Kind::Length, Kind::End}));
        QCOMPARE(engine->heldLineCount(), 0);
    }

    // Which commands make a paused engine play on, as the object sees them.
    void followsTheEnginesPause_data()
    {
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<bool>("pausedAfter");
        QTest::addColumn<int>("resumes");
        const QByteArray pause = cmd::Pause();
        // Only Pause sets the paused state; the next command without the pausing_keep prefix ends
        // it and emits resumedByCommand, and a second Pause does the same.
        QTest::newRow("pause") << QList<QByteArray>{pause} << true << 0;
        QTest::newRow("pause, then a poll") << QList<QByteArray>{pause, cmd::GetTimeLength()} << false << 1;
        QTest::newRow("pause, then mute") << QList<QByteArray>{pause, cmd::MuteOn()} << false << 1;
        QTest::newRow("pause, then snapshot") << QList<QByteArray>{pause, cmd::Screenshot()} << false << 1;
        QTest::newRow("pause twice") << QList<QByteArray>{pause, pause} << false << 1;
        // pausing_keep commands, BalanceLeft among them, leave the engine paused and emit nothing.
        QTest::newRow("pausing_keep keeps it")
            << QList<QByteArray>{pause, cmd::PausingKeepVolume(30), cmd::PausingKeepSwitchAudio(0),
                                 cmd::BalanceLeft()}
            << true << 0;
        // While the engine is playing, no command counts as a resume.
        QTest::newRow("commands while playing") << QList<QByteArray>{cmd::MuteOn(), cmd::Seek(3)} << false << 0;
        // Each pause followed by a plain command counts once, which makes 2 here.
        QTest::newRow("paused again after resuming")
            << QList<QByteArray>{pause, cmd::MuteOff(), pause, cmd::GetTimePos()} << false << 2;
    }
    void followsTheEnginesPause()
    {
        QFETCH(QList<QByteArray>, commands);
        QFETCH(bool, pausedAfter);
        QFETCH(int, resumes);
        auto engine = startFake({});
        QSignalSpy resumed(engine.get(), &EngineProcess::resumedByCommand);
        for (const QByteArray &command : commands)
            QVERIFY(engine->write(command) > 0);
        QCOMPARE(engine->isEnginePaused(), pausedAfter);
        // The signal is queued, so a single processEvents() call delivers it.
        QCOMPARE(resumed.size(), 0); // never from inside write()
        QCoreApplication::processEvents();
        QCOMPARE(resumed.size(), resumes);
        // Sent so the child does not wait until the fake's timeout.
        engine->write(cmd::Quit());
    }

    void endings_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("killFromOutside");
        QTest::addColumn<bool>("unexpected");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");

        const QByteArray playing = "@0 Playing /videos/b.mkv.";
        // endedUnexpectedly fires when the child ends without an End line and was not killed
        // through the object; a kill after the End line counts as crashed but is not unexpected.
        QTest::newRow("end of file, then exit")
            << Script{playing, "@0 Exiting... (End of file)", "@0 !exit 0"} << false << false << false << 0;
        // An End line without its line feed is still recognised once the output closes.
        QTest::newRow("end line without its line feed")
            << Script{playing, "@0 !raw Exiting... (End of file)", "@0 !exit 0"} << false << false << false << 0;
        QTest::newRow("exit 0 without an end line")
            << Script{playing, "@0 !exit 0"} << false << true << false << 0;
        QTest::newRow("rejected command line")
            << Script{"@0 !exit 1"} << false << true << false << 1;
        QTest::newRow("crash") << Script{playing, "@0 !crash"} << false << true << true << 0;
        QTest::newRow("killed mid-play from outside") << Script{playing} << true << true << true << 0;
        QTest::newRow("killed after its end line")
            << Script{playing, "@0 Exiting... (Quit)"} << true << false << true << 0;
    }
    void endings()
    {
        QFETCH(Script, script);
        QFETCH(bool, killFromOutside);
        QFETCH(bool, unexpected);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);

        auto engine = startFake(script);
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        QSignalSpy ended(engine.get(), &EngineProcess::endedUnexpectedly);
        if (killFromOutside) {
            // The kill waits until every scripted line has arrived, so in the last row the End
            // line has already been seen.
            QTRY_COMPARE(m_lines.size(), script.size());
            QCOMPARE(::kill(pid_t(engine->processId()), SIGKILL), 0);
        }
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(ended.size(), unexpected ? 1 : 0);
        QCOMPARE(finished.at(0).at(1).toBool(), crashed);
        // The exit code is compared only when the child did not crash.
        if (!crashed)
            QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
        QVERIFY(!engine->isRunning());
    }

    void deliberateKillIsExpected()
    {
        auto engine = startFake({"@0 Playing /videos/b.mkv."});
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        QSignalSpy ended(engine.get(), &EngineProcess::endedUnexpectedly);
        QTRY_COMPARE(m_lines.size(), 1);
        // The same signal, sent through kill(), is a deliberate end and does not emit
        // endedUnexpectedly.
        engine->kill();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(ended.size(), 0);
    }

    void destroyingEndsTheChild()
    {
        auto engine = startFake({"@0 Playing /videos/b.mkv."});
        QSignalSpy finished(engine.get(), &EngineProcess::finished);
        QTRY_COMPARE(m_lines.size(), 1);
        const qint64 pid = engine->processId();
        QVERIFY(pid > 0);
        // The destructor kills and reaps the child, so /proc holds no entry for it, and finished
        // is not emitted while the object is destroyed.
        engine.reset();
        // Killed and reaped: no process, not even a zombie, is left.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
        QCOMPARE(finished.size(), 0);
    }

    void failedStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << "/nonexistent/Player.exe";
        // script.txt exists, written just below, but has no run bit.
        QTest::newRow("not executable") << "script.txt";
        QTest::newRow("empty name") << "";
    }
    void failedStart()
    {
        QFETCH(QString, program);
        // Relative names are resolved inside the temporary folder; the empty name stays empty.
        if (!program.isEmpty() && !program.startsWith('/'))
            program = m_dir->filePath(program);
        QVERIFY(WriteFakeEngineScript(m_script, {}));
        EngineProcess engine;
        QSignalSpy failed(&engine, &EngineProcess::startFailed);
        QSignalSpy finished(&engine, &EngineProcess::finished);
        QSignalSpy ended(&engine, &EngineProcess::endedUnexpectedly);
        engine.start(program, {"/videos/b.mkv"});
        // startFailed arrives later through the event loop, never during start().
        QCOMPARE(failed.size(), 0); // never from inside start()
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!engine.isRunning());
        QCOMPARE(engine.write(cmd::Quit()), qint64(-1));
        // A failed start emits neither finished nor endedUnexpectedly.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(ended.size(), 0);
    }

    void megabyteLineStaysBounded()
    {
        // The fake prints a 1048576-byte line without a line feed; the answer to "go" starts with
        // "\n", which ends that line and then sends a length answer.
        auto engine = startFake({"@0 !long 1048576", "on go \\nANS_LENGTH=8.02"});
        // Everything beyond the line cap is dropped and counted rather than buffered.
        const qint64 excess = 1048576 - LineSplitter::DefaultMaxLineLength;
        QTRY_COMPARE(engine->droppedBytes(), excess);
        QVERIFY(engine->bufferedBytes() <= LineSplitter::DefaultMaxLineLength);
        QCOMPARE(m_lines.size(), 0);

        engine->write("go\n");
        QTRY_COMPARE(m_lines.size(), 2);
        // The kept part of the long line is delivered as one line, followed by the answer.
        QCOMPARE(m_lines.at(0).text, QByteArray(LineSplitter::DefaultMaxLineLength, 'x'));
        QCOMPARE(m_lines.at(1).kind, Kind::Length);
        QCOMPARE(m_lines.at(1).length, 8.02);
    }

    void floodDeliveredInOrder()
    {
        // About 1.2 MB of answers in one burst.
        const int count = 40000;
        // Each line carries its number {i}, from 1 to 40000, so gaps and reordering can be
        // detected.
        auto engine = startFake({"on go !flood 40000 ANS_PERCENT_POSITION={i}",
                                 "on go Exiting... (End of file)"});
        int next = 1;
        bool inOrder = true;
        // Runs after startFake's collector and checks each PercentPosition line against the next
        // expected number.
        connect(engine.get(), &EngineProcess::lineReceived, this, [&](const EngineLine &line) {
            if (line.kind == Kind::PercentPosition)
                inOrder = inOrder && line.text == "ANS_PERCENT_POSITION=" + QByteArray::number(next++);
        });
        engine->write("go\n");
        // The timeout is raised to 30000 for the large burst.
        QTRY_VERIFY_WITH_TIMEOUT(engine->sawEndLine(), 30000);
        // That is 40000 answers plus the End line.
        QTRY_COMPARE(m_lines.size(), count + 1);
        QVERIFY(inOrder);
        QCOMPARE(next, count + 1);
        QCOMPARE(m_lines.last().kind, Kind::End);
        // With delivery live, nothing is dropped even under this load.
        QCOMPARE(engine->droppedBytes(), qint64(0));
    }

    void floodWhilePausedStaysBounded()
    {
        // About 1.3 MB of answers and 0.6 MB of noise while the window is
        // paused: the noise is not kept, the answers only up to the cap.
        const int count = 60000;
        auto engine = startFake({"on go !flood 60000 ANS_PERCENT_POSITION={i}",
                                 "on go !flood 60000 noise {i}",
                                 "on go Exiting... (End of file)"});
        engine->pauseDelivery();
        engine->write("go\n");
        QTRY_VERIFY_WITH_TIMEOUT(engine->sawEndLine(), 30000);
        // While delivery is paused, the held lines stay within MaxHeldBytes, and the overflow is
        // dropped and counted.
        QVERIFY(engine->bufferedBytes() <= EngineProcess::MaxHeldBytes);
        QVERIFY(engine->droppedBytes() > 0);
        QCOMPARE(m_lines.size(), 0);

        engine->resumeDelivery();
        QTRY_VERIFY(!m_lines.isEmpty() && m_lines.last().kind == Kind::End);
        // The newest answers survive, without gaps and without noise.
        const qsizetype kept = m_lines.size() - 1;
        // Some answers must have been dropped, but not all of them.
        QVERIFY(kept > 0 && kept < count);
        for (qsizetype i = 0; i < kept; ++i) {
            QCOMPARE(m_lines.at(i).text,
                     "ANS_PERCENT_POSITION=" + QByteArray::number(count - kept + 1 + i));
        }
    }
};

QTEST_GUILESS_MAIN(EngineProcessTest)
#include "engineprocesstest.moc"
