#pragma once
// Rich text (RTF) for the shop-window template, read and written by our own
// code since Qt has none. The subset is what the template editor makes:
// font name and size, bold, italic, underline, strike-out, paragraph
// alignment, tabs and line breaks, text in Windows-1252 with Unicode
// escapes for the rest. What else a file holds (colours, pictures, style
// sheets, field instructions...) is skipped, so a file from another editor
// still opens with its text.
//
//   QTextDocument doc;
//   QString error;
//   if (!LeerFicheroRtf(fichero, doc, &error))
//       ShowMessage(error);
//   GrabarFichero(fichero, EscribirRtf(doc), &error);
//
// Writing what was read gives the same bytes again.
#include <QByteArray>
#include <QString>

class QTextDocument;

// A template is a page of text: bigger files and deeper groups are refused,
// so a hostile file can take neither the memory nor the stack.
constexpr qsizetype MaxBytesRtf = 8 * 1024 * 1024;
constexpr int MaxAnidamientoRtf = 64;

// The font sizes, in whole points, that a template keeps: what is written
// is what is read, a larger size is saved as the largest.
constexpr int MinPuntosRtf = 1;
constexpr int MaxPuntosRtf = 1000;

// The whole document; runs without a font of their own take the
// document's default font.
QByteArray EscribirRtf(const QTextDocument &documento);

// Replaces the document's content. On a broken or foreign text it returns
// false, leaves the document empty and `error` says why (in Spanish).
bool LeerRtf(const QByteArray &datos, QTextDocument &documento, QString *error = nullptr);

// The same from a file, whose size is checked before it is read. The
// message names the file.
bool LeerFicheroRtf(const QString &fichero, QTextDocument &documento, QString *error = nullptr);
