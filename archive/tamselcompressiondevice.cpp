#include "tamselcompressiondevice.h"
#include "tamselcodec_p.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using namespace Quarnel::Archive;

// Compressed bytes pass through one buffer of this size, in both directions.
static constexpr int transferBufferSize = 64 * 1024;

// While reading, 0 <= inputPos <= inputLength <= buffer.size() holds, and the bytes between the
// first two await decoding. While writing, buffer holds encoder output and the input fields are
// unused.
struct TamselCompressionDevicePrivate {
    QString fileName;
    TamselCompressionDevice::Format format = TamselCompressionDevice::Gzip;
    std::unique_ptr<QFileDevice> file;
    // The file is a QSaveFile, which is committed rather than closed.
    bool replacesAtomically = false;
    CodecStream codec;
    QByteArray buffer;
    // Reading: the compressed bytes of buffer not yet decoded.
    int inputPos = 0;
    int inputLength = 0;
    bool fileEnded = false;
    bool streamEnded = false;
    bool failed = false;

    size_t inputLeft() const { return static_cast<size_t>(inputLength - inputPos); }
};

TamselCompressionDevice::TamselCompressionDevice(const QString &fileName, QObject *parent)
    : QIODevice(parent)
    , d(new TamselCompressionDevicePrivate)
{
    d->fileName = fileName;
    d->format = formatForFileName(fileName);
}

TamselCompressionDevice::~TamselCompressionDevice()
{
    // The base destructor knows nothing of the codec: without this, the end of the stream would
    // not be written and a QSaveFile would be dropped uncommitted.
    if (isOpen())
        close();
}

TamselCompressionDevice::Format TamselCompressionDevice::formatForFileName(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".bz2"), Qt::CaseInsensitive))
        return Bzip2;
    if (fileName.endsWith(QLatin1String(".xz"), Qt::CaseInsensitive))
        return Xz;
    if (fileName.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
        return Zstd;
    return Gzip;
}

QString TamselCompressionDevice::fileName() const
{
    return d->fileName;
}

TamselCompressionDevice::Format TamselCompressionDevice::format() const
{
    return d->format;
}

bool TamselCompressionDevice::isSequential() const
{
    return true;
}

bool TamselCompressionDevice::atEnd() const
{
    // Having no compressed input left is not the end, as the decoder may still hold output; the
    // base class adds the check for bytes it has buffered itself.
    if (openMode() & ReadOnly)
        return (d->streamEnded || d->failed) && QIODevice::atEnd();
    return QIODevice::atEnd();
}

bool TamselCompressionDevice::fail(const QString &message)
{
    d->failed = true;
    setErrorString(message);
    return false;
}

bool TamselCompressionDevice::open(OpenMode mode)
{
    // Refused without touching the stream that is already under way.
    if (isOpen()) {
        setErrorString(QStringLiteral("The compressed file %1 is already open").arg(d->fileName));
        return false;
    }
    d->failed = false;
    setErrorString(QString());
    if (!(mode & Append)) {
        // The mask keeps the two direction bits: WriteOnly | Truncate gives WriteOnly, while
        // ReadWrite and NotOpen match neither test and are refused below.
        if ((mode & ReadWrite) == WriteOnly)
            return openForWriting(mode);
        if ((mode & ReadWrite) == ReadOnly)
            return openForReading(mode);
    }
    return fail(QStringLiteral("A compressed file opens either for reading or for writing from its start"));
}

// A target that cannot be renamed over (a device, a FIFO) is opened in
// place without waiting: a FIFO that nobody reads would block a plain open
// for ever, and so would a device that waits for a peer. Once open, writes
// block as usual, so a slow reader still gets everything. Null with reason
// set when it could not be opened.
static std::unique_ptr<QFileDevice> openInPlace(const QString &fileName, QString *reason)
{
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENXIO is what a FIFO without a reader gives; its text would not say so.
        *reason = errno == ENXIO ? QStringLiteral("nothing reads from it") : qt_error_string(errno);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        *reason = qt_error_string(errno);
        ::close(fd);
        return nullptr;
    }
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        *reason = file->errorString();
        ::close(fd);
        return nullptr;
    }
    return file;
}

// A file that does not exist yet or is a regular one gets the safe
// replacement, which is written beside it and renamed over it.
static std::unique_ptr<QFileDevice> openReplacement(const QString &fileName, QString *reason)
{
    auto saveFile = std::make_unique<QSaveFile>(fileName);
    // A writable file in a directory that is not writable can still be
    // written, only not atomically.
    saveFile->setDirectWriteFallback(true);
    if (!saveFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *reason = saveFile->errorString();
        return nullptr;
    }
    return saveFile;
}

