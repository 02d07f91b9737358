/*
 * Loads the user-visible texts of the current language from an INI file under Languages/ and
 * answers lookups by "Section/Key". The constructor reads config.ini once for the current language
 * and the offered languages, then loads that language's file; SetLanguage writes config.ini and
 * repeats the read and the load, so the texts follow whatever the file then holds.
 */
#include "ui/textcatalogue.h"

#include "util/inifile.h"

#include <QCoreApplication>

namespace {
const QString kDefaultLanguage = QStringLiteral("/English");
// Language keys have always been held in a 64-character buffer.
constexpr int kMaxLanguageKey = 63;

// Falls back to "/English" when the Default section has no DefaultLanguage line, and cuts the key
// to 63 characters, so a longer key never reads back equal in SetLanguage.
QString currentLanguageIn(const IniDocument &config)
{
    return config.value(QStringLiteral("DefaultLanguage"), QStringLiteral("Default"), kDefaultLanguage)
        .left(kMaxLanguageKey);
}
} // namespace

CTextCatalogue &CTextCatalogue::Instance()
{
    // A function-local static: built on the first call from the executable's folder and shared by
    // every later call.
    static CTextCatalogue catalogue(QCoreApplication::applicationDirPath());
    return catalogue;
}

CTextCatalogue::CTextCatalogue(const QString &applicationFolder)
    : m_configPath(applicationFolder + QStringLiteral("/config.ini")),
      m_languagesFolder(applicationFolder + QStringLiteral("/Languages/"))
{
    const IniDocument config = IniDocument::load(m_configPath);
    m_currentLanguage = currentLanguageIn(config);
    const QList<IniDocument::Line> lines = config.sectionLines(QStringLiteral("Languages"));
    for (const IniDocument::Line &line : lines)
        m_languageList.append({line.first, line.second});
    LoadTexts();
}

QString CTextCatalogue::LanguageFilePath() const
{
    // Plain concatenation: the built-in default "/English" gives a doubled
    // separator, which the file system reads as one.
    return m_languagesFolder + m_currentLanguage + QStringLiteral(".ini");
}

void CTextCatalogue::ReadCurrentLanguage()
{
    m_currentLanguage = currentLanguageIn(IniDocument::load(m_configPath));
}

void CTextCatalogue::LoadTexts()
{
    m_texts.clear();
    const IniDocument doc = IniDocument::load(LanguageFilePath());
    for (const IniDocument::Section &section : doc.sections()) {
        // Repeated sections share one map and the first line of a key wins, so a later duplicate
        // cannot override it.
        QMap<QString, QString> &entries = m_texts[section.name];
        for (const IniDocument::Line &line : section.lines)
            if (!entries.contains(line.first))
                entries.insert(line.first, line.second);
    }
}

QString CTextCatalogue::GetText(const QByteArray &key) const
{
    const QString wide = QString::fromLatin1(key);
    const int slash = wide.lastIndexOf(QLatin1Char('/'));
    // "MainWnd/OK" gives section "MainWnd" and name "OK"; a key without '/' looks for an empty
    // name in the section named by the whole key.
    const QString section = slash < 0 ? wide : wide.left(slash);
    const QString name = slash < 0 ? QString() : wide.mid(slash + 1);
    const auto s = m_texts.constFind(section);
    if (s == m_texts.constEnd())
        return QString();
    return s->value(name);
}

bool CTextCatalogue::SetLanguage(const QString &languageKey)
{
    IniDocument::writeValue(m_configPath, QStringLiteral("DefaultLanguage"),
                            QStringLiteral("Default"), languageKey);
    ReadCurrentLanguage();
    LoadTexts();
    return m_currentLanguage == languageKey;
}
