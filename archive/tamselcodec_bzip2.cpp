/*
 * Runs libbz2 behind the CodecStream interface. Each factory allocates and initialises a bz_stream
 * and hands it to a CodecState, whose deleter ends and frees it. A step lends the caller's buffers
 * to that stream, makes one library call, moves the buffers past what was consumed and produced,
 * and translates the result. The stream carries the compression state from one step to the next.
 */
#include "tamselcodec_p.h"

#include <bzlib.h>

namespace Quarnel
{
namespace Archive
{
namespace
{

// The bzip2 tool's defaults: 900 kB blocks, silent, standard work factor.
constexpr int blockSize100k = 9;
constexpr int quiet = 0;
constexpr int defaultWorkFactor = 0;
constexpr int fastDecoder = 0;

void attach(bz_stream &stream, const CodecBuffers &buffers)
{
    // The library never writes through next_in.
    stream.next_in = const_cast<char *>(buffers.in);
    // Where unsigned int has 32 bits, 5 GiB of input is offered as 4294967295 bytes and the rest
    // stays in inLeft for later steps.
    stream.avail_in = clampedLength<unsigned int>(buffers.inLeft);
    stream.next_out = buffers.out;
    stream.avail_out = clampedLength<unsigned int>(buffers.outLeft);
}

void detach(const bz_stream &stream, CodecBuffers &buffers)
{
    advance(buffers, static_cast<size_t>(stream.next_in - buffers.in), static_cast<size_t>(stream.next_out - buffers.out));
}

CodecStatus compressStep(void *state, CodecBuffers &buffers, bool endStream)
{
    auto &stream = *static_cast<bz_stream *>(state);
    attach(stream, buffers);
    // After the first BZ_FINISH the library refuses BZ_RUN, so endStream must stay set until
    // StreamEnd. A BZ_RUN that makes no progress comes back as an error, which gives Failed here.
    const int result = BZ2_bzCompress(&stream, endStream ? BZ_FINISH : BZ_RUN);
    detach(stream, buffers);
    if (result == BZ_STREAM_END)
        return CodecStatus::StreamEnd;
    if (result == BZ_RUN_OK || result == BZ_FINISH_OK)
        return CodecStatus::Ok;
    buffers.error = "bzip2 compression failed";
    return CodecStatus::Failed;
}

CodecStatus decompressStep(void *state, CodecBuffers &buffers, bool)
{
    auto &stream = *static_cast<bz_stream *>(state);
    attach(stream, buffers);
    const int result = BZ2_bzDecompress(&stream);
    detach(stream, buffers);
    if (result == BZ_STREAM_END)
        return CodecStatus::StreamEnd;
    if (result == BZ_OK)
        return CodecStatus::Ok;
    buffers.error = result == BZ_MEM_ERROR ? "out of memory" : "corrupt bzip2 data";
    return CodecStatus::Failed;
}

bool decompressRestart(void *state)
{
    auto *stream = static_cast<bz_stream *>(state);
    // libbz2 has no reset, so the old decoder is freed and a new one is built in the same object.
    BZ2_bzDecompressEnd(stream);
    *stream = bz_stream{};
    return BZ2_bzDecompressInit(stream, quiet, fastDecoder) == BZ_OK;
}

void releaseCompressor(void *state)
{
    auto *stream = static_cast<bz_stream *>(state);
    BZ2_bzCompressEnd(stream);
    delete stream;
}

void releaseDecompressor(void *state)
{
    auto *stream = static_cast<bz_stream *>(state);
    BZ2_bzDecompressEnd(stream);
    delete stream;
}

}

CodecStream bzip2Encoder()
{
    CodecStream codec;
    auto *stream = new bz_stream{};
    // A failed init leaves nothing to end; the codec goes back with a null state, so isValid() is
    // false.
    if (BZ2_bzCompressInit(stream, blockSize100k, quiet, defaultWorkFactor) != BZ_OK) {
        delete stream;
        return codec;
    }
    codec.state = CodecState(stream, releaseCompressor);
    codec.step = compressStep;
    return codec;
}

CodecStream bzip2Decoder()
{
    CodecStream codec;
    auto *stream = new bz_stream{};
    if (BZ2_bzDecompressInit(stream, quiet, fastDecoder) != BZ_OK) {
        delete stream;
        return codec;
    }
    codec.state = CodecState(stream, releaseDecompressor);
    codec.step = decompressStep;
    codec.restart = decompressRestart;
    return codec;
}

}
}
