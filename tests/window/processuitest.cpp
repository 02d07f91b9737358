// The preferences dialog on its own: what it shows, what it writes, its
// folder chooser and how it is dragged.

#include "testfiles.h"
#include "ui/outputpath.h"
#include "ui/processui.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Every dialog here runs against a temporary home, so the default folder and the written path file
// stay inside m_home. The tests share m_data and m_opened.
class ProcessUiTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_data;
    // Local paths that the dialog hands to QDesktopServices for file URLs. openUrl collects them
    // instead of any file manager being started.
    QStringList m_opened;

    QString outputPath() { return OutputPathFile(m_data); }
    QString defaultFolder() { return m_home.path() + "/Documents/Velmora BluRay Player/"; }

    // Sends one mouse event to the dialog, as the window system would.
    static void mouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        // The local position is derived from the global one, so the press, move and release of one
        // drag agree on where the pointer is even after the dialog has moved.
        QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

public slots:
    void openUrl(const QUrl &url) { m_opened << url.toLocalFile(); }

private slots:
    void initTestCase()
    {
        // HOME is pointed at the temporary folder before any dialog is built. The default folder
        // therefore becomes the Documents path under m_home that defaultFolder() spells out.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_data = m_home.filePath("data") + "/";
        QVERIFY(QDir().mkpath(m_data));
        // Routing file URLs to this object makes openUrl record whatever the open button asks to
        // show.
        QDesktopServices::setUrlHandler("file", this, "openUrl");
    }

    // Each test starts with no path file, so only the tests that write one see a stored folder.
    void init() { QFile::remove(outputPath()); }

    void firstUseShowsAndWritesTheDefaultFolder()
    {
        CProcessUI dialog;
        dialog.SetFormatIndex(2);
        dialog.BuildContents(m_data);
        QCOMPARE(dialog.size(), QSize(680, 250));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        auto *edit = dialog.findChild<QLineEdit *>("folderEdit");
        QCOMPARE(edit->text(), defaultFolder());
        QVERIFY(!edit->isEnabled());
        QCOMPARE(dialog.findChild<QComboBox *>("formatBox")->currentText(), QStringLiteral("BMP"));
        // A zero-delay timer clicks OK once exec() has entered its loop.
        QTimer::singleShot(0, &dialog, [&] { QTest::mouseClick(dialog.findChild<QPushButton *>("okButton"), Qt::LeftButton); });
        dialog.exec();
        QCOMPARE(dialog.Result(), 0);
        QCOMPARE(dialog.FormatIndex(), 2);
        QCOMPARE(dialog.FormatName(), QStringLiteral("BMP"));
        // The folder is written as its encoded bytes, with the trailing slash and without a
        // newline.
        QCOMPARE(testfiles::read(outputPath()), QFile::encodeName(defaultFolder()));
    }

    void browseThenCancelWritesNothing()
    {
        // The stored line ends in a newline, but the dialog must show the folder without it.
        QVERIFY(testfiles::write(outputPath(), "/kept/as/it/was/\n"));
        const QString picked = m_home.filePath("picked folder");
        QVERIFY(QDir().mkpath(picked));
        CProcessUI dialog;
        // Qt's own chooser is used because its widgets, such as fileNameEdit, can be found and
        // typed into.
        dialog.SetFileDialogOptions(QFileDialog::DontUseNativeDialog);
        dialog.BuildContents(m_data);
        QCOMPARE(dialog.findChild<QLineEdit *>("folderEdit")->text(), QStringLiteral("/kept/as/it/was/"));

        // Qt's own folder chooser, filled in as a user would.
        QTimer fill;
        // The timer polls every 50 ms because the chooser only appears once btnChoosePath blocks
        // in its modal loop. Until the name field is visible, each tick does nothing.
        connect(&fill, &QTimer::timeout, this, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *name = chooser ? chooser->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!name || !name->isVisible())
                return;
            name->setText(picked);
            QTest::keyClick(name, Qt::Key_Return);
        });
        fill.start(50);
        // After 10 seconds, any modal window still open is closed, so a chooser that was never
        // filled in ends the wait.
        QTimer::singleShot(10000, this, [] {
            if (QWidget *stuck = QApplication::activeModalWidget())
                stuck->close();
        });
        // This returns only after the chooser has closed. The edit then holds the picked folder
        // with a slash added.
        dialog.btnChoosePath();
        fill.stop();
        QCOMPARE(dialog.findChild<QLineEdit *>("folderEdit")->text(), picked + "/");

        QTimer::singleShot(0, &dialog, [&] { QTest::mouseClick(dialog.findChild<QPushButton *>("cancelButton"), Qt::LeftButton); });
        dialog.exec();
        QCOMPARE(dialog.Result(), 1);
        // Cancel must leave the earlier file byte for byte, newline included.
        QCOMPARE(testfiles::read(outputPath()), QByteArray("/kept/as/it/was/\n"));
    }

    void openMakesAMissingFolder()
    {
        const QString folder = m_home.filePath("not/yet/there") + "/";
        // The folder is stored as the choice but never created. Clicking open must create every
        // missing level and then ask to show exactly that path.
        QVERIFY(WriteSnapshotFolder(m_data, folder));
        CProcessUI dialog;
        dialog.BuildContents(m_data);
        m_opened.clear();
        QTest::mouseClick(dialog.findChild<QPushButton *>("openButton"), Qt::LeftButton);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_opened, QStringList({folder}));
    }

    void onlyTheLeftButtonDrags()
    {
        CProcessUI dialog;
        dialog.BuildContents(m_data);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.frameGeometry().topLeft();
        // Twenty pixels below the frame's top is on the title strip, where a press starts a drag.
        const QPoint grab = start + QPoint(300, 20); // on the title strip

        // A full right-button press, move and release must leave the dialog where it was.
        mouse(&dialog, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
        mouse(&dialog, QEvent::MouseMove, grab + QPoint(50, 30), Qt::NoButton, Qt::RightButton);
        mouse(&dialog, QEvent::MouseButtonRelease, grab + QPoint(50, 30), Qt::RightButton, Qt::NoButton);
        QCOMPARE(dialog.frameGeometry().topLeft(), start);

        mouse(&dialog, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        mouse(&dialog, QEvent::MouseMove, grab + QPoint(50, 30), Qt::NoButton, Qt::LeftButton);
        mouse(&dialog, QEvent::MouseButtonRelease, grab + QPoint(50, 30), Qt::LeftButton, Qt::NoButton);
        // QTRY_COMPARE retries for a while, because the window system may apply the move after the
        // release has been handled.
        QTRY_COMPARE(dialog.frameGeometry().topLeft(), start + QPoint(50, 30));
    }
};

QTEST_MAIN(ProcessUiTest)
#include "processuitest.moc"
