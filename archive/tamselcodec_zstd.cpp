#include "tamselcodec_p.h"

#include <zstd.h>

namespace Quarnel
{
namespace Archive
{
namespace
{

CodecStatus compressStep(void *state, CodecBuffers &buffers, bool endStream)
{
    ZSTD_inBuffer input{buffers.in, buffers.inLeft, 0};
    ZSTD_outBuffer output{buffers.out, buffers.outLeft, 0};
    const size_t result = ZSTD_compressStream2(static_cast<ZSTD_CCtx *>(state), &output, &input,
                                               endStream ? ZSTD_e_end : ZSTD_e_continue);
    advance(buffers, input.pos, output.pos);
    if (ZSTD_isError(result)) {
        buffers.error = ZSTD_getErrorName(result);
        return CodecStatus::Failed;
    }
    // While ending, the result is what is still to be flushed.
    return endStream && result == 0 ? CodecStatus::StreamEnd : CodecStatus::Ok;
}

CodecStatus decompressStep(void *state, CodecBuffers &buffers, bool)
{
    ZSTD_inBuffer input{buffers.in, buffers.inLeft, 0};
    ZSTD_outBuffer output{buffers.out, buffers.outLeft, 0};
    const size_t result = ZSTD_decompressStream(static_cast<ZSTD_DCtx *>(state), &output, &input);
    advance(buffers, input.pos, output.pos);
    if (ZSTD_isError(result)) {
        buffers.error = ZSTD_getErrorName(result);
        return CodecStatus::Failed;
    }
    // Zero: a frame is complete and all of it has been given out.
    return result == 0 ? CodecStatus::StreamEnd : CodecStatus::Ok;
}

// The decoder goes on with the next frame by itself.
bool decompressRestart(void *)
{
    return true;
}

void releaseCompressor(void *state)
{
    ZSTD_freeCCtx(static_cast<ZSTD_CCtx *>(state));
}

void releaseDecompressor(void *state)
{
    ZSTD_freeDCtx(static_cast<ZSTD_DCtx *>(state));
}

bool setParameter(ZSTD_CCtx *context, ZSTD_cParameter parameter, int value)
{
    return !ZSTD_isError(ZSTD_CCtx_setParameter(context, parameter, value));
}

}

CodecStream zstdEncoder()
{
    CodecStream codec;
    ZSTD_CCtx *context = ZSTD_createCCtx();
    if (!context)
        return codec;
    // A checksum, as the zstd tool writes, so that damage is found on reading.
    if (!setParameter(context, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT) || !setParameter(context, ZSTD_c_checksumFlag, 1)) {
        ZSTD_freeCCtx(context);
        return codec;
    }
    codec.state = CodecState(context, releaseCompressor);
    codec.step = compressStep;
    return codec;
}

CodecStream zstdDecoder()
{
    CodecStream codec;
    ZSTD_DCtx *context = ZSTD_createDCtx();
    if (!context)
        return codec;
    codec.state = CodecState(context, releaseDecompressor);
    codec.step = decompressStep;
    codec.restart = decompressRestart;
    return codec;
}

}
}
