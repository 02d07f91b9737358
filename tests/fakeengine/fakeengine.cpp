// A stand-in for the media engine in tests: it accepts any command line,
// records what it was given and told, and prints what a script says, when
// the script says. See fakeenginescript.h for the script and record formats.

#include "fakeenginescript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// A 2x2 RGB picture, so that a "snapshot" is a real, loadable PNG.
const char TinyPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02"
    "\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x12\x49\x44\x41"
    "\x54\x78\x9c\x63\xf8\xcf\xc0\xc0\x00\xc2\x0c\xff\x81\x00\x00\x1f\xee\x05\xfb\x0b"
    "\xd9\x68\x8b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// One script directive: a reply to input lines that start with prefix, or a line printed atMs
// milliseconds after start. fired counts how often it ran and feeds {n}.
struct Rule {
    QByteArray prefix;  // empty for timed lines
    qint64 atMs = 0;
    QByteArray text;
    int fired = 0;
};

class FakeEngine : public QObject
{
public:
    FakeEngine(const QStringList &arguments)
    {
        m_clock.start();
        m_record.arguments = arguments;
        m_record.workingFolder = QDir::currentPath();
        m_record.pid = QCoreApplication::applicationPid();
        // The last "-vf screenshot=<prefix>" pair wins, and mid(11) drops the 11 characters of
        // "screenshot=".
        for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments.at(i) == QLatin1String("-vf")
                && arguments.at(i + 1).startsWith(QLatin1String("screenshot=")))
                m_snapshotPrefix = arguments.at(i + 1).mid(11);
        }
        m_recordPath = qEnvironmentVariable(FakeEngineRecordVariable);
        // The record is saved before the script is loaded, so the arguments are on disk even when
        // a timed "!exit" or "!crash" ends the process at once.
        saveRecord();
        loadScript(qEnvironmentVariable(FakeEngineScriptVariable));

        m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_stdin, &QSocketNotifier::activated, this, [this] { readStdin(); });

        bool ok = false;
        // An unset or non-numeric variable gives the default of 120000 ms.
        const int timeout = qEnvironmentVariableIntValue(FakeEngineTimeoutVariable, &ok);
        QTimer::singleShot(ok ? timeout : 120000, this, [this] { finish("timeout", 124); });
    }

