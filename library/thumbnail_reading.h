#pragma once
// Reading an uncompressed BMP picture for a thumbnail, reduced while it is
// read: the rows go through one at a time and are averaged in square blocks,
// so the memory taken is one row of the file and the reduced picture, never
// the whole picture (a camera's 4000 x 3000 picture would take 48 MB a
// picture, and the sheet reads several at once).
//
// Handled: BMP files with a 40-byte or longer information header, not
// compressed, of 1, 4 or 8 bits a pixel (with their colour table), 24 or 32,
// stored bottom-up or top-down. Anything else (another format, RLE or
// bit-field compression, a file shorter than its header says, a row too long
// for a reasonable buffer) gives a null picture, and the caller reads it the
// ordinary way, which knows how to refuse it.

#include <QImage>
#include <QSize>
#include <QString>

// The picture of the BMP file reduced by the largest whole factor that keeps
// it at least as large as the picture fitted into fit (fit: a box in pixels,
// not empty), or null when the file is not one this reader handles. natural
// receives the picture's size in pixels when the picture is read.
QImage Read_bmp_reduced(const QString& path, QSize fit, QSize* natural);
