/*
 * Tests CTextCatalogue, which is built over an application folder. It reads config.ini there for
 * the current language ([DefaultLanguage] Default) and for the list of languages ([Languages]),
 * and answers GetText("Section/Key") from Languages/<language>.ini. The helpers below write
 * fixture files into a QTemporaryDir and, through IniDocument, collect every Section/Key pair of a
 * file. SetLanguage writes the choice back to config.ini; it is checked for keeping the file's
 * encoding and for leaving the previous language in place when the write is refused. The last test
 * runs the same key checks against the language files that ship with the program.
 */
#include "ui/textcatalogue.h"
#include "util/inifile.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::utf16;

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY returns only from this helper, so a failed write is recorded but the calling test
    // goes on running.
    QVERIFY(testfiles::write(path, bytes));
}

QSet<QString> keysOf(const QString &path)
{
    // Each pair is the section name, '/', and the line's key; duplicate keys fold into one set
    // entry.
    QSet<QString> keys;
    const IniDocument doc = IniDocument::load(path);
    for (const IniDocument::Section &s : doc.sections())
        for (const IniDocument::Line &l : s.lines)
            keys.insert(s.name + '/' + l.first);
    return keys;
}

} // namespace

class TextCatalogueTest : public QObject
{
    Q_OBJECT
private slots:
    void missingConfigFallsBackToEnglishWithDoubledSeparator()
    {
        QTemporaryDir app;
        writeFile(app.filePath("Languages/English.ini"), "[MainWnd]\nPlay=Play\n");
        CTextCatalogue catalogue(app.path());
        // With no config.ini the language is "/English", and joining it to the folder gives the
        // doubled slash in the file path.
        QCOMPARE(catalogue.GetCurrentLanguage(), QStringLiteral("/English"));
        QCOMPARE(catalogue.LanguageFilePath(), app.path() + "/Languages//English.ini");
        // The language list comes from config.ini, so it is empty when that file is missing.
        QVERIFY(catalogue.GetLanguageList().isEmpty());
        QCOMPARE(catalogue.GetText("MainWnd/Play"), QStringLiteral("Play"));
    }

