/*
 * Accepts a screenshot name only when it is the given folder prefix followed by exactly four ASCII
 * digits and ".png".
 */
#include "engine/enginesnapshot.h"

namespace engine {

bool IsEngineSnapshotName(const QString &applicationDataFolder, const QString &fileName)
{
    const QString &folder = applicationDataFolder;
    if (!folder.startsWith(u'/') || !folder.endsWith(u'/'))
        return false;
    // "0001.png": the engine's counter is printed with %04d.
    constexpr qsizetype digits = 4;
    const QString extension = QStringLiteral(".png");
    // The exact length pins the middle to four characters: the folder "/a/" allows only names of
    // 11 characters, such as "/a/0001.png".
    if (fileName.size() != folder.size() + digits + extension.size()
        || !fileName.startsWith(folder, Qt::CaseSensitive)
        || !fileName.endsWith(extension, Qt::CaseSensitive))
        return false;
    // Only '0' to '9' pass, so letters, separators and non-ASCII digits in those four places
    // reject the name.
    for (qsizetype i = folder.size(); i < folder.size() + digits; ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace engine