private:
    void loadScript(const QString &path)
    {
        QFile file(path);
        // With no script, or one that cannot be opened, both lists stay empty and the fake only
        // records and answers "q".
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            Rule rule;
            if (line.startsWith('@')) {
                const qsizetype space = line.indexOf(' ');
                // For "@250 hello" the space is at 4, so mid(1, 3) gives "250". A missing or
                // non-numeric time gives 0, which fires at once, and a line without a space prints
                // an empty line.
                rule.atMs = line.mid(1, space < 0 ? -1 : space - 1).toLongLong();
                rule.text = space < 0 ? QByteArray() : line.mid(space + 1);
                m_timed.append(rule);
            } else if (line.startsWith("on ")) {
                const QByteArray rest = line.mid(3);
                const qsizetype space = rest.indexOf(' ');
                // For "on seek {arg}" the prefix is "seek". A line "on" followed by two spaces
                // gives an empty prefix, which matches every input line.
                rule.prefix = rest.left(space < 0 ? rest.size() : space);
                rule.text = space < 0 ? QByteArray() : rest.mid(space + 1);
                m_answers.append(rule);
            }
        }
        // The timers are armed only after every line is read, and each captures an index into
        // m_timed, which does not change after this loop.
        for (qsizetype i = 0; i < m_timed.size(); ++i) {
            QTimer::singleShot(m_timed.at(i).atMs, this, [this, i] {
                // The count goes up before run(), so {n} is 1 on the first firing.
                m_timed[i].fired++;
                run(m_timed[i], QByteArray());
            });
        }
    }

    void readStdin()
    {
        char buffer[4096];
        // At most 4096 bytes are read per notification, and a line split across reads waits in
        // m_pending.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The player is gone (or closed our input): nobody will say "q".
            m_stdin->setEnabled(false);
            // A last piece without a line feed is still in m_pending here, so it never reaches the
            // record.
            finish("eof", 0);
            return;
        }
        m_pending.append(buffer, got);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray command = m_pending.left(end);
            m_pending.remove(0, end + 1);
            handleCommand(command);
        }
    }

    void handleCommand(const QByteArray &command)
    {
        // The line is recorded and saved before any answer runs, so an answer that exits or
        // crashes still leaves it in the record.
        m_record.stdinLines.append({m_clock.elapsed(), command});
        saveRecord();
        for (Rule &rule : m_answers) {
            if (command.startsWith(rule.prefix)) {
                rule.fired++;
                run(rule, command.mid(rule.prefix.size()).trimmed());
            }
        }
        // This check comes after the answers, so a "!stay" answer to this very "q" already keeps
        // the fake running. Trimming lets "q\r" count too.
        if (command.trimmed() == "q" && !m_ignoreQuit) {
            print("Exiting... (Quit)");
            finish("quit", 0);
        }
    }

    QByteArray expand(const Rule &rule, const QByteArray &arg) const
    {
        QByteArray out;
        const QByteArray &t = rule.text;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) == '\\' && i + 1 < t.size()) {
                const char c = t.at(++i);
                // After a backslash, n, r and t become control characters and any other character
                // is kept as it is, so "\\" gives one backslash. A lone backslash at the end is
                // copied unchanged.
                out.append(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
            } else {
                out.append(t.at(i));
            }
        }
        // Escapes are decoded first and the placeholders are replaced in this order, so an {ms},
        // {n} or {vf} inside the input that fills {arg} is replaced as well.
        out.replace("{arg}", arg);
        out.replace("{ms}", QByteArray::number(m_clock.elapsed()));
        out.replace("{n}", QByteArray::number(rule.fired));
        out.replace("{vf}", QFile::encodeName(m_snapshotPrefix));
        return out;
    }

    void run(const Rule &rule, const QByteArray &arg)
    {
        const QByteArray text = expand(rule, arg);
        if (!text.startsWith('!')) {
            print(text);
            return;
        }
        // The text is split on single spaces, so "!exit 3" gives action "exit" and count 3. A
        // missing or non-numeric count reads as 0.
        const QList<QByteArray> words = text.mid(1).split(' ');
        const QByteArray action = words.value(0);
        const qint64 count = words.value(1).toLongLong();
        if (action == "exit") {
            finish("exit " + QByteArray::number(count), int(count));
        } else if (action == "crash") {
            m_record.end = QStringLiteral("crash");
            saveRecord();
            // The record is saved first because abort() does not return and skips finish().
            std::abort();
        } else if (action == "flood") {
            // This skips "!", the action, its space, the count and its space. For "!flood 3 row
            // {i}" that is 1 + 5 + 1 + 1 + 1 = 9, which leaves "row {i}".
            const qsizetype skip = 1 + words.value(0).size() + 1 + words.value(1).size() + 1;
            const QByteArray pattern = words.size() > 2 ? text.mid(skip) : QByteArray("flood line {i}");
            QByteArray chunk;
            for (qint64 n = 1; n <= count; ++n) {
                chunk += QByteArray(pattern).replace("{i}", QByteArray::number(n)) + '\n';
                // Output leaves in writes of at least 64 KiB, plus the rest at the end. A count of
                // 0 or less writes nothing.
                if (chunk.size() >= 65536 || n == count) {
                    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
                    chunk.clear();
                }
            }
            std::fflush(stdout);
        } else if (action == "long") {
            const QByteArray block(65536, 'x');
            // For 100000 bytes this writes 65536 and then 34464.
            for (qint64 left = count; left > 0; left -= block.size())
                std::fwrite(block.constData(), 1, size_t(qMin<qint64>(left, block.size())), stdout);
            std::fflush(stdout);
        } else if (action == "raw") {
            // This skips the five characters of "!raw ".
            std::fwrite(text.constData() + 5, 1, size_t(qMax<qsizetype>(0, text.size() - 5)), stdout);
            std::fflush(stdout);
        } else if (action == "stderr") {
            const QByteArray rest = text.mid(8) + '\n';
            std::fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
            std::fflush(stderr);
        } else if (action == "stay") {
            m_ignoreQuit = true;
        } else if (action == "snapshot") {
            print("sending VFCTRL_SCREENSHOT!");
            if (m_snapshotPrefix.isEmpty())
                return;
            QString name;
            // The counter keeps rising past names that already exist, so existing files are not
            // overwritten.
            do {
                name = m_snapshotPrefix + QString::asprintf("%04d.png", ++m_snapshotCounter);
            } while (QFile::exists(name));
            // sizeof counts the literal's terminating zero, which is not part of the picture.
            SaveFileAtomically(name, QByteArray(TinyPng, sizeof TinyPng - 1));
            print("*** screenshot '" + QFile::encodeName(name) + "' ***");
        }
    }

    void print(const QByteArray &text)
    {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void finish(const char *how, int code)
    {
        m_record.end = QString::fromLatin1(how);
        saveRecord();
        std::fflush(stdout);
        // _Exit runs no destructors or exit handlers, hence the explicit flush before it.
        std::_Exit(code);
    }

    void saveRecord()
    {
        if (!m_recordPath.isEmpty())
            SaveFileAtomically(m_recordPath, FakeEngineRecordToJson(m_record));
    }

    QElapsedTimer m_clock;
    bool m_ignoreQuit = false;
    FakeEngineRecord m_record;
    QString m_recordPath;
    QString m_snapshotPrefix;
    int m_snapshotCounter = 0;
    QList<Rule> m_timed;
    QList<Rule> m_answers;
    QByteArray m_pending;
    QSocketNotifier *m_stdin = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    // Taken before QCoreApplication sees argv, exactly as the kernel gave it.
    QStringList arguments;
    // The loop starts at 1, so the program's own path is not part of the record.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);
    FakeEngine engine(arguments);
    return app.exec();
}