bool TamselCompressionDevice::openForWriting(OpenMode mode)
{
    d->format = formatForFileName(d->fileName);
    const QFileInfo info(d->fileName);
    d->replacesAtomically = !info.exists() || info.isFile();
    QString reason;
    d->file = d->replacesAtomically ? openReplacement(d->fileName, &reason) : openInPlace(d->fileName, &reason);
    if (!d->file)
        return fail(QStringLiteral("Could not open %1 for writing: %2").arg(d->fileName, reason));
    d->codec = openEncoder(d->format);
    if (!d->codec.isValid()) {
        d->file.reset();
        return fail(QStringLiteral("Could not start the compressor for %1").arg(d->fileName));
    }
    d->buffer.resize(transferBufferSize);
    return QIODevice::open(mode);
}

bool TamselCompressionDevice::openForReading(OpenMode mode)
{
    d->file = std::make_unique<QFile>(d->fileName);
    d->replacesAtomically = false;
    d->buffer.resize(transferBufferSize);
    d->inputPos = d->inputLength = 0;
    d->fileEnded = d->streamEnded = false;
    if (!d->file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const QString reason = d->file->errorString();
        d->file.reset();
        return fail(QStringLiteral("Could not open %1 for reading: %2").arg(d->fileName, reason));
    }
    // One read may give fewer than six bytes, from a pipe for example; a shorter file leaves the
    // loop through fileEnded.
    while (d->inputLength < signatureLength && !d->fileEnded) {
        if (!fillInput()) {
            d->file.reset();
            return false;
        }
    }
    // The buffer is longer than what was read, so a 3-byte file is judged by its 3 bytes and not
    // by what lies behind them. The signature stays in the buffer for the decoder.
    if (!formatFromSignature(d->buffer.left(qMin(d->inputLength, signatureLength)), &d->format)) {
        d->file.reset();
        return fail(QStringLiteral("%1 is not a gzip, bzip2, xz or zstd file").arg(d->fileName));
    }
    d->codec = openDecoder(d->format);
    if (!d->codec.isValid()) {
        d->file.reset();
        return fail(QStringLiteral("Could not start the decompressor for %1").arg(d->fileName));
    }
    return QIODevice::open(mode);
}

// Appends what the file gives to the undecoded input, moving that to the
// front of the buffer first.
bool TamselCompressionDevice::fillInput()
{
    if (d->inputPos > 0) {
        d->buffer.remove(0, d->inputPos);
        d->inputLength -= d->inputPos;
        d->inputPos = 0;
        // remove() shortened the array; without this the room for reading would shrink with each
        // refill.
        d->buffer.resize(transferBufferSize);
    }
    // There must be room: asked for zero bytes, the read would give zero and pass for the end of
    // the file. The callers come with fewer than six undecoded bytes.
    const qint64 got = d->file->read(d->buffer.data() + d->inputLength, d->buffer.size() - d->inputLength);
    if (got < 0)
        return fail(QStringLiteral("Could not read %1: %2").arg(d->fileName, d->file->errorString()));
    d->fileEnded = got == 0;
    d->inputLength += static_cast<int>(got);
    return true;
}

