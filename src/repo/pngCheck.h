// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

/// Whether a PNG file decodes, checked without an image library: the
/// signature; chunks that fit the file, each with a correct CRC; a valid
/// IHDR first; a palette where the colour type needs one; no unknown critical
/// chunk; consecutive IDAT chunks whose zlib stream inflates without error to
/// every row the header calls for, each row with a known filter type; and
/// IEND. Pixel values are not looked at: any bytes in a row decode.
class PngCheck {
public:
    explicit PngCheck(const QByteArray& data);

    /// Why the file does not decode; a null string when it does.
    QString problem() const { return failure; }
    /// The size from IHDR, valid when the header was read.
    QSize size() const { return dimensions; }

private:
    bool readHeader(const QByteArray& body);
    bool inflateRows(const QByteArray& stream);

    QString failure;
    QSize dimensions;
    int colourType = 0;
    int bitsPerPixel = 0;
    bool interlaced = false;
};
