#ifndef TAMSELCOMPRESSIONDEVICE_H
#define TAMSELCOMPRESSIONDEVICE_H

#include <QIODevice>
#include <QString>

#include <memory>

struct TamselCompressionDevicePrivate;

// A file that is compressed as it is written and decompressed as it is
// read, one bounded buffer at a time.
//
// Writing chooses the format from the file name: ".gz" gzip, ".bz2" bzip2,
// ".xz" xz, ".zst" zstd (in any letter case), anything else gzip. Reading
// recognises the format from the file's first bytes, whatever its name, and
// reads concatenated streams as one.
//
// A regular file is written beside its final name and put in place only when
// the stream has been completed, so a failed write leaves an earlier file
// intact and readers never see half a file. Other targets (devices, FIFOs)
// are written directly; opening one never waits, so a FIFO that nobody
// reads fails to open at once.
class TamselCompressionDevice : public QIODevice
{
    Q_OBJECT

public:
    enum Format { Gzip, Bzip2, Xz, Zstd };
    Q_ENUM(Format)

    explicit TamselCompressionDevice(const QString &fileName, QObject *parent = nullptr);
    ~TamselCompressionDevice() override;

    static Format formatForFileName(const QString &fileName);

    QString fileName() const;
    // The format chosen from the name, or, once opened for reading, the one
    // found in the file.
    Format format() const;

    // Either ReadOnly or WriteOnly; ReadWrite and Append are refused.
    bool open(OpenMode mode) override;
    // Ends the stream and closes the file like finish(), whose result is
    // kept: call finish() afterwards to learn it.
    void close() override;
    // Ends the stream, completes the file and closes the device. True when
    // every byte written reached the file, or, when reading, when everything
    // read so far was sound. On a closed device it repeats the last outcome.
    bool finish();

    bool isSequential() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool openForWriting(OpenMode mode);
    bool openForReading(OpenMode mode);
    bool finishWriting();
    bool fillInput();
    bool pushThroughEncoder(const char *data, size_t size, bool endStream);
    bool fail(const QString &message);

    std::unique_ptr<TamselCompressionDevicePrivate> d;
};

#endif