qint64 TamselCompressionDevice::readData(char *data, qint64 maxSize)
{
    if (d->failed)
        return -1;
    CodecBuffers buffers;
    buffers.out = data;
    buffers.outLeft = static_cast<size_t>(maxSize);
    // A caller that is given nothing takes it as the end, so decode until
    // something comes out or the stream is over.
    while (buffers.outLeft == static_cast<size_t>(maxSize) && maxSize > 0 && !d->streamEnded) {
        // Once the file has ended the step still runs without input, to bring out what the decoder
        // holds.
        if (d->inputLeft() == 0 && !d->fileEnded && !fillInput())
            return -1;
        buffers.in = d->buffer.constData() + d->inputPos;
        buffers.inLeft = d->inputLeft();
        const CodecStatus status = d->codec.step(d->codec.state.get(), buffers, d->fileEnded);
        // Compared before inputPos moves, while inputLeft() is still the amount offered to the
        // step.
        const bool tookInput = buffers.inLeft != d->inputLeft();
        // With 1000 bytes loaded and 200 left over, decoding goes on at 800.
        d->inputPos = d->inputLength - static_cast<int>(buffers.inLeft);
        if (status == CodecStatus::Failed) {
            fail(QStringLiteral("Could not decompress %1: %2").arg(d->fileName, QString::fromUtf8(buffers.error)));
            return -1;
        }
        if (status == CodecStatus::StreamEnd) {
            // Only a further read tells whether another stream follows. If bytes are there, the
            // decoder is restarted on them; an empty stream gives no output and the loop simply
            // goes on.
            if (d->inputLeft() == 0 && !d->fileEnded && !fillInput())
                return -1;
            if (d->inputLeft() == 0 && d->fileEnded)
                d->streamEnded = true;
            else if (!d->codec.restart(d->codec.state.get())) {
                fail(QStringLiteral("Could not restart the decompressor for %1").arg(d->fileName));
                return -1;
            }
            continue;
        }
        const bool gaveOutput = buffers.outLeft != static_cast<size_t>(maxSize);
        // A truncated file ends up here: the file has ended, the decoder wants more and nothing
        // moves. Without this check the loop would not finish.
        if (!tookInput && !gaveOutput && (d->inputLeft() > 0 || d->fileEnded)) {
            fail(QStringLiteral("Could not decompress %1: the compressed data ends too early").arg(d->fileName));
            return -1;
        }
    }
    return maxSize - static_cast<qint64>(buffers.outLeft);
}

bool TamselCompressionDevice::pushThroughEncoder(const char *data, size_t size, bool endStream)
{
    CodecBuffers buffers;
    buffers.in = data;
    buffers.inLeft = size;
    // Each round offers the whole buffer and writes out what came before the next one reuses it,
    // so input of any size passes through 64 KiB.
    for (;;) {
        buffers.out = d->buffer.data();
        buffers.outLeft = static_cast<size_t>(d->buffer.size());
        const size_t inputBefore = buffers.inLeft;
        const CodecStatus status = d->codec.step(d->codec.state.get(), buffers, endStream);
        if (status == CodecStatus::Failed)
            return fail(QStringLiteral("Could not compress %1: %2").arg(d->fileName, QString::fromUtf8(buffers.error)));
        const qint64 produced = d->buffer.size() - static_cast<qint64>(buffers.outLeft);
        if (produced > 0 && d->file->write(d->buffer.constData(), produced) != produced)
            return fail(QStringLiteral("Could not write %1: %2").arg(d->fileName, d->file->errorString()));
        // Without endStream the call is done when the input is taken, though the encoder may keep
        // bytes back for later; with it, only StreamEnd will do.
        if (endStream ? status == CodecStatus::StreamEnd : buffers.inLeft == 0)
            return true;
        if (produced == 0 && buffers.inLeft == inputBefore)
            return fail(QStringLiteral("Could not compress %1: the compressor is stuck").arg(d->fileName));
    }
}

qint64 TamselCompressionDevice::writeData(const char *data, qint64 size)
{
    if (d->failed)
        return -1;
    if (size <= 0)
        return 0;
    return pushThroughEncoder(data, static_cast<size_t>(size), false) ? size : -1;
}

bool TamselCompressionDevice::finishWriting()
{
    // The result can be dropped because a failure is kept in d->failed, which decides below
    // between cancelling and committing.
    if (!d->failed)
        pushThroughEncoder(nullptr, 0, true);
    if (d->replacesAtomically) {
        auto *saveFile = static_cast<QSaveFile *>(d->file.get());
        // Cancelled, the earlier file (if any) stays as it was.
        if (d->failed)
            saveFile->cancelWriting();
        else if (!saveFile->commit())
            fail(QStringLiteral("Could not complete %1: %2").arg(d->fileName, saveFile->errorString()));
        return !d->failed;
    }
    d->file->close();
    // Asked after close(), so that an error from closing counts too.
    if (!d->failed && d->file->error() != QFileDevice::NoError)
        fail(QStringLiteral("Could not complete %1: %2").arg(d->fileName, d->file->errorString()));
    return !d->failed;
}

bool TamselCompressionDevice::finish()
{
    if (!isOpen())
        return !d->failed;
    if (openMode() & WriteOnly)
        finishWriting();
    else
        d->file->close();
    d->codec = CodecStream();
    d->file.reset();
    d->buffer = QByteArray();
    // The base class forgets the error on closing; the caller may still ask.
    const QString error = errorString();
    QIODevice::close();
    if (d->failed)
        setErrorString(error);
    return !d->failed;
}

void TamselCompressionDevice::close()
{
    finish();
}
