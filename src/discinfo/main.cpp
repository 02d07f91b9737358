// velmora-discinfo FOLDER: what the player sees in a disc folder, as one JSON
// object on stdout. The same classification and title analysis as the
// window, plus the number the engine plays each title under (asked of
// velmora-bdtitles in a child process, as the window does).
//
// Exit codes: 0 the folder was examined (whatever its kind), 1 it is no
// folder, 2 usage.

#include "media/discfolder.h"
#include "media/enginetitles.h"
#include "media/titleanalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// One object per stream with its pid and its name read as Latin-1, in the order the list holds
// them.
QJsonArray streamsJson(const QList<media::StreamInfo> &streams)
{
    QJsonArray out;
    for (const media::StreamInfo &s : streams)
        out.append(QJsonObject{{"pid", s.pid}, {"name", QString::fromLatin1(s.name)}});
    return out;
}

// Turns one analysed title into JSON, with play items and chapter marks in their order and times
// in milliseconds. engineNumber is null when no engine order was obtained or EngineTitleNumber
// finds no position for this playlist and its copies.
QJsonObject titleJson(const media::TitleInfo &title, const std::optional<QList<int>> &engineOrder)
{
    QJsonArray items;
    for (const media::PlayItem &item : title.playItems) {
        items.append(QJsonObject{{"clip", QString::fromLatin1(item.clipName)},
                                 {"inMs", qint64(item.inTimeMs)},
                                 {"offsetMs", qint64(item.offsetMs)},
                                 {"durationMs", qint64(item.durationMs)}});
    }
    QJsonArray chapters;
    for (qint32 ms : title.chapters)
        chapters.append(ms);
    std::optional<int> engineNumber;
    if (engineOrder)
        engineNumber = media::EngineTitleNumber(*engineOrder, title.playlist, title.copies);
    return QJsonObject{
        {"playlist", title.playlist},
        {"number", title.number},
        {"engineNumber", engineNumber ? QJsonValue(*engineNumber) : QJsonValue(QJsonValue::Null)},
        {"duration", title.durationText},
        {"playItems", items},
        {"chapters", chapters},
        {"audio", streamsJson(title.audio)},
        {"subtitles", streamsJson(title.subtitles)},
    };
}

// Any value the switch does not return for, None included, falls through to "none".
QString kindName(media::DiscKind kind)
{
    switch (kind) {
    case media::DiscKind::BluRay:
        return QStringLiteral("bluray");
    case media::DiscKind::Dvd:
        return QStringLiteral("dvd");
    case media::DiscKind::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: velmora-discinfo FOLDER\n");
        return 2;
    }
    // A relative argument is resolved against the working folder and cleaned, so "disc/../disc/"
    // prints as the absolute path of disc.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(args.at(1)));
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "velmora-discinfo: %s is no folder\n", qPrintable(args.at(1)));
        return 1;
    }

    const media::DiscKind kind = media::ClassifyDiscFolder(folder);
    // name, thumbnail and mainPlaylist start as empty strings so every kind prints the same keys;
    // only a Blu-ray fills them.
    QJsonObject out{{"kind", kindName(kind)}, {"folder", folder}, {"name", QString()},
                    {"thumbnail", QString()}, {"mainPlaylist", QString()}};
    QJsonArray titles;
    if (kind == media::DiscKind::BluRay) {
        const media::DiscAnalysis disc = media::AnalyseBlurayFolder(folder);
        out["name"] = QString::fromLatin1(disc.metadata.name);
        out["thumbnail"] = disc.thumbnailPath;
        std::optional<QList<int>> engineOrder;
        if (!disc.titles.isEmpty()) {
            // The first analysed title is reported as the main playlist, and the child process for
            // the engine order runs only when there is at least one title.
            out["mainPlaylist"] = disc.titles.first().playlist;
            engineOrder = media::QueryEngineTitleOrder(media::EngineTitlesProgram(), folder);
        }
        for (const media::TitleInfo &title : disc.titles)
            titles.append(titleJson(title, engineOrder));
    }
    // For a DVD or a folder of no known kind the titles array stays empty.
    out["titles"] = titles;

    // The whole document goes out in one write; a short write or a failed flush ends with exit
    // code 1.
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
    if (std::fwrite(json.constData(), 1, size_t(json.size()), stdout) != size_t(json.size())
        || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
