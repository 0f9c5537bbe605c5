/*
 * Picks the codec for a format and recognises a format from a file's first bytes. The two open
 * functions dispatch to the factories of each library; formatFromSignature compares the head with
 * each signature in turn and sets its result just when it returns true.
 */
#include "tamselcodec_p.h"

#include <cstring>

using Format = TamselCompressionDevice::Format;

namespace Quarnel
{
namespace Archive
{

CodecStream openEncoder(Format format)
{
    switch (format) {
    case TamselCompressionDevice::Bzip2:
        return bzip2Encoder();
    case TamselCompressionDevice::Xz:
        return xzEncoder();
    case TamselCompressionDevice::Zstd:
        return zstdEncoder();
    case TamselCompressionDevice::Gzip:
        break;
    }
    return gzipEncoder();
}

CodecStream openDecoder(Format format)
{
    switch (format) {
    case TamselCompressionDevice::Bzip2:
        return bzip2Decoder();
    case TamselCompressionDevice::Xz:
        return xzDecoder();
    case TamselCompressionDevice::Zstd:
        return zstdDecoder();
    case TamselCompressionDevice::Gzip:
        break;
    }
    return gzipDecoder();
}

static bool startsWith(const QByteArray &head, const char *signature, size_t length)
{
    // The size test comes first so that memcmp stays within a short head.
    return static_cast<size_t>(head.size()) >= length && std::memcmp(head.constData(), signature, length) == 0;
}

// A zstd file may open with a skippable frame, whose magic number is any of
// 0x184D2A50 to 0x184D2A5F, stored little-endian.
static bool isZstdSkippableFrame(const QByteArray &head)
{
    // Magic 0x184D2A53 is stored as 53 2A 4D 18: masking 0x53 gives 0x50, and the other three
    // bytes are fixed.
    return head.size() >= 4 && (static_cast<unsigned char>(head.at(0)) & 0xF0) == 0x50
        && startsWith(head.mid(1), "\x2A\x4D\x18", 3);
}

bool formatFromSignature(const QByteArray &head, Format *format)
{
    if (startsWith(head, "\x1F\x8B", 2)) {
        *format = TamselCompressionDevice::Gzip;
        return true;
    }
    // The fourth byte is the block size digit, so "BZh0" is not accepted.
    if (startsWith(head, "BZh", 3) && head.size() >= 4 && head.at(3) >= '1' && head.at(3) <= '9') {
        *format = TamselCompressionDevice::Bzip2;
        return true;
    }
    // The literal is split because \xFD7 would be read as one escape; the length is passed because
    // the signature ends in a zero byte.
    if (startsWith(head, "\xFD" "7zXZ\x00", 6)) {
        *format = TamselCompressionDevice::Xz;
        return true;
    }
    if (startsWith(head, "\x28\xB5\x2F\xFD", 4) || isZstdSkippableFrame(head)) {
        *format = TamselCompressionDevice::Zstd;
        return true;
    }
    return false;
}

}
}
