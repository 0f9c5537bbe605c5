/*
 * Runs zlib behind the CodecStream interface, reading and writing the gzip wrapper. The factories
 * put an initialised z_stream into a CodecState that ends and frees it; each step points the
 * stream at the caller's buffers, makes one deflate or inflate call and moves the buffers by how
 * far the stream's pointers went. ZLIB_CONST has to be defined before zlib.h comes in, because it
 * makes next_in a pointer to const, which attach relies on.
 */
#define ZLIB_CONST
#include "tamselcodec_p.h"

#include <zlib.h>

namespace Quarnel
{
namespace Archive
{
namespace
{

// The largest window, with a gzip header and trailer instead of zlib's.
constexpr int gzipWindowBits = 15 + 16;
constexpr int defaultMemoryLevel = 8;

void attach(z_stream &stream, const CodecBuffers &buffers)
{
    stream.next_in = reinterpret_cast<const Bytef *>(buffers.in);
    stream.avail_in = clampedLength<uInt>(buffers.inLeft);
    stream.next_out = reinterpret_cast<Bytef *>(buffers.out);
    stream.avail_out = clampedLength<uInt>(buffers.outLeft);
}

void detach(const z_stream &stream, CodecBuffers &buffers)
{
    // The pointer differences are byte counts because attach started both pointers at the buffers'
    // own, so the buffers must not change in between.
    advance(buffers,
            static_cast<size_t>(reinterpret_cast<const char *>(stream.next_in) - buffers.in),
            static_cast<size_t>(reinterpret_cast<char *>(stream.next_out) - buffers.out));
}

const char *errorText(const z_stream &stream, const char *fallback)
{
    // zlib leaves msg null when it has no text of its own.
    return stream.msg ? stream.msg : fallback;
}

CodecStatus deflateStep(void *state, CodecBuffers &buffers, bool endStream)
{
    auto &stream = *static_cast<z_stream *>(state);
    attach(stream, buffers);
    // Z_FINISH gives Z_OK or Z_BUF_ERROR while output is still pending, so the caller repeats the
    // step with fresh room until Z_STREAM_END.
    const int result = deflate(&stream, endStream ? Z_FINISH : Z_NO_FLUSH);
    detach(stream, buffers);
    if (result == Z_STREAM_END)
        return CodecStatus::StreamEnd;
    // Z_BUF_ERROR only says that this call could make no progress.
    if (result == Z_OK || result == Z_BUF_ERROR)
        return CodecStatus::Ok;
    buffers.error = errorText(stream, "gzip compression failed");
    return CodecStatus::Failed;
}

CodecStatus inflateStep(void *state, CodecBuffers &buffers, bool)
{
    auto &stream = *static_cast<z_stream *>(state);
    attach(stream, buffers);
    const int result = inflate(&stream, Z_NO_FLUSH);
    detach(stream, buffers);
    // This comes after the trailer's CRC-32 and length have matched; a mismatch is a data error
    // instead.
    if (result == Z_STREAM_END)
        return CodecStatus::StreamEnd;
    if (result == Z_OK || result == Z_BUF_ERROR)
        return CodecStatus::Ok;
    buffers.error = result == Z_MEM_ERROR ? "out of memory" : errorText(stream, "corrupt gzip data");
    return CodecStatus::Failed;
}

bool inflateRestart(void *state)
{
    // Keeps the allocated state and the gzip setting from inflateInit2 and gets ready for a new
    // header.
    return inflateReset(static_cast<z_stream *>(state)) == Z_OK;
}

void releaseDeflate(void *state)
{
    auto *stream = static_cast<z_stream *>(state);
    deflateEnd(stream);
    delete stream;
}

void releaseInflate(void *state)
{
    auto *stream = static_cast<z_stream *>(state);
    inflateEnd(stream);
    delete stream;
}

}

CodecStream gzipEncoder()
{
    CodecStream codec;
    auto *stream = new z_stream{};
    if (deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, defaultMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete stream;
        return codec;
    }
    codec.state = CodecState(stream, releaseDeflate);
    codec.step = deflateStep;
    return codec;
}

CodecStream gzipDecoder()
{
    CodecStream codec;
    auto *stream = new z_stream{};
    if (inflateInit2(stream, gzipWindowBits) != Z_OK) {
        delete stream;
        return codec;
    }
    codec.state = CodecState(stream, releaseInflate);
    codec.step = inflateStep;
    codec.restart = inflateRestart;
    return codec;
}

}
}
