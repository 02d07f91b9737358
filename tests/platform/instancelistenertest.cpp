// A second start hands its files to the running instance over the local
// socket beside the single-instance lock.

#include "platform/platform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

class InstanceListenerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private slots:
    void initTestCase()
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QCOMPARE(platform::InstanceSocketPath(),
                 m_runtime.path() + "/Velmora_BluRay_Player_2019_For_Windows.socket");
    }

    void pathsReachTheListener()
    {
        // A socket file left behind by a crashed instance is taken over.
        QFile stale(platform::InstanceSocketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        platform::InstanceListener listener;
        QVERIFY(listener.IsListening());
        QSignalSpy received(&listener, &platform::InstanceListener::pathsReceived);

        const QStringList paths{"/videos/a b.mkv", "/videos/line\nfeed é.mkv", "/discs/MOVIE"};
        std::atomic<int> sent{-1};
        // The sender blocks until acknowledged, as the second start does; the
        // listener needs this thread's event loop meanwhile.
        std::thread sender([&] { sent = platform::SendPathsToRunningInstance(paths) ? 1 : 0; });
        QTRY_COMPARE(received.count(), 1);
        sender.join();
        QCOMPARE(sent.load(), 1);
        QCOMPARE(received.first().first().toStringList(), paths);
    }

    void nobodyListening()
    {
        QVERIFY(!QFile::exists(platform::InstanceSocketPath())); // the listener cleaned up
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!platform::SendPathsToRunningInstance({"/videos/a.mkv"}, 300));
        QVERIFY(clock.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(InstanceListenerTest)
#include "instancelistenertest.moc"
