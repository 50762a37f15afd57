/*
 * Compresses a cDIBSection to JPEG in memory and then replaces the target file with the result.
 * Save_jpeg first checks an existing target, then encodes, and only then opens a QSaveFile, so a
 * failure up to the commit leaves the old file in place. Errors leave as platform::Error, while
 * the two small owner structs release the encoder and its buffer on the way out.
 */
#include "viewer/jpeg_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "platform/error.h"
#include "viewer/dib_section.h"

namespace {

// Owns the encoder handle, so it is also released when encode throws.
struct Compressor {
    tjhandle handle = tjInitCompress();
    ~Compressor() {
        if (handle) tjDestroy(handle);
    }
};

// Starts as null and 0, which makes TurboJPEG allocate the output itself; such memory has to go
// back through tjFree. Pass it by reference, because a copy would free the same memory again.
struct JpegBuffer {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~JpegBuffer() {
        if (data) tjFree(data);
    }
};

void encode(const cDIBSection& dib, long quality, JpegBuffer& out) {
    Compressor c;
    if (!c.handle)
        throw platform::Error(kErrJpegWriter, QStringLiteral("Failed to initialise the JPEG encoder: ") +
                                                  QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
    if (!dib.DIBSectionBitsPtr() || dib.Width() <= 0 || dib.Height() <= 0)
        throw platform::Error(kErrJpegWriter, QStringLiteral("Failed to save to JPG: the picture is empty"));
    // Brings quality into the range the encoder accepts: 0 becomes 1 and 150 becomes 100.
    const int q = static_cast<int>(std::clamp(quality, 1L, 100L));
    // The rows lie bottom-up with their padding: the encoder reads them in place.
    const int result = tjCompress2(c.handle, dib.DIBSectionBitsPtr(), static_cast<int>(dib.Width()),
                                   static_cast<int>(dib.BytesPerScanLine()), static_cast<int>(dib.Height()), TJPF_BGR,
                                   &out.data, &out.size, TJSAMP_420, q, TJFLAG_BOTTOMUP);
    if (result != 0)
        throw platform::Error(kErrJpegWriter, QStringLiteral("Failed to save to JPG ") + QString::number(result) +
                                                  QStringLiteral(" (") +
                                                  QString::fromLocal8Bit(tjGetErrorStr2(c.handle)) +
                                                  QLatin1Char(')'));
}

}  // namespace

// Returns true or throws; it does not return false.
bool Save_jpeg(cDIBSection& dib, const QString& file, long quality) {
    const QFileInfo target(file);
    const bool existed = target.exists();
    // A read-only file is kept as it is (also for a user the system would let write).
    if (existed && (!target.isFile() || !target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner)))
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + file +
                                      QStringLiteral(" cannot be replaced"));
    // Read now, because after the commit the name belongs to a new file; they are put back at the
    // end.
    const QFileDevice::Permissions permissions = existed ? target.permissions() : QFileDevice::Permissions{};

    JpegBuffer out;
    encode(dib, quality, out);

    QSaveFile save(file);
    // Unbuffered, so that a write error shows up in the loop below and not at a later flush.
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + file + QStringLiteral(" (") +
                                      save.errorString() + QLatin1Char(')'));
    // A short write is followed by another, which names the cause (no space, a
    // file size limit).
    const char* next = reinterpret_cast<const char*>(out.data);
    qint64 left = static_cast<qint64>(out.size);
    // Goes on from where a short write stopped: if 60000 of 100000 bytes are taken, the next call
    // offers the remaining 40000. A result of 0 or less ends the loop with left above 0, which
    // marks the failure.
    while (left > 0) {
        const qint64 written = save.write(next, left);
        if (written <= 0) break;
        next += written;
        left -= written;
    }
    if (left > 0) {
        // The write error itself (a full disk, a quota): cancelling replaces it.
        const QString cause = save.errorString();
        save.cancelWriting();
        throw platform::Error(kErrJpegWriter, QStringLiteral("Failed to save to JPG: ") + cause);
    }
    // The new content takes the target's name only here, so until then readers see the old file.
    if (!save.commit())
        throw platform::Error(kErrJpegWriter, QStringLiteral("Failed to save to JPG: ") + save.errorString());
    if (existed) QFile::setPermissions(file, permissions);
    return true;
}
