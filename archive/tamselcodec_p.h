#ifndef TAMSELCODEC_P_H
#define TAMSELCODEC_P_H

#include "tamselcompressiondevice.h"

#include <QByteArray>

#include <cstddef>
#include <limits>
#include <memory>

// The small interface between the compression device and the compression
// libraries: one encoder and one decoder per format, each a state and the
// functions that drive it.
namespace Quarnel
{
namespace Archive
{

enum class CodecStatus { Ok, StreamEnd, Failed };

// The caller's buffers; every step moves them past the bytes it took and gave.
struct CodecBuffers {
    const char *in = nullptr;
    size_t inLeft = 0;
    char *out = nullptr;
    size_t outLeft = 0;
    // What went wrong, set by a step that gives Failed.
    const char *error = nullptr;
};

using CodecState = std::unique_ptr<void, void (*)(void *)>;

// An encoder's step compresses what it can; with endStream set it flushes
// and gives StreamEnd once the whole stream is out. A decoder's step ignores
// endStream and gives StreamEnd at the end of each stream; restart readies
// it for a stream concatenated to it.
struct CodecStream {
    CodecState state{nullptr, [](void *) {}};
    CodecStatus (*step)(void *state, CodecBuffers &buffers, bool endStream) = nullptr;
    bool (*restart)(void *state) = nullptr;

    bool isValid() const { return state != nullptr; }
};

CodecStream openEncoder(TamselCompressionDevice::Format format);
CodecStream openDecoder(TamselCompressionDevice::Format format);

// The format whose signature starts head, which holds at least the first
// signatureLength bytes of the file or all of a shorter one.
bool formatFromSignature(const QByteArray &head, TamselCompressionDevice::Format *format);
constexpr int signatureLength = 6;

CodecStream gzipEncoder();
CodecStream gzipDecoder();
CodecStream bzip2Encoder();
CodecStream bzip2Decoder();
CodecStream xzEncoder();
CodecStream xzDecoder();
CodecStream zstdEncoder();
CodecStream zstdDecoder();

// The libraries count in narrower types than size_t; a step hands them at
// most what their type holds and the device calls again for the rest.
template<typename T>
T clampedLength(size_t length)
{
    const auto most = static_cast<size_t>(std::numeric_limits<T>::max());
    return static_cast<T>(length < most ? length : most);
}

inline void advance(CodecBuffers &buffers, size_t taken, size_t given)
{
    buffers.in += taken;
    buffers.inLeft -= taken;
    buffers.out += given;
    buffers.outLeft -= given;
}

}
}

#endif
