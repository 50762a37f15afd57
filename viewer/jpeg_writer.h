#pragma once
// The viewer's JPEG writer: the pixels of a cDIBSection, read in place
// (bottom-up rows with their padding), compressed with libjpeg-turbo at a
// given quality.
//
// The file is written beside the target under a temporary name, flushed to
// disk and then renamed over the target, which keeps the old file's
// permissions; a failure leaves the target as it was. A read-only target is
// refused.

#include <QString>

class cDIBSection;

inline constexpr long kErrJpegWriter = 26001;

// True when the file was written; every failure raises platform::Error
// 26001 (the encoder) or 75 (the file cannot be written).
bool Save_jpeg(cDIBSection& dib, const QString& file, long quality);

