#include "util/formatting.h"

#include "platform/platform.h"

#include <cstdio>
#include <limits>

QByteArray FormatTimeText(qint64 v)
{
    char buffer[64];
    if (v < 0) {
        // Deliberately the 32-bit value, as the labels always showed it.
        std::snprintf(buffer, sizeof buffer, "00:00:%02d", static_cast<int>(v));
    } else if (v >= 3600) {
        const qint64 hours = v / 3600;
        const qint64 minutes = (v - hours * 3600) / 60;
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld",
                      static_cast<long long>(hours), static_cast<long long>(minutes),
                      static_cast<long long>(v % 60));
    } else if (v >= 60) {
        std::snprintf(buffer, sizeof buffer, "00:%02d:%02d", static_cast<int>(v / 60),
                      static_cast<int>(v % 60));
    } else {
        std::snprintf(buffer, sizeof buffer, "00:00:%02d", static_cast<int>(v));
    }
    return QByteArray(buffer);
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi as far as atoi is defined: blanks, a sign, digits. A number beyond
// the int range is undefined behaviour for atoi; glibc happens to return the
// low 32 bits of strtol's clamped long, so twenty nines read as -1 there and
// a huge running time would turn negative. Here such a number is clamped to
// the int range instead: the field keeps its sign and stays the largest it
// can be, and the caller's 64-bit sum cannot overflow with three clamped
// fields.
qint64 readLeadingInt(const char *p, const char *end)
{
    while (p < end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    qint64 value = 0;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    while (p < end && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > limit)
            value = limit;
        ++p;
    }
    if (negative)
        return -value;
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : value;
}

} // namespace

qint64 ParseDurationSeconds(const QByteArray &text)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    const qint64 hours = readLeadingInt(begin, end);
    qint64 minutes = 0;
    qint64 seconds = 0;
    const int first = text.indexOf(':');
    if (first >= 0) {
        minutes = readLeadingInt(begin + first + 1, end);
        const int second = text.indexOf(':', first + 1);
        if (second >= 0)
            seconds = readLeadingInt(begin + second + 1, end);
    }
    return hours * 3600 + minutes * 60 + seconds;
}

QString AnsiToWide(const QByteArray &text)
{
    return platform::LocalToWide(text);
}

QByteArray WideToAnsi(const QString &text)
{
    return platform::WideToLocal(text);
}
