/*
 * Takes over a picture the engine wrote and files it as the user's snapshot. SnapshotFilePath
 * builds the dated target, FreeSnapshotPath moves it aside from existing files, and SaveSnapshot
 * re-encodes the picture through a QSaveFile. FileSnapshot runs these in that order and deletes
 * the engine's file only after the commit succeeds. IsSafeEnginePrefix limits a path to a small
 * character set. EngineSnapshotFolder uses that test to pick a private temporary folder under
 * XDG_RUNTIME_DIR, falling back to /tmp.
 */
#include "mainwindow/snapshotfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

QString SnapshotFilePath(const QString &folder, const QDateTime &when, const QString &format)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Every field is zero-padded to a fixed width, and the name ends in a point so the format is
    // appended straight after it: format "PNG" gives "...ss.PNG".
    const QString name = QString::asprintf("Snapshot-%04d-%02d-%02d %02d-%02d-%02d.", d.year(), d.month(),
                                           d.day(), t.hour(), t.minute(), t.second());
    QString path = folder;
    // Either separator counts, so a folder given as "C:\pics\" gets no second one.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    path += name + format;
    // The replacement runs on the joined path, so backslashes inside the folder are turned as
    // well.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString FreeSnapshotPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return path;
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    // The extension starts at a point only when it lies after the last slash.
    // "/pics/Snapshot-x.PNG" splits into "/pics/Snapshot-x" and ".PNG" and gives "/pics/Snapshot-x
    // (2).PNG". "/a.b/snap" has no extension and gives "/a.b/snap (2)".
    const int split = dot > slash ? dot : int(path.size());
    const QString stem = path.left(split);
    const QString extension = path.mid(split);
    // That makes 999 candidates, numbered 2 to 1000; an empty result tells FileSnapshot to give
    // up.
    for (int n = 2; n <= 1000; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

const char *SnapshotWriterFormat(const QString &format)
{
    if (format == QLatin1String("PNG"))
        return "PNG";
    if (format == QLatin1String("BMP"))
        return "BMP";
    // The comparison is case-sensitive, so "png" is also written as JPEG.
    return "JPEG";
}

bool SaveSnapshot(const QString &engineFile, const QString &target, const QString &format)
{
    // QImage picks the decoder from the file's content; the result is null when the file is
    // missing or unreadable.
    const QImage image(engineFile);
    if (image.isNull())
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, SnapshotWriterFormat(format));
    if (!writer.write(image)) {
        // cancelWriting discards the temporary file, so the target keeps whatever it held before.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString FileSnapshot(const QString &engineFile, const QString &folder, const QDateTime &when,
                     const QString &format)
{
    // Only an absolute folder: a relative one would land wherever the
    // process happens to stand (a disc's STREAM folder while it plays).
    const QString target = SnapshotFilePath(folder, when, format);
    // The test runs on the joined path. A path holding a zero character is refused.
    if (!QDir::isAbsolutePath(target) || target.contains(QChar(0)))
        return QString();
    const QString parent = QFileInfo(target).path();
    // mkpath runs only when the parent is missing. A parent that exists as a plain file fails
    // isDir, then mkpath fails, and nothing is saved.
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return QString();
    const QString free = FreeSnapshotPath(target);
    if (free.isEmpty() || !SaveSnapshot(engineFile, free, format))
        return QString();
    // The result of the remove is not checked: a leftover engine file still returns the saved
    // path.
    QFile::remove(engineFile);
    return free;
}

bool IsSafeEnginePrefix(const QString &prefix)
{
    // Both ends are checked first. A leading '/' also passes the character loop, since '/' is
    // allowed there.
    if (!prefix.startsWith(QLatin1Char('/')) || !prefix.endsWith(QLatin1Char('/')))
        return false;
    for (QChar c : prefix) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                        || u == u'/' || u == u'.' || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

EngineSnapshotFolder::EngineSnapshotFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    QStringList bases;
    if (!runtime.isEmpty())
        bases << runtime;
    bases << QStringLiteral("/tmp");
    for (const QString &base : bases) {
        // A runtime folder whose name holds other characters is skipped, and the loop falls back
        // to /tmp.
        if (!IsSafeEnginePrefix(base + QLatin1Char('/')))
            continue;
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/velmora-snapshots-XXXXXX"));
        const QString prefix = dir->path() + QLatin1Char('/');
        // The filled-in random name is tested again. A rejected dir is dropped with its
        // unique_ptr, which removes the folder; when no base succeeds, m_prefix stays empty.
        if (dir->isValid() && IsSafeEnginePrefix(prefix)) {
            m_dir = std::move(dir);
            m_prefix = prefix;
            return;
        }
    }
}

// Defined here, where QTemporaryDir is a complete type, as the unique_ptr's deleter requires.
EngineSnapshotFolder::~EngineSnapshotFolder() = default;
