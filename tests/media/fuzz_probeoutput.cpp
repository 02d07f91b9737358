// libFuzzer target: arbitrary probe answers through the duration parser.
// Any broken invariant aborts.

#include "media/durationprobe.h"
#include "util/formatting.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    const media::ProbeOutput parsed = media::ParseProbeOutput(output);
    if (parsed.text.isEmpty()) {
        Check(parsed.seconds == 0);
        return 0;
    }
    // "hh:mm:ss", or its first eight characters once the hours grow.
    Check(parsed.text.size() == 8);
    for (qsizetype i = 0; i < parsed.text.size(); ++i) {
        const QChar c = parsed.text[i];
        Check(c == QLatin1Char(':') ? i > 1 : c.isDigit());
    }
    Check(parsed.text.count(QLatin1Char(':')) >= 1);
    Check(parsed.seconds >= 0 && parsed.seconds < 2147483648LL + 3600);
    Check(parsed.seconds == ParseDurationSeconds(parsed.text.toLatin1()));
    return 0;
}
