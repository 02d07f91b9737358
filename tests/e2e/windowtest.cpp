// The main window in a real X server: geometry, pages, texts and the
// window-level keys, with the shipped catalogue beside the test binary.

#include "mainwindow/drui.h"
#include "ui/textcatalogue.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTest>

// All slots share one DRUI. QtTest runs the slots in the order they are declared, so each test
// starts from the window state the earlier ones left behind.
class WindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The checks on native window ids below assume the X11 platform, so any other platform
        // fails here at once.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The widget tree is built before show(), and the test waits until the server has exposed
        // the window, so geometry and visibility are real values.
        m_window.InitWindow();
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void geometryTitleAndStartPage()
    {
        QCOMPARE(m_window.size(), QSize(1000, 680));
        QCOMPARE(m_window.windowTitle(), QStringLiteral("Velmora BluRay Player"));
        QCOMPARE(m_window.CurrentPage(), int(DRUI::StartPage));
        // The central widget covers the whole client area.
        QVERIFY(m_window.centralWidget()->geometry() == m_window.rect());
    }

    void buttonsCarryCatalogueTexts()
    {
        const CTextCatalogue &texts = CTextCatalogue::Instance();
        QStringList menuTexts;
        for (int i = 1; i <= 6; ++i) {
            auto *button = m_window.findChild<QPushButton *>(QStringLiteral("menuButton%1").arg(i));
            QVERIFY(button);
            QVERIFY(button->isVisible());
            // The buttons are 100 pixels wide and placed side by side from x=0 at y=1;
            // menuButton3, for example, sits at (200, 1, 100, 20).
            QCOMPARE(button->geometry(), QRect((i - 1) * 100, 1, 100, 20));
            menuTexts << button->text();
        }
        QCOMPARE(menuTexts, QStringList({texts.GetText("MainWnd/File"), texts.GetText("MainWnd/Controls"),
                                         texts.GetText("MainWnd/Video"), texts.GetText("MainWnd/Audio"),
                                         texts.GetText("MainWnd/Tools"), texts.GetText("MainWnd/Help")}));
        // Also ties the first text to English, so this passes only when the catalogue beside the
        // binary gives that text.
        QCOMPARE(menuTexts.first(), QStringLiteral("File"));

        QStringList startTexts;
        // The start-page buttons are found by their three-blank prefix rather than by name, and
        // the list must hold Open File before Open Folder in the order findChildren returns them.
        for (QPushButton *b : m_window.findChildren<QPushButton *>())
            if (b->isVisible() && b->text().startsWith(QLatin1String("   ")))
                startTexts << b->text();
        QCOMPARE(startTexts, QStringList({"   " + texts.GetText("MainWnd/OpenFile"),
                                          "   " + texts.GetText("MainWnd/OpenFolder")}));
    }

    void controlBarStartsIdle()
    {
        // There must be exactly two sliders in the whole tree; rebuildKeepsOneWidgetTree checks
        // the same count after a second InitWindow.
        QCOMPARE(m_window.findChildren<QSlider *>().size(), 2);
        auto *seek = m_window.findChild<QSlider *>(QStringLiteral("seekBar"));
        auto *volume = m_window.findChild<QSlider *>(QStringLiteral("volumeSlider"));
        QVERIFY(seek && volume);
        QVERIFY(!seek->isEnabled());
        QVERIFY(volume->isEnabled());
        QCOMPARE(volume->value(), 50);
        for (const char *name : {"elapsedLabel", "totalLabel"}) {
            auto *label = m_window.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label, name);
            QVERIFY(label->isVisible());
            // Both time labels show three blanks before the placeholder.
            QCOMPARE(label->text(), QStringLiteral("   --:--:--"));
        }
        // Elapsed time left of the bar, total time right of it.
        auto *elapsed = m_window.findChild<QLabel *>(QStringLiteral("elapsedLabel"));
        auto *total = m_window.findChild<QLabel *>(QStringLiteral("totalLabel"));
        QVERIFY(elapsed->geometry().right() <= seek->geometry().left());
        QVERIFY(seek->geometry().right() <= total->geometry().left());
    }

    // The engine's window comes once the first frame is up, not before it.
    void videoSurfaceBecomesANativeWindowAfterTheFirstFrame()
    {
        QWidget *surface = m_window.VideoSurface();
        QVERIFY(surface);
        // Polled with QTRY_VERIFY because the attribute appears later; the id must differ from the
        // top-level window's, so the surface is its own native child window.
        QTRY_VERIFY(surface->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(surface->internalWinId() != 0);
        QVERIFY(surface->internalWinId() != m_window.internalWinId());
    }

    void escapeAndDoubleClickWithoutPlaybackChangeNothing()
    {
        const QRect before = m_window.geometry();
        QTest::keyClick(&m_window, Qt::Key_Escape);
        QTest::mouseDClick(m_window.VideoSurface(), Qt::LeftButton);
        // The Qt full-screen state and the window's own flag are checked separately, along with
        // the geometry and the page.
        QCOMPARE(m_window.geometry(), before);
        QVERIFY(!m_window.isFullScreen());
        QVERIFY(!m_window.IsFullScreenMode());
        QCOMPARE(m_window.CurrentPage(), int(DRUI::StartPage));
    }

    void rebuildKeepsOneWidgetTree()
    {
        // A second InitWindow on the live window must not add a second set of widgets: the slider
        // count stays at 2 and the start page is kept.
        m_window.InitWindow();
        QCOMPARE(m_window.findChildren<QSlider *>().size(), 2);
        QCOMPARE(m_window.CurrentPage(), int(DRUI::StartPage));
    }

private:
    DRUI m_window;
};

QTEST_MAIN(WindowTest)
#include "windowtest.moc"
