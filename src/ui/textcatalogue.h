#pragma once
// Every text the user reads comes from here, looked up by "Section/Key" in
// the current language's file under Languages/ beside the executable. The
// current language and the offered ones live in config.ini beside it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct LanguageEntry {
    QString languageKey;
    QString displayName;
};

class CTextCatalogue
{
public:
    // The process-wide catalogue, made and loaded on first use from the
    // executable's folder.
    static CTextCatalogue &Instance();

    // A catalogue over another application folder (tests, tools).
    explicit CTextCatalogue(const QString &applicationFolder);

    // The text of "Section/Key" (split at the last '/'), empty when missing.
    QString GetText(const QByteArray &key) const;
    QString GetText(const char *key) const { return GetText(QByteArray(key)); }

    QString GetCurrentLanguage() const { return m_currentLanguage; }
    const QList<LanguageEntry> &GetLanguageList() const { return m_languageList; }

    // Records the language in config.ini and reloads the texts from what the
    // file then says, so a failed write leaves the previous language in
    // force. True when the language asked for is now current.
    bool SetLanguage(const QString &languageKey);

    QString ConfigPath() const { return m_configPath; }
    QString LanguageFilePath() const;

private:
    void ReadCurrentLanguage();
    void LoadTexts();

    QString m_configPath;
    QString m_languagesFolder;
    QString m_currentLanguage;
    QList<LanguageEntry> m_languageList;
    QMap<QString, QMap<QString, QString>> m_texts;
};
