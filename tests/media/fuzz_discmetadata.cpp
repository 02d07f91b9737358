// libFuzzer target: arbitrary bytes through the metadata scan, as the file
// would give them. Values stay within their limits and never hold
// a byte the scan could not have taken from the input.

#include "media/discmetadata.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace media;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly); // binary, as the file is opened
    const DiscMetadata metadata = ScanDiscMetadata(buffer);
    Check(metadata.name.size() <= 255 && metadata.thumbnail.size() <= 255);
    Check(!metadata.name.contains('\0') && !metadata.thumbnail.contains('\0'));
    Check(!metadata.thumbnail.contains('"'));
    Check(metadata.name.isEmpty() || bytes.contains("<di:name>"));
    Check(metadata.thumbnail.isEmpty() || bytes.contains("<di:thumbnail href=\""));
    return 0;
}
