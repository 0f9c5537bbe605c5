/*
 * Runs liblzma behind the CodecStream interface. Both directions share codeStep, which lends the
 * caller's buffers to the lzma_stream, makes one lzma_code call and translates its result; the two
 * steps differ in the action and the fallback text they pass. Both factories go through wrap,
 * which gives the stream to a CodecState or frees it if the initialisation failed.
 */
#include "tamselcodec_p.h"

#include <lzma.h>

#include <cstdint>

namespace Quarnel
{
namespace Archive
{
namespace
{

// No limit on the decoder's memory: the file's own settings decide, as with
// the xz tool.
constexpr uint64_t noMemoryLimit = UINT64_MAX;
// Without LZMA_CONCATENATED the decoder stops with LZMA_STREAM_END after one stream, so a
// following stream needs decodeRestart.
constexpr uint32_t noDecoderFlags = 0;

void attach(lzma_stream &stream, const CodecBuffers &buffers)
{
    stream.next_in = reinterpret_cast<const uint8_t *>(buffers.in);
    // liblzma counts in size_t, so nothing is clamped here.
    stream.avail_in = buffers.inLeft;
    stream.next_out = reinterpret_cast<uint8_t *>(buffers.out);
    stream.avail_out = buffers.outLeft;
}

void detach(const lzma_stream &stream, CodecBuffers &buffers)
{
    advance(buffers,
            static_cast<size_t>(reinterpret_cast<const char *>(stream.next_in) - buffers.in),
            static_cast<size_t>(reinterpret_cast<char *>(stream.next_out) - buffers.out));
}

const char *errorText(lzma_ret result, const char *fallback)
{
    switch (result) {
    case LZMA_MEM_ERROR:
        return "out of memory";
    case LZMA_FORMAT_ERROR:
        return "not an xz stream";
    case LZMA_OPTIONS_ERROR:
        return "unsupported xz options";
    // LZMA_DATA_ERROR, among others, ends here: the decoder's fallback calls it corrupt data.
    default:
        return fallback;
    }
}

CodecStatus codeStep(lzma_stream &stream, CodecBuffers &buffers, lzma_action action, const char *fallback)
{
    attach(stream, buffers);
    const lzma_ret result = lzma_code(&stream, action);
    detach(stream, buffers);
    if (result == LZMA_STREAM_END)
        return CodecStatus::StreamEnd;
    // LZMA_BUF_ERROR only says that this call could make no progress.
    if (result == LZMA_OK || result == LZMA_BUF_ERROR)
        return CodecStatus::Ok;
    buffers.error = errorText(result, fallback);
    return CodecStatus::Failed;
}

CodecStatus encodeStep(void *state, CodecBuffers &buffers, bool endStream)
{
    return codeStep(*static_cast<lzma_stream *>(state), buffers, endStream ? LZMA_FINISH : LZMA_RUN, "xz compression failed");
}

CodecStatus decodeStep(void *state, CodecBuffers &buffers, bool)
{
    // LZMA_RUN is enough up to the end of the file, because a single stream marks its own end.
    return codeStep(*static_cast<lzma_stream *>(state), buffers, LZMA_RUN, "corrupt xz data");
}

bool decodeRestart(void *state)
{
    // lzma_stream_decoder replaces the finished decoder in the same stream.
    return lzma_stream_decoder(static_cast<lzma_stream *>(state), noMemoryLimit, noDecoderFlags) == LZMA_OK;
}

void release(void *state)
{
    auto *stream = static_cast<lzma_stream *>(state);
    lzma_end(stream);
    delete stream;
}

CodecStream wrap(lzma_stream *stream, lzma_ret initResult)
{
    CodecStream codec;
    if (initResult != LZMA_OK) {
        // lzma_end copes with a zeroed stream as well as with an initialised one, so the same
        // release serves after a failed init.
        release(stream);
        return codec;
    }
    codec.state = CodecState(stream, release);
    return codec;
}

}

CodecStream xzEncoder()
{
    // Zero-initialised, which is what LZMA_STREAM_INIT spells out.
    auto *stream = new lzma_stream{};
    CodecStream codec = wrap(stream, lzma_easy_encoder(stream, LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64));
    // Set even after a failed init, so validity has to be judged by state, as isValid() does, and
    // not by step.
    codec.step = encodeStep;
    return codec;
}

CodecStream xzDecoder()
{
    auto *stream = new lzma_stream{};
    CodecStream codec = wrap(stream, lzma_stream_decoder(stream, noMemoryLimit, noDecoderFlags));
    codec.step = decodeStep;
    codec.restart = decodeRestart;
    return codec;
}

}
}
