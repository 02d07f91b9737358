/*
 * Tests IniDocument. parse() reads raw bytes into sections, and value(section, key) lookups on the
 * result are checked against different encodings, line ends, duplicates, comments and junk.
 * sectionNames() is checked for its order. The static writeValue() changes one key in a file on
 * disk, and the tests check that it keeps the other lines, the line ends and the file's encoding.
 * On-disk cases work inside a QTemporaryDir through testfiles::write and testfiles::read, and
 * UTF-16 input is built with testfiles::utf16.
 */
#include "util/inifile.h"

#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testfiles::utf16;

class IniFileTest : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // One shared fixture: a duplicate Play key, a bare Flag line, a Stop entry with blanks
        // around it, a ';' comment line, and a section name that contains a slash.
        const QByteArray plain = "[MainWnd]\nPlay=Abspielen\nPlay=Second\nFlag\n"
                                 " Stop = Halt \n;Note=comment\n[A/B]\nC=deep\n";
        QTest::newRow("first key wins") << plain << "MainWnd" << "Play" << "Abspielen";
        // A line with no '=' counts as a key whose value is the key text itself.
        QTest::newRow("line without =") << plain << "MainWnd" << "Flag" << "Flag";
        QTest::newRow("blanks around =") << plain << "MainWnd" << "Stop" << "Halt";
        // An empty expected string means the lookup finds nothing. Section and key names must
        // match exactly in case.
        QTest::newRow("case-sensitive section") << plain << "mainwnd" << "Play" << "";
        QTest::newRow("case-sensitive key") << plain << "MainWnd" << "play" << "";
        QTest::newRow("comment is no entry") << plain << "MainWnd" << ";Note" << "";
        QTest::newRow("slash in section name") << plain << "A/B" << "C" << "deep";
        QTest::newRow("CRLF") << QByteArray("[S]\r\nK=v\r\n") << "S" << "K" << "v";
        // An entry that comes before any section header belongs to no section, so only the K
        // inside [S] is found.
        QTest::newRow("lines before a section are ignored")
            << QByteArray("K=x\n[S]\nK=v\n") << "S" << "K" << "v";
        QTest::newRow("utf16 with BOM")
            << utf16(QStringLiteral("[MainWnd]\r\nPlay=播放\r\n")) << "MainWnd" << "Play"
            << QStringLiteral("播放");
        QTest::newRow("utf8 with BOM")
            << QByteArray("\xEF\xBB\xBF[S]\nK=\xC3\xA9\n") << "S" << "K" << QStringLiteral("é");
        // A repeated section is searched as one: B appears only in the second [S] and is still
        // found.
        QTest::newRow("duplicate section: first line of either")
            << QByteArray("[S]\nA=1\n[T]\n[S]\nA=2\nB=3\n") << "S" << "B" << "3";
        // One stray byte after the UTF-16 text leaves half a code unit. The entries before it must
        // still parse.
        QTest::newRow("odd byte count utf16 ends cleanly")
            << utf16(QStringLiteral("[S]\nK=v\n")) + QByteArray("\x41") << "S" << "K" << "v";
    }
    void lookup()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(IniDocument::parse(file).value(section, key), expected);
    }

    void garbageAndHugeLinesDoNotBreakParsing()
    {
        QByteArray bytes = "[S]\nK=v\n";
        // A 1 MiB line followed by 4096 pseudo-random bytes (the low byte of i * 7919) sits
        // between the two sections. The entries on both sides must still be found.
        bytes += QByteArray(1 << 20, 'x') + "\n";
        for (int i = 0; i < 4096; ++i)
            bytes += char((i * 7919) & 0xFF);
        bytes += "\n[T]\nZ=last\n";
        const IniDocument doc = IniDocument::parse(bytes);
        QCOMPARE(doc.value("S", "K"), QStringLiteral("v"));
        QCOMPARE(doc.value("T", "Z"), QStringLiteral("last"));
    }

    void sectionNamesInFileOrder()
    {
        // A repeated header is listed once, at the place it first appears.
        const IniDocument doc = IniDocument::parse("[B]\n[A]\n[B]\n[C]\n");
        QCOMPARE(doc.sectionNames(), QStringList({"B", "A", "C"}));
    }

    void writeKeepsEncodingAndOtherLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Only the first Default line is rewritten. The comment above the section and the later
        // duplicate stay as they were.
        QTest::newRow("replace first key only")
            << QByteArray("; top\n[DefaultLanguage]\nDefault=English\nDefault=Old\n[Languages]\nEnglish=English\n")
            << QByteArray("; top\n[DefaultLanguage]\nDefault=German\nDefault=Old\n[Languages]\nEnglish=English\n");
        // A new key goes right after the section's last entry, before the blank line that
        // separates it from the next section.
        QTest::newRow("append key to section")
            << QByteArray("[DefaultLanguage]\nOther=1\n\n[Languages]\n")
            << QByteArray("[DefaultLanguage]\nOther=1\nDefault=German\n\n[Languages]\n");
        // A section that does not exist is appended at the end of the file, with the key under it.
        QTest::newRow("append section")
            << QByteArray("[Languages]\nEnglish=English\n")
            << QByteArray("[Languages]\nEnglish=English\n[DefaultLanguage]\nDefault=German\n");
        QTest::newRow("CRLF kept")
            << QByteArray("[DefaultLanguage]\r\nDefault=English\r\n")
            << QByteArray("[DefaultLanguage]\r\nDefault=German\r\n");
        QTest::newRow("utf16 kept")
            << utf16(QStringLiteral("[DefaultLanguage]\r\nDefault=English\r\n[Languages]\r\nJapanese=日本語\r\n"))
            << utf16(QStringLiteral("[DefaultLanguage]\r\nDefault=German\r\n[Languages]\r\nJapanese=日本語\r\n"));
        // An empty "before" means no file is written first. writeValue then creates the file using
        // LF line ends.
        QTest::newRow("missing file is created") << QByteArray() << QByteArray("[DefaultLanguage]\nDefault=German\n");
    }
    void writeKeepsEncodingAndOtherLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        if (!before.isEmpty())
            QVERIFY(testfiles::write(path, before));
        QVERIFY(IniDocument::writeValue(path, "DefaultLanguage", "Default", "German"));
        QCOMPARE(testfiles::read(path), after);
    }

    void writeRefusesReadOnlyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QVERIFY(testfiles::write(path, "[DefaultLanguage]\nDefault=English\n"));
        // With the owner's write bit removed, writeValue must return false and the bytes compared
        // below must be unchanged.
        QFile::setPermissions(path, QFile::ReadOwner);
        QVERIFY(!IniDocument::writeValue(path, "DefaultLanguage", "Default", "German"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(testfiles::read(path), QByteArray("[DefaultLanguage]\nDefault=English\n"));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "inifiletest.moc"