    void lookups_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("MainWnd/Play") << QStringLiteral("Abspielen");
        QTest::newRow("other case") << QByteArray("mainwnd/Play") << QString();
        QTest::newRow("first duplicate wins") << QByteArray("MainWnd/Stop") << QStringLiteral("Halt");
        QTest::newRow("line without =") << QByteArray("MainWnd/Flag") << QStringLiteral("Flag");
        // The key is split at its last slash, so "A/B/C" looks up key C in section A/B.
        QTest::newRow("split at last slash") << QByteArray("A/B/C") << QStringLiteral("tief");
        QTest::newRow("missing key") << QByteArray("MainWnd/Nothing") << QString();
        QTest::newRow("missing section") << QByteArray("Nope/Play") << QString();
        // With no slash there is no key, so the text is empty.
        QTest::newRow("no slash") << QByteArray("MainWnd") << QString();
        QTest::newRow("utf16 text") << QByteArray("Messages/MSG0403") << QStringLiteral("Information ü");
    }
    void lookups()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, text);
        QTemporaryDir app;
        // The config is UTF-8 with LF while the language file is UTF-16 with CRLF, so each file is
        // read in its own encoding.
        writeFile(app.filePath("config.ini"), "[DefaultLanguage]\nDefault=German\n");
        writeFile(app.filePath("Languages/German.ini"),
                  utf16(QStringLiteral("[MainWnd]\r\nPlay=Abspielen\r\nStop=Halt\r\nStop=Zweiter\r\n"
                                       "Flag\r\n[A/B]\r\nC=tief\r\n[Messages]\r\nMSG0403=Information ü\r\n")));
        CTextCatalogue catalogue(app.path());
        QCOMPARE(catalogue.GetText(key), text);
    }

    void languageListKeepsFileOrder()
    {
        QTemporaryDir app;
        writeFile(app.filePath("config.ini"), "[Languages]\nEnglish=English\nGerman=Deutsch\n");
        CTextCatalogue catalogue(app.path());
        const QList<LanguageEntry> list = catalogue.GetLanguageList();
        // Entries come back in file order, each with its key and its display name.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].languageKey, QStringLiteral("English"));
        QCOMPARE(list[0].displayName, QStringLiteral("English"));
        QCOMPARE(list[1].languageKey, QStringLiteral("German"));
        QCOMPARE(list[1].displayName, QStringLiteral("Deutsch"));
    }

    void setLanguagePersistsAndReloads()
    {
        QTemporaryDir app;
        writeFile(app.filePath("config.ini"),
                  utf16(QStringLiteral("[DefaultLanguage]\r\nDefault=English\r\n[Languages]\r\n"
                                       "English=English\r\nJapanese=日本語\r\n")));
        writeFile(app.filePath("Languages/English.ini"), "[MainWnd]\nPlay=Play\n");
        writeFile(app.filePath("Languages/Japanese.ini"), utf16(QStringLiteral("[MainWnd]\r\nPlay=再生\r\n")));
        CTextCatalogue catalogue(app.path());
        // SetLanguage returns true only when the choice was stored, after which texts come from
        // the new language file.
        QVERIFY(catalogue.SetLanguage("Japanese"));
        QCOMPARE(catalogue.GetCurrentLanguage(), QStringLiteral("Japanese"));
        QCOMPARE(catalogue.GetText("MainWnd/Play"), QStringLiteral("再生"));

        // Reading config.ini back from disk shows the file is still UTF-16LE, the new Default
        // value, and the other entries kept whole.
        const IniDocument config = IniDocument::load(app.filePath("config.ini"));
        QCOMPARE(config.encoding(), IniDocument::Encoding::Utf16LE);
        QCOMPARE(config.value("DefaultLanguage", "Default"), QStringLiteral("Japanese"));
        QCOMPARE(config.value("Languages", "Japanese"), QStringLiteral("日本語"));
        // A new catalogue over the same folder starts in the chosen language.
        QCOMPARE(CTextCatalogue(app.path()).GetText("MainWnd/Play"), QStringLiteral("再生"));
    }

    void setLanguageWithReadOnlyConfigKeepsPreviousLanguage()
    {
        QTemporaryDir app;
        const QString config = app.filePath("config.ini");
        writeFile(config, "[DefaultLanguage]\nDefault=English\n");
        writeFile(app.filePath("Languages/English.ini"), "[MainWnd]\nPlay=Play\n");
        writeFile(app.filePath("Languages/German.ini"), "[MainWnd]\nPlay=Abspielen\n");
        // The config is made read-only for everyone, so storing the new language fails.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        CTextCatalogue catalogue(app.path());
        QVERIFY(!catalogue.SetLanguage("German"));
        // After the failed call the current language and its texts are still English.
        QCOMPARE(catalogue.GetCurrentLanguage(), QStringLiteral("English"));
        QCOMPARE(catalogue.GetText("MainWnd/Play"), QStringLiteral("Play"));
        // The owner's write bit is given back after the checks.
        QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
    }

    void badLanguageFilesGiveEmptyTexts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray garbage;
        // 64 KiB of pseudo-random bytes, none of which should produce a MainWnd/Stop entry.
        for (int i = 0; i < 65536; ++i)
            garbage += char((i * 2654435761u) >> 24);
        QTest::newRow("binary garbage") << garbage;
        // A single 1 MiB value, which the check below expects back whole.
        QTest::newRow("1 MB line") << QByteArray("[MainWnd]\nPlay=") + QByteArray(1 << 20, 'y') + "\n";
        QTest::newRow("empty") << QByteArray();
    }
    void badLanguageFilesGiveEmptyTexts()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir app;
        writeFile(app.filePath("Languages/English.ini"), content);
        CTextCatalogue catalogue(app.path());
        // None of these three files has a Stop key, so the text must be empty.
        QVERIFY(catalogue.GetText("MainWnd/Stop").isEmpty());
        // A long text is kept whole, not cut at some buffer size.
        if (content.startsWith("[MainWnd]"))
            QCOMPARE(catalogue.GetText("MainWnd/Play").size(), 1 << 20);
    }

    void longSectionIsReadWhole()
    {
        QTemporaryDir app;
        QByteArray file = "[MainWnd]\n";
        // 2000 entries in one section; the last one is looked up, so a read that stops partway
        // through the section fails the test.
        for (int i = 0; i < 2000; ++i)
            file += "Key" + QByteArray::number(i) + "=Text number " + QByteArray::number(i) + "\n";
        writeFile(app.filePath("Languages/English.ini"), file);
        CTextCatalogue catalogue(app.path());
        QCOMPARE(catalogue.GetText("MainWnd/Key1999"), QStringLiteral("Text number 1999"));
    }

    void shippedLanguagesHaveExactlyTheEnglishKeys()
    {
        // The resources folder is given by the build through VELMORA_RESOURCES_DIR.
        const QDir languages(QStringLiteral(VELMORA_RESOURCES_DIR "/Languages"));
        const QSet<QString> english = keysOf(languages.filePath("English.ini"));
        // This key makes sure English.ini was found and parsed before it is used as the reference
        // set.
        QVERIFY(english.contains("MainWnd/ProTitle"));
        CTextCatalogue shipped(QStringLiteral(VELMORA_RESOURCES_DIR));
        QCOMPARE(shipped.GetText("MainWnd/ProTitle"), QStringLiteral("Velmora BluRay Player"));
        // Every .ini file in Languages, English included, must appear in config.ini's language
        // list, and the other way round.
        QCOMPARE(shipped.GetLanguageList().size(), languages.entryList({"*.ini"}).size());
        for (const LanguageEntry &entry : shipped.GetLanguageList()) {
            const QString path = languages.filePath(entry.languageKey + ".ini");
            QVERIFY2(QFile::exists(path), qPrintable(path));
            const QSet<QString> keys = keysOf(path);
            // On failure the message names the language and the keys missing from it and added to
            // it compared with English.
            QVERIFY2(keys == english,
                     qPrintable(entry.languageKey + ": missing "
                                + QStringList((english - keys).values()).join(',') + "; extra "
                                + QStringList((keys - english).values()).join(',')));
            const IniDocument doc = IniDocument::load(path);
            // Each English key is split at its first slash into section and key, and every
            // language must give a non-empty value for it.
            for (const QString &key : english)
                QVERIFY2(!doc.value(key.section('/', 0, 0), key.section('/', 1)).isEmpty(),
                         qPrintable(entry.languageKey + " " + key));
        }
    }
};

QTEST_GUILESS_MAIN(TextCatalogueTest)
#include "textcataloguetest.moc"
